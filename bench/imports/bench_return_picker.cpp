// The line picker of a supplier return in the whole program, on a copy of the benchmark folder of
// the scale VORNA_BENCH_SCALE names with the purchase documents of the purchasing benchmarks
// added (the supplier's 2,000 receipts of the year, his 300 returns): the returns opened from the
// ribbon, the last return shown ("Modifier"), then its picker's tab clicked, timed to the end of
// the paints of the picker's two grids showing the supplier's receipts and the first one's lines.
// Beside it, the statements the program sent meanwhile, run again directly. Budget: 100 ms.
//
// Usage: bench_return_picker [runs, default 5]; BENCH_DETAIL=1 lists the statements sent on the
// first run.

#include "bench/data/BenchProgram.h"
#include "bench/data/BenchPurchases.h"
#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/returns/RF.h"

#include <QAbstractScrollArea>
#include <QTabBar>
#include <QTabWidget>

namespace
{

constexpr int File = 900001;

// The page of Tabs captioned Caption clicked on its tab, as the operator does.
void ClickTab(QTabWidget *Tabs, const QString &Caption)
{
    for (int i = 0; i < Tabs->count(); ++i)
        if (Tabs->tabText(i) == Caption)
            Operator::Click(Tabs->tabBar(), Tabs->tabBar()->tabRect(i).center());
}

bool Shows(TDataSet *D)
{
    return D && D->Active() && !D->IsEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    return BenchProgram::Run(
        argc > 1 ? 1 : argc, argv,
        [runs] {
            if (!Operator::Ribbon(QStringLiteral("Documents d'achat"),
                                  QStringLiteral("Retours fournisseurs")) ||
                !Operator::WaitForWindow(QStringLiteral("TretoursF"))) {
                std::fprintf(stderr, "the returns did not open: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            auto *w = Operator::Active<TRFF>();
            Operator::Settle(300);
            if (!w || !Operator::ClickButton(QStringLiteral("Modifier"))) {
                std::fprintf(stderr, "no return shown\n");
                return 1;
            }
            Operator::Settle(200);
            const int supplier = w->Data->RF->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
            if (supplier != BenchPurchases::Supplier) {
                std::fprintf(stderr, "the return shown is of supplier %d\n", supplier);
                return 1;
            }
            const QString linesPage = w->Data->Kind.LinesPage, sourcePage = w->Data->Kind.SourcePage;
            const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
            std::vector<double> ours, bare;
            int documents = 0;
            for (int r = 0; r < runs; ++r) {
                ClickTab(w->Details, linesPage);
                Operator::Settle(300);
                BenchProgram::SentStatements sent;
                sent.Start();
                const double ms = BenchProgram::UntilPainted(
                    [w, &sourcePage] { ClickTab(w->Details, sourcePage); },
                    [w]() -> QList<QWidget *> {
                        if (!w->Source)
                            return {};
                        return {static_cast<QAbstractScrollArea *>(w->Source->GBE)->viewport(),
                                static_cast<QAbstractScrollArea *>(w->Source->GDetails)->viewport()};
                    },
                    [w] { return w->Source && Shows(w->Source->QBE) && Shows(w->Source->DetailsBE); }, 30000);
                const QList<BenchStatement> opening = sent.Stop();
                if (ms < 0) {
                    std::fprintf(stderr, "the picker did not show the receipts: %s\n",
                                 qPrintable(Operator::Messages().join(u'|')));
                    return 1;
                }
                ours.push_back(ms);
                bare.push_back(BenchProgram::Bare(opening, detail && r == 0));
                documents = w->Source->QBE->RecordCount();
                Operator::Settle(300);
            }
            std::printf("Documents offered by the picker (read so far): %d\n", documents);
            BenchProgram::Print("The line picker of a supplier return, from its tab to its grids painted",
                                ours, bare, 100, "within 100 ms");
            return 0;
        },
        BenchPurchases::Statements(QDate::currentDate().year(), File));
}
