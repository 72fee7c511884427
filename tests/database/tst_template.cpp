#include <QSqlQuery>
#include <QtTest>

#include "tests/support/TestFolder.h"

class TestTemplate : public QObject
{
    Q_OBJECT
private slots:
    void versionDefaultIs131();
};

void TestTemplate::versionDefaultIs131()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QSqlDatabase db = f.open();
    QVERIFY2(db.isOpen(), qPrintable(f.errorString()));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO ENTREPRISE (CODE) VALUES (1)")));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 131);
}

QTEST_GUILESS_MAIN(TestTemplate)
#include "tst_template.moc"
