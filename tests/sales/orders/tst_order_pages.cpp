// What orders and quotes add to the pricing of their lines, and the pending orders of a
// customer, checked on their frames. The pages driven by keys are in the operator tests.

#include "tests/sales/orders/OrdersFixture.h"

#include "sales/documents/SalesPricing.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QtTest>

#include <tuple>

class TestOrderPages : public QObject
{
    Q_OBJECT

private slots:
    void tariffRules_data();
    void tariffRules();
    void pendingOrdersOfTheCustomer_data();
    void pendingOrdersOfTheCustomer();
};

// Where orders and quotes part from the delivery notes: orders count the consumption tax in
// every price with tax and take it out of a price with tax; quotes round the margin before the
// customer's mark-up on the purchase prices.
void TestOrderPages::tariffRules_data()
{
    QTest::addColumn<int>("rules");
    QTest::addColumn<int>("nature");
    QTest::addColumn<double>("ht");
    QTest::addColumn<double>("ttc");
    using R = SalesPricing::TariffRules;
    // VALEUR 119 (or 20 %), TVA 19, TIC 2, CMUP 10, PRIX_REF 12.345, PRIX 50, mark-up 10 %.
    QTest::newRow("order, with tax: TIC out") << int(R::Orders) << 0 << 98.32 << 130.9;
    QTest::newRow("document, with tax") << int(R::Documents) << 0 << 100.0 << 130.9;
    QTest::newRow("order, without tax: TIC in") << int(R::Orders) << 1 << 130.9 << 143.61;
    QTest::newRow("quote, without tax") << int(R::Quotes) << 1 << 130.9 << 141.61;
    QTest::newRow("order, last purchase: mark-up out") << int(R::Orders) << 3 << 16.291 << 21.38629;
    QTest::newRow("quote, last purchase: mark-up out") << int(R::Quotes) << 3 << 16.291 << 19.38629;
    QTest::newRow("document, last purchase: mark-up in") << int(R::Documents) << 3 << 16.3 << 19.397;
    QTest::newRow("order, reference: mark-up out") << int(R::Orders) << 5 << 66.0 << 80.54;
    QTest::newRow("quote, reference: mark-up in") << int(R::Quotes) << 5 << 66.0 << 80.54;
    QTest::newRow("unknown nature") << int(R::Orders) << 9 << 0.0 << 0.0;
}

void TestOrderPages::tariffRules()
{
    QFETCH(int, rules);
    QFETCH(int, nature);
    QFETCH(double, ht);
    QFETCH(double, ttc);
    SalesPricing::TariffInputs in;
    in.Valeur = nature <= 1 ? 119 : 20;
    if (nature == 3)
        in.Valeur = 20;
    in.Tva = 19;
    in.Tic = 2;
    in.Cmup = 10;
    in.PrixRef = 12.345;
    in.PrixRefNull = false;
    in.Prix = 50;
    in.Majoration = 1.1;
    in.Factor = 100;
    const SalesPricing::TariffPrice p =
        SalesPricing::Tariff(nature, in, static_cast<SalesPricing::TariffRules>(rules));
    QCOMPARE(qRound64(p.HT * 1000), qRound64(ht * 1000));
    QCOMPARE(qRound64(p.TTC * 1000), qRound64(ttc * 1000));
}

void TestOrderPages::pendingOrdersOfTheCustomer_data()
{
    QTest::addColumn<int>("product"); // the product criterion (0: every product)
    QTest::addColumn<QString>("listed");
    QTest::newRow("every product") << 0 << "1 6";
    QTest::newRow("coffee") << 21 << "1";
    QTest::newRow("sugar") << 22 << "1 6";
    QTest::newRow("a kit is never pending here") << 40 << "";
}

// The pending-orders page lists each open order of the customer that still has a line of a
// stocked product to deliver, once however many lines are left; delivered, cancelled, other
// customers' and kit-only orders stay out.
void TestOrderPages::pendingOrdersOfTheCustomer()
{
    QFETCH(int, product);
    QFETCH(QString, listed);
    OrdersFixture f;
    QVERIFY(f.ok);
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (40, 'KIT-01', 'Coffret café', 4, 19, 0, 1, 0, 1, 1)"));
    const QString day = WorkingDate().toString(Qt::ISODate);
    // Order: number, customer, state, then its lines "product:ordered:delivered".
    const QList<std::tuple<int, int, int, QStringList>> orders = {
        {1, 10, 0, {QStringLiteral("21:3:0"), QStringLiteral("22:1:0")}},
        {2, 10, 0, {QStringLiteral("21:3:3")}},
        {3, 10, 1, {QStringLiteral("21:3:0")}},
        {4, 11, 0, {QStringLiteral("21:3:0")}},
        {5, 10, 0, {QStringLiteral("40:1:0")}},
        {6, 10, 0, {QStringLiteral("21:2:2"), QStringLiteral("22:4:1")}}};
    for (const auto &[number, client, state, lines] : orders) {
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, ETAT) "
                                             "VALUES (%1, %1, %2, '%3', %4)")
                                  .arg(number)
                                  .arg(client)
                                  .arg(day)
                                  .arg(state)));
        int line = 0;
        for (const QString &l : lines) {
            const QStringList p = l.split(QLatin1Char(':'));
            ++line;
            QVERIFY(
                f.folder.exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, PUHT) "
                                             "VALUES (%1, %2, %2, %3, %4, 10)")
                                  .arg(number)
                                  .arg(line)
                                  .arg(p[0], p[1])));
            QVERIFY(f.folder.exec(QStringLiteral("UPDATE DETAILSBCC SET LIV=%3 WHERE BC=%1 AND LINE=%2")
                                      .arg(number)
                                      .arg(line)
                                      .arg(p[2])));
        }
    }
    TReliquatsBCC pending;
    pending.resize(1200, 500);
    pending.ShowMe(10);
    if (product) {
        pending.Codes->Edit();
        pending.Codes->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(product);
        pending.Codes->Post();
        pending.Rechercher();
    }
    // The first order's pending lines are shown.
    if (product == 0) {
        QCOMPARE(pending.Code, 1);
        QCOMPARE(pending.DBCC->RecordCount(), 2);
    }
    QStringList numbers;
    for (pending.BCC->First(); !pending.BCC->Eof(); pending.BCC->Next())
        numbers << pending.BCC->FieldByName(QStringLiteral("NUMERO"))->AsString();
    QCOMPARE(numbers.join(QLatin1Char(' ')), listed);
}

QTEST_MAIN(TestOrderPages)
#include "tst_order_pages.moc"
