#include "tests/support/Operator.h"

#include <QtTest>

// "Etat du stock" (reports menu → Stocks) values each product's stock at the average cost the
// database keeps for it, whatever reference price its card holds: a product bought twice at
// different costs, one whose card carries a reference price far from what it cost.
class TestStockReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void valuedAtTheAverageCost();
};

void TestStockReport::initTestCase()
{
    // Syrup: 10 bought at 2,50 then 10 at 3,50 (average 3,00), no reference price. Mint: a
    // reference price of 99 on its card, 2 bought at 1,25.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, FAMILLE, PRIX) "
                                          "VALUES (970, 'ORGEAT', 'Sirop d''orgeat', 1, 10, 12, 0)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, FAMILLE, PRIX) "
                                          "VALUES (971, 'MENTHE', 'Sirop de menthe', 1, 10, 12, 99)")));
    const QString day = QDate(QDate::currentDate().year(), 1, 2).toString(Qt::ISODate);
    for (const auto &[produit, quantity, cost] :
         {std::tuple{970, 10, 2.5}, std::tuple{970, 10, 3.5}, std::tuple{971, 2, 1.25}})
        QVERIFY(Operator::Exec(QStringLiteral("EXECUTE PROCEDURE STOCK_MOVE(%1, 0, NULL, '%2', %3, %4)")
                                   .arg(produit)
                                   .arg(day)
                                   .arg(quantity)
                                   .arg(cost)));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=970")).toDouble(), 3.0);
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::PrintToFiles();
}

void TestStockReport::valuedAtTheAverageCost()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Menu(QStringLiteral("Editions/Stocks/Etat du stock")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPrintForm")));
    Operator::Settle(100);
    const int before = Operator::Printed().size();
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    QVERIFY(Operator::WaitFor([&] { return Operator::Printed().size() > before; }, 20000));
    QCOMPARE(Operator::Messages(), QStringList());
    const QString text = Operator::PrintedText(Operator::Printed().constLast()).simplified();
    // Each row: reference, designation, unit, stock, average cost, value.
    QVERIFY2(text.contains(QStringLiteral("ORGEAT Sirop d'orgeat U 20 3,00 60,00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("MENTHE Sirop de menthe U 2 1,25 2,50")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("PMP")), qPrintable(text));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

OPERATOR_TEST_MAIN(TestStockReport)
#include "tst_stock_report.moc"
