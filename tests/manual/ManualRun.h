#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// What the look-at programs share: letting the windows paint, and where to save pictures.

// Runs the event loop for ms milliseconds so that what was opened is painted.
inline void settleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The folder given after "--shots", made if missing; empty when no pictures are asked for.
inline QString shotsFolder(const QStringList &args)
{
    const int i = args.indexOf(QStringLiteral("--shots"));
    const QString dir = i >= 0 ? args.value(i + 1) : QString();
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

// Lets the windows paint for ms milliseconds, then saves the screen as Dir/Name.png (nothing
// when no pictures are asked for); run under xvfb-run, the picture is ImageMagick's "import".
inline void shootScreen(const QString &Dir, const QString &Name, int ms = 400)
{
    settleFor(ms);
    if (Dir.isEmpty())
        return;
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 QDir(Dir).filePath(Name + QStringLiteral(".png"))});
}
