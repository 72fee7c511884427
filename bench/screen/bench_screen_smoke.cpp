// The screen harness alone (Screen.h), without the program or a folder: an Xvfb of its own, a
// window with a text box, two keys typed through XTest and their drawing seen in the server's
// damage events. Prints what it saw; fails when a step does not happen (never on time).

#include "bench/screen/Screen.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    ScreenBench::Display display;
    if (!display.Start())
        return 1;
    int rc = 1;
    {
        QApplication app(argc, argv);
        QApplication::setCursorFlashTime(0);
        QLineEdit box;
        box.resize(300, 40);
        box.show();
        box.activateWindow();
        ScreenBench::Driver x;
        if (!x.Open())
            return 1;
        const auto window = (unsigned long)box.winId();
        x.Watch(window);
        ScreenBench::Idle(200);
        x.Focus(window);
        ScreenBench::Settle(x, 100);
        ScreenBench::Wait how;
        how.id = window;
        how.window = box.size();
        how.echo = box.rect();
        how.quietMs = 100;
        how.timeoutMs = 10000;
        const ScreenBench::Shown shown = ScreenBench::Measure(
            x, [&x] { x.Type(QStringLiteral("a1")); }, [&box] { return box.text() == QLatin1String("a1"); },
            how);
        std::printf("typed \"%s\": drawn %s, echo at %.1f ms, last drawing at %.1f ms, %d drawings\n",
                    qPrintable(box.text()), shown.endMs >= 0 ? "yes" : "no", shown.echoMs, shown.endMs,
                    shown.repaints);
        rc = shown.ready && shown.endMs >= 0 && shown.echoMs >= 0 ? 0 : 1;
    }
    display.Stop();
    return rc;
}
