/*
 * Checks on a QTableView how columns are removed, added and renamed by field name, and how amounts
 * pick up the currency text. The grid tests each build a fresh Grid, in which the dataset feeds a
 * source, the source a model and the model the view, then compare the visible field names and the
 * widths after each routine. Field names are passed in either case, so the lookup has to ignore
 * it. The currency test works on the global CurrencyString instead and sets it back at the end.
 */
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/Routines.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

// The grid-column routines on a data-aware grid, and the company's currency text.
class TestRoutinesGrid : public QObject
{
    Q_OBJECT

private:
    struct Grid {
        TClientDataSet ds;
        TDataSource source;
        TDataSetTableModel model;
        QWidget parent;
        // The parent owns the view. Members are destroyed in reverse order, so the parent deletes
        // the view before the model, source and dataset it reads from go away.
        QTableView *view = new QTableView(&parent);
        Grid()
        {
            ds.FieldDefs() = {{"A", ftString, 10}, {"B", ftInteger}, {"C", ftString, 10}, {"D", ftFloat}};
            ds.CreateDataSet();
            // D exists in the dataset but starts out of sight, which gives the add and rename
            // tests a field that can be brought into the grid.
            ds.FieldByName("D")->setVisible(false);
            ds.AppendRecord({QString("x"), 1, QString("y"), 2.5});
            source.setDataSet(&ds);
            model.setDataSource(&source);
            view->setModel(&model);
        }
        // The field names of the shown columns, in the order they are shown.
        QStringList shown() const
        {
            QStringList names;
            const QHeaderView *header = view->horizontalHeader();
            for (int v = 0; v < header->count(); ++v) {
                // v is a position on screen and logicalIndex turns it into a model column, so a
                // column that was moved is listed where the user sees it.
                const int column = header->logicalIndex(v);
                if (!view->isColumnHidden(column))
                    names << model.fieldAt(column)->FieldName();
            }
            return names;
        }
        int widthOf(const QString &name) const { return view->columnWidth(model.columnOf(name)); }
    };

private slots:
    void removeNarrowsAGridOfItsOwnWidth();
    void removeLeavesAGridThatFillsItsParent();
    void addOnlyWhenMissing();
    void renameKeepsPlaceAndWidth();
    void companyCurrency();
};

void TestRoutinesGrid::removeNarrowsAGridOfItsOwnWidth()
{
    Grid g;
    g.view->setFixedWidth(300);
    g.view->setColumnWidth(g.model.columnOf("B"), 80);
    RemoveGridColumn(g.view, "b");
    QCOMPARE(g.shown(), (QStringList{"A", "C"}));
    // The grid gives up the 80 pixels of the column and 2 more: 300 - 82 = 218. The calls below
    // find no visible B and no ZZZ, so they must not narrow it again.
    QCOMPARE(g.view->width(), 218);
    RemoveGridColumn(g.view, "B"); // nothing left to remove
    QCOMPARE(g.view->width(), 218);
    RemoveGridColumn(g.view, "ZZZ");
    QCOMPARE(g.shown(), (QStringList{"A", "C"}));
}

void TestRoutinesGrid::removeLeavesAGridThatFillsItsParent()
{
    Grid g;
    auto *layout = new QVBoxLayout(&g.parent);
    layout->addWidget(g.view);
    g.parent.resize(400, 200);
    g.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.parent));
    // The layout sets the width when the window is shown, so it is read only after the window is
    // exposed.
    const int width = g.view->width();
    RemoveGridColumn(g.view, "A");
    QCOMPARE(g.shown(), (QStringList{"B", "C"}));
    QCOMPARE(g.view->width(), width);
}

void TestRoutinesGrid::addOnlyWhenMissing()
{
    Grid g;
    g.view->setColumnWidth(g.model.columnOf("A"), 40);
    AddGridColumn(g.view, "a", Qt::red, 90);
    QCOMPARE(g.shown(), (QStringList{"A", "B", "C"}));
    // A is already shown, so the 90 pixels and the red passed above are ignored and its own 40
    // pixels stay.
    QCOMPARE(g.widthOf("A"), 40);
    QCOMPARE(g.view->itemDelegateForColumn(g.model.columnOf("A")), nullptr);

    AddGridColumn(g.view, "D", Qt::red, 55);
    QCOMPARE(g.shown(), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(g.widthOf("D"), 55);
    QVERIFY(g.view->itemDelegateForColumn(g.model.columnOf("D")) != nullptr);

    // A removed column comes back at the end, with no colour when none is given.
    RemoveGridColumn(g.view, "A");
    AddGridColumn(g.view, "A", QColor(), 0);
    QCOMPARE(g.shown(), (QStringList{"B", "C", "D", "A"}));
    QCOMPARE(g.view->itemDelegateForColumn(g.model.columnOf("A")), nullptr);
}

void TestRoutinesGrid::renameKeepsPlaceAndWidth()
{
    Grid g;
    g.view->setColumnWidth(g.model.columnOf("B"), 70);
    RenameGridColumnField(g.view, "b", "D");
    // D takes over the middle position and the 70 pixels of B, although it was hidden before.
    QCOMPARE(g.shown(), (QStringList{"A", "D", "C"}));
    QCOMPARE(g.widthOf("D"), 70);
    RenameGridColumnField(g.view, "D", "NOPE"); // no such field: the column stays
    QCOMPARE(g.shown(), (QStringList{"A", "D", "C"}));
}

void TestRoutinesGrid::companyCurrency()
{
    const QString saved = CurrencyString;
    CurrencyString = "DA";
    QCOMPARE(CurrencyText(), QString("DA"));
    QCOMPARE(AmountInWords(21), QString("vingt et un DA"));
    QVERIFY(MoneyText(5).contains("DA"));
    QVERIFY(!MoneyTextNoSymbol(5).contains("DA"));
    CurrencyString.clear();
    // With no company currency set, the text falls back to the symbol of the default locale.
    QCOMPARE(CurrencyText(), QLocale().currencySymbol());
    CurrencyString = saved;
}

QTEST_MAIN(TestRoutinesGrid)
#include "tst_routines_grid.moc"
