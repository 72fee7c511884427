// Receipt lines typed in the whole program (ReceiptTyping.h), signed in on a copy of the
// benchmark folder of the scale VORNA_BENCH_SCALE names. A line is timed from its last Enter
// (which writes it) to the end of the paints of the lines grid showing one row more and of the
// totals showing the new total, beside the statements it sent run bare.
//
// Figures: the first line of a new receipt (its header written with it) over several small
// receipts, the other lines of those receipts, then a receipt of 500 lines typed one after the
// other: a line among its first and among its last hundred, and the whole receipt. Medians with
// p90, the bare side's, their ratio (budget 2x), the processor time of the main thread, and the
// load when the figures were taken.
//
// Usage: bench_receipt_window [lines of the long receipt, default 500] [small receipts, default
// 8]; BENCH_DETAIL=1 lists the statements of a first line and of a line of the long receipt
// with their bare cost.

#include "bench/purchasing/ReceiptTyping.h"

#include <QFile>

#include <algorithm>
#include <ctime>

namespace
{

using namespace ReceiptTyping;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// The Enter sent through the harness, timed to the grid's new row and the new total painted.
bool enterPainted(const Expected &E, Line &L)
{
    const double cpu = cpuMs();
    L.ms = BenchProgram::UntilPainted([] { Operator::Key(Qt::Key_Return); },
                                      [w = E.window] {
                                          return QList<QWidget *>{w->GrilleBE->viewport(), w->TTC};
                                      },
                                      [E] { return E.Shown(); }, 20000);
    L.cpu = cpuMs() - cpu;
    return L.ms >= 0;
}

double p90(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.9))];
}

void report(const QByteArray &What, const std::vector<Line> &Lines)
{
    std::vector<double> ours, bare, cpu;
    for (const Line &l : Lines) {
        ours.push_back(l.ms);
        bare.push_back(l.bare);
        cpu.push_back(l.cpu);
    }
    const BenchStats::Stats o = BenchStats::of(ours), b = BenchStats::of(bare), c = BenchStats::of(cpu);
    const double ratio = b.median > 0 ? o.median / b.median : 0;
    std::printf(
        "%s (%zu lines)\n  program (Enter to row and totals painted) median %7.2f ms, p90 %7.2f "
        "(min %.2f, max %.2f); main thread's processor %.2f ms\n"
        "  bare (the statements sent, one transaction) median %7.2f ms, p90 %7.2f (min %.2f, max %.2f)\n"
        "  ratio %.2f; budget 2x: %s; load %s\n",
        What.constData(), Lines.size(), o.median, p90(ours), o.min, o.max, c.median, b.median, p90(bare),
        b.min, b.max, ratio, ratio <= 2 ? "OK" : "OVER", qPrintable(load()));
}

} // namespace

int main(int argc, char **argv)
{
    const int longLines = argc > 1 ? qMax(200, atoi(argv[1])) : 500;
    const int smallReceipts = argc > 2 ? qMax(3, atoi(argv[2])) : 8;
    const int smallLines = 5;
    return BenchProgram::Run(
        argc > 1 ? 1 : argc, argv,
        [&] {
            const QList<Product> products = Products(longLines + smallReceipts * smallLines + 50);
            if (products.isEmpty() || !OpenReceipts())
                return 1;
            Typist typist(products, enterPainted);

            Typist::Typed typed;
            if (!typist.TypeAll(smallReceipts, smallLines, longLines, typed))
                return 1;
            const std::vector<Line> &first = typed.first, &others = typed.others, &all = typed.all;
            const std::vector<Line> firstHundred(all.begin(), all.begin() + 100),
                lastHundred(all.end() - 100, all.end());
            report("first line of a new receipt (its header written with it)", first);
            report("other lines of small receipts (lines 2 to 5)", others);
            const QByteArray longOne = QByteArray::number(longLines) + "-line receipt";
            report(longOne + ": a line among the first hundred", firstHundred);
            report(longOne + ": a line among the last hundred", lastHundred);
            double ours = 0, bare = 0;
            for (const Line &l : all) {
                ours += l.ms;
                bare += l.bare;
            }
            std::printf("%s typed line by line: program %.2f s, bare %.2f s, ratio %.2f; budget 2x: %s; "
                        "load %s\n",
                        longOne.constData(), ours / 1000, bare / 1000, bare > 0 ? ours / bare : 0,
                        bare > 0 && ours / bare <= 2 ? "OK" : "OVER", qPrintable(load()));
            if (!Operator::Messages().isEmpty())
                std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 0;
        },
        Settings());
}
