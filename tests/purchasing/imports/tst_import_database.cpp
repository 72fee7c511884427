// What the database keeps for import files, returns and disbursement notes: the landed costs, the
// declaration lines, the supplier's debt, the rates' cap, the clean-up of a deleted file and the
// supplier that stays once others depend on a document.

#include "tests/support/TestFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Drives the database by plain SQL, with no form or data class in between, and checks what its
// triggers and the procedure CALC_PRIX leave in the tables. Each test creates its own TestFolder,
// so no state passes from one to the next, fills it through importFixture and opens one
// connection. Statements then go through run, whose result is the refusal text, and figures come
// back through number. Before landing, the lines stand at a provisional cost, the foreign price at
// the file's rate. CALC_PRIX replaces it with the landed one, so charges, weights and rates are
// stored before it is called.
class TestImportDatabase : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: landedCosts_data fills a table and landedCosts then runs once
    // for each of its rows. Renaming one of the two without the other breaks the pair.
    void landedCosts_data();
    void landedCosts();
    void linesFollowTheirDeclarationLines();
    void landingRevaluesLaterDays();
    void lastPurchasePriceAfterLanding_data();
    void lastPurchasePriceAfterLanding();
    void ratesCappedByTheFile();
    void costsNeedACustomsOffice();
    void orderLinesCarriedIntoAFile();
    void deletedFileLeavesNothing();
    void supplierKeptOnceDependedOn_data();
    void supplierKeptOnceDependedOn();

private:
    // An empty string when the statement went through, else the server's text.
    static QString run(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        // databaseText() leaves out the driver's own message. The tests look in it for the code of
        // the expected refusal, such as D3, X4 or C7, so that a statement refused for another
        // reason doesn't pass.
        return q.exec(sql) ? QString() : q.lastError().databaseText();
    }
    // Reads the first column of the first row. A failed statement or an empty result gives NaN,
    // which differs from every finite expected value and makes < and > false, so a mistyped query
    // isn't taken for a 0. A NULL, on the other hand, reads as 0.
    static double number(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next()) {
            qWarning() << sql << q.lastError().text();
            return qQNaN();
        }
        return q.value(0).toDouble();
    }
};

namespace
{

// Supplier 50 (foreign), forwarder 52, customs office 60; products 10 and 11; file 300 at 100 to the unit
// with 30 of freight, lines 10 × 2.00 on declaration line 1 and 5 × 4.00 on declaration line 2.
void importFixture(TestFolder &f, const QString &byWeight)
{
    f.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (50, 0, 'EXP', 'Exportateur')"));
    f.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (52, 0, 'TRA', 'Transitaire')"));
    f.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, 12, 'DOU', 'Douane du port')"));
    f.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC) "
                          "VALUES (10, 'VIS', 'Vis', 1, 19, 0, 1)"));
    f.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC) "
                          "VALUES (11, 'ECROU', 'Écrou', 1, 19, 0, 1)"));
    // The argument goes into FRAIS_AU_POIDS: 1 shares the freight by the weight of the declaration
    // lines, 0 by their value. At the rate of 100 the two lines start at provisional costs of 200
    // and 400.
    f.exec(QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, DOUANE, OPDATE, TXCHANGE, FRETDEVISE, "
                          "FRAIS_AU_POIDS) VALUES (300, 1, 50, 60, '2026-03-02', 100, 30, %1)")
               .arg(byWeight));
    // Storing a line also enters its quantity in stock at the provisional cost and creates the
    // declaration line named in LIGNED10. Both lines are worth 20 (10 × 2 and 5 × 4), so a sharing
    // by value is always half and half.
    f.exec(QStringLiteral("INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, LIGNED10) "
                          "VALUES (300, 1, 10, 10, 2, 1)"));
    f.exec(QStringLiteral("INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, LIGNED10) "
                          "VALUES (300, 2, 11, 5, 4, 2)"));
    // These rows exist only because the two lines above were stored first. Run earlier, the
    // updates would match nothing and succeed all the same, leaving the declaration lines without
    // these duties. The 3:1 weights against equal values are what make the two ways of sharing
    // give different figures.
    f.exec(QStringLiteral("UPDATE D10 SET POIDS = 3, DROITS = 200, TVA = 19 WHERE BEI = 300 AND NUMERO = 1"));
    f.exec(QStringLiteral("UPDATE D10 SET POIDS = 1, DROITS = 100, TVA = 0 WHERE BEI = 300 AND NUMERO = 2"));
}

} // namespace

void TestImportDatabase::landedCosts_data()
{
    QTest::addColumn<int>("byWeight");
    QTest::addColumn<bool>("twoRates"); // paid at 110 and 90 for equal amounts: the real rate stays 100
    QTest::addColumn<double>("fret1");
    QTest::addColumn<double>("puht10");
    QTest::addColumn<double>("puht11");
    QTest::addColumn<double>("mtva");

    // Freight 30 by weight (3:1) = 22.5 / 7.5, by value (20:20) = 15 / 15. Charges: an invoice of 400
    // shared by weight = 300 / 100, a customs receipt of 120 by value = 60 / 60.
    // Line 10: 2 × 100 + (22.5 × 100 + 200 + 360) / 10 = 481; line 11: 4 × 100 + (750 + 100 + 160) / 5 = 602.
    // VAT of declaration line 1: (100 × 20 + 200 + 22.5) × 19 % = 422.275.
    QTest::newRow("freight by weight") << 1 << false << 22.5 << 481.0 << 602.0 << 422.275;
    // Line 10: 200 + (1500 + 560) / 10 = 406; line 11: 400 + (1500 + 260) / 5 = 752; VAT (2215) × 19 %.
    QTest::newRow("freight by value, two rates") << 0 << true << 15.0 << 406.0 << 752.0 << 420.85;
}

void TestImportDatabase::landedCosts()
{
    QFETCH(int, byWeight);
    QFETCH(bool, twoRates);
    QFETCH(double, fret1);
    QFETCH(double, puht10);
    QFETCH(double, puht11);
    QFETCH(double, mtva);

    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QString::number(byWeight));
    QSqlDatabase db = f.open();
    // The 76 of VAT is owed to the forwarder but stays out of the goods' cost: only the 400 is
    // shared over the declaration lines, while the debt checked below is 476.
    QCOMPARE(run(db, "INSERT INTO CHARGESBE (LINE, BEI, NATURE, FOURNISSEUR, HT, TVA, DD) "
                     "VALUES (1, 300, 0, 52, 400, 76, 1)"),
             QString());
    // No supplier is given here: the 120 ends up owed to customs office 60, which comes from the
    // file's DOUANE.
    QCOMPARE(run(db, "INSERT INTO CHARGESBE (LINE, BEI, NATURE, HT, DATEFACTURE) "
                     "VALUES (2, 300, 2, 120, '2026-03-03')"),
             QString());
    // The two payments add up to 40, the whole foreign amount of the file, and (110 × 20 + 90 ×
    // 20) / 40 = 100. The debt to the supplier is therefore 4000 in both rows of data.
    if (twoRates) {
        QCOMPARE(run(db, "INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (300, 110, 20)"), QString());
        QCOMPARE(run(db, "INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (300, 90, 20)"), QString());
    }
    QCOMPARE(run(db, "EXECUTE PROCEDURE CALC_PRIX(300)"), QString());

    QCOMPARE(number(db, "SELECT FRET_DEVISE FROM D10 WHERE BEI = 300 AND NUMERO = 1"), fret1);
    QCOMPARE(number(db, "SELECT FRET_DEVISE FROM D10 WHERE BEI = 300 AND NUMERO = 2"), 30 - fret1);
    // The same in both rows of data: FRAIS_AU_POIDS changes how the freight is shared, not how
    // these charges are.
    QCOMPARE(number(db, "SELECT CHARGES FROM D10 WHERE BEI = 300 AND NUMERO = 1"), 360.0);
    QCOMPARE(number(db, "SELECT CHARGES FROM D10 WHERE BEI = 300 AND NUMERO = 2"), 160.0);
    QCOMPARE(number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 1"), puht10);
    QCOMPARE(number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 2"), puht11);
    QCOMPARE(number(db, "SELECT EURO FROM BEI WHERE CODE = 300"), 40.0);
    QCOMPARE(number(db, "SELECT TAUXREEL FROM BEI WHERE CODE = 300"), 100.0);
    // Goods only, 40 × 100: freight, duties and charges raise the cost of the lines but not this
    // total.
    QCOMPARE(number(db, "SELECT MHT FROM BEI WHERE CODE = 300"), 4000.0);
    // Compared in whole thousandths, since a percentage worked out in floating point may miss the
    // expected value in its last digits: 422.275 is compared as 422275.
    QCOMPARE(qRound64(number(db, "SELECT MTVA FROM BEI WHERE CODE = 300") * 1000), qRound64(mtva * 1000));
    QCOMPARE(number(db, "SELECT CLOTURE FROM BEI WHERE CODE = 300"), 1.0);
    // the stock entered at the landed cost, not the provisional one
    QCOMPARE(number(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10"), 10.0);
    // The file is the only entry of either product, so the average cost must equal the landed cost
    // exactly.
    QCOMPARE(number(db, "SELECT CMUP FROM PRODUITS WHERE CODE = 10"), puht10);
    QCOMPARE(number(db, "SELECT CMUP FROM PRODUITS WHERE CODE = 11"), puht11);
    // the supplier is owed the file at its real rate, the forwarder its invoice, the customs its receipt
    QCOMPARE(number(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50"), -4000.0);
    // A negative MOUVEMENT is money owed to the third party: 400 + 76 for the forwarder.
    QCOMPARE(number(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 52"), -476.0);
    QCOMPARE(number(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 60"), -120.0);
}

// Landing a file re-values its day of stock and every later day of its products: a later entry's
// average takes the landed cost. The goods may all be sold since, with negative stock refused: the
// re-valuation moves no quantity, so it is never refused for it.
void TestImportDatabase::landingRevaluesLaterDays()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    QSqlDatabase db = f.open();
    // With the 10 from the file, stock reaches 20 on 10 March. The 20 taken out two days later
    // bring it to exactly 0, the tightest case once negative stock is refused.
    QCOMPARE(run(db, "EXECUTE PROCEDURE STOCK_MOVE(10, 0, NULL, '2026-03-10', 10, 500)"), QString());
    QCOMPARE(run(db, "EXECUTE PROCEDURE STOCK_MOVE(10, 0, NULL, '2026-03-12', -20)"), QString());
    QCOMPARE(number(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10"), 0.0);
    // An UPDATE on an empty table succeeds without changing anything, which would leave negative
    // stock allowed and the test proving nothing. The row is therefore inserted when there is
    // none.
    if (number(db, "SELECT COUNT(*) FROM ENTREPRISE") > 0)
        QCOMPARE(run(db, "UPDATE ENTREPRISE SET NEGATIFS = 1"), QString());
    else
        QCOMPARE(run(db, "INSERT INTO ENTREPRISE (CODE, NEGATIFS) VALUES (0, 1)"), QString());

    QCOMPARE(run(db, "EXECUTE PROCEDURE CALC_PRIX(300)"), QString());
    // No charges are stored here, so this is 200 + (22.5 × 100 + 200) / 10 = 445.
    const double landed = number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 1");
    QVERIFY(landed > 200); // above the provisional 2 × 100: freight and duties landed
    // The day's entries go from 10 × 200 = 2000 to 10 × 445 = 4450.
    QCOMPARE(number(db, "SELECT VALENTREES FROM INPUTOUTPUT WHERE PRODUIT = 10 AND OPDATE = '2026-03-02'"),
             10 * landed);
    // The later entry keeps its own 500 and only the file's part changes: (4450 + 5000) / 20 =
    // 472.5, against 350 before landing.
    const double later = (10 * landed + 10 * 500.0) / 20;
    QCOMPARE(
        qRound64(number(db, "SELECT CMUP FROM INPUTOUTPUT WHERE PRODUIT = 10 AND OPDATE = '2026-03-10'") *
                 1000),
        qRound64(later * 1000));
    QCOMPARE(number(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10"), 0.0);
    // The later entry at 500 came from a bare stock movement, not from a goods receipt, so it
    // doesn't count as a purchase and the file remains the latest one.
    QCOMPARE(number(db, "SELECT PRIX_REF FROM PRODUITS WHERE CODE = 10"), landed);
    // landing again changes nothing
    QCOMPARE(run(db, "EXECUTE PROCEDURE CALC_PRIX(300)"), QString());
    // Still 4450: a second landing replaces the day's value. Adding the difference of 2450 again
    // would give 6900.
    QCOMPARE(number(db, "SELECT VALENTREES FROM INPUTOUTPUT WHERE PRODUIT = 10 AND OPDATE = '2026-03-02'"),
             10 * landed);
}

// The last purchase price is the latest goods receipt's or import line's cost: landing a file gives its
// lines' landed cost to the products it is the latest for, and leaves alone those received again later.
void TestImportDatabase::lastPurchasePriceAfterLanding_data()
{
    QTest::addColumn<QString>("day"); // of a receipt of 4 × 7.00 of product 10
    // Stored in BE.CMP. Of the two values tried, 0 counts as a goods receipt and 4 doesn't.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("quantity");
    // True when the receipt's 7.00 must survive the landing, false when the landed cost replaces
    // it.
    QTest::addColumn<bool>("receiptStays");

    // Later and earlier are relative to the file's own date, 2026-03-02.
    QTest::newRow("goods receipt on a later day") << "2026-03-05" << 0 << 4.0 << true;
    // The receipt is stored after the file yet loses to it: the documents' dates decide, not the
    // order in which they were entered.
    QTest::newRow("goods receipt on an earlier day") << "2026-03-01" << 0 << 4.0 << false;
    QTest::newRow("later document of another kind") << "2026-03-05" << 4 << 4.0 << false;
    QTest::newRow("later receipt line without quantity") << "2026-03-05" << 0 << 0.0 << false;
}

void TestImportDatabase::lastPurchasePriceAfterLanding()
{
    QFETCH(QString, day);
    QFETCH(int, kind);
    QFETCH(double, quantity);
    QFETCH(bool, receiptStays);

    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    QSqlDatabase db = f.open();
    QCOMPARE(run(db, QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) "
                                    "VALUES (11, 1, %1, 50, '%2')")
                         .arg(kind)
                         .arg(day)),
             QString());
    QCOMPARE(run(db, QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) "
                                    "VALUES (11, 1, 10, %1, 7)")
                         .arg(quantity)),
             QString());
    QCOMPARE(run(db, "EXECUTE PROCEDURE CALC_PRIX(300)"), QString());
    const double landed = number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 1");
    // Makes sure the landing really moved the cost. Otherwise the rows expecting the landed cost
    // could pass on the provisional 200.
    QVERIFY(landed > 200);
    QCOMPARE(number(db, "SELECT PRIX_REF FROM PRODUITS WHERE CODE = 10"), receiptStays ? 7.0 : landed);
    // Product 11 has no receipt, so its price follows the file in every row of data: 400 + (7.5 ×
    // 100 + 100) / 5 = 570.
    QCOMPARE(number(db, "SELECT PRIX_REF FROM PRODUITS WHERE CODE = 11"),
             number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 2"));
}

void TestImportDatabase::linesFollowTheirDeclarationLines()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    QSqlDatabase db = f.open();
    // a new line: its item order is its number, its provisional cost the foreign price at the file's rate
    QCOMPARE(run(db, "INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, ONDA, LIGNED10) "
                     "VALUES (300, 3, 10, 4, 3, 5, 7)"),
             QString());
    QCOMPARE(number(db, "SELECT ITEM FROM DETAILSBEI WHERE BEI = 300 AND NL = 3"), 3.0);
    // 3 × 100. The line's other charges of 5 a unit aren't in PUHT; they only show in the stock's
    // average below, where the line counts at 305.
    QCOMPARE(number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 3"), 300.0);
    QCOMPARE(number(db, "SELECT UTIC FROM DETAILSBEI WHERE BEI = 300 AND NL = 3"), 1.0);
    QCOMPARE(number(db, "SELECT POIDS FROM D10 WHERE BEI = 300 AND NUMERO = 7"), 1.0);
    QCOMPARE(number(db, "SELECT ARTICLES FROM D10 WHERE BEI = 300 AND NUMERO = 7"), 4.0);
    QCOMPARE(number(db, "SELECT MHT FROM D10 WHERE BEI = 300 AND NUMERO = 7"), 12.0);
    // 10 at 200 then 4 at 300 + 5 of other charges
    QCOMPARE(number(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10"), 14.0);
    // (2000 + 1220) / 14 = 230.
    QCOMPARE(qRound64(number(db, "SELECT CMUP FROM PRODUITS WHERE CODE = 10") * 1000),
             qRound64((10 * 200.0 + 4 * 305.0) / 14 * 1000));
    QCOMPARE(number(db, "SELECT EURO FROM BEI WHERE CODE = 300"), 52.0);
    // ONDA is an amount per unit on the line and a total on the file: 4 × 5 = 20.
    QCOMPARE(number(db, "SELECT ONDA FROM BEI WHERE CODE = 300"), 20.0);

    // moved to declaration line 1: line 7 has nothing left and goes
    QCOMPARE(run(db, "UPDATE DETAILSBEI SET LIGNED10 = 1 WHERE BEI = 300 AND NL = 3"), QString());
    QCOMPARE(number(db, "SELECT COUNT(*) FROM D10 WHERE BEI = 300 AND NUMERO = 7"), 0.0);
    QCOMPARE(number(db, "SELECT ARTICLES FROM D10 WHERE BEI = 300 AND NUMERO = 1"), 14.0);
    // Joining an existing declaration line adds to its quantity, 10 + 4, but leaves the weight
    // entered for it alone.
    QCOMPARE(number(db, "SELECT POIDS FROM D10 WHERE BEI = 300 AND NUMERO = 1"), 3.0);

    QCOMPARE(run(db, "DELETE FROM DETAILSBEI WHERE BEI = 300 AND NL = 2"), QString());
    QCOMPARE(number(db, "SELECT COUNT(*) FROM D10 WHERE BEI = 300 AND NUMERO = 2"), 0.0);
    QCOMPARE(number(db, "SELECT STOCK FROM PRODUITS WHERE CODE = 11"), 0.0);
}

void TestImportDatabase::ratesCappedByTheFile()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1")); // 40 in the foreign currency
    QSqlDatabase db = f.open();
    QCOMPARE(run(db, "INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (300, 110, 30)"), QString());
    // 30 + 10.01 is just above the 40 of the file and is refused with D3. The next insert brings
    // the total to exactly 40, which is allowed.
    QVERIFY(run(db, "INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (300, 90, 10.01)").contains("D3"));
    QCOMPARE(run(db, "INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (300, 90, 10)"), QString());
    // An update is held to the same cap as an insert: 31 + 10 = 41.
    QVERIFY(run(db, "UPDATE TAUXIMPORT SET MONTANT = 31 WHERE BEI = 300 AND TAUX = 110").contains("D3"));
    // the real rate and the supplier's debt follow the rates: (110 × 30 + 90 × 10) / 40 = 105
    QCOMPARE(number(db, "SELECT TAUXREEL FROM BEI WHERE CODE = 300"), 105.0);
    // 40 × 105, without CALC_PRIX having been called: storing the rates is enough to move the
    // debt.
    QCOMPARE(number(db, "SELECT MOUVEMENT FROM CLIENTS WHERE CODE = 50"), -4200.0);
    // disbursements paid in the currency raise what may be paid
    QCOMPARE(run(db, "UPDATE BEI SET DEBOURS = 5 WHERE CODE = 300"), QString());
    // The cap is now 40 + 5, and 35 + 10 reaches it exactly.
    QCOMPARE(run(db, "UPDATE TAUXIMPORT SET MONTANT = 35 WHERE BEI = 300 AND TAUX = 110"), QString());
}

void TestImportDatabase::costsNeedACustomsOffice()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    f.exec(QStringLiteral("UPDATE BEI SET DOUANE = NULL WHERE CODE = 300"));
    QSqlDatabase db = f.open();
    QVERIFY(run(db, "EXECUTE PROCEDURE CALC_PRIX(300)").contains("DDO_"));
    // The refused landing leaves the line at its provisional 2 × 100.
    QCOMPARE(number(db, "SELECT PUHT FROM DETAILSBEI WHERE BEI = 300 AND NL = 1"), 200.0);
}

void TestImportDatabase::orderLinesCarriedIntoAFile()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    f.exec(QStringLiteral(
        "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (400, 1, 50, '2026-03-01')"));
    f.exec(
        QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, PUHT) VALUES (400, 1, 10, 6, 2)"));
    QSqlDatabase db = f.open();
    // NBC holds the order's code and BC the number of the line within it. In DETAILSBCF, BC is the
    // order's code instead, so the two columns must not be joined by name.
    QCOMPARE(run(db, "INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, LIGNED10, NBC, BC) "
                     "VALUES (300, 3, 10, 3.5, 2, 1, 400, 1)"),
             QString());
    QCOMPARE(number(db, "SELECT MOVEMENT FROM DETAILSBCF WHERE BC = 400 AND NAUTO = 1"), 3.5);
    // 7 is more than the 6 ordered. The new quantity takes the place of the 3.5 already carried
    // and isn't added to it, which is why 6 is accepted next.
    QVERIFY(run(db, "UPDATE DETAILSBEI SET QTE = 7 WHERE BEI = 300 AND NL = 3").contains("X4"));
    QCOMPARE(run(db, "UPDATE DETAILSBEI SET QTE = 6 WHERE BEI = 300 AND NL = 3"), QString());
    // The order's state once its only line is carried in full, 6 out of 6.
    QCOMPARE(number(db, "SELECT CANCELED FROM BCF WHERE CODE = 400"), 2.0);
    // the file's supplier is now tied to the order
    QVERIFY(run(db, "UPDATE BEI SET FOURNISSEUR = 52 WHERE CODE = 300").contains("C7"));
    // Deleting the line gives its quantity back to the order, which can then be carried again.
    QCOMPARE(run(db, "DELETE FROM DETAILSBEI WHERE BEI = 300 AND NL = 3"), QString());
    QCOMPARE(number(db, "SELECT MOVEMENT FROM DETAILSBCF WHERE BC = 400 AND NAUTO = 1"), 0.0);
}

void TestImportDatabase::deletedFileLeavesNothing()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    f.exec(QStringLiteral(
        "INSERT INTO CHARGESBE (LINE, BEI, NATURE, FOURNISSEUR, HT, DD) VALUES (1, 300, 0, 52, 400, 1)"));
    f.exec(QStringLiteral(
        "INSERT INTO CHARGESBE (LINE, BEI, NATURE, HT, DATEFACTURE) VALUES (2, 300, 2, 120, '2026-03-03')"));
    f.exec(QStringLiteral("INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (300, 110, 20)"));
    // An expense belongs to the file through DOCUMENT together with NATURE 1, so the check after
    // the deletion filters on both.
    f.exec(QStringLiteral(
        "INSERT INTO DEPENSES (NL, OPDATE, MONTANT, NATURE, DOCUMENT) VALUES (9, '2026-03-03', 50, 1, 300)"));
    // Landed before it is deleted, so the deletion has to undo stock and debts at their final
    // values and not only the provisional ones.
    f.exec(QStringLiteral("EXECUTE PROCEDURE CALC_PRIX(300)"));
    QSqlDatabase db = f.open();
    QCOMPARE(run(db, "DELETE FROM BEI WHERE CODE = 300"), QString());
    // Each query must give 0: no rows left in the file's tables, no stock of product 10, and
    // nothing owed to the supplier, the forwarder or the customs office.
    for (const char *left :
         {"SELECT COUNT(*) FROM DETAILSBEI WHERE BEI = 300", "SELECT COUNT(*) FROM D10 WHERE BEI = 300",
          "SELECT COUNT(*) FROM TAUXIMPORT WHERE BEI = 300", "SELECT COUNT(*) FROM CHARGESBE WHERE BEI = 300",
          "SELECT COUNT(*) FROM DEPENSES WHERE DOCUMENT = 300 AND NATURE = 1",
          "SELECT STOCK FROM PRODUITS WHERE CODE = 10",
          "SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE = 50",
          "SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE = 52",
          "SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE = 60"})
        QVERIFY2(qAbs(number(db, QString::fromLatin1(left))) < 1e-9, left);
    // the placeholder line stays for every other file
    QCOMPARE(number(db, "SELECT COUNT(*) FROM DETAILSBEI WHERE PRODUIT = 2147483647"), 1.0);
}

void TestImportDatabase::supplierKeptOnceDependedOn_data()
{
    QTest::addColumn<QString>("setUp");   // makes another row depend on the document
    QTest::addColumn<QString>("change");  // refused with C7 once it depends, free before
    QTest::addColumn<QString>("restore"); // undoes the change made while it was free

    QTest::newRow("return line from a receipt")
        << "INSERT INTO DETAILSRF (LINE, RF, PRODUIT, BE, NL, QTE) VALUES (1, 500, 10, 100, 1, 2)"
        << "UPDATE RF SET FOURNISSEUR = 52 WHERE CODE = 500"
        << "UPDATE RF SET FOURNISSEUR = 50 WHERE CODE = 500";
    // The lock covers more than the supplier: the return's NATURE is refused with the same C7 once
    // a line comes from a receipt.
    QTest::newRow("return turned into a credit note")
        << "INSERT INTO DETAILSRF (LINE, RF, PRODUIT, BE, NL, QTE) VALUES (1, 500, 10, 100, 1, 2)"
        << "UPDATE RF SET NATURE = 1 WHERE CODE = 500"
        << "UPDATE RF SET NATURE = 0 WHERE CODE = 500";
    // DOCUMENT tells which kind of document is paid and NUMERO holds its code: 7 with 600 is the
    // disbursement note, 5 with 300 in the next row is the import file.
    QTest::newRow("disbursement note paid")
        << "INSERT INTO DETAILS_F (REGLEMENT, DOCUMENT, NUMERO, MONTANT) VALUES (700, 7, 600, 10)"
        << "UPDATE BED SET FOURNISSEUR = 52 WHERE CODE = 600"
        << "UPDATE BED SET FOURNISSEUR = 50 WHERE CODE = 600";
    QTest::newRow("import file paid")
        << "INSERT INTO DETAILS_F (REGLEMENT, DOCUMENT, NUMERO, MONTANT) VALUES (700, 5, 300, 10)"
        << "UPDATE BEI SET FOURNISSEUR = 52 WHERE CODE = 300"
        << "UPDATE BEI SET FOURNISSEUR = 50 WHERE CODE = 300";
}

void TestImportDatabase::supplierKeptOnceDependedOn()
{
    QFETCH(QString, setUp);
    QFETCH(QString, change);
    QFETCH(QString, restore);

    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    importFixture(f, QStringLiteral("1"));
    f.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                          "VALUES (100, 1, 0, 50, '2026-03-01', 1)"));
    f.exec(QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (100, 1, 10, 5, 1, 2)"));
    f.exec(QStringLiteral(
        "INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE) VALUES (500, 1, 0, 50, '2026-03-04')"));
    f.exec(QStringLiteral("INSERT INTO BED (CODE, NUMERO, FOURNISSEUR, CLIENT, CHARGE, OPDATE, PU, QX, MP) "
                          "VALUES (600, 1, 50, 52, 1, '2026-03-04', 10, 1, 1)"));
    // The payment alone ties nothing: a document depends on it only once setUp adds a DETAILS_F
    // row allotting part of it.
    f.exec(QStringLiteral("INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, MONTANT, OPDATE, ETAT) "
                          "VALUES (700, 1, 50, 100, '2026-03-05', 0)"));
    QSqlDatabase db = f.open();
    // The change must first go through, or a statement refused for any other cause would look like
    // the lock. It is then undone, so that the second attempt really changes the value instead of
    // writing the one already there.
    QCOMPARE(run(db, change), QString());
    QCOMPARE(run(db, restore), QString());
    QCOMPARE(run(db, setUp), QString());
    QVERIFY2(run(db, change).contains("C7"), qPrintable(change));
}

// Runs on a QCoreApplication: the test has no widgets and needs no display.
QTEST_GUILESS_MAIN(TestImportDatabase)
#include "tst_import_database.moc"
