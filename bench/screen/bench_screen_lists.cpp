// The document lists as the operator's screen shows them (see Screen.h: an Xvfb of the run's
// own, the ribbon's button clicked through XTest, the end taken from the server's damage events
// on the main window), in the whole program signed in on the benchmark folder of the scale
// VORNA_BENCH_SCALE names. Each round signs the administrator in again (the first round's sign-in
// is the program's first), then opens each list from the ribbon three times, closing it between:
// timed from the click to the last drawing before the window stays undrawn for 300 ms, once one
// of the new window's grids shows rows; the time to the first drawing with the grid's rows read
// (the first drawing after the rows came), the drawings of the window and the area drawn (in
// whole windows) are given beside. The first opening after a sign-in is reported apart from the
// later ones, and the program's very first apart again. Beside each: the statements the program
// sent meanwhile, replayed bare right after. Budget: every first opening after a sign-in within
// 100 ms, and one drawing per opening.
//
// The payment lists ("Règlements client", "Règlements fournisseur") open on the open year's
// payments: one per ticket of the year and a year of supplier payments, added through the
// database's triggers before the first is timed (as the payment benches add them).
//
// The lists open in a random order, drawn again at each round: which list carries the process's
// very first opening is drawn too (the seed is printed; BENCH_SEED replays an order).
//
// Usage: bench_screen_lists [rounds, default 3] [part of a button's caption, default "Bon de
// livraison"; "*" for every list above]; BENCH_DETAIL=1 lists what the first round sent.

#include "bench/payments/BenchPayments.h"
#include "bench/screen/ScreenProgram.h"
#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QRandomGenerator>

#include <algorithm>
#include <random>

namespace
{

struct List {
    const char *page, *button;
    bool payments = false; // the list shows the open year's payments
};

const List Lists[] = {
    {"Documents de vente", "Bon de livraison"},        {"Documents de vente", "Factures"},
    {"Documents de vente", "Devis et Proformas"},      {"Documents de vente", "Bon de commande"},
    {"Documents de vente", "Avoirs clients"},          {"Documents d'achat", "Bon d'entrée"},
    {"Documents de vente", "Règlements client", true}, {"Documents d'achat", "Règlements fournisseur", true},
};

// One of the active window's grids shows rows (the window is not Before).
bool RowsShown(QWidget *Before)
{
    QWidget *w = Operator::ActiveWindow();
    if (!w || w == Before)
        return false;
    for (TProGrid *g : w->findChildren<TProGrid *>()) {
        TDataSource *source = g->DataSource();
        TDataSet *data = source ? source->DataSet() : nullptr;
        if (g->isVisible() && data && data->Active() && !data->IsEmpty())
            return true;
    }
    return false;
}

struct Figures {
    std::vector<double> first, later, firstBare, laterBare, rowsDrawn, repaints, windows, wholes, cpu, pages;
    double veryFirst = -1;
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Bon de livraison");
    return ScreenProgram::Run(argc > 1 ? 1 : argc, argv, [rounds, only](ScreenProgram::Session &S) {
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        BenchProgram::SentStatements sent;
        QList<const List *> lists;
        for (const List &l : Lists)
            if (only == QLatin1String("*") || QString::fromUtf8(l.button).contains(only, Qt::CaseInsensitive))
                lists << &l;
        for (const List *l : lists) {
            QSqlDatabase bare = QSqlDatabase::database(BenchProgram::BareConnection);
            if (l->payments && !BenchPayments::addPayments(bare, CurrentYear))
                return 1;
        }
        std::map<const List *, Figures> figures;
        const quint32 seed = qEnvironmentVariableIsSet("BENCH_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("BENCH_SEED"))
                                 : QRandomGenerator::global()->generate();
        std::mt19937 shuffler(seed);
        std::printf("the lists' order drawn with the seed %u (BENCH_SEED)\n", seed);
        const List *veryFirst = nullptr;
        for (int r = 0; r < rounds; ++r) {
            QList<const List *> order = lists;
            std::shuffle(order.begin(), order.end(), shuffler);
            if (!veryFirst)
                veryFirst = order.first();
            if (r > 0 && !Operator::ChangeUser(QStringLiteral("Administrateur"))) {
                std::fprintf(stderr, "the sign-in again was refused: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            for (const List *l : order) {
                Figures &f = figures[l];
                for (int o = 0; o < 3; ++o) {
                    QWidget *button =
                        Operator::RibbonButton(QString::fromUtf8(l->page), QString::fromUtf8(l->button));
                    if (!button)
                        return 1;
                    QWidget *before = Operator::ActiveWindow();
                    S.FocusMain();
                    S.X.Move(ScreenProgram::Center(button));
                    ScreenBench::Settle(S.X, 150);
                    // The first drawing once the rows are there.
                    qint64 rowsAt = 0;
                    ScreenProgram::PaintLog paints(S.size.width() / 2);
                    if (qEnvironmentVariableIntValue("BENCH_DETAIL") > 1)
                        paints.Start();
                    sent.Start();
                    const qint64 clicked = ScreenBench::Now();
                    const ScreenBench::Shown opened = ScreenBench::Measure(
                        S.X, [&] { S.X.Click(); },
                        [&] {
                            if (!rowsAt && RowsShown(before))
                                rowsAt = ScreenBench::Now();
                            return rowsAt != 0;
                        },
                        S.On(300));
                    const QList<BenchStatement> opening = sent.Stop();
                    const QStringList painted = paints.Stop();
                    if (!painted.isEmpty())
                        std::printf("  paints: %s\n", qPrintable(painted.join(QStringLiteral("; "))));
                    if (!opened.ready || opened.endMs < 0) {
                        std::fprintf(stderr, "%s: never drawn with rows; messages: %s\n", l->button,
                                     qPrintable(Operator::Messages().join(u'|')));
                        return 1;
                    }
                    double rowsDrawn = -1;
                    for (const ScreenBench::Damage &d : S.X.DamageSince(rowsAt, S.window)) {
                        rowsDrawn = ScreenBench::Ms(d.ns - clicked);
                        break;
                    }
                    const double bare = ScreenProgram::Replay(
                        opening, nullptr, qEnvironmentVariableIntValue("BENCH_DETAIL") > 2);
                    if (detail && r == 0 && o < 2)
                        ScreenProgram::PrintSent(qPrintable(QStringLiteral("%1, opening %2")
                                                                .arg(QString::fromUtf8(l->button))
                                                                .arg(o + 1)),
                                                 opening);
                    if (r == 0 && o == 0)
                        f.veryFirst = opened.endMs;
                    (o == 0 ? f.first : f.later).push_back(opened.endMs);
                    (o == 0 ? f.firstBare : f.laterBare).push_back(bare);
                    f.rowsDrawn.push_back(rowsDrawn);
                    f.repaints.push_back(opened.repaints);
                    f.windows.push_back(opened.windows);
                    f.wholes.push_back(opened.wholes);
                    f.cpu.push_back(opened.cpuMs);
                    f.pages.push_back(double(opened.pagesTouched));
                    std::printf(
                        "%s %d.%d: %.1f ms (first drawing %.1f ms, rows drawn %.1f ms, %d drawings, %d of "
                        "them of half the window or more, %.2f windows drawn, %ld pages first touched, main "
                        "thread "
                        "%.1f ms), bare %.1f ms\n",
                        l->button, r + 1, o + 1, opened.endMs, opened.firstMs, rowsDrawn, opened.repaints,
                        opened.wholes, opened.windows, opened.pagesTouched, opened.cpuMs, bare);
                    if (detail)
                        std::printf("  drawings: %s\n", qPrintable(opened.Drawings()));
                    if (!BenchProgram::CloseActiveWindow())
                        return 1;
                    ScreenBench::Settle(S.X, 150);
                }
            }
        }
        std::printf("the machine's load: %s\n", qPrintable(ScreenBench::Load()));
        if (veryFirst)
            std::printf("the process's first opening: %s / %s, %.1f ms; within 100 ms: %s\n", veryFirst->page,
                        veryFirst->button, figures[veryFirst].veryFirst,
                        figures[veryFirst].veryFirst <= 100 ? "MET" : "MISSED");
        for (const List *l : lists) {
            const Figures &f = figures[l];
            std::printf("\n%s / %s: its first opening %.1f ms%s\n", l->page, l->button, f.veryFirst,
                        l == veryFirst ? " (the program's very first)" : "");
            ScreenBench::Report("  the first opening after a sign-in (click to the last drawing)", f.first,
                                f.firstBare, 100, ScreenBench::On::Max);
            ScreenBench::Report("  a later opening", f.later, f.laterBare, 100, ScreenBench::On::Max);
            std::printf("  click to the first drawing with the rows: %s\n",
                        qPrintable(ScreenBench::Text(ScreenBench::Of(f.rowsDrawn))));
            std::printf("  processor time of the main thread per opening: %s\n",
                        qPrintable(ScreenBench::Text(ScreenBench::Of(f.cpu))));
            std::printf("  pages first touched by the main thread per opening: %s\n",
                        qPrintable(ScreenBench::Counted(ScreenBench::Of(f.pages))));
            const ScreenBench::Figures d = ScreenBench::Of(f.repaints), h = ScreenBench::Of(f.wholes),
                                       w = ScreenBench::Of(f.windows);
            std::printf(
                "  drawings per opening: median %.0f (min %.0f, max %.0f); of half the window or more: "
                "median "
                "%.0f (max %.0f); windows drawn: median %.2f (max %.2f); one drawing of the window per "
                "opening: %s\n",
                d.median, d.min, d.max, h.median, h.max, w.median, w.max, h.max <= 1 ? "MET" : "MISSED");
        }
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return 0;
    });
}
