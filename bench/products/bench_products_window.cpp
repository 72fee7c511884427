// The products window as the operator opens it, in the whole program signed in on the
// benchmark folder (100,000 products at full scale; VORNA_BENCH_SCALE names a smaller one):
// - "Produits" of the ribbon's "Fichiers" page clicked in the main window, timed from the
//   click to the end of the first paint of the product grid with its rows;
// - a reference typed key by key into the list's "Réf." search, each key timed from the key
//   to the end of the paint of the grid on the product found.
// Beside each figure: the statements the program sent meanwhile on its own thread, run again
// directly through Qt Sql (the bare cost). Budget: 100 ms each.
//
// Usage: bench_products_window [runs, default 7]; BENCH_DETAIL=1 lists the statements a second
// opening sent.

#include "bench/data/BenchProgram.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Products.h"

#include <QAbstractScrollArea>

namespace
{

TProductsF *window()
{
    return Operator::Active<TProductsF>();
}

QList<QWidget *> productGrid()
{
    TProductsF *w = window();
    return w ? QList<QWidget *>{w->GProduits->viewport()} : QList<QWidget *>{};
}

QString currentRef()
{
    TProductsF *w = window();
    if (!w || !w->Data->Produits->Active() || w->Data->Produits->IsEmpty())
        return QString();
    return w->Data->Produits->FieldByName(QStringLiteral("REF"))->AsString();
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    return BenchProgram::Run(argc > 1 ? 1 : argc, argv, [runs] {
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        // A reference two thirds down the catalogue, as the folder writes them.
        const int products = BenchFolder::sizes().products;
        const QString target = QStringLiteral("P%1").arg(products * 2 / 3, 6, 10, QLatin1Char('0'));
        std::vector<double> open, openBare, keys, keysBare;
        BenchProgram::SentStatements sent;
        for (int r = 0; r < runs; ++r) {
            QWidget *button = Operator::RibbonButton(QStringLiteral("Fichiers"), QStringLiteral("Produits"));
            if (!button)
                return 1;
            sent.Start();
            const double ms = BenchProgram::UntilPainted([button] { Operator::Click(button); }, productGrid,
                                                         [] { return !currentRef().isEmpty(); });
            const QList<BenchStatement> opening = sent.Stop();
            if (ms < 0) {
                std::fprintf(stderr, "the product grid was never painted with rows; messages: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            open.push_back(ms);
            // The first opening also reads what the program reads once (the tables' columns and
            // keys); the detail is that of a later one, as most are.
            openBare.push_back(BenchProgram::Bare(opening, detail && r == qMin(1, runs - 1)));
            if (r == qMin(1, runs - 1))
                std::printf("opened on %s: %d rows in the list, %d STOCKS rows read, %lld statements\n",
                            qPrintable(currentRef()), window()->Data->Produits->RecordCount(),
                            window()->Data->StockRowsRead(), qlonglong(opening.size()));

            Operator::Settle(200);
            if (!Operator::FocusOn(window()->rxRef)) {
                std::fprintf(stderr, "the reference search cannot take the focus\n");
                return 1;
            }
            for (int i = 0; i < target.size(); ++i) {
                const QString typed = target.left(i + 1);
                sent.Start();
                const double k = BenchProgram::UntilPainted(
                    [&] { Operator::Type(target.mid(i, 1)); }, productGrid,
                    [typed] { return currentRef().startsWith(typed, Qt::CaseInsensitive); });
                const QList<BenchStatement> key = sent.Stop();
                if (k < 0) {
                    std::fprintf(stderr, "the grid never showed a product starting with %s (on %s)\n",
                                 qPrintable(typed), qPrintable(currentRef()));
                    return 1;
                }
                keys.push_back(k);
                keysBare.push_back(BenchProgram::Bare(key, detail && r == 0 && i == 1));
            }
            if (r == 0)
                std::printf("typed %s: on %s\n", qPrintable(target), qPrintable(currentRef()));
            if (!BenchProgram::CloseActiveWindow())
                return 1;
        }
        BenchProgram::Print("Products window: ribbon click to the first painted screen", open, openBare, 100,
                            "within 100 ms");
        BenchProgram::Print("Products window: a key of the reference search to the painted grid", keys,
                            keysBare, 100, "within 100 ms");
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return 0;
    });
}
