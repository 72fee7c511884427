#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// Two workstations whose writes make the same stock row for the first time (a product's first movement
// of the day, of a new lot, at a place, a customer's first packaging of a kind). Each transaction reads
// the folder as it stood when it began, so the second cannot see the row the first has just committed.
// It must meet an update conflict, which the program's posting retries in a new transaction, and never a
// key clash, which it shows as a refusal. Two connections play the two workstations, in turn.
class TestStockRowsAtOnce : public QObject
{
    Q_OBJECT
private slots:
    void secondFirstMovementIsRetried_data();
    void secondFirstMovementIsRetried();
};

namespace
{

// What the engine says when another transaction changed (or holds) the row: the posting's retry.
bool isConflict(const QString &serverText)
{
    return serverText.contains(QLatin1String("update conflicts with concurrent update"),
                               Qt::CaseInsensitive) ||
           serverText.contains(QLatin1String("deadlock"), Qt::CaseInsensitive);
}

bool runAll(const QSqlDatabase &db, const QStringList &statements)
{
    for (const QString &s : statements)
        if (!run(db, s))
            return false;
    return true;
}

} // namespace

void TestStockRowsAtOnce::secondFirstMovementIsRetried_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("move");   // what each workstation writes
    QTest::addColumn<QString>("result"); // the row both writes add to
    QTest::addColumn<double>("expected");

    QTest::newRow("the day's movements")
        << QStringList() << "EXECUTE PROCEDURE STOCK_MOVE(10, 0, NULL, CURRENT_DATE, -1)"
        << "SELECT SORTIES FROM INPUTOUTPUT WHERE PRODUIT = 10 AND LOT = 0 "
           "AND OPDATE = CURRENT_DATE"
        << 2.0;
    QTest::newRow("a new lot") << QStringList()
                               << "EXECUTE PROCEDURE STOCK_MOVE(10, 7, NULL, CURRENT_DATE, 1, 2.5)"
                               << "SELECT STOCK FROM LOTS WHERE PRODUIT = 10 AND LOT = 7" << 2.0;
    // The day's row is there already: only the place's row is new.
    QTest::newRow("a place") << QStringList{"EXECUTE PROCEDURE STOCK_MOVE(10, 0, NULL, CURRENT_DATE, 5, 1)"}
                             << "EXECUTE PROCEDURE STOCK_TRANSFER(10, 0, NULL, 50, 1)"
                             << "SELECT MOVEMENT FROM STOCKDOT WHERE PRODUIT = 10 AND LOT = 0 AND TIERS = 50"
                             << 2.0;
    QTest::newRow("a packaging account")
        << QStringList() << "EXECUTE PROCEDURE EMBTIERS_ADD(11, 50, 1)"
        << "SELECT MVT FROM EMBTIERS WHERE EMBALLAGE = 11 AND TIERS = 50" << 2.0;
}

void TestStockRowsAtOnce::secondFirstMovementIsRetried()
{
    QFETCH(QStringList, before);
    QFETCH(QString, move);
    QFETCH(QString, result);
    QFETCH(double, expected);

    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QSqlDatabase first = f.open();
    QSqlDatabase second = f.open();
    QVERIFY(addCompany(first));
    QVERIFY(runAll(
        first, {"INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'CAFE', 'Café', 1, 10)",
                "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (11, 'CAISSE', 'Caisse', 2, 20)",
                "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (50, 1, 'DUPONT', 'Dupont')"}));
    QVERIFY(runAll(first, before));

    // Both begin before either writes.
    QVERIFY(first.transaction());
    QVERIFY(second.transaction());
    QVERIFY(run(first, move));
    QVERIFY(first.commit());

    const QString met = failure(second, move);
    QVERIFY2(isConflict(met), qPrintable(met.isEmpty() ? QStringLiteral("the write went through") : met));
    QVERIFY2(!met.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive), qPrintable(met));
    QVERIFY(second.rollback());

    // Tried again in a new transaction, it sees the first's row and adds to it.
    QVERIFY(second.transaction());
    QVERIFY(run(second, move));
    QVERIFY(second.commit());
    QCOMPARE(f.value(result).toDouble(), expected);
}

QTEST_GUILESS_MAIN(TestStockRowsAtOnce)

#include "tst_stock_rows_at_once.moc"
