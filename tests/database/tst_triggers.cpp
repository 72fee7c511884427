/*
 * Drives a Firebird database through plain SQL and checks the figures it keeps by itself: document
 * totals, stock per day, lot and place, customer and cash desk balances, and the links between
 * documents. Each test opens a database through its own TestFolder, so no test needs rows left by
 * another, while the steps inside a test build on one another and their order matters. Accepted
 * statements go through run(), figures are read back with scalar(), and expected refusals go
 * through failure(), whose text is searched for the name or message of the error.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// What the database keeps and the program only reads back, tested the way the program works: post one row
// at a time, then read the kept value back.
class TestTriggers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the private slots in the order declared. A slot whose name ends in _data is
    // not a test of its own: it fills the table of rows for the slot it is named after, which then
    // runs once per row, with a new database each time.
    void ticketTotals_data();
    void ticketTotals();
    void purchaseTotals_data();
    void purchaseTotals();
    void totalsFollowLineChanges();
    void invoiceStampDuty();
    void averageCostPerDay();
    void stockFollowsDocumentDateAndDeletion();
    void negativeStockRefusedWhenLocked();
    void stockAtAPlace();
    void kitLineMovesItsComponents();
    void kitComponentLeavesItsLot();
    void kitLineChangedKeepsItsLots_data();
    void kitLineChangedKeepsItsLots();
    void productReplacedByALotProduct_data();
    void productReplacedByALotProduct();
    void tableOccupancy();
    void customerBalanceAndPayments();
    void paymentRefusals();
    void balanceMetByAnotherWorkstation_data();
    void balanceMetByAnotherWorkstation();
    void maximumDebt();
    void carriedOverQuantities();
    void orderDelivery();
    void fiscalYearFill();
    void supplierBalance();
    void cashMovements();
    void productDeletion();
    void discountAbovePriceRefused();
    void quoteToOrderOnce();
    void deliveryToInvoice();
};

namespace
{

qint64 cents(const QVariant &v)
{
    return qRound64(v.toDouble() * 100);
}

// A stocked product 10 (VAT 10 %) and a customer 50.
bool basics(const QSqlDatabase &db)
{
    // Both inserts must succeed, and && skips the second when the first fails. NATURE 1 gives a
    // product whose sales move stock, and SOLDEMAX -1 leaves customer 50 without a debt ceiling,
    // so a test that needs a ceiling sets one itself. Amounts expected elsewhere rest on the 10 %
    // VAT given here.
    return run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'CAFE', 'Café', 1, 10)") &&
           run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, SOLDEMAX) VALUES (50, 1, 'DUPONT', "
                   "'Dupont', -1)");
}

// The menu 20, a kit, made of one of product 10 per unit by its recipe 1.
bool menuRecipe(const QSqlDatabase &db)
{
    // The caller must have created product 20 as a kit beforehand, since basics() only makes
    // product 10. The recipe's header goes in before its component line, which refers to it by the
    // pair 20 and 1.
    return run(db, "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 1, 'standard', 0)") &&
           run(db,
               "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 1, 1, 10, 1, 1)");
}

} // namespace

// Each row holds the document's lines as ready-made SQL value lists, the NOTIC flag of its header,
// and the five totals expected. In the rows that leave a total to pay, it follows from the others:
// MHT - REMISE + TVA + TIC = TTC.
void TestTriggers::ticketTotals_data()
{
    // The strings are pasted into the insert as they stand, so their six values must keep this
    // order. TREMISE chooses how REMISE is read: 0 takes it as a percentage, 1 as an amount off
    // each unit.
    QTest::addColumn<QStringList>("lines"); // QTE, PUHT, REMISE, TREMISE, TIC, UTIC
    QTest::addColumn<int>("notic");
    QTest::addColumn<double>("mht");
    QTest::addColumn<double>("remise");
    QTest::addColumn<double>("tva");
    QTest::addColumn<double>("tic");
    QTest::addColumn<double>("ttc");
    // 3 x 1.5 = 4.50 without tax, 10 % VAT 0.45, 4.95 to pay.
    QTest::newRow("plain") << QStringList{"3, 1.5, 0, 0, 0, 1"} << 0 << 4.5 << 0.0 << 0.45 << 0.0 << 4.95;
    // The second line is worth 2.345, kept as 2.35, so MHT is 4.50 + 2.35 = 6.85. Its discount is
    // 10 % of 2.35 = 0.235, rounded up to 0.24, where 10 % of the unrounded 2.345 would give 0.23.
    // VAT is 10 % of 6.61, so 0.66, and the total is 6.61 + 0.66 = 7.27.
    QTest::newRow("rate discount rounded half up")
        << QStringList{"3, 1.5, 0, 0, 0, 1", "1, 2.345, 10, 0, 0, 1"} << 0 << 6.85 << 0.24 << 0.66 << 0.0
        << 7.27;
    // TREMISE 1 takes 0.50 off each of the 4 units, so 2.00 in all. VAT is counted after the
    // discount: 10 % of 8.00 = 0.80, and 8.80 to pay.
    QTest::newRow("amount discount per unit")
        << QStringList{"4, 2.5, 0.5, 1, 0, 1"} << 0 << 10.0 << 2.0 << 0.8 << 0.0 << 8.8;
    // The consumption tax is quantity x UTIC x TIC = 2 x 3 x 0.25 = 1.50. VAT stays at 10 % of
    // 10.00, so this tax is added beside the VAT and not taxed in turn: 10 + 1 + 1.5 = 12.50.
    QTest::newRow("consumption tax") << QStringList{"2, 5, 0, 0, 0.25, 3"} << 0 << 10.0 << 0.0 << 1.0 << 1.5
                                     << 12.5;
    // The same line under a header with NOTIC 1: its TIC and UTIC are still given, but the
    // document counts none of that tax and comes to 11.00.
    QTest::newRow("consumption tax exempt")
        << QStringList{"2, 5, 0, 0, 0.25, 3"} << 1 << 10.0 << 0.0 << 1.0 << 0.0 << 11.0;
    // A negative quantity is rounded away from zero like a positive one: -2.345 becomes -2.35, so
    // MHT is 10.00 - 2.35 = 7.65. Rounding the plain sum 7.655 would give 7.66 instead. VAT is
    // 0.765, rounded up to 0.77.
    QTest::newRow("refund line") << QStringList{"2, 5, 0, 0, 0, 1", "-1, 2.345, 0, 0, 0, 1"} << 0 << 7.65
                                 << 0.0 << 0.77 << 0.0 << 8.42;
}

// Posts the header first, then its lines one by one, and reads the totals from the header row. No
// total is ever written by the test, so what it reads was computed by the database while the lines
// went in.
void TestTriggers::ticketTotals()
{
    QFETCH(QStringList, lines);
    QFETCH(int, notic);
    QFETCH(double, mht);
    QFETCH(double, remise);
    QFETCH(double, tva);
    QFETCH(double, tic);
    QFETCH(double, ttc);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, NOTIC)"
                                   " VALUES (1000, 1, 3, 1, '2025-03-05', %1)")
                        .arg(notic)));
    // Numbers the lines from 1 within the document. In the insert, the first arg() fills %1 with
    // this number and the second fills %2 with the whole value list.
    int n = 0;
    for (const QString &l : lines)
        QVERIFY(run(db, QStringLiteral(
                            "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, REMISE, TREMISE, TIC, UTIC)"
                            " VALUES (1000, %1, 10, %2)")
                            .arg(++n)
                            .arg(l)));
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT MHT, REMISE, TVA, TIC, TTC FROM BL WHERE CODE = 1000") && q.next());
    QCOMPARE(cents(q.value(0)), qRound64(mht * 100));
    QCOMPARE(cents(q.value(1)), qRound64(remise * 100));
    QCOMPARE(cents(q.value(2)), qRound64(tva * 100));
    QCOMPARE(cents(q.value(3)), qRound64(tic * 100));
    QCOMPARE(cents(q.value(4)), qRound64(ttc * 100));
}

// The same check for three kinds of purchase document whose tables and column names differ, so
// each row carries its own SQL. Document code 900 is written into the header, the line insert and
// the totals query alike and must stay the same in the three.
void TestTriggers::purchaseTotals_data()
{
    QTest::addColumn<QString>("header"); // the document 900, its lines' insert (%1: line, %2: values)
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("totals");    // what the document keeps: net without tax, VAT
    QTest::addColumn<QStringList>("lines"); // QTE, PUHT, REMISE, TVA
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("tva");
    const QString receipt =
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, OPDATE) VALUES (900, 1, 0, '2025-03-05')");
    const QString receiptLine = QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT, REMISE, TVA) VALUES (900, %1, 10, %2)");
    const QString receiptTotals = QStringLiteral("SELECT MHT - REMISE, MTVA FROM BE WHERE CODE = 900");
    // 3,80 including 10 % VAT, kept whole without it: ten cost 38,00 (34,55 + 3,45), not 38,01.
    const QString whole = QString::number(3.80 / 1.1, 'e', 16);
    // The price is written with 17 significant digits, enough to give back the same double. Ten at
    // 3.4545... make 34.545, kept as 34.55, and VAT comes from the unrounded net: 3.4545 gives
    // 3.45. Taken from the rounded 34.55 it would be 3.455, hence 3.46 and a total of 38.01.
    QTest::newRow("receipt, price known with tax")
        << receipt << receiptLine << receiptTotals << QStringList{QStringLiteral("10, %1, 0, 10").arg(whole)}
        << 34.55 << 3.45;
    // Prices at the price decimals: the VAT rounded once on the document, as always (0,105 twice
    // makes 0,21, where each line rounded would make 0,22).
    QTest::newRow("receipt, prices without tax")
        << receipt << receiptLine << receiptTotals << QStringList{"1, 1.05, 0, 10", "1, 1.05, 0, 10"} << 2.10
        << 0.21;
    // The same price and quantity as on the receipt must give the same cents, though this table
    // calls its VAT total TVA where the receipt's is MTVA.
    QTest::newRow("supplier order, price known with tax")
        << QStringLiteral("INSERT INTO BCF (CODE, NUMERO, OPDATE) VALUES (900, 1, '2025-03-05')")
        << QStringLiteral(
               "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, PUHT, REMISE, TVA) VALUES (900, %1, 10, %2)")
        << QStringLiteral("SELECT MHT - REMISE, TVA FROM BCF WHERE CODE = 900")
        << QStringList{QStringLiteral("10, %1, 0, 10").arg(whole)} << 34.55 << 3.45;
    // 10 % off: 31,09 net, 34,19 with tax.
    QTest::newRow("supplier return, price known with tax, discount")
        << QStringLiteral("INSERT INTO RF (CODE, NUMERO, OPDATE) VALUES (900, 1, '2025-03-05')")
        << QStringLiteral(
               "INSERT INTO DETAILSRF (RF, LINE, PRODUIT, QTE, PUHT, REMISE, TVA) VALUES (900, %1, 10, %2)")
        << QStringLiteral("SELECT MHT, TVA FROM RF WHERE CODE = 900")
        << QStringList{QStringLiteral("10, %1, 10, 10").arg(whole)} << 31.09 << 3.10;
}

// Runs the row's statements in the order header, lines, totals, as the lines refer to document
// 900. The first value of the totals query is compared with the net amount and the second with the
// VAT, so a new query must return them in that order.
void TestTriggers::purchaseTotals()
{
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QString, totals);
    QFETCH(QStringList, lines);
    QFETCH(double, net);
    QFETCH(double, tva);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, header));
    // The line template holds %1 and %2 until here: the first arg() gives the line its number, the
    // second its values. A value list must therefore not contain a percent sign followed by a
    // digit.
    int n = 0;
    for (const QString &l : lines)
        QVERIFY(run(db, line.arg(++n).arg(l)));
    QSqlQuery q(db);
    QVERIFY(q.exec(totals) && q.next());
    QCOMPARE(cents(q.value(0)), qRound64(net * 100));
    QCOMPARE(cents(q.value(1)), qRound64(tva * 100));
}

// Follows one document while its lines are inserted, changed and deleted, reading the total after
// these changes. A total that was only added to on insert would pass the first check and fail the
// later ones.
void TestTriggers::totalsFollowLineChanges()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 2, 1.5)"));
    // A line of product 0 carries only a text, here a remark for the preparation. It leaves
    // quantity and price out and must add nothing: the total stays at 2 x 1.5 plus 10 %, so 3.30.
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, INFOS) VALUES (1000, 2, 0, 'sans sucre')"));
    QCOMPARE(cents(scalar(db, "SELECT TTC FROM BL WHERE CODE = 1000")), 330);
    QVERIFY(run(db, "UPDATE DETAILBL SET QTE = 4 WHERE BL = 1000 AND NAUTO = 1"));
    QCOMPARE(cents(scalar(db, "SELECT TTC FROM BL WHERE CODE = 1000")), 660);
    QVERIFY(run(db, "DELETE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1"));
    QCOMPARE(cents(scalar(db, "SELECT TTC FROM BL WHERE CODE = 1000")), 0);
    // a total written by hand is recomputed from the lines
    QVERIFY(run(db, "UPDATE BL SET MHT = 99 WHERE CODE = 1000"));
    // The update itself is accepted, it raises no error. The 99 does not stay, because the only
    // line left is the text line, which is worth 0.
    QCOMPARE(cents(scalar(db, "SELECT MHT FROM BL WHERE CODE = 1000")), 0);
    // line defaults: display order, multipliers, VAT from the product; placeholders untouched
    QCOMPARE(scalar(db, "SELECT ITEM || '|' || MQX || '|' || MPRIX || '|' || PRINTED FROM DETAILBL"
                        " WHERE BL = 1000 AND NAUTO = 2")
                 .toString(),
             QStringLiteral("2|1.000000000000000|1.000000000000000|0"));
    // These rows belong to the new database and not to the test. The count shows that inserting,
    // changing and deleting ordinary lines neither removed nor added one with that reserved line
    // number.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILBL WHERE NAUTO = 2147483647").toInt(), 2);
}

// The duty is worked out on the amount with VAT and then added to the total to pay. It depends on
// the company's settings, on the payment mode and on the kind of document, and the three are
// varied in turn.
void TestTriggers::invoiceStampDuty()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    // The company row must exist before the invoice line is posted, as the rate, the bounds and
    // the rounding of the duty are taken from it.
    QVERIFY(addCompany(db)); // stamp duty 1 %, minimum 5, maximum 2500, rounded up
    QVERIFY(run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'S', 'Service', 0, 20)"));
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, MP) VALUES (1000, 1, 11, 11, "
                    "'2025-03-05', 1)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 1, 1001)"));
    // 1001 + 200.20 = 1201.20 -> 12.012 -> 13
    QCOMPARE(cents(scalar(db, "SELECT TIMBRE FROM BL WHERE CODE = 1000")), 1300);
    // 1201.20 with VAT plus a duty of 13 makes 1214.20. The duty is not part of the amount it is
    // computed from.
    QCOMPARE(cents(scalar(db, "SELECT TTC FROM BL WHERE CODE = 1000")), 121420);
    // a payment mode without stamp duty
    QVERIFY(run(db, "INSERT INTO MP (CODE, MPAIEMENT, TIMBRE) VALUES (2, 'Carte', 0)"));
    // Only the header changes here, no line does, so the duty must also be worked out again when
    // the payment mode of an existing document is replaced.
    QVERIFY(run(db, "UPDATE BL SET MP = 2 WHERE CODE = 1000"));
    QCOMPARE(cents(scalar(db, "SELECT TIMBRE FROM BL WHERE CODE = 1000")), 0);
    // tickets carry no stamp duty
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, MP) VALUES (1001, 1, 3, 1, "
                    "'2025-03-05', 1)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 1, 10, 1, 1001)"));
    // The same product, price and payment mode 1 as the invoice above, so what takes the duty away
    // is the pair COMPLEMENT 3 and DETAIL 1 in place of 11 and 11.
    QCOMPARE(cents(scalar(db, "SELECT TIMBRE FROM BL WHERE CODE = 1001")), 0);
}

// Stock and average cost are kept as one row per product, lot and day on which something moved.
// Each row carries the stock at the end of its day, so a movement entered late with an earlier
// date has to change the rows of the days after it.
void TestTriggers::averageCostPerDay()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(
        run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')"));
    // Posts a receipt of one line. The code also serves as the document number, since arg()
    // replaces both places marked %1. It returns a bool because QVERIFY holds a bare return and
    // cannot be used in a function that gives back a value; the caller checks it.
    auto receipt = [&](int code, const char *date, double qte, double pu) {
        return run(db,
                   QStringLiteral(
                       "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (%1, %1, 0, 60, '%2')")
                       .arg(code)
                       .arg(QLatin1String(date))) &&
               run(db,
                   QStringLiteral(
                       "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (%1, 1, 10, %2, %3)")
                       .arg(code)
                       .arg(qte)
                       .arg(pu));
    };
    QVERIFY(receipt(11, "2025-03-02", 10, 5));
    QVERIFY(receipt(12, "2025-03-04", 10, 7));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 5, 9)"));
    // Gives a day's stock and average cost as one text, so that a failed comparison shows both
    // figures at once. A day without movement has no row, which is told apart from a row with zero
    // stock.
    auto day = [&](const char *date) {
        QSqlQuery q(db);
        q.exec(QStringLiteral(
                   "SELECT STOCK, CMUP FROM INPUTOUTPUT WHERE PRODUIT = 10 AND LOT = 0 AND OPDATE = '%1'")
                   .arg(QLatin1String(date)));
        return q.next() ? QStringLiteral("%1 @ %2")
                              .arg(q.value(0).toDouble())
                              .arg(q.value(1).toDouble(), 0, 'f', 4)
                        : QStringLiteral("no row");
    };
    // 10 at 5 and 10 at 7 make 20 pieces worth 120, so 6 each. The sale on the 5th takes 5 pieces
    // out at that cost: the stock falls to 15, while the average stays at 6 whatever the selling
    // price of 9.
    QCOMPARE(day("2025-03-04"), QStringLiteral("20 @ 6.0000"));
    QCOMPARE(day("2025-03-05"), QStringLiteral("15 @ 6.0000"));
    QCOMPARE(day("2025-03-03"), QStringLiteral("no row"));
    // a receipt back-dated to 1 March re-values every later day
    QVERIFY(receipt(13, "2025-03-01", 5, 1));
    // The late receipt puts 5 pieces worth 5 before the rest. On the 2nd there are then 15 pieces
    // worth 5 + 50 = 55, so 3.6667. On the 4th, 25 pieces worth 55 + 70 = 125 cost 5 each, and the
    // sale on the 5th leaves 20 at that cost.
    QCOMPARE(day("2025-03-02"), QStringLiteral("15 @ 3.6667"));
    QCOMPARE(day("2025-03-04"), QStringLiteral("25 @ 5.0000"));
    QCOMPARE(day("2025-03-05"), QStringLiteral("20 @ 5.0000"));
    // The product shows the stock and cost of its latest day. PRIX_REF stays at 7, the price of
    // the receipt with the latest date, though the receipt at price 1 was entered after it. The
    // long decimals are how the database turns these columns into text, so the comparison depends
    // on their types.
    QCOMPARE(
        scalar(db, "SELECT STOCK || '|' || CMUP || '|' || PRIX_REF FROM PRODUITS WHERE CODE = 10").toString(),
        QStringLiteral("20.00000000000000|5.000000000000000|7.000000000000000"));
    // Goods without a lot are kept under lot 0, whose own stock figure must agree with the
    // product's.
    QCOMPARE(scalar(db, "SELECT STOCK FROM LOTS WHERE PRODUIT = 10 AND LOT = 0").toDouble(), 20.0);
}

// The day of a movement is the date of the document's header, not of its lines. Changing the
// header's date must therefore move what its lines took out, and deleting the header must give it
// back.
void TestTriggers::stockFollowsDocumentDateAndDeletion()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (10, 0, 100, 0.5)"));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 3, 2)"));
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), 97.0);
    QVERIFY(run(db, "UPDATE BL SET OPDATE = '2025-03-07' WHERE CODE = 1000"));
    // The old day's row has to disappear, not just drop to zero: its only movement was the 3
    // pieces that now leave on the 7th.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM INPUTOUTPUT WHERE OPDATE = '2025-03-05'").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT SORTIES FROM INPUTOUTPUT WHERE OPDATE = '2025-03-07'").toDouble(), 3.0);
    // a delivery note not yet invoiced moves stock; an invoice made from it (DETAIL 10) does not
    QVERIFY(run(db, "UPDATE BL SET DETAIL = 0 WHERE CODE = 1000"));
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), 97.0);
    // Deletes the header alone. Its line goes with it, the 3 pieces return to make 100 again, and
    // the one row left in INPUTOUTPUT is that of the opening stock.
    QVERIFY(run(db, "DELETE FROM BL WHERE CODE = 1000"));
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), 100.0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM INPUTOUTPUT").toInt(), 1);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILBL WHERE BL = 1000").toInt(), 0);
}

// Whether stock may go below zero is a setting of the company, so the same kind of sale is tried
// before and after the setting is switched on.
void TestTriggers::negativeStockRefusedWhenLocked()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    // without the lock the stock may go below zero
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 2, 1)"));
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), -2.0);
    // The company row is added only now, after the stock has already reached -2. The lock thus
    // does not reject the past movement, but it does refuse a further one that would bring the
    // stock to -3.
    QVERIFY(addCompany(db, "NEGATIFS", "1"));
    const QString message =
        failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 2, 10, 1, 1)");
    QVERIFY2(message.contains(QLatin1String("E_X3")), qPrintable(message));
    // A refused line must leave nothing behind: the stock is still -2 and the document still has
    // just its first line.
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), -2.0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILBL WHERE BL = 1000").toInt(), 1);
}

// Part of a product's stock can lie at a place, recorded as a row of CLIENTS with FRCLT 3. QTE_EXT
// on the product sums up what lies there, while STOCK counts the whole quantity, that part
// included.
void TestTriggers::stockAtAPlace()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (70, 3, 'CAVE', 'Cave')"));
    QVERIFY(run(db, "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (10, 0, 50, 1)"));
    // Places 20 of the 50 pieces at place 70. The total is not raised by it: after a sale of 5 the
    // product shows 45, not 65.
    QVERIFY(run(db, "INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, QTEINIT) VALUES (10, 0, 70, 20)"));
    QCOMPARE(scalar(db, "SELECT QTE_EXT FROM PRODUITS WHERE CODE = 10").toDouble(), 20.0);
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    // ORIGINE names the place the goods leave from. The 5 pieces come off three figures at once:
    // the place goes from 20 to 15, QTE_EXT from 20 to 15 and the product's stock from 50 to 45.
    QVERIFY(run(
        db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, ORIGINE) VALUES (1000, 1, 10, 5, 1, 70)"));
    QCOMPARE(scalar(db, "SELECT STOCK FROM STOCKDOT WHERE PRODUIT = 10 AND TIERS = 70").toDouble(), 15.0);
    QCOMPARE(scalar(db, "SELECT STOCK || '|' || QTE_EXT FROM PRODUITS WHERE CODE = 10").toString(),
             QStringLiteral("45.00000000000000|15.00000000000000"));
    // a place row that moved cannot be deleted
    QVERIFY(failure(db, "DELETE FROM STOCKDOT WHERE PRODUIT = 10 AND TIERS = 70")
                .contains(QLatin1String("E_S1")));
}

// Selling a kit takes its components from the stock and not the kit itself. The components are
// written to KITBL from the recipe when the line is posted, then follow the line's quantity and
// disappear with it.
void TestTriggers::kitLineMovesItsComponents()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(
        db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (20, 'MENU', 'Formule midi', 4, 10)"));
    QVERIFY(run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (21, 'EAU', 'Eau', 1, 10)"));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    // A kit without a recipe has nothing to take out, so its line is refused. This check has to
    // stand before menuRecipe(), which gives the kit its first recipe.
    QVERIFY(failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 20, 1, 15)")
                .contains(QLatin1String("E_K1")));
    QVERIFY(menuRecipe(db));
    // QTE 1 with DIVIDER 2 means half a piece of product 21 per menu, next to the whole piece of
    // product 10 from the recipe's first line.
    QVERIFY(
        run(db, "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 1, 2, 21, 1, 2)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 20, 2, 15)"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM KITBL WHERE BL = 1000 AND NAUTO = 1").toInt(), 2);
    // 2 menus x 1 / 2 = 1 piece of product 21, while product 10 loses 2 x 1 / 1 = 2. The kit's own
    // stock stays at 0.
    QCOMPARE(scalar(db, "SELECT QX FROM KITBL WHERE BL = 1000 AND NAUTO = 1 AND PRODUIT = 21").toDouble(),
             1.0);
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), -2.0);
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 21").toDouble(), -1.0);
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 20").toDouble(), 0.0);
    QVERIFY(run(db, "UPDATE DETAILBL SET QTE = 4 WHERE BL = 1000 AND NAUTO = 1"));
    // Four menus need 4 x 1 / 2 = 2 pieces. The movement is brought to the new quantity and not
    // added to the first one, which would give -3.
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 21").toDouble(), -2.0);
    QVERIFY(run(db, "DELETE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1"));
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), 0.0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM KITBL WHERE BL = 1000").toInt(), 0);
}

// A component managed by lot given its lot on the kit line leaves the stock from that lot, follows the
// line's quantity there and comes back to it when the line goes; lot 0 never moves.
void TestTriggers::kitComponentLeavesItsLot()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "UPDATE PRODUITS SET LOT = 1 WHERE CODE = 10"));
    QVERIFY(run(db, "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 1, 'A-1', 0)"));
    // Brings 5 pieces into lot 1 directly by the procedure, with no document needed. The checks
    // below count from that 5.
    QVERIFY(run(db, "EXECUTE PROCEDURE STOCK_MOVE(10, 1, NULL, '2025-03-01', 5, 2, 0)"));
    QVERIFY(run(
        db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (20, 'MENU', 'Formule midi', 4, 10)"));
    QVERIFY(menuRecipe(db));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    // These two read the database again at each call, so they can be used after each step. The
    // second counts rows, not quantities: a lot 0 row that was written and then brought back to
    // zero would still be seen.
    const auto lotStock = [&db] {
        return scalar(db, "SELECT STOCK FROM LOTS WHERE PRODUIT = 10 AND LOT = 1");
    };
    const auto lotZeroRows = [&db] {
        return scalar(db, "SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT = 10 AND LOT = 0").toInt();
    };
    // The line's insert creates the KITBL row and the update then gives that row its lot, so this
    // order cannot be turned round. One transaction holds both, so the line is never committed
    // without the choice of its lot.
    QVERIFY(db.transaction());
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 20, 2, 15)"));
    QVERIFY(run(db, "UPDATE KITBL SET LOT = 1 WHERE BL = 1000 AND NAUTO = 1 AND PRODUIT = 10"));
    QVERIFY(db.commit());
    QCOMPARE(lotStock().toDouble(), 3.0);
    QCOMPARE(lotZeroRows(), 0);
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), 3.0);
    // The lot is not named again. With 4 menus the lot falls from 5 to 1, so the new quantity is
    // taken from the lot chosen earlier.
    QVERIFY(run(db, "UPDATE DETAILBL SET QTE = 4 WHERE BL = 1000 AND NAUTO = 1"));
    QCOMPARE(lotStock().toDouble(), 1.0);
    QCOMPARE(lotZeroRows(), 0);
    QVERIFY(run(db, "DELETE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1"));
    QCOMPARE(lotStock().toDouble(), 5.0);
    QCOMPARE(lotZeroRows(), 0);
}

// Each row gives one change made to a line that sold 2 menus from lot A-1, which held 5 pieces and
// has 3 left before the change.
void TestTriggers::kitLineChangedKeepsItsLots_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal"); // empty: the change is taken
    QTest::addColumn<double>("lotStock"); // lot A-1 of product 10 afterwards
    // The menu's other recipe, and another menu of the same component, keep lot A-1 of product 10.
    QTest::newRow("recipe changed, component kept")
        << "UPDATE DETAILBL SET NOMENCLATURE = 2 WHERE BL = 1000 AND NAUTO = 1" << QString() << 1.0;
    // Menu 21 takes one of product 10 as menu 20 did, so the lot is given back 2 pieces and loses
    // 2 again: 3 remain. The next row reaches the same state by replacing the product everywhere
    // with the procedure.
    QTest::newRow("product changed to a kit of the same component")
        << "UPDATE DETAILBL SET PRODUIT = 21, NOMENCLATURE = 1 WHERE BL = 1000 AND NAUTO = 1" << QString()
        << 3.0;
    QTest::newRow("kit replaced by a kit") << "EXECUTE PROCEDURE REPLACEPX(20, 21, 0)" << QString() << 3.0;
    // Recipe 3 brings in product 11, managed by lot, that nobody chose a lot of.
    QTest::newRow("new component managed by lot")
        << "UPDATE DETAILBL SET NOMENCLATURE = 3 WHERE BL = 1000 "
           "AND NAUTO = 1"
        << QStringLiteral("« MIEL » du kit est géré par lot") << 3.0;
}

// A kit line whose recipe or product changes afterwards: its components are made again from the new
// recipe, and a component it already had leaves the stock from the lot chosen for it, never lot 0; a
// component managed by lot it did not have is refused, the line left as it was.
void TestTriggers::kitLineChangedKeepsItsLots()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(double, lotStock);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    // The order of the statements counts: products come before the lots and recipes that name
    // them, and each recipe's header before its lines. On failure QVERIFY2 prints the statement at
    // fault. fromUtf8 keeps the accents of the texts.
    for (const char *sql :
         {"UPDATE PRODUITS SET LOT = 1 WHERE CODE = 10",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 1, 'A-1', 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(10, 1, NULL, '2025-03-01', 5, 2, 0)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (11, 'MIEL', 'Miel', 1, 10, 1)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (20, 'MENU', 'Formule midi', 4, 10)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (21, 'MENU2', 'Formule soir', 4, 10)",
          // menu 20: recipe 1 one of product 10, recipe 2 two of it, recipe 3 product 10 and honey
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 1, 'standard', 0)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 1, 1, 10, 1, 1)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 2, 'double', 0)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 2, 1, 10, 2, 1)",
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 3, 'sucré', 0)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 3, 1, 10, 1, 1)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 3, 2, 11, 1, 1)",
          // menu 21: one of product 10
          "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (21, 1, 'soir', 0)",
          "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (21, 1, 1, 10, 1, 1)",
          "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"})
        QVERIFY2(run(db, QString::fromUtf8(sql)), sql);
    // Two menus sold, their component from lot A-1, as the program writes them.
    QVERIFY(db.transaction());
    // Names recipe 1 on the line, as menu 20 has three recipes here. The refused case later checks
    // that this number is still 1.
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, NOMENCLATURE) "
                    "VALUES (1000, 1, 20, 2, 15, 1)"));
    QVERIFY(run(db, "UPDATE KITBL SET LOT = 1 WHERE BL = 1000 AND NAUTO = 1 AND PRODUIT = 10"));
    QVERIFY(db.commit());
    QCOMPARE(scalar(db, "SELECT STOCK FROM LOTS WHERE PRODUIT = 10 AND LOT = 1").toDouble(), 3.0);
    // An accepted change must run without error. A refused one must carry the expected text and
    // leave the line on recipe 1. The checks after this apply to both outcomes, with the lot's
    // stock given by the row.
    if (refusal.isEmpty()) {
        QVERIFY(run(db, change));
    } else {
        const QString message = failure(db, change);
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QCOMPARE(scalar(db, "SELECT NOMENCLATURE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1").toInt(), 1);
    }
    QCOMPARE(scalar(db, "SELECT STOCK FROM LOTS WHERE PRODUIT = 10 AND LOT = 1").toDouble(), lotStock);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT IN (10, 11) AND LOT = 0").toInt(), 0);
    // Exactly one row for product 10 with lot 1 proves two things: the lot was carried over when
    // the components were made again, and the former row did not stay beside the new one.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM KITBL WHERE BL = 1000 AND NAUTO = 1 AND PRODUIT = 10 "
                        "AND LOT IS NOT DISTINCT FROM 1")
                 .toInt(),
             1);
}

// Each row writes one use of a product and then replaces that product. Products 11 and 12, honey
// and tea, are created by the test itself before the row's statements run, so a row may refer to
// them.
void TestTriggers::productReplacedByALotProduct_data()
{
    QTest::addColumn<QStringList>("document"); // writes a use of the product replaced
    QTest::addColumn<QString>("lines");        // the table of that use
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("refused");
    const QString byLot = QStringLiteral("EXECUTE PROCEDURE REPLACEPX(10, 11, 0)");
    // Coffee, without lots, moved by a document of every kind that moves stock: honey, managed by lot,
    // would take the movement on its lot 0.
    QTest::newRow("delivery note") << QStringList{"INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) "
                                                  "VALUES (1000, 1, 3, 1, '2025-03-05')",
                                                  "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) "
                                                  "VALUES (1000, 1, 10, 2, 15)"}
                                   << "DETAILBL" << byLot << true;
    QTest::newRow("goods receipt")
        << QStringList{"INSERT INTO BE (CODE, NUMERO, CMP, OPDATE) "
                       "VALUES (1000, 1, 0, '2025-03-05')",
                       "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, "
                       "MPRIX) VALUES (1000, 1, 10, 4, 1, 2, 1)"}
        << "DETAILSBR" << byLot << true;
    QTest::newRow("customer return") << QStringList{"INSERT INTO RL (CODE, NUMERO, CMP, OPDATE) "
                                                    "VALUES (1000, 1, 0, '2025-03-05')",
                                                    "INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT) "
                                                    "VALUES (1000, 1000, 10, 1, 15)"}
                                     << "DETAILSRL" << byLot << true;
    QTest::newRow("issue note") << QStringList{"INSERT INTO BS (CODE, NUMERO, OPDATE) VALUES (1000, 1, "
                                               "'2025-03-05')",
                                               "INSERT INTO DETAILSBS (BS, LINE, PRODUIT, QTE, MX) "
                                               "VALUES (1000, 1, 10, 3, 1)"}
                                << "DETAILSBS" << byLot << true;
    QTest::newRow("write-off") << QStringList{"INSERT INTO PV (CODE, NUMERO, OPDATE) VALUES (1000, 1, "
                                              "'2025-03-05')",
                                              "INSERT INTO DETAILSPV (PV, LINE, PRODUIT, QTE, MX) "
                                              "VALUES (1000, 1, 10, 1, 1)"}
                               << "DETAILSPV" << byLot << true;
    QTest::newRow("opening stock") << QStringList{"INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) "
                                                  "VALUES (10, 0, 5, 1)"}
                                   << "STOCKINITIAL" << byLot << true;
    // The menu, a kit of tea, sold: replaced by honey its line would leave honey's lot 0.
    QTest::newRow("kit sold, replaced by a product")
        << QStringList{"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (20, 'MENU', 'Formule', 4, "
                       "10)",
                       "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 1, 'standard', 0)",
                       "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 1, 1, 12, "
                       "1, 1)",
                       "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) "
                       "VALUES (1000, 1, 3, 1, '2025-03-05')",
                       "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, NOMENCLATURE) "
                       "VALUES (1000, 1, 20, 2, 15, 1)"}
        << "DETAILBL"
        << "EXECUTE PROCEDURE REPLACEPX(20, 11, 1)" << true;
    // What moves no stock, a product without lots, and goods that already have their lot, are replaced.
    QTest::newRow("customer order") << QStringList{"INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) "
                                                   "VALUES (1000, 1, 50, '2025-03-05')",
                                                   "INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) "
                                                   "VALUES (1000, 1, 10, 2, 15)"}
                                    << "DETAILSBCC" << byLot << false;
    QTest::newRow("delivery note, replaced by a product without lots")
        << QStringList{"INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) "
                       "VALUES (1000, 1, 3, 1, '2025-03-05')",
                       "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 2, 15)"}
        << "DETAILBL"
        << "EXECUTE PROCEDURE REPLACEPX(10, 12, 0)" << false;
    // Coffee's lot and honey's lot both bear the number 1. The test ends by checking that honey's
    // lot M-1 still holds 5, so the 2 pieces sold from coffee's lot C-1 must not be taken from M-1
    // just because the numbers agree.
    QTest::newRow("delivery note of a lot, replaced by a product managed by lot")
        << QStringList{"UPDATE PRODUITS SET LOT = 1 WHERE CODE = 10",
                       "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (10, 1, 'C-1', 0)",
                       "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) "
                       "VALUES (1000, 1, 3, 1, '2025-03-05')",
                       "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, LOT, QTE, PUHT) VALUES (1000, 1, 10, 1, 2, "
                       "15)"}
        << "DETAILBL" << byLot << false;
}

// A product replaced by one managed by lot: a use of it that moves the stock without a lot would move the
// new product's lot 0, which nobody chose; the whole replacement is refused in French, naming both
// products, and nothing is changed. What moves no stock, or already has its lot, is replaced.
void TestTriggers::productReplacedByALotProduct()
{
    QFETCH(QStringList, document);
    QFETCH(QString, lines);
    QFETCH(QString, replacement);
    QFETCH(bool, refused);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    for (const char *sql :
         {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (11, 'MIEL', 'Miel', 1, 10, 1)",
          "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (11, 1, 'M-1', 0)",
          "EXECUTE PROCEDURE STOCK_MOVE(11, 1, NULL, '2025-03-01', 5, 2, 0)",
          "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (12, 'THE', 'Thé', 1, 10)",
          "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 1, 0, 15)"})
        QVERIFY2(run(db, QString::fromUtf8(sql)), sql);
    for (const QString &sql : document)
        QVERIFY2(run(db, sql), qPrintable(sql));
    // Takes the code of the replaced product from the statement itself: from REPLACEPX(10, 11, 0)
    // the part after the parenthesis is 10, 11, 0) and its first piece before a comma is 10. For
    // the kit it gives 20, so the row needs no column for it.
    const QString origin = replacement.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
    const QString uses = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PRODUIT = %2").arg(lines, origin);
    const int used = scalar(db, uses).toInt();
    // Without a use to begin with, the later counts would be zero whatever the replacement did and
    // would prove nothing.
    QVERIFY(used > 0);
    // Only rows with a quantity in or out count as a movement of lot 0. A row of honey's lot 0
    // with both at zero is tolerated.
    const QString honeyLotZero =
        QStringLiteral("SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT = 11 AND LOT = 0 AND "
                       "(ENTREES <> 0 OR SORTIES <> 0)");
    if (refused) {
        const QString message = failure(db, replacement);
        QVERIFY2(
            message.contains(QStringLiteral("Le produit « MIEL » est géré par lot : le lot doit être choisi "
                                            "sur chaque ligne")),
            qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral(" ne peut pas être remplacé par ce produit")),
                 qPrintable(message));
        // The refusal concerns the whole replacement: the uses are as many as before, none has
        // become honey, product 10 keeps its price, and honey has not received the recipe of the
        // kit.
        QCOMPARE(scalar(db, uses).toInt(), used);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PRODUIT = 11").arg(lines)).toInt(),
                 0);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT = 10").toInt(), 1);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM LESFORMULES WHERE PC = 11").toInt(), 0);
    } else {
        QVERIFY(run(db, replacement));
        QCOMPARE(scalar(db, uses).toInt(), 0);
    }
    QCOMPARE(scalar(db, honeyLotZero).toInt(), 0);
    // The 5 pieces of honey received at the start must be there in either outcome, as no
    // replacement may draw on a lot that nobody chose.
    QCOMPARE(scalar(db, "SELECT STOCK FROM LOTS WHERE PRODUIT = 11 AND LOT = 1").toDouble(), 5.0);
}

// A table holds at most one open ticket, kept in TABLES.TICKET from the TTABLE of the document.
// The test goes through taking a table, moving to another, meeting an occupied one, freeing and
// deleting.
void TestTriggers::tableOccupancy()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(run(db, "INSERT INTO TABLES (CODE, LIBELLE, SALLE) VALUES (101, 'Table 1', 1)"));
    QVERIFY(run(db, "INSERT INTO TABLES (CODE, LIBELLE, SALLE) VALUES (102, 'Table 2', 1)"));
    QVERIFY(run(
        db, "INSERT INTO BL (CODE, NUMERO, DETAIL, OPDATE, TTABLE) VALUES (1000, 1, 1, '2025-03-05', 101)"));
    QCOMPARE(scalar(db, "SELECT TICKET FROM TABLES WHERE CODE = 101").toInt(), 1000);
    // Document 1001 is refused because ticket 1000 sits at table 101. Nothing of it is stored, so
    // the same code can be used again further down.
    QString message = failure(
        db, "INSERT INTO BL (CODE, NUMERO, DETAIL, OPDATE, TTABLE) VALUES (1001, 2, 1, '2025-03-05', 101)");
    QVERIFY2(message.contains(QLatin1String("E_E00100")), qPrintable(message));
    // transfer to a free table
    QVERIFY(run(db, "UPDATE BL SET TTABLE = 102 WHERE CODE = 1000"));
    // COALESCE accepts both NULL and 0 as the mark of a free table.
    QCOMPARE(scalar(db, "SELECT COALESCE(TICKET, 0) FROM TABLES WHERE CODE = 101").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT TICKET FROM TABLES WHERE CODE = 102").toInt(), 1000);
    // onto an occupied table
    QVERIFY(run(
        db, "INSERT INTO BL (CODE, NUMERO, DETAIL, OPDATE, TTABLE) VALUES (1001, 2, 1, '2025-03-05', 101)"));
    QVERIFY(failure(db, "UPDATE BL SET TTABLE = 101 WHERE CODE = 1000").contains(QLatin1String("E_E00100")));
    // the table freed ("Libérer"): the ticket is validated and keeps its table
    QVERIFY(run(db, "UPDATE TABLES SET TICKET = NULL WHERE CODE = 102"));
    // Once its table has been freed, the ticket may no longer be moved or taken off it, and the
    // error differs from that of an occupied table.
    QVERIFY(failure(db, "UPDATE BL SET TTABLE = -1 WHERE CODE = 1000").contains(QLatin1String("E_E00101")));
    // Deleting the ticket that sits at table 101 frees the table, without an update of TABLES.
    QVERIFY(run(db, "DELETE FROM BL WHERE CODE = 1001"));
    QCOMPARE(scalar(db, "SELECT COALESCE(TICKET, 0) FROM TABLES WHERE CODE = 101").toInt(), 0);
}

// Follows one customer's debt through a ticket, its payment, the payment's change of state and its
// deletion. The customer's balance and the cash desk's are checked side by side, since a payment
// moves both.
void TestTriggers::customerBalanceAndPayments()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, "
                    "1, '2025-03-05', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 10, 5)"));
    // 10 x 5 plus 10 % VAT = 55.00 owed. The balance is positive when the customer owes money, and
    // the payment below brings it down.
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 5500);
    // a delivery note counts only once invoiced
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1001, 2, 3, "
                    "0, '2025-03-05', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 1, 10, 1, 100)"));
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 5500);
    // payment: 60 received, 5 given back, cashed
    QVERIFY(run(db, "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU, RENDU, ETAT)"
                    " VALUES (7, 1, 50, 1, '2025-03-05', 60, 5, 0)"));
    // NUMERO holds the code 1000 of the ticket, not its number 1. With 55 of 55 allocated, the
    // part left as an advance, AVANCE, is 0.
    QVERIFY(run(db, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 3, 1000, 55)"));
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 0);
    QCOMPARE(scalar(db, "SELECT PREFIXE || '|' || REGLEMENT || '|' || AVANCE FROM REGLEMENT_C WHERE CODE = 7")
                 .toString(),
             QStringLiteral("2025|55.0000|0.0000"));
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CAISSES WHERE CODE = 1")), 5500);
    // the customer of a paid ticket is locked
    QVERIFY(
        failure(db, "UPDATE BL SET CLIENT = 2147483647 WHERE CODE = 1000").contains(QLatin1String("E_C1")));
    // not cashed yet ("Instance"): the cash desk keeps it apart
    QVERIFY(run(db, "UPDATE REGLEMENT_C SET ETAT = 1 WHERE CODE = 7"));
    QCOMPARE(scalar(db, "SELECT MOUVEMENT || '|' || I_CLIENT FROM CAISSES WHERE CODE = 1").toString(),
             QStringLiteral("0.0000|55.0000"));
    // deleting the payment deletes its allocations and gives the balance back
    QVERIFY(run(db, "DELETE FROM REGLEMENT_C WHERE CODE = 7"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILS_C").toInt(), 0);
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 5500);
    QCOMPARE(scalar(db, "SELECT MOUVEMENT || '|' || I_CLIENT FROM CAISSES WHERE CODE = 1").toString(),
             QStringLiteral("0.0000|0.0000"));
    // opening balance
    QVERIFY(run(db, "INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, MONTANT) VALUES (1, 50, 1, 20)"));
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 7500);
}

// An allocation ties a payment to a document, so both must belong to the same customer, and a
// payment cannot give out more than it received. The rules are tried from the side of the
// allocation, then from that of the payment.
void TestTriggers::paymentRefusals()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(
        run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (51, 1, 'AUTRE', 'Autre')"));
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, "
                    "1, '2025-03-05', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 10, 5)"));
    // The payment is made out to customer 51 while ticket 1000 belongs to customer 50, which is
    // what the first refusal needs.
    QVERIFY(run(db, "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU) VALUES (7, 1, 51, "
                    "1, '2025-03-05', 10)"));
    // another customer's ticket, an unknown kind, a missing document
    QVERIFY(failure(db, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 3, 1000, 5)")
                .contains(QLatin1String("E_R4")));
    QVERIFY(failure(db, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 9, 1000, 5)")
                .contains(QLatin1String("E_R4")));
    QVERIFY(failure(db, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 3, 4242, 5)")
                .contains(QLatin1String("E_R4")));
    // The payment may still change customer here because it has no allocation yet. From now on
    // payment and ticket agree, so the next refusal comes from the amount.
    QVERIFY(run(db, "UPDATE REGLEMENT_C SET TIERS = 50 WHERE CODE = 7"));
    // The ticket still owes 55, so it is the payment's 10 that sets the limit: 10.01 is refused
    // and 10 is taken.
    QVERIFY(failure(db, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 3, 1000, 10.01)")
                .contains(QLatin1String("E_C5")));
    QVERIFY(run(db, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 3, 1000, 10)"));
    // the payment cannot drop below its allocations, nor change customer
    QVERIFY(failure(db, "UPDATE REGLEMENT_C SET RECU = 9 WHERE CODE = 7").contains(QLatin1String("E_C5")));
    QVERIFY(failure(db, "UPDATE REGLEMENT_C SET TIERS = 51 WHERE CODE = 7").contains(QLatin1String("E_C1")));
}

// The rows differ in what the other connection commits meanwhile: other is one statement,
// allocation a second one that may be empty. commit tells whether the till then confirms or gives
// up its own payment.
void TestTriggers::balanceMetByAnotherWorkstation_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("allocation");
    QTest::addColumn<bool>("commit");
    // The other workstation commits, after the payment's transaction began, a change of a balance
    // the payment moves too.
    const QString line =
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 2, 10, 1, 10)");
    const QString counterPayment =
        QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU, RENDU, ETAT) "
                       "VALUES (8, 2, 2147483647, 1, '2025-03-05', 50, 0, 0)");
    // Shares only cash desk 1 with the till's payment, as it belongs to customer 50. The variant
    // after it has ETAT 1 and so moves the desk's other figure, I_CLIENT.
    const QString otherCustomer =
        QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU, RENDU, ETAT) "
                       "VALUES (8, 2, 50, 1, '2025-03-05', 30, 0, 0)");
    const QString notCashed =
        QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU, RENDU, ETAT) "
                       "VALUES (8, 2, 50, 1, '2025-03-05', 30, 0, 1)");
    const QString allocated =
        QStringLiteral("INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (8, 3, 1001, 50)");
    QTest::newRow("a line rung on another counter ticket") << line << QString() << true;
    QTest::newRow("another till's payment, same customer and cash desk")
        << counterPayment << allocated << true;
    QTest::newRow("another customer's payment on the cash desk") << otherCustomer << QString() << true;
    QTest::newRow("a payment not cashed yet on the cash desk") << notCashed << QString() << true;
    QTest::newRow("the payment given up") << counterPayment << allocated << false;
}

// Two connections change the same balance while their transactions overlap. The payment must go
// through without a conflict: what cannot be added to the balance row at once is kept in
// SOLDES_ATTENTE and taken in later, and at no point may a sum be lost or counted twice.
void TestTriggers::balanceMetByAnotherWorkstation()
{
    QFETCH(QString, other);
    QFETCH(QString, allocation);
    QFETCH(bool, commit);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    // Two counter tickets of 110.
    for (int t : {1000, 1001}) {
        QVERIFY(
            run(db, QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (%1, "
                                   "%2, 3, 1, '2025-03-05')")
                        .arg(t)
                        .arg(t - 999)));
        QVERIFY(run(db, QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (%1, 1, "
                                       "10, 1, 100)")
                            .arg(t)));
    }
    // What each balance is worth, read from the documents and payments: the rows' figures plus
    // what was kept aside must always say the same.
    const auto customerOwes = [&db] {
        // Works the debt out afresh from the source rows: the counter customer's tickets less the
        // money received net of change. It does not look at the kept balance, which makes it a
        // fair yardstick for customerShows.
        return cents(scalar(db, "SELECT (SELECT COALESCE(SUM(TTC), 0) FROM BL WHERE CLIENT = 2147483647 AND "
                                "DETAIL = 1) - (SELECT COALESCE(SUM(RECU - RENDU), 0) FROM REGLEMENT_C WHERE "
                                "TIERS = 2147483647) FROM RDB$DATABASE"));
    };
    // Adds to the kept balance what is still waiting for this customer. COALESCE turns an empty
    // sum into 0, without which the whole result would be NULL when nothing waits.
    const auto customerShows = [&db] {
        return cents(scalar(db, "SELECT COALESCE(MOUVEMENT, 0) + COALESCE((SELECT SUM(MOUVEMENT) FROM "
                                "SOLDES_ATTENTE WHERE TIERS = 2147483647), 0) FROM CLIENTS WHERE CODE = "
                                "2147483647"));
    };
    // Gives two figures as one text, cashed and not yet cashed payments of desk 1. Both this and
    // deskShows round to 2 decimals, as the texts are compared character by character.
    const auto deskHolds = [&db] {
        return scalar(db,
                      "SELECT ROUND((SELECT COALESCE(SUM(RECU - RENDU), 0) FROM REGLEMENT_C WHERE CAISSE = "
                      "1 AND ETAT = 0), 2) || '|' || ROUND((SELECT COALESCE(SUM(RECU - RENDU), 0) FROM "
                      "REGLEMENT_C WHERE CAISSE = 1 AND ETAT = 1), 2) FROM RDB$DATABASE")
            .toString();
    };
    // The LEFT JOIN keeps the desk's row when nothing waits for it. GROUP BY lists the desk's own
    // figures because they stand beside sums over the waiting rows.
    const auto deskShows = [&db] {
        return scalar(db,
                      "SELECT ROUND(COALESCE(C.MOUVEMENT, 0) + COALESCE(SUM(A.MOUVEMENT), 0), 2) || '|' || "
                      "ROUND(COALESCE(C.I_CLIENT, 0) + COALESCE(SUM(A.I_CLIENT), 0), 2) FROM CAISSES C LEFT "
                      "JOIN SOLDES_ATTENTE A ON A.CAISSE = C.CODE WHERE C.CODE = 1 GROUP BY C.MOUVEMENT, "
                      "C.I_CLIENT")
            .toString();
    };
    const auto kept = [&db] { return scalar(db, "SELECT COUNT(*) FROM SOLDES_ATTENTE").toInt(); };
    QCOMPARE(customerShows(), customerOwes());

    // The till's payment of ticket 1000, in one transaction begun before the other's commit.
    QSqlDatabase till = f.open();
    QVERIFY(till.transaction());
    // Reads inside the till's transaction before the other connection writes, so the transaction
    // is in use by the time the other change arrives.
    QVERIFY(scalar(till, "SELECT COUNT(*) FROM BL").isValid());
    QVERIFY(run(db, other));
    if (!allocation.isEmpty())
        QVERIFY(run(db, allocation));
    // 120 received and 10 given back leave 110, the price of ticket 1000 with VAT. It moves both
    // the counter customer's balance and that of desk 1, one of which the other connection has
    // just changed.
    QVERIFY(run(till,
                "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU, RENDU, ETAT) VALUES "
                "(7, 1, 2147483647, 1, '2025-03-05', 120, 10, 0)"));
    QVERIFY(run(till, "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (7, 3, 1000, 110)"));
    QVERIFY(commit ? till.commit() : till.rollback());
    // Payment and allocation stand or fall together. Whatever the outcome, the two balances must
    // agree with the documents right away, even while part of them still waits.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM REGLEMENT_C WHERE CODE = 7").toInt(), commit ? 1 : 0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILS_C WHERE CODE = 7").toInt(), commit ? 1 : 0);
    QCOMPARE(customerShows(), customerOwes());
    QCOMPARE(deskShows(), deskHolds());
    // Met, the payment's movement waits aside; given up, nothing of it stays.
    if (commit)
        QVERIFY(kept() > 0);
    else
        QCOMPARE(kept(), 0);

    // The next movement of the customer takes up what was kept for it; the rest is added after.
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 3, 10, 1, 20)"));
    // Only the rows that carry a customer are taken in by a customer's movement. Those of the cash
    // desk may still be waiting, which is why SOLDES_REPORT follows.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM SOLDES_ATTENTE WHERE TIERS IS NOT NULL").toInt(), 0);
    // The kept balance alone must now equal the debt, without the waiting part that customerShows
    // would add.
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 2147483647")), customerOwes());
    // Takes in whatever still waits. After it the table is empty and the desk's row by itself
    // shows the true figures.
    QVERIFY(run(db, "EXECUTE PROCEDURE SOLDES_REPORT"));
    QCOMPARE(kept(), 0);
    QCOMPARE(scalar(db,
                    "SELECT ROUND(COALESCE(MOUVEMENT, 0), 2) || '|' || ROUND(COALESCE(I_CLIENT, 0), 2) FROM "
                    "CAISSES WHERE CODE = 1")
                 .toString(),
             deskHolds());
}

// The ceiling is compared with the debt including VAT, and it is checked when a line is posted,
// not when the document is opened.
void TestTriggers::maximumDebt()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "UPDATE CLIENTS SET SOLDEMAX = 100 WHERE CODE = 50"));
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, "
                    "1, '2025-03-05', 50)"));
    // 90 plus 10 % is 99, just below 100. The next line would add 1.10 and reach 100.10, so it is
    // refused.
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 1, 90)"));
    QVERIFY(failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 2, 10, 1, 1)")
                .contains(QLatin1String("E_X9")));
    // lowering the amount is always allowed; the anonymous customer has no limit
    QVERIFY(run(db, "UPDATE DETAILBL SET PUHT = 80 WHERE BL = 1000 AND NAUTO = 1"));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1001, 2, 3, 1, '2025-03-05')"));
    // This document names no customer, so it falls to the anonymous one and a line of 110000 with
    // VAT passes.
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 1, 10, 1, 100000)"));
}

// An invoice line can point to the delivery note line it bills, by DOCUMENT and LINE. The
// delivered line counts in MOVEMENT how much has been billed, which limits further invoices and
// locks the line as long as it is not zero.
void TestTriggers::carriedOverQuantities()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, "
                    "0, '2025-03-05', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 10, 5)"));
    // an invoice made from the delivery note takes its quantity over
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (2000, 1, 10, "
                    "10, '2025-03-06', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (2000, 1, "
                    "10, 6, 5, 1000, 1)"));
    QCOMPARE(scalar(db, "SELECT MOVEMENT FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1").toDouble(), 6.0);
    // 6 of the 10 pieces are billed already, so 5 more would make 11.
    QVERIFY(failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (2000, "
                        "2, 10, 5, 5, 1000, 1)")
                .contains(QLatin1String("E_X1")));
    // the invoiced line is locked
    QVERIFY(
        failure(db, "DELETE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1").contains(QLatin1String("E_F1")));
    QVERIFY(failure(db, "UPDATE DETAILBL SET QTE = 5 WHERE BL = 1000 AND NAUTO = 1")
                .contains(QLatin1String("E_F1")));
    QVERIFY(
        failure(db, "UPDATE BL SET CLIENT = 2147483647 WHERE CODE = 1000").contains(QLatin1String("E_X2")));
    // the invoice does not move stock again: only the delivery note did
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), -10.0);
    // Deleting the invoice line gives its quantity back, and MOVEMENT returns to 0.
    QVERIFY(run(db, "DELETE FROM DETAILBL WHERE BL = 2000 AND NAUTO = 1"));
    QCOMPARE(scalar(db, "SELECT MOVEMENT FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1").toDouble(), 0.0);
}

// A delivery line can point to an order line as well. One of the two numbers is then negative,
// (300, -1) or (-300, 1), which tells it from the link to a delivery note, where both are
// positive.
void TestTriggers::orderDelivery()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (300, 1, 50, '2025-03-01')"));
    QVERIFY(run(db, "INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (300, 1, 10, 4, 5)"));
    QCOMPARE(cents(scalar(db, "SELECT MHT + TVA FROM BCC WHERE CODE = 300")), 2200);
    // delivery-note line from the order line (LINE = -order line), then the till's form (-order, +line)
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, "
                    "0, '2025-03-05', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, 1, "
                    "10, 3, 5, 300, -1)"));
    // 3 of the 4 ordered pieces are delivered, so the order stays in state 0. Both forms of the
    // link must add to the same LIV.
    QCOMPARE(scalar(db, "SELECT LIV FROM DETAILSBCC WHERE BC = 300 AND LINE = 1").toDouble(), 3.0);
    QCOMPARE(scalar(db, "SELECT ETAT FROM BCC WHERE CODE = 300").toInt(), 0);
    // 3 + 2 = 5 is more than the 4 ordered. With 1 instead, the order is complete and its state
    // becomes 2.
    QVERIFY(failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, "
                        "2, 10, 2, 5, -300, 1)")
                .contains(QLatin1String("E_X4")));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, 2, "
                    "10, 1, 5, -300, 1)"));
    QCOMPARE(scalar(db, "SELECT ETAT FROM BCC WHERE CODE = 300").toInt(), 2);
    QVERIFY(
        failure(db, "DELETE FROM DETAILSBCC WHERE BC = 300 AND LINE = 1").contains(QLatin1String("E_S1")));
    QVERIFY(run(db, "DELETE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 2"));
    // The state is worked out in both directions: without the second delivery line the order is
    // open again.
    QCOMPARE(scalar(db, "SELECT ETAT FROM BCC WHERE CODE = 300").toInt(), 0);
}

// The year of a document is derived from its date and never given by the caller. The column is
// called EXERCICE or EXE depending on the table.
void TestTriggers::fiscalYearFill()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (300, 1, 50, '2024-12-31')"));
    QCOMPARE(scalar(db, "SELECT EXERCICE FROM BCC WHERE CODE = 300").toInt(), 2024);
    // Besides showing that the year follows the date, this moves order 300 into 2025. The clash at
    // the end relies on it: 301 with number 1 is free to use 2024, while 302 meets 300 in 2025.
    QVERIFY(run(db, "UPDATE BCC SET OPDATE = '2025-01-02' WHERE CODE = 300"));
    QCOMPARE(scalar(db, "SELECT EXERCICE FROM BCC WHERE CODE = 300").toInt(), 2025);
    QVERIFY(run(
        db, "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (11, 1, 0, 50, '2023-06-01')"));
    QCOMPARE(scalar(db, "SELECT EXE FROM BE WHERE CODE = 11").toInt(), 2023);
    QVERIFY(
        run(db, "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES (5, 1, 11, 50, '2025-02-01')"));
    QCOMPARE(scalar(db, "SELECT EXERCICE || '|' || NATURE FROM RL WHERE CODE = 5").toString(),
             QStringLiteral("2025|1"));
    // the same number in two years is no clash; twice in one year names U_BCC
    QVERIFY(run(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (301, 1, 50, '2024-05-01')"));
    QVERIFY(failure(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (302, 1, 50, '2025-05-01')")
                .contains(QLatin1String("U_BCC")));
}

// The mirror of the customer's balance: what is owed to a supplier is negative, so a receipt
// lowers the balance and a payment raises it back towards zero.
void TestTriggers::supplierBalance()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(
        run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')"));
    QVERIFY(run(db, "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (11, 1, 0, 60, "
                    "'2025-03-02', 1)"));
    QVERIFY(run(db, "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (11, 1, 10, 10, 5)"));
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 60")), -5500);
    // awaiting its invoice, a receipt is no debt
    QVERIFY(run(db, "UPDATE BE SET DETTE = 0 WHERE CODE = 11"));
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 60")), 0);
    QVERIFY(run(db, "UPDATE BE SET DETTE = 1 WHERE CODE = 11"));
    QVERIFY(run(db, "INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, CAISSE, OPDATE, MONTANT) VALUES (8, 1, "
                    "60, 1, '2025-03-10', 55)"));
    QVERIFY(run(db, "INSERT INTO DETAILS_F (REGLEMENT, DOCUMENT, NUMERO, MONTANT) VALUES (8, 3, 11, 55)"));
    // The receipt's -55 and the payment's +55 cancel out, and the 55 paid leaves cash desk 1,
    // whose movement becomes -55.
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 60")), 0);
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CAISSES WHERE CODE = 1")), -5500);
    QCOMPARE(scalar(db, "SELECT EXERCICE || '|' || REGLEMENT FROM REGLEMENT_F WHERE CODE = 8").toString(),
             QStringLiteral("2025|55.0000"));
}

// Money can move without any sale: an expense, a transfer between two desks and a loan. ORIGINE is
// the desk that pays in all three.
void TestTriggers::cashMovements()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO CAISSES (CODE, LIBELLE, REPORT) VALUES (2, 'Banque', 1000)"));
    QVERIFY(run(db, "INSERT INTO DEPENSES (NL, OPDATE, LIBELLE, MONTANT, ORIGINE) VALUES (1, '2025-03-01', "
                    "'Fleurs', 30, 1)"));
    QVERIFY(run(
        db,
        "INSERT INTO TI (NL, OPDATE, MONTANT, ORIGINE, DESTINATION) VALUES (1, '2025-03-01', 200, 2, 1)"));
    QVERIFY(run(db, "INSERT INTO MONEYLENT (NL, OPDATE, MONTANT, TIERS, NATURE, ORIGINE) VALUES (1, "
                    "'2025-03-01', 50, 50, -1, 1)"));
    // Desk 1 pays 30 and lends 50 but receives 200 from desk 2, so 120. Desk 2 keeps its opening
    // 1000 in REPORT and its movement is -200, so 800 together. The 50 lent become a debt of
    // customer 50.
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CAISSES WHERE CODE = 1")), 12000);
    QCOMPARE(cents(scalar(db, "SELECT REPORT + MOUVEMENT FROM CAISSES WHERE CODE = 2")), 80000);
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 5000);
    QVERIFY(run(db, "UPDATE DEPENSES SET MONTANT = 40 WHERE NL = 1"));
    QVERIFY(run(db, "DELETE FROM MONEYLENT WHERE NL = 1"));
    // With the expense raised to 40 and the loan deleted, desk 1 stands at 200 - 40 = 160 and the
    // customer owes nothing.
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CAISSES WHERE CODE = 1")), 16000);
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 0);
    // system rows stay
    QVERIFY(failure(db, "DELETE FROM CAISSES WHERE CODE = 1").contains(QLatin1String("E_REFUS")));
}

// A product that appears on a document line cannot be deleted. One that was never used goes
// together with its lots, barcode and prices.
void TestTriggers::productDeletion()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(
        db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (11, 'NEUF', 'Jamais vendu', 1, 10)"));
    QVERIFY(run(db, "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('3760123450041', 11)"));
    QVERIFY(run(db, "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (11, 1, 1, 2)"));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 1, 2)"));
    const QString message = failure(db, "DELETE FROM PRODUITS WHERE CODE = 10");
    QVERIFY2(message.contains(QLatin1String("PRODUIT_")), qPrintable(message));
    QVERIFY(run(db, "DELETE FROM PRODUITS WHERE CODE = 11"));
    // The three counts are added up and none can be negative, so a sum of 0 means that each of the
    // three tables is clear. The last two are counted whole, which works because the test wrote
    // the only rows it expects there.
    QCOMPARE(scalar(db,
                    "SELECT (SELECT COUNT(*) FROM LOTS WHERE PRODUIT = 11) + (SELECT COUNT(*) FROM CODEBARRE)"
                    " + (SELECT COUNT(*) FROM PRIXPRODUITS) FROM RDB$DATABASE")
                 .toInt(),
             0);
}

// The limit depends on how the discount is given: as an amount, 6 is too much for a unit price of
// 5; as a rate, 101 is. A rate of 100 is the highest accepted and makes the line free of charge.
// Refused lines leave line number 1 free.
void TestTriggers::discountAbovePriceRefused()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(
        db,
        "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-05')"));
    QVERIFY(failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, REMISE, TREMISE) VALUES (1000, "
                        "1, 10, 1, 5, 6, 1)")
                .contains(QLatin1String("E_R2")));
    QVERIFY(failure(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, REMISE, TREMISE) VALUES (1000, "
                        "1, 10, 1, 5, 101, 0)")
                .contains(QLatin1String("E_R2")));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, REMISE, TREMISE) VALUES (1000, 1, "
                    "10, 1, 5, 100, 0)"));
}

// A quote may become one order and no more. While the order exists, neither document may change
// customer, so that both stay with the same one.
void TestTriggers::quoteToOrderOnce()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(
        db,
        "INSERT INTO DEVIS (ID, NUMERO, CREATION, CLIENT, OPDATE) VALUES (40, 1, 2025, 50, '2025-03-01')"));
    QVERIFY(run(db, "INSERT INTO DETAILSDEVIS (ID, LINE, PRODUIT, QTE, PUHT) VALUES (40, 1, 10, 2, 10)"));
    QCOMPARE(cents(scalar(db, "SELECT MHT + TVA FROM DEVIS WHERE ID = 40")), 2200);
    // The order must exist with an empty content before the procedure is called, which then copies
    // the quote's lines into it. The equal total of 22.00 shows that they arrived.
    QVERIFY(run(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (300, 1, 50, '2025-03-02')"));
    QVERIFY(run(db, "EXECUTE PROCEDURE DEVIS_TO_BC(40, 300)"));
    QCOMPARE(cents(scalar(db, "SELECT MHT + TVA FROM BCC WHERE CODE = 300")), 2200);
    QVERIFY(run(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (301, 2, 50, '2025-03-02')"));
    // Order 301 is a valid target by itself; it is refused because quote 40 already went to order
    // 300.
    QVERIFY(failure(db, "EXECUTE PROCEDURE DEVIS_TO_BC(40, 301)").contains(QLatin1String("U_DC")));
    QVERIFY(failure(db, "UPDATE DEVIS SET CLIENT = 2147483647 WHERE ID = 40")
                .contains(QLatin1String("E_DEVIS_CLIENT")));
    QVERIFY(failure(db, "UPDATE BCC SET CLIENT = 2147483647 WHERE CODE = 300")
                .contains(QLatin1String("E_BCC_CLIENT")));
    QVERIFY(run(db, "DELETE FROM BCC WHERE CODE = 300"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DC").toInt(), 0);
}

// Bills a delivery note by procedure instead of line by line. The invoice's header must be there
// first, and its lines get the link and quantities that carriedOverQuantities writes by hand.
void TestTriggers::deliveryToInvoice()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    // Must come before the line is posted, as the line takes its multiplier MQX from the product
    // at that moment.
    QVERIFY(run(db, "UPDATE PRODUITS SET LIV = 6 WHERE CODE = 10")); // sold by packs of 6
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, "
                    "0, '2025-03-05', 50)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 2, 1)"));
    QCOMPARE(scalar(db, "SELECT MQX FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1").toDouble(), 6.0);
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (2000, 1, 10, "
                    "10, '2025-03-06', 50)"));
    QVERIFY(run(db, "EXECUTE PROCEDURE DELIVERY_TO_INVOICE(1000, 2000, 1)"));
    QCOMPARE(scalar(db, "SELECT QTE || '|' || MQX || '|' || DOCUMENT || '|' || LINE FROM DETAILBL WHERE BL = "
                        "2000 AND NAUTO = 1")
                 .toString(),
             QStringLiteral("2.000000000000000|6.000000000000000|1000|1"));
    // MOVEMENT counts pieces, not packs: 2 packs x 6 = 12. The amount follows the same count, 12 x
    // 1 plus 10 % = 13.20.
    QCOMPARE(scalar(db, "SELECT MOVEMENT FROM DETAILBL WHERE BL = 1000 AND NAUTO = 1").toDouble(), 12.0);
    QCOMPARE(cents(scalar(db, "SELECT TTC FROM BL WHERE CODE = 2000")), 1320);
    // Only the invoice is in the customer's balance. If the delivery note counted as well, it
    // would show 26.40.
    QCOMPARE(cents(scalar(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50")), 1320);
    // nothing left to invoice
    QVERIFY(run(db, "EXECUTE PROCEDURE DELIVERY_TO_INVOICE(1000, 2000, 0)"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILBL WHERE BL = 2000").toInt(), 1);
}

// The guiless form starts a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestTriggers)
#include "tst_triggers.moc"
