// The products window as the operator opens it, in the whole program signed in on the
// benchmark folder (100,000 products at full scale; VORNA_BENCH_SCALE names a smaller one):
// - "Produits" of the ribbon's "Fichiers" page clicked in the main window, timed from the
//   click to the end of the first paint of the product grid with its rows;
// - a reference typed key by key into the list's "Réf." search, each key timed from the key
//   to the end of the paint of the grid on the product found (of the search box when the key keeps
//   the product found: the grid stays as it is);
// - a sort: the first key of the "Désignation" search, which orders the list by designation,
//   timed from the key to the end of the paint of the grid on a product found;
// - a filter: the family chosen in the filter dialog (F12; a tenth of the products belong to
//   it), timed from the click on "Filtrer" to the end of the paint of the grid on a product of
//   that family.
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
#include <QElapsedTimer>
#include <QTreeWidget>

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

QString currentValue(const char *Field)
{
    TProductsF *w = window();
    if (!w || !w->Data->Produits->Active() || w->Data->Produits->IsEmpty())
        return QString();
    return w->Data->Produits->FieldByName(QString::fromLatin1(Field))->AsString();
}

QString currentRef()
{
    return currentValue("REF");
}

// The family the filter picks, given to a tenth of the products of the run's copy.
constexpr int FilterFamily = 7001;

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    return BenchProgram::Run(argc > 1 ? 1 : argc, argv, [runs] {
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        // A reference two thirds down the catalogue, as the folder writes them.
        const int products = BenchFolder::sizes().products;
        const QString target = QStringLiteral("P%1").arg(products * 2 / 3, 6, 10, QLatin1Char('0'));
        std::vector<double> open, openBare, keys, keysBare, sorts, sortsBare, filters, filtersBare;
        BenchProgram::SentStatements sent;
        if (!Operator::Exec(QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (%1, "
                                           "'Famille du banc', 0, 0)")
                                .arg(FilterFamily)) ||
            !Operator::Exec(
                QStringLiteral("UPDATE PRODUITS SET FAMILLE = %1 WHERE MOD(CODE, 10) = 3").arg(FilterFamily)))
            return 1;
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
                // A key that keeps the product found leaves the grid as it is: its echo in the
                // search box is all there is to paint.
                const bool stays = currentRef().startsWith(typed, Qt::CaseInsensitive);
                sent.Start();
                const double k = BenchProgram::UntilPainted(
                    [&] { Operator::Type(target.mid(i, 1)); },
                    [stays] { return stays ? QList<QWidget *>{window()->rxRef} : productGrid(); },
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

            // the sort: the list ordered by designation from its first key
            if (!Operator::FocusOn(window()->rxD)) {
                std::fprintf(stderr, "the designation search cannot take the focus\n");
                return 1;
            }
            sent.Start();
            const double sort =
                BenchProgram::UntilPainted([] { Operator::Type(QStringLiteral("P")); }, productGrid,
                                           [] {
                                               return window()->Data->ListOrder() == QLatin1String("D") &&
                                                      currentValue("D").startsWith(u'P');
                                           });
            const QList<BenchStatement> sortSent = sent.Stop();
            if (sort < 0) {
                std::fprintf(stderr, "the list was never shown by designation (on %s)\n",
                             qPrintable(currentRef()));
                return 1;
            }
            sorts.push_back(sort);
            sortsBare.push_back(BenchProgram::Bare(sortSent, detail && r == 0));

            // the filter: the family picked in the dialog, timed from "Filtrer"
            QElapsedTimer filterClicked;
            Operator::OnDialog([&](QWidget *Dialog) {
                auto *tree = Dialog->findChild<QTreeWidget *>(QStringLiteral("Familles"));
                const QList<QTreeWidgetItem *> found =
                    tree ? tree->findItems(QStringLiteral("Famille du banc"),
                                           Qt::MatchExactly | Qt::MatchRecursive)
                         : QList<QTreeWidgetItem *>();
                if (found.isEmpty())
                    return false;
                tree->setCurrentItem(found.first());
                sent.Start();
                filterClicked.start();
                return Operator::ClickButton(QStringLiteral("Filtrer"), Dialog);
            });
            const auto filtered = [] { return currentValue("FAMILLE") == QString::number(FilterFamily); };
            if (BenchProgram::UntilPainted([] { Operator::Key(Qt::Key_F12); }, productGrid, filtered) < 0 ||
                !filterClicked.isValid()) {
                std::fprintf(stderr, "the filtered list was never shown (on %s); messages: %s\n",
                             qPrintable(currentRef()), qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            filters.push_back(double(filterClicked.nsecsElapsed()) / 1e6);
            filtersBare.push_back(BenchProgram::Bare(sent.Stop(), detail && r == 0));
            if (r == 0)
                std::printf("filtered: on %s, %d rows in the list\n", qPrintable(currentRef()),
                            window()->Data->Produits->RecordCount());
            if (!BenchProgram::CloseActiveWindow())
                return 1;
        }
        BenchProgram::Print("Products window: ribbon click to the first painted screen", open, openBare, 100,
                            "within 100 ms");
        BenchProgram::Print("Products window: a key of the reference search to the painted grid", keys,
                            keysBare, 100, "within 100 ms");
        BenchProgram::Print("Products window: the list ordered by designation (its search's first key)",
                            sorts, sortsBare, 100, "within 100 ms");
        BenchProgram::Print("Products window: a family filter, from \"Filtrer\" to the painted grid", filters,
                            filtersBare, 100, "within 100 ms");
        if (!Operator::Messages().isEmpty())
            std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return 0;
    });
}
