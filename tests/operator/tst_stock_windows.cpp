#include "tests/support/Operator.h"
#include "tests/operator/EntrySteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/qoLookupWindow.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSource.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"
#include "stock/documents/StockLineEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The issue note's entry row as the operator works it, from the ribbon's "Stock" → "Bons de
// sortie": a product by its designation and a decimal quantity, the product list dropped
// under the row (typing, Down, Enter, Esc), the lines moved up and down, "Nouvelle ligne (F4)",
// and the search by barcode chosen under "...". The folder is read back after each step.
class TestStockWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineByDesignation_data();
    void lineByDesignation();
    void productListUnderTheRow();
    void linesMovedByTheirButtons();
    void barcodeSearch_data();
    void barcodeSearch();
    void commentLine();
};

namespace
{

TStockDocumentForm *Note()
{
    return Operator::Active<TStockDocumentForm>();
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

int NoteCode()
{
    return Note()->Data->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

// "Bons de sortie", "Nouveau", F4: the entry row's reference search focused.
void NewNote()
{
    Operator::ClearMessages();
    if (Operator::ActiveClass() != QLatin1String("TBonDeSortie")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de sortie")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBonDeSortie")));
    }
    Operator::MainWindowActive();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
}

// From the depot: Enter through the assignment, the quantity and Enter.
void FinishLine(const QString &Quantity)
{
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDepot"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDestination"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    Operator::Enter(Quantity);
    Operator::Settle(100);
}

QString Products(int Note)
{
    QStringList got;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral(
                 "SELECT PRODUIT FROM DETAILSBS WHERE BS=%1 AND PRODUIT<>2147483647 ORDER BY ITEM, LINE")
                 .arg(Note)))
        got << r.value(0).toString();
    return got.join(QLatin1Char(','));
}

} // namespace

void TestStockWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

// The designation search (clicked into) finds the product; the quantity is read with the French
// comma; the note was stored with its proposed number before its first line.
void TestStockWindows::lineByDesignation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("stored");
    QTest::newRow("designation, 3") << "Coca"
                                    << "3" << 4 << 3.0;
    QTest::newRow("any case, decimal comma") << "bière"
                                             << "2,5" << 6 << 2.5;
}

void TestStockWindows::lineByDesignation()
{
    QFETCH(QString, typed);
    QFETCH(QString, quantity);
    QFETCH(int, product);
    QFETCH(double, stored);
    NewNote();
    const QString number = Note()->eCODE->text();
    QVERIFY(Operator::FocusOn(Note()->StockLine->eD));
    Operator::Enter(typed);
    FinishLine(quantity);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = NoteCode();
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, QTE FROM DETAILSBS WHERE BS=%1 AND PRODUIT<>2147483647")
                     .arg(code)),
             (QList<QVariantList>{{product, stored}}));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM BS WHERE CODE=%1").arg(code)).toString(),
             number);
}

// Typing drops the product list just under the row without taking the keys; Down walks it,
// Enter takes the product; Esc in a search closes the list and clears the row.
void TestStockWindows::productListUnderTheRow()
{
    NewNote();
    TStockLineEntry *e = Note()->StockLine;
    TqoLookupWindow *list = e->DropDown;
    QVERIFY(!list->isVisible());
    Operator::Type(QStringLiteral("c"));
    QVERIFY(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    const int rowBottom = e->eREF->mapToGlobal(QPoint(0, e->eREF->height())).y();
    QVERIFY2(list->y() >= rowBottom - 1 && list->y() <= rowBottom + 5,
             qPrintable(QStringLiteral("list at %1, row ends at %2").arg(list->y()).arg(rowBottom)));
    // "c": COCA33 first by reference (stocked goods only); Down: the next one; Enter takes it.
    QCOMPARE(e->eD->text(), QStringLiteral("Coca-Cola 33 cl"));
    Operator::Key(Qt::Key_Down);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(e->eREF->text(), QStringLiteral("ORANGINA"));
    QCOMPARE(e->eD->text(), QStringLiteral("Orangina 25 cl"));
    QVERIFY(!list->isVisible());
    QCOMPARE(Operator::FocusName(), QStringLiteral("eDepot"));

    QVERIFY(Operator::FocusOn(e->eD));
    Operator::Type(QStringLiteral("x"));
    QVERIFY(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
    Operator::Key(Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(e->eREF->text().isEmpty() && e->eD->text().isEmpty());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// "Descendre la ligne" moves the current line below the next one and keeps it current,
// "Monter la ligne" brings it back; "Nouvelle ligne (F4)" goes to the new-line row.
void TestStockWindows::linesMovedByTheirButtons()
{
    NewNote();
    Operator::Enter(QStringLiteral("COCA33"));
    FinishLine(QStringLiteral("3"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
    Operator::Enter(QStringLiteral("ORANGINA"));
    FinishLine(QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = NoteCode();
    QCOMPARE(Products(code), QStringLiteral("4,5"));

    TDataSet *lines = Note()->Data->Lines;
    TProGrid *grid = Operator::Shown<TProGrid>(QStringLiteral("LineGrid"));
    if (!grid)
        for (TProGrid *g : Note()->findChildren<TProGrid *>())
            if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == lines)
                grid = g;
    QVERIFY(grid);
    QVERIFY(Operator::ClickRow(grid, QStringLiteral("PRODUIT"), 4,
                               qMax(0, grid->ColumnIndex(QStringLiteral("MHT")))));
    QCOMPARE(lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    QVERIFY(Operator::ClickButton(QStringLiteral("Descendre la ligne"), Note()));
    QCOMPARE(Products(code), QStringLiteral("5,4"));
    QCOMPARE(lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    QVERIFY(Operator::ClickButton(QStringLiteral("Monter la ligne"), Note()));
    QCOMPARE(Products(code), QStringLiteral("4,5"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouvelle ligne (F4)"), Note()));
    QVERIFY(Note()->Data->IsPlaceholder());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// "..." → "Code à barres": the reference search takes a barcode whole (no list dropped letter by
// letter); a known barcode goes on to the depot with its product, a reference is no barcode.
void TestStockWindows::barcodeSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("known");
    QTest::newRow("a product's barcode") << "3760123450058" << true;
    QTest::newRow("a reference is not a barcode") << "COCA33" << false;
}

void TestStockWindows::barcodeSearch()
{
    QFETCH(QString, typed);
    QFETCH(bool, known);
    NewNote();
    QVERIFY(EntrySteps::SearchBy(QStringLiteral("Code à barres")));
    QVERIFY(Operator::FocusOn(Note()->StockLine->eREF));
    Operator::Type(typed);
    QVERIFY(!Note()->StockLine->DropDown->isVisible());
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Operator::FocusName() == QLatin1String("eDepot"), known);
    QCOMPARE(Note()->StockLine->eD->text(), known ? QStringLiteral("Orangina 25 cl") : QString());
    // Back to the reference for the next rows.
    EntrySteps::SearchBy(QStringLiteral("Réf."));
    Operator::Key(Qt::Key_Escape);
}

// The comment row clicked takes a text; Enter writes it as a comment line of the note and
// empties the row for the next one.
void TestStockWindows::commentLine()
{
    NewNote();
    TDataSet *lines = Note()->Data->Lines;
    TProGrid *grid = nullptr;
    for (TProGrid *g : Note()->findChildren<TProGrid *>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == lines)
            grid = g;
    QVERIFY(grid);
    QVERIFY(
        Operator::ClickRow(grid, QStringLiteral("BS"), 1, qMax(0, grid->ColumnIndex(QStringLiteral("D")))));
    QVERIFY(Operator::WaitFor([] { return Note()->StockLine->Texte->isVisible(); }, 2000));
    if (Operator::Focus() != Note()->StockLine->Texte)
        QVERIFY(Operator::FocusOn(Note()->StockLine->Texte));
    Operator::Enter(QStringLiteral("Livré au chantier"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT INFOSBS FROM DETAILSBS WHERE BS=%1 AND PRODUIT=0").arg(NoteCode()))
                 .toString(),
             QStringLiteral("Livré au chantier"));
    QVERIFY(Note()->StockLine->Texte->text().isEmpty());
}

OPERATOR_TEST_MAIN(TestStockWindows)
#include "tst_stock_windows.moc"
