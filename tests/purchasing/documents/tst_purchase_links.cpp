// What the database counts when purchase lines are carried over: the quantities an order line
// delivered and its order's state, the quantities taken from an invoice or receipt line, and
// the refusals that keep those counts true.

#include "tests/support/TestFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A template copy with two suppliers, a product, a receipt (100) and an invoice (200).
struct LinksFolder {
    // Tests unpack this struct with auto &[f, db], so it must keep exactly these two members in
    // this order. Members are destroyed in reverse, so the connection handle goes before the
    // folder it was opened from.
    TestFolder f;
    // Stays a default, invalid connection when the folder could not be made, which is why the
    // tests check f.isValid() before their first query.
    QSqlDatabase db;
    LinksFolder();
};

// Plays the program's part in plain SQL and leaves the counting to the database. Each test builds
// its own LinksFolder, so the codes 100, 200 and 10 can be reused without one test seeing
// another's lines. An accepted statement is compared with an empty string; a refused one is
// recognised by the short code in its error text, such as X1, S1 or C7, so those codes are part of
// what is tested.
class TestPurchaseLinks : public QObject
{
    Q_OBJECT
private slots:
    void orderDeliveredByReceipts_data();
    void orderDeliveredByReceipts();
    void invoiceLineTakenOnce();
    void returnTakesFromAReceiptLine();
    void multiplierStaysAboveZero();
    void productListCarriesTheTaxUnit();
    void kitLineBrokenDown();
    void orderFilledWithWhatIsMissing();

private:
    // Gives an empty string when the statement is accepted, otherwise the database's own message.
    // Callers compare with QString() or look for a refusal code inside the text, since the rest of
    // the message is not fixed here.
    static QString run(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) ? QString() : q.lastError().databaseText();
    }
    static QVariant value(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    // A purchase line of receipt or invoice Nbon.
    static QString addLine(QSqlDatabase &db, int Nbon, int Nauto, int Produit, double Qte, double Mqx,
                           double Puht)
    {
        // Each arg() fills the lowest placeholder left, so the calls must follow the column order.
        // A double is written with a decimal point whatever the locale, which SQL needs.
        return run(db, QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) "
                                      "VALUES (%1, %2, %3, %4, %5, %6)")
                           .arg(Nbon)
                           .arg(Nauto)
                           .arg(Produit)
                           .arg(Qte)
                           .arg(Mqx)
                           .arg(Puht));
    }

public:
    // Static and public because the constructor of LinksFolder calls it without a test object.
    // Both documents belong to supplier 50; supplier 51 is there for the tests that try to move a
    // document to someone else.
    static void setUp(TestFolder &f)
    {
        f.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM) VALUES (50, 0, 'Grossiste Nord')"));
        f.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM) VALUES (51, 0, 'Moulins Sud')"));
        f.exec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, RECEP, MPRIXRECEP, UTIC, TIC, LOT) "
            "VALUES (10, 'CAF', 'Café', 1, 19, 1, 1, 3, 0.5, 0)"));
        // This document and the next share NUMERO 1 and differ by CMP: 0 for the receipt, 4 for
        // the invoice.
        f.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                              "VALUES (100, 1, 0, 50, '2026-03-01', 1)"));
        f.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                              "VALUES (200, 1, 4, 50, '2026-03-01', 1)"));
    }
};

// The order line is always 10 order units, so each row is judged against 10 once the received
// stock units are divided by orderMqx.
void TestPurchaseLinks::orderDeliveredByReceipts_data()
{
    QTest::addColumn<double>("orderMqx");        // stock units per order unit
    QTest::addColumn<QList<double>>("received"); // receipt lines, in stock units
    QTest::addColumn<double>("movement");        // in order units
    QTest::addColumn<int>("canceled");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("part delivered") << 1.0 << QList<double>{4} << 4.0 << 0 << QString();
    QTest::newRow("all delivered") << 1.0 << QList<double>{4, 6} << 10.0 << 2 << QString();
    // (12 + 48) / 6 = 10 packs, the whole order, so its state becomes 2. Without the division 60
    // would look like far too much.
    QTest::newRow("packs of 6") << 6.0 << QList<double>{12, 48} << 10.0 << 2 << QString();
    // 4 + 7 = 11 passes the 10 ordered: the second line is refused, and the movement stays at the
    // 4 of the first with the order still open.
    QTest::newRow("more than ordered") << 1.0 << QList<double>{4, 7} << 4.0 << 0 << QStringLiteral("X4");
}

// Receives one order line through several receipt lines and checks the movement and state the
// order ends with. Rows that end fully delivered go on to the refusals, then to the way back from
// delivered to open.
void TestPurchaseLinks::orderDeliveredByReceipts()
{
    QFETCH(double, orderMqx);
    QFETCH(QList<double>, received);
    QFETCH(double, movement);
    QFETCH(int, canceled);
    QFETCH(QString, refusal);
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    QCOMPARE(
        run(db, QStringLiteral(
                    "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (7, 1, 50, '2026-02-01')")),
        QString());
    QCOMPARE(
        run(db,
            QStringLiteral(
                "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (7, 1, 10, 10, %1, 2)")
                .arg(orderMqx)),
        QString());
    // Holds the result of the latest insert only, so the expected refusal must come from the last
    // receipt line. An earlier line that failed would show in the movement.
    QString last;
    for (int i = 0; i < received.size(); ++i)
        last = run(db, QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, NBC, BC) "
                                      "VALUES (100, %1, 10, %2, 1, 2, 7, 1)")
                           .arg(i + 1)
                           .arg(received.at(i)));
    QVERIFY2(refusal.isEmpty() ? last.isEmpty() : last.contains(refusal), qPrintable(last));
    QCOMPARE(value(db, QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=7 AND NAUTO=1")).toDouble(),
             movement);
    QCOMPARE(value(db, QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=7")).toInt(), canceled);
    // The steps below start from a delivered order, so rows that leave it open stop here.
    if (canceled != 2)
        return;
    // a delivered line is kept, and giving a receipt line back reopens the order
    QVERIFY(run(db, QStringLiteral("DELETE FROM DETAILSBCF WHERE BC=7 AND NAUTO=1"))
                .contains(QStringLiteral("S1")));
    // Lowering the ordered quantity to 3 under the 10 already delivered gets the same code as
    // delivering too much: both would leave the movement above the order.
    QVERIFY(run(db, QStringLiteral("UPDATE DETAILSBCF SET QTE=3 WHERE BC=7 AND NAUTO=1"))
                .contains(QStringLiteral("X4")));
    // Order and receipt must keep the same supplier while a line links them.
    QVERIFY(
        run(db, QStringLiteral("UPDATE BCF SET FOURNISSEUR=51 WHERE CODE=7")).contains(QStringLiteral("C7")));
    // The last receipt line is numbered received.size(); removing it leaves the first one alone.
    QCOMPARE(
        run(db, QStringLiteral("DELETE FROM DETAILSBR WHERE NBON=100 AND NAUTO=%1").arg(received.size())),
        QString());
    // The state falls from 2 back to 0, as it no longer matches a full delivery.
    QCOMPARE(value(db, QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=7")).toInt(), 0);
    // What is left is the first receipt line in order units: 4 / 1 = 4 for the plain order, 12 / 6
    // = 2 for the packs.
    QCOMPARE(value(db, QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=7 AND NAUTO=1")).toDouble(),
             received.first() / orderMqx);
    // a cancelled order stays cancelled
    QCOMPARE(run(db, QStringLiteral("UPDATE BCF SET CANCELED=1 WHERE CODE=7")), QString());
    // Raises the remaining receipt line to the full order, 10 or 60 stock units. On an open order
    // that would set state 2; the next check shows that a state of 1 set by hand is kept.
    QCOMPARE(
        run(db, QStringLiteral("UPDATE DETAILSBR SET QTE=10*%1 WHERE NBON=100 AND NAUTO=1").arg(orderMqx)),
        QString());
    QCOMPARE(value(db, QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=7")).toInt(), 1);
}

// Follows one invoice line through its life: taken in full by a receipt line, locked while taken,
// partly given back, then free again. MOUVEMENT on the invoice line is the count under test.
void TestPurchaseLinks::invoiceLineTakenOnce()
{
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    // an invoice line of 4 packs of 6, received as 24 units through the multipliers
    QCOMPARE(addLine(db, 200, 1, 10, 4, 6, 2), QString());
    QCOMPARE(
        run(db, QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, DOCUMENT, LINE) "
                               "VALUES (100, 1, 10, 4, 6, 2, 200, 1)")),
        QString());
    // 4 packs × 6 = 24: the count is kept in stock units, so it can be compared between lines with
    // different multipliers.
    QCOMPARE(
        value(db, QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=200 AND NAUTO=1")).toDouble(),
        24.0);
    // no longer offered, and not taken twice
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM BE_FROM_FACTURE WHERE BE=200")).toInt(), 0);
    // All 24 units are gone, so even one more is refused.
    QVERIFY(
        run(db, QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, DOCUMENT, LINE) "
                               "VALUES (100, 2, 10, 1, 1, 2, 200, 1)"))
            .contains(QStringLiteral("X1")));
    // the invoice line and its supplier stay while it is taken
    QVERIFY(run(db, QStringLiteral("DELETE FROM DETAILSBR WHERE NBON=200 AND NAUTO=1"))
                .contains(QStringLiteral("S1")));
    // Changing the lot is refused with the same code as deleting the line: the taken line has to
    // keep describing the goods that were received.
    QVERIFY(run(db, QStringLiteral("UPDATE DETAILSBR SET LOT=5 WHERE NBON=200 AND NAUTO=1"))
                .contains(QStringLiteral("S1")));
    QVERIFY(run(db, QStringLiteral("UPDATE BE SET FOURNISSEUR=51 WHERE CODE=200"))
                .contains(QStringLiteral("C7")));
    // The rule holds from the receiving side too: neither of the two linked documents can change
    // supplier alone.
    QVERIFY(run(db, QStringLiteral("UPDATE BE SET FOURNISSEUR=51 WHERE CODE=100"))
                .contains(QStringLiteral("C7")));
    // deleting the invoice is refused as a whole: header and lines stay
    QVERIFY(run(db, QStringLiteral("DELETE FROM BE WHERE CODE=200")).contains(QStringLiteral("S1")));
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=200")).toInt(), 1);
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM BE WHERE CODE=200")).toInt(), 1);
    // a smaller receipt line gives part of it back
    QCOMPARE(run(db, QStringLiteral("UPDATE DETAILSBR SET QTE=2 WHERE NBON=100 AND NAUTO=1")), QString());
    // 2 packs × 6 leaves 12 of the 24 taken, so the line is offered again in BE_FROM_FACTURE.
    QCOMPARE(
        value(db, QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=200 AND NAUTO=1")).toDouble(),
        12.0);
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM BE_FROM_FACTURE WHERE BE=200")).toInt(), 1);
    // Deleting the receipt line gives back the other 12 units.
    QCOMPARE(run(db, QStringLiteral("DELETE FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")), QString());
    QCOMPARE(
        value(db, QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=200 AND NAUTO=1")).toDouble(),
        0.0);
    // The same supplier change that was refused above now goes through, because no link holds the
    // invoice any more.
    QCOMPARE(run(db, QStringLiteral("UPDATE BE SET FOURNISSEUR=51 WHERE CODE=200")), QString());
}

// A return draws on a receipt line the way a receipt draws on an invoice line, with the same
// MOUVEMENT column and the same X1 refusal.
void TestPurchaseLinks::returnTakesFromAReceiptLine()
{
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    QCOMPARE(addLine(db, 100, 1, 10, 5, 1, 2), QString());
    QCOMPARE(
        run(db, QStringLiteral(
                    "INSERT INTO RF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (9, 1, 50, '2026-03-05')")),
        QString());
    QCOMPARE(run(db, QStringLiteral("INSERT INTO DETAILSRF (RF, LINE, PRODUIT, BE, NL, QTE, MQX, PUHT) "
                                    "VALUES (9, 1, 10, 100, 1, 3, 1, 2)")),
             QString());
    QCOMPARE(
        value(db, QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")).toDouble(),
        3.0);
    // 6 is more than the 5 received. The check has to leave out the 3 this line already holds and
    // judge its new quantity as a whole.
    QVERIFY(run(db, QStringLiteral("UPDATE DETAILSRF SET QTE=6 WHERE RF=9 AND LINE=1"))
                .contains(QStringLiteral("X1")));
    // Without the return the receipt line is whole again.
    QCOMPARE(run(db, QStringLiteral("DELETE FROM DETAILSRF WHERE RF=9 AND LINE=1")), QString());
    QCOMPARE(
        value(db, QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")).toDouble(),
        0.0);
}

// A multiplier of 0 or null is not refused but replaced by 1. Quantities are multiplied and
// divided by MQX, so neither value may be stored.
void TestPurchaseLinks::multiplierStaysAboveZero()
{
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    QCOMPARE(addLine(db, 100, 1, 10, 5, 2, 2), QString());
    QCOMPARE(run(db, QStringLiteral("UPDATE DETAILSBR SET MQX=0 WHERE NBON=100 AND NAUTO=1")), QString());
    QCOMPARE(value(db, QStringLiteral("SELECT MQX FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")).toDouble(),
             1.0);
    // Null is tried apart from 0, since a comparison such as MQX <= 0 is not true for null in SQL.
    QCOMPARE(run(db, QStringLiteral("UPDATE DETAILSBR SET MQX=NULL WHERE NBON=100 AND NAUTO=1")), QString());
    QCOMPARE(value(db, QStringLiteral("SELECT MQX FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")).toDouble(),
             1.0);
}

// The 3 comes from UTIC of product 10 in setUp.
void TestPurchaseLinks::productListCarriesTheTaxUnit()
{
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    QCOMPARE(value(db, QStringLiteral("SELECT UTIC FROM P_BE WHERE CODE=10")).toDouble(), 3.0);
}

// Takes a kit through a receipt: no stock while whole, component stock once broken down, then a
// changed quantity and a deletion that must each carry over to the components.
void TestPurchaseLinks::kitLineBrokenDown()
{
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    // kit 30: two of component 31 (price 10) and one of 32 (price 20); kit 33 has no recipe
    f.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, PRIX) VALUES (30, 'KIT', 'Coffret', 4, 19, 0)"));
    f.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, PRIX) VALUES (31, 'TAS', 'Tasse', 1, 19, 10)"));
    f.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, PRIX) VALUES (32, 'SOU', 'Soucoupe', 1, 19, 20)"));
    f.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, PRIX) VALUES (33, 'VID', 'Vide', 4, 19, 0)"));
    // The recipe header comes first, then its two lines, which repeat its number in the column
    // FORMULE.
    f.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM) VALUES (30, 1)"));
    f.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (30, 1, 1, 31, 2)"));
    f.exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (30, 1, 2, 32, 1)"));
    QCOMPARE(run(db, QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES "
                                    "(100, 1, 30, 5, 1, 80)")),
             QString());
    auto stock = [&db](int p) {
        return value(db, QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(p)).toDouble();
    };
    // a kit holds no stock of its own, and its components none until it is broken down
    QCOMPARE(stock(30), 0.0);
    QCOMPARE(stock(31), 0.0);
    QCOMPARE(run(db, QStringLiteral("UPDATE DETAILSBR SET NOMENCLATURE=1 WHERE NBON=100 AND NAUTO=1")),
             QString());
    // the components share the line's price in proportion to their own, and replace the kit in stock
    QCOMPARE(value(db, QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=100 AND NAUTO=1 AND PRODUIT=31"))
                 .toDouble(),
             20.0);
    // At their own prices a kit is worth 2 × 10 + 1 × 20 = 40, and the line pays 80, so each price
    // is doubled: 20 and 40. Check: 2 × 20 + 40 = 80.
    QCOMPARE(value(db, QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=100 AND NAUTO=1 AND PRODUIT=32"))
                 .toDouble(),
             40.0);
    QCOMPARE(value(db, QStringLiteral("SELECT QTEBE FROM KITBE WHERE BE=100 AND NAUTO=1 AND PRODUIT=32"))
                 .toDouble(),
             5.0);
    QCOMPARE(stock(30), 0.0);
    // 5 kits × 2 pieces of component 31.
    QCOMPARE(stock(31), 10.0);
    QCOMPARE(stock(32), 5.0);
    // The line is already broken down, so the new quantity must move the components: 3 × 2 = 6 and
    // 3 × 1 = 3.
    QCOMPARE(run(db, QStringLiteral("UPDATE DETAILSBR SET QTE=3 WHERE NBON=100 AND NAUTO=1")), QString());
    QCOMPARE(stock(30), 0.0);
    QCOMPARE(stock(31), 6.0);
    QCOMPARE(stock(32), 3.0);
    QCOMPARE(value(db, QStringLiteral("SELECT QTEBE FROM KITBE WHERE BE=100 AND NAUTO=1 AND PRODUIT=32"))
                 .toDouble(),
             3.0);
    // Deleting the line takes the components out of stock and removes their KITBE rows.
    QCOMPARE(run(db, QStringLiteral("DELETE FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")), QString());
    QCOMPARE(stock(30), 0.0);
    QCOMPARE(stock(31), 0.0);
    QCOMPARE(stock(32), 0.0);
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=100")).toInt(), 0);
    // a kit without recipe cannot be broken down
    QCOMPARE(addLine(db, 100, 2, 33, 1, 1, 5), QString());
    QVERIFY(run(db, QStringLiteral("UPDATE DETAILSBR SET NOMENCLATURE=1 WHERE NBON=100 AND NAUTO=2"))
                .contains(QStringLiteral("K1")));
    // The refused update leaves the line as an ordinary unbroken one.
    QCOMPARE(
        value(db, QStringLiteral("SELECT NOMENCLATURE FROM DETAILSBR WHERE NBON=100 AND NAUTO=2")).toInt(),
        0);
}

// Fills an empty order with the products a supplier should deliver. Three of the four products
// each fail a different condition, so one missing filter would show as an extra line.
void TestPurchaseLinks::orderFilledWithWhatIsMissing()
{
    LinksFolder fx;
    QVERIFY(fx.f.isValid());
    auto &[f, db] = fx;
    // 40: minimum 10, stock 3, one open order of 2, packs of 6 -> 6; 41: minimum reached;
    // 42: another supplier's; 43: another family
    const char *rows[] = {"(40, 'A40', 'Farine', 1, 10, 6, 5, 7)", "(41, 'A41', 'Sel', 1, 0, 0, 5, 7)",
                          "(42, 'A42', 'Huile', 1, 10, 0, 5, 7)", "(43, 'A43', 'Riz', 1, 10, 0, 5, 8)"};
    for (const char *r : rows)
        f.exec(QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, STOCKMIN, UC, PRIX, FAMILLE) VALUES %1")
                   .arg(QString::fromLatin1(r)));
    for (int p : {40, 41, 43})
        f.exec(QStringLiteral("INSERT INTO FOURPRODUITS (PRODUIT, FOURNISSEUR) VALUES (%1, 50)").arg(p));
    f.exec(QStringLiteral("INSERT INTO FOURPRODUITS (PRODUIT, FOURNISSEUR) VALUES (42, 51)"));
    // The supplier's price differs from both the product's PRIX of 5 and the last purchase at 4,
    // so the price check below tells which one was used.
    f.exec(
        QStringLiteral("INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) VALUES (40, 50, 4.5)"));
    // The stock of 3 is made by a receipt line, not written into the product.
    f.exec(QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (100, 1, 40, 3, 1, 4)"));
    f.exec(QStringLiteral(
        "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (6, 1, 50, '2026-02-01')"));
    f.exec(QStringLiteral(
        "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (6, 1, 40, 2, 1, 4)"));
    // Row 77 carries the selection, family 7 and supplier 50, and the procedure receives its code.
    f.exec(QStringLiteral("INSERT INTO EVENTS (CODE, FAMILLE, FOURNISSEUR) VALUES (77, 7, 50)"));
    f.exec(QStringLiteral(
        "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (8, 2, 50, '2026-02-02')"));
    QCOMPARE(run(db, QStringLiteral("EXECUTE PROCEDURE BCF_A_COMMANDER(77, 0, 8)")), QString());
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=8")).toInt(), 1);
    QCOMPARE(value(db, QStringLiteral("SELECT PRODUIT FROM DETAILSBCF WHERE BC=8")).toInt(), 40);
    // 10 - 3 in stock - 2 on order = 5 missing, rounded up to one pack of 6.
    QCOMPARE(value(db, QStringLiteral("SELECT QTE FROM DETAILSBCF WHERE BC=8")).toDouble(), 6.0);
    QCOMPARE(value(db, QStringLiteral("SELECT PUHT FROM DETAILSBCF WHERE BC=8")).toDouble(), 4.5);
    // an order that has lines is left as it is
    QCOMPARE(run(db, QStringLiteral("EXECUTE PROCEDURE BCF_A_COMMANDER(77, 0, 8)")), QString());
    QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=8")).toInt(), 1);
}

// Defined after TestPurchaseLinks because it calls setUp, which needs the complete class.
LinksFolder::LinksFolder()
{
    if (!f.isValid())
        return;
    TestPurchaseLinks::setUp(f);
    db = f.open();
}

QTEST_MAIN(TestPurchaseLinks)
#include "tst_purchase_links.moc"
