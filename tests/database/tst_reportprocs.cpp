/*
 * Fills the database of one test folder with a fixed set of documents, then asks two stored
 * procedures for a balance or a stock on chosen dates and compares the answers with figures worked
 * out by hand. The setup slot writes the rows once; the tests after it share that connection and
 * only read, so none depends on another having run. The two procedures treat their date
 * differently: the balance stops before the moment given, while the stock takes in the whole day
 * given. A document added to the setup shifts the expected figures of the data rows dated after
 * it.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// The figures the report scripts ask of the database: a third party's balance on a date and the stock held
// at a place at the end of a day. Both are recomputed from the documents, so each is checked on dates
// between the documents and, once every document counts, against the running figure the triggers keep.
class TestReportProcs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void balanceOnDate_data();
    void balanceOnDate();
    void balanceMatchesRunningBalance();
    void stockAtPlace_data();
    void stockAtPlace();
    void stockMatchesPlaceStock();

private:
    // Declared before m_db, so it is destroyed after it: members go in reverse order, and the
    // database handle is released while the folder object still exists.
    std::unique_ptr<TestFolder> m_folder;
    QSqlDatabase m_db;
};

namespace
{

// Turns an amount into whole cents so that sums reached by different additions can be compared
// exactly: 154.95 becomes 15495 even when the double is a hair off. A null value reads as 0.
qint64 cents(const QVariant &v)
{
    return qRound64(v.toDouble() * 100);
}

} // namespace

// Qt Test runs this slot once before the others and runs none of them if a check here fails. Each
// header is inserted before its lines, and the product and third parties before the documents that
// name them.
void TestReportProcs::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
    m_db = m_folder->open();
    QVERIFY(run(m_db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'CAFE', 'Café', 1, 10)"));
    QVERIFY(run(m_db,
                "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, SOLDEMAX) VALUES (50, 1, 'DUPONT', "
                "'Dupont', -1)"));
    QVERIFY(run(m_db,
                "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (60, -1, 'F', 'Fournisseur')"));
    QVERIFY(
        run(m_db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (70, 3, 'CAVE', 'Cave')"));

    // Customer 50: opening balance, a loan, a ticket, a payment.
    QVERIFY(run(m_db, "INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, OPDATE, MONTANT) VALUES (1, 50, 0, "
                      "'2025-01-01 10:00', 100)"));
    QVERIFY(run(m_db, "INSERT INTO MONEYLENT (NL, OPDATE, MONTANT, TIERS, NATURE, ORIGINE) VALUES (1, "
                      "'2025-03-01', 50, 50, -1, 1)"));
    QVERIFY(run(m_db,
                "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) VALUES (1000, 1, 3, 1, "
                "50, '2025-03-05 12:00')"));
    // 3 x 1.50 is 4.50, and 10 % tax makes it 4.95, which takes the customer from 150.00 to
    // 154.95.
    QVERIFY(run(m_db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1000, 1, 10, 3, 1.5)"));
    QVERIFY(run(m_db,
                "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU) VALUES (7, 1, 50, 1, "
                "'2025-03-10', 50)"));
    // A cancelled payment never counts.
    QVERIFY(run(m_db,
                "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, CAISSE, OPDATE, RECU, ETAT) VALUES (8, 2, "
                "50, 1, '2025-03-10', 30, 2)"));

    // Supplier 60: a receipt counted as debt, then its payment.
    QVERIFY(run(m_db, "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (11, 1, 0, 60, "
                      "'2025-03-02', 1)"));
    // 10 x 5 is 50, or 55 with 10 % tax: exactly what the payment below settles, so the supplier
    // ends at zero.
    QVERIFY(run(m_db, "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, PUHT) VALUES (11, 1, 10, 10, 5)"));
    QVERIFY(run(m_db,
                "INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, CAISSE, OPDATE, MONTANT) VALUES (8, 1, 60, "
                "1, '2025-03-10', 55)"));

    // Place 70: an opening share of 20, a transfer of 2 x 5 from the main store on 3 March, a ticket
    // taking 4 from the place on 6 March, and a ticket from the main store that the place never sees.
    QVERIFY(run(m_db, "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (10, 0, 50, 1)"));
    QVERIFY(run(m_db, "INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, QTEINIT) VALUES (10, 0, 70, 20)"));
    QVERIFY(run(m_db, "INSERT INTO DOTATIONS (CODE, NUMERO, OPDATE, ORIGINE, DESTINATION) VALUES (1, 1, "
                      "'2025-03-03 09:00', 0, 70)"));
    QVERIFY(run(m_db,
                "INSERT INTO DETAILSDOTATION (DOTATION, LINE, PRODUIT, LOT, QTE, MQX) VALUES (1, 1, 10, 0, "
                "2, 5)"));
    QVERIFY(run(m_db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (1001, 2, 3, 1, "
                      "'2025-03-06 18:00')"));
    QVERIFY(
        run(m_db,
            "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, ORIGINE) VALUES (1001, 1, 10, 4, 1, 70)"));
    QVERIFY(run(m_db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (1001, 2, 10, 1, 1)"));
}

// Each row gives a third party, the date to stop at and the balance due then. The sign tells the
// side: a customer who owes is positive, a supplier who is owed is negative.
void TestReportProcs::balanceOnDate_data()
{
    QTest::addColumn<int>("tiers");
    QTest::addColumn<QString>("debut");
    QTest::addColumn<double>("solde");
    // Asked at the very minute of the opening balance, which is not counted yet: the limit itself
    // is left out.
    QTest::newRow("nothing before the opening balance") << 50 << "2025-01-01 10:00" << 0.0;
    QTest::newRow("opening balance") << 50 << "2025-01-02" << 100.0;
    QTest::newRow("loan counts from its day on") << 50 << "2025-03-02" << 150.0;
    QTest::newRow("ticket") << 50 << "2025-03-06" << 154.95;
    QTest::newRow("payment, cancelled one left out") << 50 << "2025-03-11" << 104.95;
    QTest::newRow("supplier debt") << 60 << "2025-03-03" << -55.0;
    QTest::newRow("supplier paid") << 60 << "2025-03-11" << 0.0;
    QTest::newRow("unknown third party") << 999 << "2025-03-11" << 0.0;
}

void TestReportProcs::balanceOnDate()
{
    QFETCH(int, tiers);
    QFETCH(QString, debut);
    QFETCH(double, solde);
    const QVariant v =
        scalar(m_db, QStringLiteral("EXECUTE PROCEDURE SOLDE_TX(%1, '%2')").arg(tiers).arg(debut));
    // An invalid QVariant converts to 0, so without this check the rows that expect 0.00 would
    // pass even if the procedure returned nothing.
    QVERIFY(v.isValid());
    QCOMPARE(cents(v), qRound64(solde * 100));
}

void TestReportProcs::balanceMatchesRunningBalance()
{
    for (int tiers : {50, 60}) {
        // A NULL date sets no limit, so every document counts, as it does in the running
        // MOUVEMENT.
        const QVariant all = scalar(m_db, QStringLiteral("EXECUTE PROCEDURE SOLDE_TX(%1, NULL)").arg(tiers));
        const QVariant kept =
            scalar(m_db, QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE = %1").arg(tiers));
        QCOMPARE(cents(all), cents(kept));
    }
}

// The stock at a place by lot. The lot and place without any movement must give a plain 0, not an
// empty answer.
void TestReportProcs::stockAtPlace_data()
{
    QTest::addColumn<int>("tiers");
    QTest::addColumn<int>("lot");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<double>("stock");
    QTest::newRow("opening share only") << 70 << 0 << "2025-03-02" << 20.0;
    // The transfer is dated 09:00 and the limit says midnight, yet it counts: only the day of the
    // limit matters. 20 + 2 x 5 = 30.
    QTest::newRow("transfer counts the whole day") << 70 << 0 << "2025-03-03 00:00" << 30.0;
    QTest::newRow("before the sale") << 70 << 0 << "2025-03-05" << 30.0;
    // The ticket is dated 18:00 that day and still counts: 30 - 4 = 26. Its second line has no
    // ORIGINE and takes nothing from the place.
    QTest::newRow("sale from the place") << 70 << 0 << "2025-03-06" << 26.0;
    QTest::newRow("another lot") << 70 << 3 << "2025-03-06" << 0.0;
    QTest::newRow("place without stock") << 71 << 0 << "2025-03-06" << 0.0;
}

void TestReportProcs::stockAtPlace()
{
    QFETCH(int, tiers);
    QFETCH(int, lot);
    QFETCH(QString, fin);
    QFETCH(double, stock);
    const QVariant v = scalar(
        m_db,
        QStringLiteral("EXECUTE PROCEDURE STOCK_DOTATIONS(%1, 10, %2, '%3')").arg(tiers).arg(lot).arg(fin));
    QVERIFY(v.isValid());
    QCOMPARE(v.toDouble(), stock);
}

// Asks for a day later than any document in the setup, so that nothing is cut off and the
// recomputed stock has to equal the stored one. For place 70 that is 20 + 10 - 4 = 26.
void TestReportProcs::stockMatchesPlaceStock()
{
    QCOMPARE(
        scalar(m_db, "EXECUTE PROCEDURE STOCK_DOTATIONS(70, 10, 0, '2030-01-01')").toDouble(),
        scalar(m_db, "SELECT STOCK FROM STOCKDOT WHERE PRODUIT = 10 AND LOT = 0 AND TIERS = 70").toDouble());
    // the main store: the book stock once every movement counts
    QCOMPARE(scalar(m_db, "EXECUTE PROCEDURE STOCK_DOTATIONS(0, 10, 0, '2030-01-01')").toDouble(),
             scalar(m_db, "SELECT STOCK FROM PRODUITS WHERE CODE = 10").toDouble());
}

QTEST_GUILESS_MAIN(TestReportProcs)
#include "tst_reportprocs.moc"
