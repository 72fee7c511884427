/*
 * Writes orders, receipts, deliveries and production orders as plain SQL and checks the figures
 * the database derives from them on the product row, on the production line and in STOCKS. Each
 * test opens a folder of its own, adds the common rows, runs its statements in order and reads the
 * result back, so no data passes from one test or data row to the next. Two tests are instead a
 * chain of steps on a single folder, where each expected figure includes the effect of all the
 * steps before it. Expected values are worked out by hand from the quantities in the statements, a
 * line counting as QTE x MQX stock units.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// Values of a product that the database keeps from other documents' lines and the program only reads
// back: the goods reserved by reservation orders, the last purchase price, the value a production order
// gives the product it makes. Each is written as the windows write the rows, one statement at a time,
// then read back.
class TestStockValues : public QObject
{
    Q_OBJECT
private slots:
    void reservationFollowsItsOrder();
    void reservationLock_data();
    void reservationLock();
    void supplierOrderProposalCountsReservations_data();
    void supplierOrderProposalCountsReservations();
    void lastPurchasePrice_data();
    void lastPurchasePrice();
    void productionCost_data();
    void productionCost();
    void upgradeRecomputesReservationsAndPrices();
    void needsFollowOpenDocuments();
};

namespace
{

// A stocked product 10, a second one 11, a customer 50, and the company row (the lock as given).
bool basics(const QSqlDatabase &db, int lock = 0)
{
    // The inserts are chained, so the first that fails ends the setup and the caller's QVERIFY
    // reports it. The lock goes into the company row as 0 (off) or 1 (on), and only the lock test
    // turns it on.
    return addCompany(db, "NEGATIF_RESERVATION", QString::number(lock)) &&
           run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'CAFE', 'Café', 1, 10)") &&
           run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (11, 'THE', 'Thé', 1, 10)") &&
           run(db,
               "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (50, 1, 'DUPONT', 'Dupont')");
}

// Runs the statements in the order given and stops at the first that fails. It undoes nothing
// itself, so the earlier statements are not taken back here. Callers rely on the order: a header
// comes before its lines, and a correction after the row it corrects.
bool runAll(const QSqlDatabase &db, const QStringList &statements)
{
    for (const QString &s : statements)
        if (!run(db, s))
            return false;
    // An empty list also ends here and counts as success, which the data rows without any setup
    // need.
    return true;
}

// Reads the stored figure, not a sum over the order lines, because the stored one is what is under
// test. A null would read as 0.
double reservedOf(const QSqlDatabase &db, int product)
{
    return scalar(db, QStringLiteral("SELECT RESERVATION FROM PRODUITS WHERE CODE = %1").arg(product))
        .toDouble();
}

} // namespace

// Takes one reservation order through its whole life and checks the reserved quantity of both
// products after every step. The lock is off here, so no step can be refused for lack of stock.
void TestStockValues::reservationFollowsItsOrder()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(run(db, "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (10, 0, 100, 1)"));
    // RESERVATION = 1 is what makes the lines of this order hold goods; order 301, added later
    // without it, must leave the figure alone.
    QVERIFY(run(db, "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION) VALUES (300, 1, 50, "
                    "'2025-03-01', 1)"));
    // The delivery header exists before the steps begin because several of them only add or delete
    // its lines.
    QVERIFY(run(db,
                "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, 0, "
                "'2025-03-05', 50)"));
    // One change and the totals expected after it for products 10 and 11. These are totals, not
    // differences, so a step put in the middle changes the figures of those that follow.
    struct Step {
        const char *what;
        QStringList statements;
        double reserved10;
        double reserved11;
    };
    // Product 10 goes 5 x 2 = 10, then 13 with the second line, 11 once that line drops to 1, and
    // 10 when it passes to product 11, which then holds 1. Delivering 4 leaves 6. Cancelling the
    // order or making it ordinary gives 0, and reversing either brings back 6 and not 10, since
    // the delivery still counts. A delivery names its order in two ways: DOCUMENT 300 with LINE
    // -1, or DOCUMENT -300 with the number of the order line.
    const Step steps[] = {
        {"a line of 5 packs of 2",
         {"INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, MQX, PUHT) VALUES (300, 1, 10, 5, 2, 3)"},
         10,
         0},
        {"a second line",
         {"INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (300, 2, 10, 3, 3)"},
         13,
         0},
        {"a comment line",
         {"INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, INFOS) VALUES (300, 3, 0, 'Livrer le matin')"},
         13,
         0},
        {"an ordinary order reserves nothing",
         {"INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (301, 2, 50, '2025-03-01')",
          "INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (301, 1, 10, 7, 3)"},
         13,
         0},
        {"a quantity lowered", {"UPDATE DETAILSBCC SET QTE = 1 WHERE BC = 300 AND LINE = 2"}, 11, 0},
        {"a line's product changed",
         {"UPDATE DETAILSBCC SET PRODUIT = 11 WHERE BC = 300 AND LINE = 2"},
         10,
         1},
        {"delivered in part (4 units, 2 packs)",
         {"INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, 1, 10, 4, 3, "
          "300, -1)"},
         6,
         1},
        {"cancelled", {"UPDATE BCC SET ETAT = 1 WHERE CODE = 300"}, 0, 0},
        {"resumed", {"UPDATE BCC SET ETAT = 0 WHERE CODE = 300"}, 6, 1},
        {"made an ordinary order", {"UPDATE BCC SET RESERVATION = 0 WHERE CODE = 300"}, 0, 0},
        {"a reservation again", {"UPDATE BCC SET RESERVATION = 1 WHERE CODE = 300"}, 6, 1},
        {"the delivery undone", {"DELETE FROM DETAILBL WHERE BL = 1000"}, 10, 1},
        {"delivered in full through the till's form",
         {"INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, 2, 10, 10, 3, "
          "-300, 1)",
          "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, 3, 11, 1, 3, "
          "-300, 2)"},
         0,
         0},
        {"one delivered line undone", {"DELETE FROM DETAILBL WHERE BL = 1000 AND NAUTO = 3"}, 0, 1},
        {"deleted", {"DELETE FROM DETAILBL WHERE BL = 1000", "DELETE FROM BCC WHERE CODE = 300"}, 0, 0},
    };
    for (const Step &s : steps) {
        // The step's own text is the failure message, since all the steps share this one line.
        QVERIFY2(runAll(db, s.statements), s.what);
        // qFuzzyCompare is relative and does not work against 0, which many steps expect, so 1 is
        // added to both sides. The message shows what was read for both products.
        QVERIFY2(qFuzzyCompare(1 + reservedOf(db, 10), 1 + s.reserved10) &&
                     qFuzzyCompare(1 + reservedOf(db, 11), 1 + s.reserved11),
                 qPrintable(QStringLiteral("%1: %2 and %3 reserved")
                                .arg(QLatin1String(s.what))
                                .arg(reservedOf(db, 10))
                                .arg(reservedOf(db, 11))));
    }
    // Everything above happened to order 300, so the state of the ordinary order must still be 0.
    // Its 7 units are also the 7 read from STOCKS below, next to a reservation back at 0.
    QCOMPARE(scalar(db, "SELECT ETAT FROM BCC WHERE CODE = 301").toInt(), 0);
    // The needs summary reads the same value; the ordinary order stays an ordinary need.
    QCOMPARE(scalar(db, "SELECT CAST(RESERVATION AS INTEGER) || '|' || CAST(CCLIENT AS INTEGER) FROM STOCKS "
                        "WHERE PRODUIT = 10")
                 .toString(),
             QStringLiteral("0|7"));
}

// Each row prepares orders with statements that must pass, then runs one that the lock must refuse
// or let through, and gives what the product has reserved afterwards.
void TestStockValues::reservationLock_data()
{
    // Product 10: 10 in stock, 2 of them at depot 70: 8 available. Order 300 is a reservation, 301 an
    // ordinary order, 302 a cancelled reservation; a line of product 20, a service, holds no stock.
    QTest::addColumn<int>("lock");
    // Run before the statement under test, with the lock already set as the row asks; every one of
    // these has to be accepted.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("reserved");
    const QString line =
        QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, MQX, PUHT) VALUES (%1)");
    // The limit itself is allowed: 8 wanted, 8 available.
    QTest::newRow("all that is available")
        << 1 << QStringList() << line.arg("300, 1, 10, 8, 1, 3") << false << 10 << 8.0;
    // One unit more than the 8 available. The refused insert must leave nothing reserved.
    QTest::newRow("above what is available")
        << 1 << QStringList() << line.arg("300, 1, 10, 9, 1, 3") << true << 10 << 0.0;
    // 5 alone would fit in the 8 available, but 5 packs of 2 are 10 units. A check on QTE without
    // MQX would let this one through.
    QTest::newRow("counted in stock units")
        << 1 << QStringList() << line.arg("300, 1, 10, 5, 2, 3") << true << 10 << 0.0;
    // The same line of 9 as in the refused case above; only the company setting differs, so the
    // refusal comes from the lock and from nothing else.
    QTest::newRow("without the lock")
        << 0 << QStringList() << line.arg("300, 1, 10, 9, 1, 3") << false << 10 << 9.0;
    // The check applies to updates as well. After the refusal the line keeps its 5, and so does
    // the product.
    QTest::newRow("a quantity raised above")
        << 1 << QStringList{line.arg("300, 1, 10, 5, 1, 3")}
        << QString("UPDATE DETAILSBCC SET QTE = 9 WHERE BC = 300 AND LINE = 1") << true << 10 << 5.0;
    // Here no line changes: the 9 units went in freely on an ordinary order and would only become
    // reserved through the header, so the header update has to be checked too.
    QTest::newRow("an order made a reservation")
        << 1 << QStringList{line.arg("301, 1, 10, 9, 1, 3")}
        << QString("UPDATE BCC SET RESERVATION = 1 WHERE CODE = 301") << true << 10 << 0.0;
    // Order 302 starts out cancelled, so its line of 9 reserves nothing and is accepted in the
    // setup. Clearing ETAT would make it count, and 9 is more than 8.
    QTest::newRow("a cancelled reservation resumed")
        << 1 << QStringList{line.arg("302, 1, 10, 9, 1, 3")}
        << QString("UPDATE BCC SET ETAT = 0 WHERE CODE = 302") << true << 10 << 0.0;
    // 50 units are far above the stock, but an ordinary order holds no goods: nothing to refuse
    // and nothing reserved.
    QTest::newRow("an ordinary order")
        << 1 << QStringList() << line.arg("301, 1, 10, 50, 1, 3") << false << 10 << 0.0;
    // Goods sold after they were reserved: lowering the reservation is never refused.
    QTest::newRow("a reservation lowered")
        << 1
        << QStringList{line.arg("300, 1, 10, 8, 1, 3"),
                       "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1001, 2, 3, 1, "
                       "'2025-03-06')",
                       "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 1, 10, 5, 3)"}
        << QString("UPDATE DETAILSBCC SET QTE = 7 WHERE BC = 300 AND LINE = 1") << false << 10 << 7.0;
    // The goods come back with the reservation they were delivered from.
    QTest::newRow("a delivery undone")
        << 1
        << QStringList{line.arg("300, 1, 10, 8, 1, 3"), "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, "
                                                        "PUHT, DOCUMENT, LINE) VALUES (1000, 1, 10, "
                                                        "8, 3, 300, -1)"}
        << QString("DELETE FROM DETAILBL WHERE BL = 1000") << false << 10 << 8.0;
    // Product 20 has no stock at all, so measured against stock its 3 units would be refused. They
    // are accepted and still counted as reserved.
    QTest::newRow("a service") << 1 << QStringList() << line.arg("300, 1, 20, 3, 1, 3") << false << 20 << 3.0;
}

// Runs one lock case in a new folder. The hardest case to allow is the lowered reservation: after
// 5 units are sold, 10 - 5 - 2 leaves 3 available, yet going from 8 to 7 must pass although 7 is
// still above 3.
void TestStockValues::reservationLock()
{
    QFETCH(int, lock);
    QFETCH(QStringList, setup);
    QFETCH(QString, statement);
    QFETCH(bool, refused);
    QFETCH(int, product);
    QFETCH(double, reserved);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db, lock));
    QVERIFY(runAll(
        db,
        {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (20, 'LIV', 'Livraison', 0, 10)",
         "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (70, 3, 'CAVE', 'Cave')",
         "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (10, 0, 10, 1)",
         "INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, QTEINIT) VALUES (10, 0, 70, 2)",
         "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION) VALUES (300, 1, 50, '2025-03-01', 1)",
         "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (301, 2, 50, '2025-03-01')",
         "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION, ETAT) VALUES (302, 3, 50, "
         "'2025-03-01', "
         "1, 1)",
         "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, 3, 0, "
         "'2025-03-05', 50)"}));
    // Checks the starting point the data rows count on: STOCK includes the 2 units at depot 70, so
    // they are taken off, 10 - 2 = 8. If this changes, the limits of 8 and 9 in the rows mean
    // nothing.
    QCOMPARE(scalar(db, "SELECT STOCK - QTE_EXT FROM PRODUITS WHERE CODE = 10").toDouble(), 8.0);
    QVERIFY(runAll(db, setup));
    // Gives the text of the error, empty when the statement went through. Looking for
    // ST_RESERVATION keeps an unrelated error, such as a mistyped column, from passing as the
    // expected refusal.
    const QString message = failure(db, statement);
    if (refused)
        QVERIFY2(message.contains(QLatin1String("ST_RESERVATION")), qPrintable(message));
    else
        QVERIFY2(message.isEmpty(), qPrintable(message));
    // Read after refusals too: a refused statement must leave the total as the setup made it.
    QCOMPARE(reservedOf(db, product), reserved);
    // Orders 300 and 302 carry the flag from the start. A third would mean that order 301 kept
    // RESERVATION = 1 although the change was refused.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM BCC WHERE RESERVATION = 1").toInt(), 2);
}

// Each row lists the customer orders to write and the quantity the proposal should then contain.
// The amount is the minimum less what remains of the stock once the orders are served.
void TestStockValues::supplierOrderProposalCountsReservations_data()
{
    // Product 10: 10 in stock, minimum 5. What the customers' orders take from the stock is ordered again.
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<double>("proposed"); // 0: no line
    // The marker takes two values at once, RESERVATION then ETAT: "1, 0" is an open reservation,
    // "1, 1" a cancelled one.
    const QString header = QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION, ETAT) "
                                          "VALUES (300, 1, 50, '2025-03-01', %1)");
    // The marker takes QTE then MQX: "4, 2" is 4 packs of 2.
    const QString line =
        QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, MQX, PUHT) VALUES (300, 1, "
                       "10, %1, 3)");
    // With 10 in stock and a minimum of 5 there is nothing to order, so no line is written.
    QTest::newRow("no order") << QStringList() << 0.0;
    // 10 - 8 leaves 2, which is 3 short of the minimum of 5. The reservation below must give the
    // same 3: its goods are to be counted once, neither left out nor taken off twice.
    QTest::newRow("an ordinary order of 8") << QStringList{header.arg("0, 0"), line.arg("8, 1")} << 3.0;
    QTest::newRow("a reservation of 8") << QStringList{header.arg("1, 0"), line.arg("8, 1")} << 3.0;
    // 4 packs of 2 are 8 units, hence the same 3; counted as 4 they would leave 6, above the
    // minimum, and no line would appear.
    QTest::newRow("a reservation of 4 packs of 2")
        << QStringList{header.arg("1, 0"), line.arg("4, 2")} << 3.0;
    // A cancelled order takes nothing, so the full 10 stay available. In the next case the
    // delivery lowers stock and reservation together: 7 - 5 leaves 2, and 3 are proposed again.
    QTest::newRow("a cancelled reservation") << QStringList{header.arg("1, 1"), line.arg("8, 1")} << 0.0;
    // 3 delivered: 7 in stock, 5 still reserved.
    QTest::newRow("a reservation delivered in part")
        << QStringList{header.arg("1, 0"), line.arg("8, 1"),
                       "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, CLIENT) VALUES (1000, 1, "
                       "3, 0, "
                       "'2025-03-05', 50)",
                       "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1000, "
                       "1, 10, 3, "
                       "3, 300, -1)"}
        << 3.0;
}

// Has the database fill an empty supplier order and reads the line it wrote for product 10.
void TestStockValues::supplierOrderProposalCountsReservations()
{
    QFETCH(QStringList, orders);
    QFETCH(double, proposed);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    // Sets the minimum the proposal works from, the opening stock, supplier order 400, which will
    // receive the lines, and the EVENTS row 7 that is passed to the procedure.
    QVERIFY(runAll(
        db, {"UPDATE PRODUITS SET STOCKMIN = 5, PRIX = 2 WHERE CODE = 10",
             "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (10, 0, 10, 1)",
             "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')",
             "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (400, 1, 60, '2025-03-10')",
             "INSERT INTO EVENTS (CODE, FAMILLE, FOURNISSEUR) VALUES (7, 0, 0)"}));
    // The customer orders must be in place before the procedure runs, as the proposal is read only
    // once, right after it.
    QVERIFY(runAll(db, orders));
    QVERIFY(run(db, "EXECUTE PROCEDURE BCF_A_COMMANDER(7, 0, 400)"));
    const QVariant q = scalar(db, "SELECT QTE FROM DETAILSBCF WHERE BC = 400 AND PRODUIT = 10");
    // A product that needs nothing must have no line at all, which shows as an invalid value. A
    // line with quantity 0 would be valid and fail here.
    if (proposed == 0)
        QVERIFY2(!q.isValid(), qPrintable(q.toString()));
    else
        QCOMPARE(q.toDouble(), proposed);
}

// Each row changes the receipts in one way and gives the last purchase price expected afterwards.
// Between them they cover deleting, moving, retyping and adding purchase lines.
void TestStockValues::lastPurchasePrice_data()
{
    // Receipts 11 on 6 March at 4.00 and 12 on 7 March at 6.00 of product 10 (10 units each).
    QTest::addColumn<QStringList>("statements");
    // A QVariant and not a double, because a product with no purchase line must have no price,
    // which is different from a price of 0.
    QTest::addColumn<QVariant>("prixRef"); // null: no purchase line left
    // A third receipt on the same day as receipt 12. The marker is its DT, the moment of entry,
    // which is then the only thing that can tell which of the two is later.
    const QString receipt13 = QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DT) "
                                             "VALUES (13, 3, 0, 60, '2025-03-07', '%1')");
    const QString line13 =
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (13, 1, "
                       "10, 10, 5)");
    // An import file dated after both receipts. Its price is converted and its charge added: 2.5 x
    // 2 + 0.5 = 5.5.
    const QStringList importFile{
        "INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, OPDATE, TXCHANGE) VALUES (20, 1, 60, '2025-03-08', 2)",
        "INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, ONDA) VALUES (20, 1, 10, 10, 2.5, 0.5)"};
    QTest::newRow("the latest line deleted")
        << QStringList{"DELETE FROM DETAILSBR WHERE NBON = 12"} << QVariant(4.0);
    QTest::newRow("the latest receipt deleted")
        << QStringList{"DELETE FROM BE WHERE CODE = 12"} << QVariant(4.0);
    // Nothing is deleted here: receipt 12 passes from 7 to 5 March, so receipt 11 of 6 March
    // becomes the latest and its 4.00 counts.
    QTest::newRow("the latest receipt moved before")
        << QStringList{"UPDATE BE SET OPDATE = '2025-03-05' WHERE CODE = 12"} << QVariant(4.0);
    // The reverse move: receipt 11 goes to 8 March and overtakes receipt 12, whose own row has not
    // been touched.
    QTest::newRow("the earlier receipt moved after")
        << QStringList{"UPDATE BE SET OPDATE = '2025-03-08' WHERE CODE = 11"} << QVariant(4.0);
    // With CMP = 4 the document is an invoice and no longer a receipt, so its price stops counting
    // and the one before it returns.
    QTest::newRow("the latest receipt made an invoice")
        << QStringList{"UPDATE BE SET CMP = 4 WHERE CODE = 12"} << QVariant(4.0);
    // The line now belongs to product 11, so product 10 has to fall back on its earlier receipt.
    // The product a line leaves needs recomputing as well as the one it joins.
    QTest::newRow("the latest line's product changed")
        << QStringList{"UPDATE DETAILSBR SET PRODUIT = 11 WHERE NBON = 12"} << QVariant(4.0);
    QTest::newRow("the latest price changed")
        << QStringList{"UPDATE DETAILSBR SET PUHT = 6.5 WHERE NBON = 12"} << QVariant(6.5);
    // Changing an older line must not bring its price forward: the latest receipt still decides.
    QTest::newRow("an earlier price changed")
        << QStringList{"UPDATE DETAILSBR SET PUHT = 3 WHERE NBON = 11"} << QVariant(6.0);
    // 6.00 less 10 % is 5.40, and the charge of 0.25 comes on top: 5.65. Taking the discount after
    // adding the charge would give 5.625.
    QTest::newRow("net of its discount, with its other charges")
        << QStringList{"UPDATE DETAILSBR SET REMISE = 10, AUTRES = 0.25 WHERE NBON = 12"} << QVariant(5.65);
    // Receipt 12 was entered at 09:00. Entered at 08:00, receipt 13 comes before it although its
    // row was inserted later; the next case, at 10:00, comes after it and its 5.00 counts.
    QTest::newRow("the same day, entered before")
        << QStringList{receipt13.arg("2025-03-07 08:00"), line13} << QVariant(6.0);
    QTest::newRow("the same day, entered after")
        << QStringList{receipt13.arg("2025-03-07 10:00"), line13} << QVariant(5.0);
    QTest::newRow("a later import line") << importFile << QVariant(5.5);
    // Once the import file is gone the price has to come back from the other kind of document,
    // receipt 12.
    QTest::newRow("a later import file deleted")
        << (importFile + QStringList{"DELETE FROM BEI WHERE CODE = 20"}) << QVariant(6.0);
    // With no receipt left, the price becomes null and does not keep the last known value.
    QTest::newRow("every receipt deleted") << QStringList{"DELETE FROM BE"} << QVariant();
}

// Starts each case from the same two receipts, applies the changes and compares the price kept on
// the product.
void TestStockValues::lastPurchasePrice()
{
    QFETCH(QStringList, statements);
    QFETCH(QVariant, prixRef);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(runAll(
        db,
        {"INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')",
         "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DT) VALUES (11, 1, 0, 60, '2025-03-06', "
         "'2025-03-06 09:00')",
         "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (11, 1, 10, 10, 4)",
         "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DT) VALUES (12, 2, 0, 60, '2025-03-07', "
         "'2025-03-07 09:00')",
         "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (12, 1, 10, 10, 6)"}));
    // Confirms that receipt 12 decides before anything changes, so that a result of 4.00 later
    // shows a real fall back.
    QCOMPARE(scalar(db, "SELECT PRIX_REF FROM PRODUITS WHERE CODE = 10").toDouble(), 6.0);
    QVERIFY(runAll(db, statements));
    const QVariant v = scalar(db, "SELECT PRIX_REF FROM PRODUITS WHERE CODE = 10");
    if (prixRef.isNull())
        QVERIFY2(v.isNull(), qPrintable(v.toString()));
    else
        QCOMPARE(qRound64(v.toDouble() * 10000), qRound64(prixRef.toDouble() * 10000));
}

// Both rows make the same goods from the same formula; only AUTOPRICE differs. Each gives the unit
// cost and the stock value twice, after the order is written and after the cost is typed again.
void TestStockValues::productionCost_data()
{
    // Product 20 (4 in stock at 5.00) made of 1 unit of 21 (at 10.00) and 2 units of resource 30 (at
    // 1.50) a unit; an order makes 4 of it with 12.00 typed as composition cost, then 20.00.
    QTest::addColumn<int>("autoprice");
    QTest::addColumn<double>("prix");
    // The value of all 8 units, the 4 from the opening stock and the 4 made, not of the production
    // alone.
    QTest::addColumn<double>("value");
    // Expected after PMP is set to 20. With a typed cost the stock value becomes 20 + 4 x 23 =
    // 112; with a computed one it stays at 20 + 4 x 13 = 72.
    QTest::addColumn<double>("prixRetyped");
    QTest::addColumn<double>("valueRetyped");
    // Typed: 12 + 3 = 15, the stock is worth 20 + 4 x 15; retyped 20 + 3.
    QTest::newRow("cost typed") << 0 << 15.0 << 80.0 << 23.0 << 112.0;
    // Computed: 10 + 3 = 13 whatever is typed.
    QTest::newRow("cost computed") << 1 << 13.0 << 72.0 << 13.0 << 72.0;
}

// Follows one production line through insert, change and delete, checking the unit cost, the value
// of the product made and the stock of what it uses up.
void TestStockValues::productionCost()
{
    QFETCH(int, autoprice);
    QFETCH(double, prix);
    QFETCH(double, value);
    QFETCH(double, prixRetyped);
    QFETCH(double, valueRetyped);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(addCompany(db));
    // The formula and its resource are written before the production line, since the cost and the
    // ingredients taken from stock are read back straight after that last insert.
    QVERIFY(runAll(
        db,
        {"INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain', 1)",
         "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (21, 'FAR', 'Farine', 1)",
         "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (20, 0, 4, 5)",
         "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (21, 0, 100, 10)",
         "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (30, 'MO', 'Main', 1.5)",
         "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Base')",
         "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 1, 21, 1, "
         "1, 0, "
         "0)",
         "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, 30, 2)",
         QStringLiteral(
             "INSERT INTO FABRICATION (CODE, NUMERO, OPDATE, AUTOPRICE) VALUES (100, 1, '2025-03-10', %1)")
             .arg(autoprice),
         "INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE, PMP) VALUES (100, 1, "
         "20, 4, "
         "1, 12)"}));
    // Reads a figure as whole hundredths, for quantities as well as amounts: 800 is 8 units, 2000
    // is 20.00.
    auto cents = [&](const char *sql) { return qRound64(scalar(db, QLatin1String(sql)).toDouble() * 100); };
    QCOMPARE(cents("SELECT PRIX FROM DETAILSFABRICATION WHERE FABRICATION = 100"), qRound64(prix * 100));
    QCOMPARE(cents("SELECT STOCK FROM PRODUITS WHERE CODE = 20"), 800);
    // The average cost is spread over the whole stock, so it is multiplied back to get a total
    // that can be worked out by hand: 80 over 8 units is an average of 10, not the 15 of the
    // production line.
    QCOMPARE(cents("SELECT STOCK * CMUP FROM PRODUITS WHERE CODE = 20"), qRound64(value * 100));
    // 4 units made, each using 1 of product 21: 100 - 4 = 96.
    QCOMPARE(cents("SELECT STOCK FROM PRODUITS WHERE CODE = 21"), 9600);
    // The composition cost typed again (the window writes PMP only when the order does not compute it).
    QVERIFY(run(db, "UPDATE DETAILSFABRICATION SET PMP = 20 WHERE FABRICATION = 100 AND NL = 1"));
    // The change has to reach the line's cost and, below, the value of goods already in stock.
    QCOMPARE(cents("SELECT PRIX FROM DETAILSFABRICATION WHERE FABRICATION = 100"),
             qRound64(prixRetyped * 100));
    QCOMPARE(cents("SELECT STOCK * CMUP FROM PRODUITS WHERE CODE = 20"), qRound64(valueRetyped * 100));
    // When the order computes its cost, the 20 just typed does not stay: PMP comes back as the
    // computed 13.
    if (autoprice == 1)
        QCOMPARE(cents("SELECT PMP FROM DETAILSFABRICATION WHERE FABRICATION = 100"), qRound64(prix * 100));
    // Deleting the line gives everything back.
    QVERIFY(run(db, "DELETE FROM DETAILSFABRICATION WHERE FABRICATION = 100 AND NL = 1"));
    // The made units leave again, 8 - 4 = 4. Their cost must leave with them, so that the value is
    // once more 4 x 5 = 20, and the ingredient returns to 100.
    QCOMPARE(cents("SELECT STOCK FROM PRODUITS WHERE CODE = 20"), 400);
    QCOMPARE(cents("SELECT STOCK * CMUP FROM PRODUITS WHERE CODE = 20"), 2000);
    QCOMPARE(cents("SELECT STOCK FROM PRODUITS WHERE CODE = 21"), 10000);
}

// A folder whose database did not keep the reserved goods, and kept the price of a deleted receipt: the
// upgrade's stock recalculation (run by the folder repair) works both out again from the lines.
void TestStockValues::upgradeRecomputesReservationsAndPrices()
{
    // The triggers keep these columns right as rows are written, so the stale state has to be
    // forced: normal documents first, then direct updates of the product rows. Put earlier, those
    // updates could be overwritten by the inserts.
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(runAll(
        db,
        {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (12, 'SUC', 'Sucre', 1, 10)",
         "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')",
         "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, RESERVATION) VALUES (300, 1, 50, '2025-03-01', 1)",
         "INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, MQX, PUHT) VALUES (300, 1, 10, 5, 2, 3)",
         "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (11, 1, 0, 60, '2025-03-06')",
         "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (11, 1, 10, 10, 4)",
         "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (12, 2, 0, 60, '2025-03-07')",
         "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (12, 1, 10, 10, 6)",
         "DELETE FROM BE WHERE CODE = 12",
         // what the older database left: nothing reserved, the deleted receipt's price, and a price
         // carried over with no purchase line behind it
         "UPDATE PRODUITS SET RESERVATION = 0, PRIX_REF = 6 WHERE CODE = 10",
         "UPDATE PRODUITS SET RESERVATION = 4 WHERE CODE = 11",
         "UPDATE PRODUITS SET PRIX_REF = 8 WHERE CODE = 12"}));
    // Nothing but this call can correct the three products, because no document changes after the
    // forced values.
    QVERIFY(run(db, "EXECUTE PROCEDURE STOCK_RECALC_ALL"));
    // 5 packs of 2 give the 10, and receipt 11, the only one left, gives the 4. Joining the
    // columns turns both into text at full precision, which is why the expected string carries so
    // many digits.
    QCOMPARE(scalar(db, "SELECT RESERVATION || '|' || PRIX_REF FROM PRODUITS WHERE CODE = 10").toString(),
             QStringLiteral("10.00000000000000|4.000000000000000"));
    // No order reserves product 11, so the 4 forced onto it must be cleared. A recalculation that
    // visited only products with reservation lines would miss it.
    QCOMPARE(reservedOf(db, 11), 0.0);
    // With no purchase line to work from, the price carried over is kept and not cleared. This
    // differs from deleting the last receipt, which does empty the price.
    QCOMPARE(scalar(db, "SELECT PRIX_REF FROM PRODUITS WHERE CODE = 12").toDouble(), 8.0);
    // Only receipt 11 counts, 10 units; the 10 reserved are held within the stock, not taken off
    // it.
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble(), 10.0);
}

// The needs the product list shows beside the stock (STOCKS): what customers ordered, what was invoiced
// before delivery and is not delivered yet, what was ordered from suppliers, what was invoiced by them and
// is not received yet. Each document is written as the windows write it; only the open quantities of the
// kinds named count, for their product alone.
void TestStockValues::needsFollowOpenDocuments()
{
    // A single folder serves all the steps, so the four figures build up from one to the next.
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(basics(db));
    QVERIFY(
        run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')"));
    struct Step {
        const char *what;
        QStringList statements;
        const char *needs10; // CCLIENT|ICLIENT|CFOURNISSEUR|IFOURNISSEUR of product 10
    };
    // Customer invoice 1002 opens 5 x 2 = 10, and the delivery naming it brings that to 6. On the
    // supplier side the invoice opens 3 x 2 = 6, then 4 after 2 are received, and 5 with a second
    // line of 1. Receiving the other 4 of the first line leaves that 1 open, because a receipt is
    // set against the line it names. The last receipt names no invoice, so its 9 units close
    // nothing.
    const Step steps[] = {
        {"a ticket and a delivery note are no need",
         {"INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1000, 1, 3, 1, '2025-03-01')",
          "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 2, 3)",
          "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1001, 2, 3, 0, '2025-03-01')",
          "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 1, 10, 3, 3)"},
         "0|0|0|0"},
        {"invoiced before delivery, 5 packs of 2",
         {"INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1002, 1, 10, 9, '2025-03-02')",
          "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (1002, 1, 10, 5, 2, 3)"},
         "0|10|0|0"},
        {"4 of them delivered",
         {"INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1003, 3, 3, 0, '2025-03-03')",
          "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (1003, 1, 10, 4, 3, "
          "1002, "
          "1)"},
         "0|6|0|0"},
        {"a delivery-note invoice is no need",
         {"INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1004, 2, 10, 7, '2025-03-04')",
          "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1004, 1, 10, 3, 3)"},
         "0|6|0|0"},
        {"a customer order of 4",
         {"INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (300, 1, 50, '2025-03-01')",
          "INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (300, 1, 10, 4, 3)"},
         "4|6|0|0"},
        {"a supplier order of 7",
         {"INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR) VALUES (400, 1, 60)",
          "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX) VALUES (400, 1, 10, 7, 1)"},
         "4|6|7|0"},
        {"the supplier order cancelled", {"UPDATE BCF SET CANCELED = 1 WHERE CODE = 400"}, "4|6|0|0"},
        {"a purchase invoice before receipt, 3 packs of 2",
         {"INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (500, 1, 4, 60, '2025-03-05')",
          "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (500, 1, 10, 3, 2, 5)"},
         "4|6|0|6"},
        {"2 of them received",
         {"INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (501, 1, 0, 60, '2025-03-06')",
          "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (501, 1, 10, 2, 5, "
          "500, "
          "1)"},
         "4|6|0|4"},
        {"a second invoice line of 1",
         {"INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (500, 2, 10, 1, 5)"},
         "4|6|0|5"},
        {"the rest of the first line received",
         {"INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT, DOCUMENT, LINE) VALUES (501, 2, 10, 4, 5, "
          "500, "
          "1)"},
         "4|6|0|1"},
        {"a receipt of its own is no need",
         {"INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (501, 3, 10, 9, 5)"},
         "4|6|0|1"},
    };
    // Puts the four needs into one string so that a step can be checked, and a failure read, at a
    // glance. The casts drop the decimals, and a null in any column makes the whole string null,
    // which then matches no expected text.
    const QString needs = QStringLiteral(
        "SELECT CAST(CCLIENT AS INTEGER) || '|' || CAST(ICLIENT AS INTEGER) || '|' || CAST(CFOURNISSEUR AS "
        "INTEGER) || '|' || CAST(IFOURNISSEUR AS INTEGER) FROM STOCKS WHERE PRODUIT = %1");
    for (const Step &s : steps) {
        QVERIFY2(runAll(db, s.statements), s.what);
        // Product 11 appears in none of the documents. It is read after every step to catch a
        // quantity counted for the wrong product.
        const QString of10 = scalar(db, needs.arg(10)).toString(),
                      of11 = scalar(db, needs.arg(11)).toString();
        QVERIFY2(of10 == QLatin1String(s.needs10) && of11 == QLatin1String("0|0|0|0"),
                 qPrintable(QStringLiteral("%1: %2, product 11 %3").arg(QLatin1String(s.what), of10, of11)));
    }
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStockValues)
#include "tst_stockvalues.moc"
