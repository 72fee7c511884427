#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/TMF.h"
#include "components/Recherche.h"
#include "components/qoExDBEdit.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/ReliquatsBCF.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/RF.h"
#include "purchasing/returns/RF_Data.h"
#include "components/qoDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

// Every road by which purchasing brings goods managed by lot into the stock, or sends them back
// out of it, as the operator takes it: the lines of a supplier order or of a purchase invoice
// taken into a receipt, a line of a supplier return typed. Each asks the lots (or they were
// chosen before) and the folder never holds a line of that product without its lot.
class TestPurchaseLotRoads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void orderLinesTakenIntoAReceipt_data();
    void orderLinesTakenIntoAReceipt();
    void invoicedGoodsTakenIntoAReceipt();
    void supplierReturnTyped_data();
    void supplierReturnTyped();

private:
    int m_orderLine = 0;
};

namespace
{
constexpr int Supplier = 2001; // "Brasserie du Rhône"
constexpr int Coffee = 31;     // managed by lot: K1 and K2, both of nature 0
constexpr int Order = 9310;
constexpr int Invoice = 9410;

QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}

// In the lot assistant on screen: Quantities typed on its lots (lot code → quantity), then
// "Affecter". False when the assistant is not there.
bool ChooseLots(const QList<QPair<int, QString>> &Quantities)
{
    if (!Operator::WaitForWindow(QStringLiteral("TFCumulLots")))
        return false;
    auto *lots = Operator::Active<TFCumulLots>();
    if (!lots)
        return false;
    for (const auto &[lot, quantity] : Quantities) {
        if (!Operator::ClickRow(lots->GLots, QStringLiteral("LOT"), lot, 3) || !Operator::FocusOn(lots->eQX))
            return false;
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Enter(quantity);
        Operator::Settle(50);
    }
    return Operator::ClickButton(QStringLiteral("Affecter"));
}

// The receipt's lines of the coffee: (lot, quantity), by lot.
QList<QVariantList> CoffeeLines(int Receipt)
{
    return Operator::Rows(
        QStringLiteral("SELECT LOT, QTE FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2 ORDER BY LOT, QTE")
            .arg(Receipt)
            .arg(Coffee));
}

int ReceiptOf(TBE *W)
{
    return W->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

// A click on the line of a picker whose Field is Value: the operator is left typing its quantity.
bool ClickLine(TProGrid *Grid, const QString &Field, int Value, QWidget *Quantity)
{
    if (!Operator::ClickRow(Grid, Field, Value))
        return false;
    Operator::Settle(50);
    return Quantity->hasFocus();
}

void CloseTab()
{
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}
} // namespace

void TestPurchaseLotRoads::initTestCase()
{
    QVERIFY(PurchaseSteps::AddProduct(Coffee, QStringLiteral("CAFEGR"), QStringLiteral("Café en grains"), 10,
                                      0, true));
    for (int lot = 1; lot <= 2; ++lot)
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, %2, 'K%2', 0)")
                .arg(Coffee)
                .arg(lot)));
    // An invoice of 8 coffees whose lots were not chosen (invoices choose none by default).
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) "
                                          "VALUES (%1, 941, 4, %2, CURRENT_DATE)")
                               .arg(Invoice)
                               .arg(Supplier)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, ITEM, PRODUIT, LOT, QTE, MQX, PUHT, TVA) "
                       "VALUES (%1, 1, 1, %2, 0, 8, 1, 5, 10)")
            .arg(Invoice)
            .arg(Coffee)));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

void TestPurchaseLotRoads::orderLinesTakenIntoAReceipt_data()
{
    QTest::addColumn<bool>("divideFirst"); // the line split over lots by Ctrl + / before "Ajouter"
    QTest::addColumn<QString>("onK1");     // what the lot assistant is given
    QTest::addColumn<QString>("onK2");
    QTest::addColumn<QList<QVariantList>>("lines"); // the receipt's lines of the coffee (lot, quantity)
    QTest::addColumn<QString>("message");

    QTest::newRow("asked on Ajouter") << false << "4"
                                      << "2" << QList<QVariantList>{{1, 4.0}, {2, 2.0}} << "";
    QTest::newRow("divided before Ajouter") << true << "6"
                                            << "" << QList<QVariantList>{{1, 6.0}} << "";
    QTest::newRow("no lot given: nothing taken")
        << false << ""
        << "" << QList<QVariantList>{} << "Veuillez choisir le ou les lots de cet article.";
}

// "Commandes" of a new receipt: 6 of the order's coffee typed in "Quantité", then the lots chosen
// (by Ctrl + / on the line, or asked by "Ajouter"): one receipt line per lot, none without a lot,
// and the order delivered by as much.
void TestPurchaseLotRoads::orderLinesTakenIntoAReceipt()
{
    QFETCH(bool, divideFirst);
    QFETCH(QString, onK1);
    QFETCH(QString, onK2);
    QFETCH(QList<QVariantList>, lines);
    QFETCH(QString, message);
    // an open order of 6 coffees for each row
    ++m_orderLine;
    const int order = Order + m_orderLine;
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, CANCELED) "
                                          "VALUES (%1, %1, %2, CURRENT_DATE, 0)")
                               .arg(order)
                               .arg(Supplier)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT) "
                                          "VALUES (%1, 1, 1, %2, 6, 1, 5)")
                               .arg(order)
                               .arg(Coffee)));
    Operator::ClearMessages();
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Commandes")));
    TReliquatsBCF *picker = w->BCF;
    QVERIFY(picker);
    // no customs line on a receipt's order lines
    QCOMPARE(picker->GDetails->ColumnIndex(QStringLiteral("D10")), -1);
    QVERIFY(Operator::ClickRow(picker->GDocuments, QStringLiteral("CODE"), order));
    Operator::Settle(50);
    QVERIFY(ClickLine(picker->GDetails, QStringLiteral("NAUTO"), 1, picker->LivEdit));
    Operator::Type(QStringLiteral("6"));
    Operator::Key(Qt::Key_Return);
    QList<QPair<int, QString>> given;
    if (!onK1.isEmpty())
        given << qMakePair(1, onK1);
    if (!onK2.isEmpty())
        given << qMakePair(2, onK2);
    if (divideFirst) {
        QVERIFY(ClickLine(picker->GDetails, QStringLiteral("NAUTO"), 1, picker->LivEdit));
        Operator::Key(Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(ChooseLots(given));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBE")));
        Operator::Settle(100);
        QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter")));
    } else {
        QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter")));
        // "Ajouter" asks the lots of the coffee taken without one
        QVERIFY2(ChooseLots(given), qPrintable(Operator::ActiveClass()));
        QVERIFY2(Operator::WaitForWindow(QStringLiteral("TBE"), 3000),
                 qPrintable(Operator::ActiveClass() + QStringLiteral(" ") + messages()));
    }
    Operator::Settle(300);
    QCOMPARE(Operator::Active<TBE>(), w);
    QCOMPARE(messages(), message);
    const int receipt = ReceiptOf(w);
    QCOMPARE(CoffeeLines(receipt), lines);
    double delivered = 0;
    for (const QVariantList &l : lines)
        delivered += l.value(1).toDouble();
    QCOMPARE(
        Operator::Value(
            QStringLiteral("SELECT COALESCE(MOVEMENT, 0) FROM DETAILSBCF WHERE BC=%1 AND NAUTO=1").arg(order))
            .toDouble(),
        delivered);
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT=%1 AND LOT=0 AND NBON<>%2")
                     .arg(Coffee)
                     .arg(Invoice))
                 .toInt(),
             0);
    CloseTab();
}

// "Factures" of a receipt that is not its own invoice: 3 of the invoice's coffee, whose lot the
// invoice did not say, typed and "Valider la sélection": the lots are asked, the line goes
// into them.
void TestPurchaseLotRoads::invoicedGoodsTakenIntoAReceipt()
{
    Operator::ClearMessages();
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    if (w->eDette->isChecked())
        Operator::Click(w->eDette);
    QVERIFY(!w->eDette->isChecked());
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Factures")));
    TConvertFCF *picker = w->CF;
    QVERIFY(picker);
    QVERIFY(Operator::ClickRow(picker->GDocuments, QStringLiteral("CODE"), Invoice));
    Operator::Settle(50);
    QVERIFY(ClickLine(picker->GDetails, QStringLiteral("NL"), 1, picker->LivEdit));
    Operator::Type(QStringLiteral("3"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    QVERIFY2(ChooseLots({{2, QStringLiteral("3")}}), qPrintable(Operator::ActiveClass()));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBE")));
    Operator::Settle(300);
    QCOMPARE(messages(), QString());
    const int receipt = ReceiptOf(w);
    QCOMPARE(CoffeeLines(receipt), (QList<QVariantList>{{2, 3.0}}));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT DOCUMENT FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2")
                                 .arg(receipt)
                                 .arg(Coffee))
                 .toInt(),
             Invoice);
    CloseTab();
}

void TestPurchaseLotRoads::supplierReturnTyped_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("lot");
    QTest::newRow("lot chosen") << false << 1;
    QTest::newRow("chooser cancelled") << true << 0;
}

// "Bon de retour": the coffee typed on a new return (goods sent back out of the stock): the lot
// they leave is asked; cancelled, nothing is written.
void TestPurchaseLotRoads::supplierReturnTyped()
{
    QFETCH(bool, cancel);
    QFETCH(int, lot);
    Operator::ClearMessages();
    // something in stock in lot K1 to send back
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) "
                                          "VALUES (%1, %1, 0, %2, CURRENT_DATE)")
                               .arg(9420 + (cancel ? 1 : 0))
                               .arg(Supplier)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, ITEM, PRODUIT, LOT, QTE, MQX, PUHT, TVA) "
                       "VALUES (%1, 1, 1, %2, 1, 5, 1, 5, 10)")
            .arg(9420 + (cancel ? 1 : 0))
            .arg(Coffee)));
    TRFF *w = PurchaseSteps::NewReturn();
    QVERIFY(w);
    QCOMPARE(w->Fournisseur->Value(), Supplier);
    bool asked = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *lots = d->findChild<QTableWidget *>(QStringLiteral("GrilleLots"));
        if (!lots)
            return false;
        asked = true;
        if (cancel)
            return Operator::ClickButton(QStringLiteral("Annuler"), d);
        for (int r = 0; r < lots->rowCount(); ++r)
            if (lots->item(r, 0)->text() == QStringLiteral("K1"))
                lots->setCurrentCell(r, 0);
        Operator::Key(Qt::Key_Return);
        return true;
    });
    // the return has no F4: the operator clicks into its search
    QVERIFY(Operator::FocusOn(w->rxRef));
    Operator::Enter(QStringLiteral("CAFEGR"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Enter(QStringLiteral("5"));
    Operator::Settle(200);
    QVERIFY(asked);
    QCOMPARE(messages(), QString());
    const QList<QVariantList> lines = Operator::Rows(
        QStringLiteral("SELECT LOT, QTE FROM DETAILSRF WHERE PRODUIT=%1 AND RF=%2 ORDER BY LINE")
            .arg(Coffee)
            .arg(w->Data->RF->FieldByName(QStringLiteral("CODE"))->AsInteger()));
    if (cancel)
        QVERIFY(lines.isEmpty());
    else
        QCOMPARE(lines, (QList<QVariantList>{{lot, 2.0}}));
    CloseTab();
}

OPERATOR_TEST_MAIN(TestPurchaseLotRoads)
#include "tst_purchase_lot_roads.moc"
