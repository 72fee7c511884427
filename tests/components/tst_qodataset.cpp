/*
 * Checks a dataset that reads and writes another dataset through a provider it owns: opening,
 * changing or losing the source, the ready state, refusing itself as source, and sending a posted
 * row to the table. T_QO is created and filled once for the whole run, so the tests share its rows
 * and their order counts.
 */
#include "components/qoDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"

#include <QtTest>

class TestQoDataSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensThroughOwnProvider();
    void ready();
    void sourceDestroyedLeavesDataSetEmpty();
    void queryIsCopied();
    void circularProviderRefused();
    void postAppliesThroughOwnProvider();

private:
    TestFolder m_folder;
};

void TestQoDataSet::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.open(QStringLiteral("FBConnection")).isOpen());
    QVERIFY(m_folder.exec(
        QStringLiteral("CREATE TABLE T_QO (CODE INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(20))")));
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_QO VALUES (1, 'un')")));
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_QO VALUES (2, 'deux')")));
}

// The objects are children of the local form, which deletes them at the end. The provider is there
// from construction, before a source is given.
void TestQoDataSet::opensThroughOwnProvider()
{
    QObject form;
    auto *q = new TSQLQuery(&form);
    q->setSQL(QStringLiteral("SELECT * FROM T_QO ORDER BY CODE"));
    auto *ds = new TqoDataSet(&form);
    QCOMPARE(ds->InternalProvider()->objectName(), QStringLiteral("InternalProvider"));
    ds->setDataSet(q);
    ds->Open();
    QCOMPARE(ds->RecordCount(), 2);
    QCOMPARE(ds->FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("un"));
    // Another source after a close: the provider follows.
    auto *q2 = new TSQLQuery(&form);
    q2->setSQL(QStringLiteral("SELECT * FROM T_QO WHERE CODE = 2"));
    ds->Close();
    ds->setDataSet(q2);
    ds->Open();
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);
}

// Ready needs an existing row: it is false when closed, when the result is empty and during an
// append, and true while browsing or editing.
void TestQoDataSet::ready()
{
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT * FROM T_QO WHERE CODE = :C"));
    // No row has code -1, so the dataset opens empty. The parameter is changed while it is closed.
    q.ParamByName(QStringLiteral("C"))->setAsInteger(-1);
    TqoDataSet ds;
    ds.setDataSet(&q);
    QVERIFY(!ds.Ready());
    ds.Open();
    QVERIFY(!ds.Ready()); // empty
    ds.Close();
    q.ParamByName(QStringLiteral("C"))->setAsInteger(1);
    ds.Open();
    QVERIFY(ds.Ready());
    ds.Edit();
    QVERIFY(ds.Ready());
    ds.Cancel();
    ds.Append();
    QVERIFY(!ds.Ready());
}

void TestQoDataSet::sourceDestroyedLeavesDataSetEmpty()
{
    TqoDataSet ds;
    {
        TSQLQuery q;
        ds.setDataSet(&q);
        QCOMPARE(ds.DataSet(), &q);
    }
    // The destroyed query must leave a null link, so Open raises an error instead of using a dead
    // pointer.
    QCOMPARE(ds.DataSet(), nullptr);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Open());
    QVERIFY(!ds.Active());
}

void TestQoDataSet::queryIsCopied()
{
    TqoDataSet ds;
    QStringList lines{QStringLiteral("SELECT *"), QStringLiteral("FROM T_QO")};
    ds.setQuery(lines);
    lines[1] = QStringLiteral("FROM AUTRE");
    QCOMPARE(ds.Query().at(1), QStringLiteral("FROM T_QO"));
    QCOMPARE(ds.QueryText(), QStringLiteral("SELECT *\nFROM T_QO"));
}

void TestQoDataSet::circularProviderRefused()
{
    TqoDataSet ds;
    // Assigning itself is accepted; the circle is detected at Open, which must leave the dataset
    // closed.
    ds.setDataSet(&ds);
    try {
        ds.Open();
        QFAIL("opened on itself");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.Message, QStringLiteral("Références de fournisseurs circulaires non autorisées"));
    }
    QVERIFY(!ds.Active());
}

// Adds a third row that stays in the table. It has to run after opensThroughOwnProvider, which
// expects two rows, and Qt Test runs the slots in the order they are declared.
void TestQoDataSet::postAppliesThroughOwnProvider()
{
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT * FROM T_QO ORDER BY CODE"));
    TqoDataSet ds;
    ds.setDataSet(&q);
    // The handler sends the change on to the table and tolerates no error; a result of 0 means
    // none occurred.
    ds.AfterPost = [](TDataSet *d) { QCOMPARE(static_cast<TqoDataSet *>(d)->ApplyUpdates(0), 0); };
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE"))->setAsInteger(3);
    ds.FieldByName(QStringLiteral("LIB"))->setAsString(QStringLiteral("trois"));
    ds.Post();
    QCOMPARE(
        SelectValue(QStringLiteral("FBConnection"), QStringLiteral("SELECT LIB FROM T_QO WHERE CODE = 3"))
            .toString(),
        QStringLiteral("trois"));
}

QTEST_MAIN(TestQoDataSet)
#include "tst_qodataset.moc"
