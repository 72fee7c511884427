/*
 * Runs the demonstration script through isql on a fresh test folder, then opens that database and
 * checks what a till needs: company, tables, products, prices, bar codes. Last, it posts a ticket
 * to see the table and the stock follow. The order matters, since the final stock check counts on
 * the quantity checked before the sale.
 */
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// The demonstration folder script (database/demo/demo_data.sql) runs cleanly with isql-fb on a copy of the
// template and leaves a usable company.
class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    void demoScriptRunsOnTheTemplate();
};

namespace
{

// Weights the first twelve digits 1, 3, 1, 3 and so on; the last digit brings the sum up to a
// multiple of ten. For 2000000000015: 2 + 3 × 1 = 5, so the check digit is 5.
bool validEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!code.at(i).isDigit())
            return false;
        sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
    }
    // The outer % 10 turns 10 into 0 when the sum is already a multiple of ten.
    return code.at(12).digitValue() == (10 - sum % 10) % 10;
}

} // namespace

void TestDemo::demoScriptRunsOnTheTemplate()
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        QSKIP("isql-fb is not installed");
    const QString script =
        qEnvironmentVariable("VORNA_SOURCE_DIR") + QStringLiteral("/database/demo/demo_data.sql");
    QVERIFY2(QFile::exists(script), qPrintable(script));

    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -b stops at the first error and -m sends errors to the normal output, so the log shows them
    // in place.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-m"), QStringLiteral("-user"),
                   QStringLiteral("SYSDBA"), f.databasePath(), QStringLiteral("-i"), script});
    QVERIFY(p.waitForFinished(120000));
    const QString log = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0 && !log.contains(QLatin1String("Statement failed")), qPrintable(log));

    QSqlDatabase db = f.open();
    QVERIFY2(db.isOpen(), qPrintable(f.errorString()));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM ENTREPRISE").toInt(), 1);
    QCOMPARE(scalar(db, "SELECT DBVERSION FROM ENTREPRISE").toInt(), 131);
    QCOMPARE(scalar(db, "SELECT RSENTREPRISE FROM ENTREPRISE").toString(),
             QStringLiteral("Café de la Place"));
    const int year = QDate::currentDate().year();
    QCOMPARE(scalar(db, "SELECT FIN FROM ENTREPRISE").toInt(), year);
    // In 2026, for example, the company must run from 2024-01-01 to 2026.
    QCOMPARE(scalar(db, "SELECT DEBUT FROM ENTREPRISE").toDate(), QDate(year - 2, 1, 1));
    QCOMPARE(scalar(db, "SELECT DEC_PRIX || '|' || DEC_MONTANT FROM ENTREPRISE").toString(),
             QStringLiteral("100|100"));

    // the till can sell: rooms with tables, products with prices, a cash desk
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM TABLES WHERE SALLE IN (SELECT CODE FROM SALLES)").toInt() >= 6);
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM PRODUITS").toInt() >= 6);
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM CLIENTS WHERE FRCLT = 1 AND CODE <> 2147483647").toInt() >= 3);
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM CAISSES").toInt() >= 1);
    QSqlQuery price(db);
    QVERIFY(price.exec(QStringLiteral("EXECUTE PROCEDURE GET_PRICE(2147483647, 1, 0)")) && price.next());
    // Compared in whole cents, as doubles are not exact: 1.90 / 1.10 = 1.727, so 173.
    QCOMPARE(qRound64(price.value(0).toDouble() * 100), 173); // 1.90 incl. 10 % VAT
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE REF = 'COCA33'").toDouble(), 48.0);

    QSqlQuery codes(db);
    QVERIFY(codes.exec(QStringLiteral("SELECT CODEBARRE FROM CODEBARRE")));
    int n = 0;
    while (codes.next()) {
        ++n;
        QVERIFY2(validEan13(codes.value(0).toString()), qPrintable(codes.value(0).toString()));
    }
    // An empty table would pass the loop unchecked.
    QVERIFY(n > 0);

    // a ticket on a table of the demo folder
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, TTABLE, MP) "
                    "VALUES (5000, 1, 3, 1, CURRENT_DATE, 101, 1)"));
    // Two units sold: nothing here updates TABLES or PRODUITS, so the database itself must set the
    // ticket and take the stock from 48 to 46.
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (5000, 1, 4, 2, 3.45)"));
    QCOMPARE(scalar(db, "SELECT TICKET FROM TABLES WHERE CODE = 101").toInt(), 5000);
    QCOMPARE(scalar(db, "SELECT STOCK FROM PRODUITS WHERE REF = 'COCA33'").toDouble(), 46.0);
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
