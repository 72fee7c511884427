// Receipt lines as the operator's screen shows them (see Screen.h: an Xvfb of the run's own, the
// key sent through XTest, the end taken from the server's damage events on the main window), in
// the whole program signed in on the benchmark folder of the scale VORNA_BENCH_SCALE names. Each
// line is typed on the new-line row as the operator types it (ReceiptTyping.h: the reference,
// the quantity, the price); the Enter that writes it goes through the display server and is
// timed to the last drawing of the main window (the grid's new row and the new total) before it
// stays undrawn for 80 ms. Beside each line, the statements it sent replayed bare on a receipt
// of the bare side's own, in one transaction with its commit.
//
// Figures: the first line of a new receipt (its header written with it) over several small
// receipts, the other lines of those receipts, then the lines of a long receipt, its first and
// its last fifty apart. Budget: the median within 2x the bare.
//
// Usage: bench_screen_receipt [lines of the long receipt, default 200] [small receipts, default
// 8]; BENCH_DETAIL=1 lists the statements of a first line and of a line of the long receipt
// with their bare cost, and each line's drawings.

#include "bench/purchasing/ReceiptTyping.h"
#include "bench/screen/ScreenProgram.h"

#include <X11/keysym.h>

using namespace ReceiptTyping;

int main(int argc, char **argv)
{
    const int longLines = argc > 1 ? qMax(100, atoi(argv[1])) : 200;
    const int smallReceipts = argc > 2 ? qMax(3, atoi(argv[2])) : 8;
    const int smallLines = 5;
    return ScreenProgram::Run(
        argc > 1 ? 1 : argc, argv,
        [&](ScreenProgram::Session &S) {
            const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
            const QList<Product> products = Products(longLines + smallReceipts * smallLines + 50);
            if (products.isEmpty() || !OpenReceipts())
                return 1;
            ScreenBench::Settle(S.X, 200);
            std::vector<double> repaints;
            Typist typist(products, [&](const Expected &E, Line &L) {
                S.FocusMain();
                ScreenBench::Settle(S.X, 40);
                const ScreenBench::Shown shown = ScreenBench::Measure(
                    S.X, [&] { S.X.Key(XK_Return); }, [&E] { return E.Shown(); }, S.On(80));
                if (!shown.ready || shown.endMs < 0)
                    return false;
                L.ms = shown.endMs;
                L.cpu = shown.cpuMs;
                repaints.push_back(shown.repaints);
                if (detail)
                    std::printf("  a line: %.1f ms, drawn %s\n", shown.endMs, qPrintable(shown.Drawings()));
                return true;
            });

            Typist::Typed typed;
            if (!typist.TypeAll(smallReceipts, smallLines, longLines, typed,
                                [&repaints] { repaints.clear(); }))
                return 1;
            const std::vector<Line> &first = typed.first, &others = typed.others, &all = typed.all;
            std::printf("the machine's load: %s\n", qPrintable(ScreenBench::Load()));
            const auto report = [](const char *What, std::vector<Line>::const_iterator From,
                                   std::vector<Line>::const_iterator To) {
                std::vector<double> ours, bare, cpu;
                for (auto l = From; l != To; ++l) {
                    ours.push_back(l->ms);
                    bare.push_back(l->bare);
                    cpu.push_back(l->cpu);
                }
                ScreenBench::Report(What, ours, bare, 0, ScreenBench::On::Median, 2);
                std::printf("  the main thread's processor time: %s\n",
                            qPrintable(ScreenBench::Text(ScreenBench::Of(cpu))));
            };
            report("the first line of a new receipt (its header written with it): Enter to the last drawing",
                   first.cbegin(), first.cend());
            report("the other lines of small receipts (lines 2 to 5)", others.cbegin(), others.cend());
            const QByteArray longOne = QByteArray::number(longLines) + "-line receipt";
            report((longOne + ": a line among the first fifty").constData(), all.cbegin(), all.cbegin() + 50);
            report((longOne + ": a line among the last fifty").constData(), all.cend() - 50, all.cend());
            std::printf("drawings of the main window per line: %s\n",
                        qPrintable(ScreenBench::Counted(ScreenBench::Of(repaints))));
            if (!Operator::Messages().isEmpty())
                std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 0;
        },
        Settings());
}
