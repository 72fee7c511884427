// Reads kept prepared through the client library, against a real embedded copy of the template.
#include "platform/data/CommittedReads.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace
{

const QString Conn = QStringLiteral("FBConnection");
const QString Other = QStringLiteral("OTHER");

const char *const Fixture[] = {
    "CREATE TABLE T_KINDS (CODE INTEGER NOT NULL PRIMARY KEY, S SMALLINT, G BIGINT, P NUMERIC(18,4), "
    "M NUMERIC(9,2), Q DOUBLE PRECISION, F FLOAT, V VARCHAR(40), C CHAR(5), B BOOLEAN, D DATE, H TIME, "
    "DT TIMESTAMP, NOTE BLOB SUB_TYPE TEXT, IMG BLOB SUB_TYPE BINARY)",
    "INSERT INTO T_KINDS VALUES (1, -3, 9000000000, 12.3456, 0.29, 1.5, 2.25, 'Café crème', 'ab', TRUE, "
    "'2024-02-29', '13:45:07.1230', '2024-02-29 23:59:58.5000', 'Une note\nsur deux lignes', x'00FF10')",
    "INSERT INTO T_KINDS (CODE) VALUES (2)",
    "CREATE TABLE T_LIST (ID INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(20))",
    "CREATE PROCEDURE P_PRICE (X INTEGER, R DOUBLE PRECISION) RETURNS (Y DOUBLE PRECISION, N VARCHAR(10)) AS "
    "BEGIN Y = X * R; N = 'n' || X; END",
    "CREATE PROCEDURE P_ADD (X INTEGER) RETURNS (N INTEGER) AS "
    "BEGIN INSERT INTO T_LIST (ID, LIB) VALUES (:X, 'p'); N = X; END",
    // A header and its line: the line refused as it is written ("refused"), or at the commit of
    // a transaction that wrote it ("at commit").
    "CREATE TABLE T_HEAD (ID INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(20), TX BIGINT)",
    "CREATE TABLE T_LINE (ID INTEGER NOT NULL PRIMARY KEY, HEAD INTEGER NOT NULL REFERENCES T_HEAD(ID), "
    "LIB VARCHAR(20), TX BIGINT)",
    "CREATE EXCEPTION E_TOGETHER 'refusé'",
    "CREATE TRIGGER T_HEAD_BI FOR T_HEAD BEFORE INSERT AS BEGIN NEW.TX = CURRENT_TRANSACTION; "
    "IF (NEW.LIB = 'refused') THEN EXCEPTION E_TOGETHER 'En-tête refusé'; END",
    "CREATE TRIGGER T_LINE_BI FOR T_LINE BEFORE INSERT AS BEGIN NEW.TX = CURRENT_TRANSACTION; "
    "IF (NEW.LIB = 'refused') THEN EXCEPTION E_TOGETHER 'Ligne refusée'; END",
    "CREATE TRIGGER T_TOGETHER_COMMIT ON TRANSACTION COMMIT AS BEGIN "
    "IF (EXISTS(SELECT 1 FROM T_HEAD WHERE LIB = 'at commit' AND TX = CURRENT_TRANSACTION) OR "
    "EXISTS(SELECT 1 FROM T_LINE WHERE LIB = 'at commit' AND TX = CURRENT_TRANSACTION)) THEN "
    "EXCEPTION E_TOGETHER 'Refusé à la validation'; END",
};

QList<QVector<QVariant>> throughQt(const QString &Sql, const QVariantList &Values, int Columns)
{
    QSqlQuery q(QSqlDatabase::database(Conn));
    q.setForwardOnly(true);
    q.prepare(Sql);
    for (const QVariant &v : Values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    QList<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(Columns);
        for (int i = 0; i < Columns; ++i)
            row[i] = q.value(i);
        rows << row;
    }
    return rows;
}

QList<QVector<QVariant>> kept(const QString &Sql, const QVariantList &Values, int Columns,
                              QSqlError *Error = nullptr)
{
    QList<QVector<QVariant>> rows;
    QSqlError error;
    if (!CommittedReads::Select(
            Conn, Sql, Values, Columns,
            [&rows](const QVector<QVariant> &Row) {
                rows << Row;
                return true;
            },
            &error) &&
        !Error)
        qWarning("%s", qPrintable(error.text()));
    if (Error)
        *Error = error;
    return rows;
}

bool ExecSqlOk(const QString &Connection, const QString &Sql)
{
    QSqlQuery q(QSqlDatabase::database(Connection));
    if (q.exec(Sql))
        return true;
    qWarning("%s", qPrintable(q.lastError().text()));
    return false;
}

// The transactions open on the connection's attachment, seen from another one.
int openTransactionsOf(int Attachment)
{
    return ConnectionByName(Other).isOpen()
               ? SelectValue(
                     Other, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID=?"),
                     {Attachment})
                     .toInt()
               : -1;
}

int attachmentOf(const QString &Connection)
{
    return SelectValue(Connection, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
}

// Whether the attachment is still known to the server, seen from another one.
bool attachmentAlive(int Attachment)
{
    return SelectValue(Other,
                       QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID=?"),
                       {Attachment})
               .toInt() > 0;
}

// The operator's gesture is over: the event loop is idle again.
void gestureEnds()
{
    QCoreApplication::processEvents();
}

} // namespace

class TestCommittedReads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameValuesAsQtSql_data();
    void sameValuesAsQtSql();
    void keptRunsSeeWhatOthersCommit_data();
    void keptRunsSeeWhatOthersCommit();
    void insideAnActionItsOwnWritesAreSeen();
    void refusalsAndProcedures();
    void stoppedReadsLeaveTheStatementReady();
    void preparedAheadServesTheRead();
    void connectionOpenedAgain();
    void connectionLetGoAfterARead_data();
    void connectionLetGoAfterARead();
    void releasedStatementsFreeWhatTheyRead();
    void writesHandedOverTogether_data();
    void writesHandedOverTogether();

private:
    TestFolder m_folder;
};

void TestCommittedReads::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    for (const char *sql : Fixture)
        QVERIFY(m_folder.exec(QString::fromUtf8(sql)));
    QVERIFY(m_folder.open(Conn).isOpen());
    QVERIFY(m_folder.open(Other).isOpen());
    QVERIFY2(CommittedReads::KeptCount(Conn) >= 0, "the client library is not used");
}

void TestCommittedReads::sameValuesAsQtSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("columns");
    // Every kind of column, with values and null; the markers of each kind.
    QTest::newRow("every column") << QStringLiteral("SELECT * FROM T_KINDS ORDER BY CODE") << QVariantList{}
                                  << 15;
    QTest::newRow("integer and text markers")
        << QStringLiteral("SELECT CODE, V FROM T_KINDS WHERE CODE=? AND V=?")
        << QVariantList{1, QStringLiteral("Café crème")} << 2;
    QTest::newRow("numeric, date and timestamp markers")
        << QStringLiteral("SELECT CODE FROM T_KINDS WHERE P=? AND D=? AND DT<?")
        << QVariantList{12.3456, QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(0, 0))} << 1;
    QTest::newRow("char and boolean markers")
        << QStringLiteral("SELECT CODE, C FROM T_KINDS WHERE C=? AND B=?")
        << QVariantList{QStringLiteral("ab"), true} << 2;
    QTest::newRow("null marker")
        << QStringLiteral("SELECT CODE FROM T_KINDS WHERE V IS NOT DISTINCT FROM ? ORDER BY CODE")
        << QVariantList{QVariant()} << 1;
    QTest::newRow("no row") << QStringLiteral("SELECT CODE FROM T_KINDS WHERE CODE=?") << QVariantList{99}
                            << 1;
}

void TestCommittedReads::sameValuesAsQtSql()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, columns);
    const QList<QVector<QVariant>> expected = throughQt(sql, values, columns);
    const QList<QVector<QVariant>> got = kept(sql, values, columns);
    QCOMPARE(got.size(), expected.size());
    for (int r = 0; r < got.size(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QVariant &a = got[r][c], &b = expected[r][c];
            QVERIFY2(a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b,
                     qPrintable(QStringLiteral("row %1 column %2: %3 (%4) instead of %5 (%6)")
                                    .arg(r)
                                    .arg(c)
                                    .arg(a.toString(), QString::fromLatin1(a.typeName()), b.toString(),
                                         QString::fromLatin1(b.typeName()))));
        }
}

void TestCommittedReads::keptRunsSeeWhatOthersCommit_data()
{
    QTest::addColumn<bool>("oneGesture");
    QTest::addColumn<int>("base");
    // Reads of one gesture share their transaction, and each sees what was committed before it.
    QTest::newRow("within one gesture") << true << 0;
    QTest::newRow("gestures apart") << false << 10;
}

void TestCommittedReads::keptRunsSeeWhatOthersCommit()
{
    QFETCH(bool, oneGesture);
    QFETCH(int, base);
    const QString sql = QStringLiteral("SELECT MAX(ID), COUNT(*) FROM T_LIST WHERE ID>? AND ID<?");
    QCOMPARE(kept(sql, {base, base + 10}, 2).value(0).value(1).toInt(), 0);
    const int keptBefore = CommittedReads::KeptCount(Conn);
    const int attachment = attachmentOf(Conn);
    for (int id = base + 1; id <= base + 3; ++id) {
        if (!oneGesture)
            gestureEnds();
        // Another workstation's line, committed: the next run of the same statement sees it.
        ExecSql(Other, QStringLiteral("INSERT INTO T_LIST (ID, LIB) VALUES (?, 'x')"), {id});
        const QVector<QVariant> row = CommittedReads::FirstRow(Conn, sql, {base, base + 10}, 2);
        QCOMPARE(row.value(0).toInt(), id);
        QCOMPARE(row.value(1).toInt(), id - base);
        // Prepared once; one transaction for the gesture's reads.
        QCOMPARE(CommittedReads::KeptCount(Conn), keptBefore);
        QCOMPARE(openTransactionsOf(attachment), 1);
    }
    // Nothing stays open between two gestures.
    gestureEnds();
    QCOMPARE(openTransactionsOf(attachment), 0);
}

void TestCommittedReads::insideAnActionItsOwnWritesAreSeen()
{
    QVector<QVariant> mine;
    try {
        TActionTransaction action(Conn);
        ExecSql(Conn, QStringLiteral("INSERT INTO T_LIST (ID, LIB) VALUES (100, 'mine')"));
        mine = CommittedReads::FirstRow(Conn, QStringLiteral("SELECT LIB FROM T_LIST WHERE ID=?"), {100}, 1);
        // Not committed yet: another workstation does not see it.
        QVERIFY(SelectValue(Other, QStringLiteral("SELECT LIB FROM T_LIST WHERE ID=100")).isNull());
        throw Exception(QStringLiteral("abandoned"));
    } catch (const Exception &) {
    }
    QCOMPARE(mine.value(0).toString(), QStringLiteral("mine"));
    QVERIFY(CommittedReads::FirstRow(Conn, QStringLiteral("SELECT LIB FROM T_LIST WHERE ID=?"), {100}, 1)
                .isEmpty());
}

void TestCommittedReads::refusalsAndProcedures()
{
    QSqlError error;
    QVERIFY(kept(QStringLiteral("SELECT X FROM NO_SUCH_TABLE WHERE X=?"), {1}, 1, &error).isEmpty());
    QVERIFY2(error.databaseText().contains(QStringLiteral("NO_SUCH_TABLE")),
             qPrintable(error.databaseText()));
    QCOMPARE(error.nativeErrorCode(), QStringLiteral("-204"));
    QVERIFY_THROWS_EXCEPTION(
        EDatabaseError,
        CommittedReads::FirstRow(Conn, QStringLiteral("SELECT 1/0 FROM RDB$DATABASE WHERE 1=?"), {1}, 1));

    const QString proc = QStringLiteral("EXECUTE PROCEDURE P_PRICE(?, ?)");
    for (int x : {2, 5}) {
        const QVector<QVariant> out = CommittedReads::FirstRow(Conn, proc, {x, 1.5}, 2);
        QCOMPARE(out.value(0).toDouble(), x * 1.5);
        QCOMPARE(out.value(1).toString(), QStringLiteral("n%1").arg(x));
    }
    // What writes is left to Qt Sql, which runs it in a transaction that may write: an insert,
    // and a procedure found writing by the read-only transaction (then always).
    for (int id : {200, 201, 202}) {
        const QString sql = id == 200
                                ? QStringLiteral("INSERT INTO T_LIST (ID, LIB) VALUES (?, 'w') RETURNING ID")
                                : QStringLiteral("EXECUTE PROCEDURE P_ADD(?)");
        QCOMPARE(CommittedReads::FirstRow(Conn, sql, {id}, 1).value(0).toInt(), id);
        QCOMPARE(SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM T_LIST WHERE ID=?"), {id}).toInt(),
                 1);
    }
}

// A read stopped after its first row, or refused on a later one, leaves its kept statement ready:
// the next run gives the rows again from the first, on the same statement.
void TestCommittedReads::stoppedReadsLeaveTheStatementReady()
{
    for (int id = 300; id <= 304; ++id)
        QVERIFY(ExecSqlOk(Other, QStringLiteral("INSERT INTO T_LIST (ID, LIB) VALUES (%1, 'r')").arg(id)));
    const QString sql = QStringLiteral(
        "SELECT ID, 10/(ID-CAST(? AS INTEGER)) FROM T_LIST WHERE ID BETWEEN ? AND ? ORDER BY ID");
    QCOMPARE(CommittedReads::FirstRow(Conn, sql, {0, 300, 304}, 2).value(0).toInt(), 300);
    const int keptBefore = CommittedReads::KeptCount(Conn);
    for (int run = 0; run < 2; ++run) {
        const QVector<QVariant> row = CommittedReads::FirstRow(Conn, sql, {0, 301, 304}, 2);
        QCOMPARE(row.value(0).toInt(), 301);
        QCOMPARE(CommittedReads::KeptCount(Conn), keptBefore);
        gestureEnds();
    }
    // The third row divides by zero: the two before it were given, then the read is refused.
    QSqlError error;
    const QList<QVector<QVariant>> given = kept(sql, {302, 300, 304}, 2, &error);
    QCOMPARE(given.size(), 2);
    QVERIFY(error.type() != QSqlError::NoError);
    const QList<QVector<QVariant>> all = kept(sql, {0, 300, 304}, 2);
    QCOMPARE(all.size(), 5);
    QCOMPARE(all.value(0).value(0).toInt(), 300);
    QCOMPARE(all.value(4).value(1).toInt(), 0); // 10/304
}

// A statement prepared ahead is kept: the read that needs it later runs it, kept as it was, and
// sees the rows committed since. A refused one is left for its read, which is told why.
void TestCommittedReads::preparedAheadServesTheRead()
{
    const QString sql = QStringLiteral("SELECT ID, LIB FROM T_LIST WHERE ID IN (?, ?) ORDER BY ID");
    const int keptBefore = CommittedReads::KeptCount(Conn);
    CommittedReads::Prepare(Conn, sql, {0, 0});
    gestureEnds();
    QCOMPARE(CommittedReads::KeptCount(Conn), keptBefore + 1);
    QCOMPARE(openTransactionsOf(attachmentOf(Conn)), 0);
    QVERIFY(ExecSqlOk(Other, QStringLiteral("INSERT INTO T_LIST (ID, LIB) VALUES (400, 'p')")));
    const QList<QVector<QVariant>> rows = kept(sql, {400, 401}, 2);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value(1).toString(), QStringLiteral("p"));
    QCOMPARE(CommittedReads::KeptCount(Conn), keptBefore + 1);

    const QString refused = QStringLiteral("SELECT X FROM NO_SUCH_TABLE_YET WHERE X=?");
    CommittedReads::Prepare(Conn, refused, {0});
    QSqlError error;
    QVERIFY(kept(refused, {1}, 1, &error).isEmpty());
    QVERIFY2(error.databaseText().contains(QStringLiteral("NO_SUCH_TABLE_YET")),
             qPrintable(error.databaseText()));
    gestureEnds();
}

void TestCommittedReads::connectionOpenedAgain()
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM T_KINDS WHERE CODE>?");
    QCOMPARE(CommittedReads::FirstRow(Conn, sql, {0}, 1).value(0).toInt(), 2);
    QSqlDatabase db = QSqlDatabase::database(Conn);
    db.close();
    QVERIFY(db.open());
    // The statements kept went with the old attachment: prepared again on the new one.
    QCOMPARE(CommittedReads::FirstRow(Conn, sql, {1}, 1).value(0).toInt(), 1);
    QCOMPARE(CommittedReads::KeptCount(Conn), 1);
}

void TestCommittedReads::connectionLetGoAfterARead_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("released, then closed") << QStringLiteral("release");
    QTest::newRow("closed without a word") << QStringLiteral("close");
    QTest::newRow("closed and opened again at once") << QStringLiteral("reopen");
    QTest::newRow("attachment lost, then found again") << QStringLiteral("lost");
}

// A connection closed right after a read, its transaction still open: the attachment is let go
// all the same (nothing holds the folder) and the next read works.
void TestCommittedReads::connectionLetGoAfterARead()
{
    QFETCH(QString, how);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM T_KINDS WHERE CODE>?");
    gestureEnds();
    QSqlDatabase db = QSqlDatabase::database(Conn, false);
    if (!db.isOpen())
        QVERIFY(db.open());
    const int attachment = attachmentOf(Conn);
    QCOMPARE(CommittedReads::FirstRow(Conn, sql, {0}, 1).value(0).toInt(), 2);
    if (how == QLatin1String("lost")) {
        // The server lets go of the attachment (as on its loss): the read fails, told.
        QVERIFY(ExecSqlOk(
            Other, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID=%1").arg(attachment)));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CommittedReads::FirstRow(Conn, sql, {1}, 1));
    }
    if (how == QLatin1String("release"))
        CommittedReads::Release(Conn);
    db.close();
    if (how == QLatin1String("reopen") || how == QLatin1String("lost")) {
        QVERIFY(db.open());
        // Read at once, before the event loop had a turn: a fresh transaction on the new
        // attachment.
        QCOMPARE(CommittedReads::FirstRow(Conn, sql, {1}, 1).value(0).toInt(), 1);
        QCOMPARE(openTransactionsOf(attachmentOf(Conn)), 1);
    }
    gestureEnds();
    QVERIFY(!attachmentAlive(attachment));
    if (!db.isOpen())
        QVERIFY(db.open());
    QCOMPARE(CommittedReads::FirstRow(Conn, sql, {1}, 1).value(0).toInt(), 1);
    gestureEnds();
    QCOMPARE(openTransactionsOf(attachmentOf(Conn)), 0);
}

// The folder's update drops and creates the procedures again from another attachment: once
// the session lets go of its kept statements, nothing of them holds what they read.
void TestCommittedReads::releasedStatementsFreeWhatTheyRead()
{
    QVERIFY(ExecSqlOk(Other, QStringLiteral("CREATE PROCEDURE P_GONE (X INTEGER) RETURNS (Y INTEGER) AS "
                                            "BEGIN Y = X + 1; END")));
    QCOMPARE(CommittedReads::FirstRow(Conn, QStringLiteral("EXECUTE PROCEDURE P_GONE(?)"), {1}, 1)
                 .value(0)
                 .toInt(),
             2);
    QVERIFY(CommittedReads::KeptCount(Conn) > 0);
    CommittedReads::Release(Conn);
    QCOMPARE(CommittedReads::KeptCount(Conn), 0);
    QVERIFY(ExecSqlOk(Other, QStringLiteral("DROP PROCEDURE P_GONE")));
    // Read again after the release, the statement is prepared afresh.
    QVERIFY(ExecSqlOk(Other, QStringLiteral("CREATE PROCEDURE P_GONE (X INTEGER) RETURNS (Y INTEGER) AS "
                                            "BEGIN Y = X + 2; END")));
    QCOMPARE(CommittedReads::FirstRow(Conn, QStringLiteral("EXECUTE PROCEDURE P_GONE(?)"), {1}, 1)
                 .value(0)
                 .toInt(),
             3);
}

void TestCommittedReads::writesHandedOverTogether_data()
{
    // The header's and the line's LIB ("" for no line), the line's road, what is stored after the
    // scope, the refusal's words, whether both went at one commit, and whether the header, once
    // answered as written, was refused in the end.
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("lineThroughQt");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("oneCommit");
    QTest::addColumn<bool>("headerTakenBack");
    const QString none;
    QTest::newRow("both written") << "h"
                                  << "l" << false << QStringList{"h", "l"} << none << true << false;
    QTest::newRow("the line refused as written")
        << "h"
        << "refused" << false << QStringList{"h"} << "Ligne refusée" << false << false;
    QTest::newRow("the line refused at the commit")
        << "h"
        << "at commit" << false << QStringList{"h"} << "Refusé à la validation" << false << false;
    QTest::newRow("the header refused at the commit")
        << "at commit"
        << "l" << false << QStringList{} << "Refusé à la validation" << false << true;
    QTest::newRow("the header refused as written")
        << "refused" << none << false << QStringList{} << "En-tête refusé" << false << false;
    QTest::newRow("the header alone") << "h" << none << false << QStringList{"h"} << none << false << false;
    QTest::newRow("the header alone, refused at the end")
        << "at commit" << none << false << QStringList{} << "Refusé à la validation" << false << true;
    // Another road cannot see the held header: waiting on its row would wait for ever.
    QTest::newRow("the line through Qt Sql")
        << "h"
        << "l" << true << QStringList{"h", "l"} << none << false << false;
}

// Two writes handed over together go at one commit's cost; every refusal is the write's own, and
// what comes before a refused write is kept, as when each went alone.
void TestCommittedReads::writesHandedOverTogether()
{
    QFETCH(QString, head);
    QFETCH(QString, line);
    QFETCH(bool, lineThroughQt);
    QFETCH(QStringList, stored);
    QFETCH(QString, refusal);
    QFETCH(bool, oneCommit);
    QFETCH(bool, headerTakenBack);
    QVERIFY(ExecSqlOk(Other, QStringLiteral("DELETE FROM T_LINE")));
    QVERIFY(ExecSqlOk(Other, QStringLiteral("DELETE FROM T_HEAD")));
    const int attachment = attachmentOf(Conn);
    gestureEnds();

    QString told;
    CommittedReads::Together together(Conn);
    try {
        QSqlError error;
        int affected = -1;
        const auto written = CommittedReads::Write(
            Conn, QStringLiteral("INSERT INTO T_HEAD (ID, LIB) VALUES (?, ?)"), {1, head}, &affected, &error);
        QVERIFY(written != CommittedReads::Written::NotHere);
        if (written == CommittedReads::Written::Refused) {
            told = error.databaseText();
        } else {
            QCOMPARE(affected, 1);
            // Held, the header is read back by the reads that follow, not yet by the others.
            QCOMPARE(
                CommittedReads::FirstRow(Conn, QStringLiteral("SELECT LIB FROM T_HEAD WHERE ID=?"), {1}, 1)
                    .value(0)
                    .toString(),
                head);
            QCOMPARE(SelectValue(Other, QStringLiteral("SELECT COUNT(*) FROM T_HEAD")).toInt(), 0);
        }
        if (!line.isEmpty() && told.isEmpty()) {
            const QString sql = QStringLiteral("INSERT INTO T_LINE (ID, HEAD, LIB) VALUES (?, 1, ?)");
            if (lineThroughQt) {
                ExecSql(Conn, sql, {10, line});
            } else {
                affected = -1;
                if (CommittedReads::Write(Conn, sql, {10, line}, &affected, &error) ==
                    CommittedReads::Written::Refused)
                    told = error.databaseText();
                else
                    QCOMPARE(affected, 1);
            }
        }
        together.Finish();
    } catch (const EDatabaseError &e) {
        told = e.Message;
    }
    if (refusal.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
    else
        QVERIFY2(told.contains(refusal), qPrintable(told));

    QStringList found;
    QSet<qint64> transactions;
    QSqlQuery q(QSqlDatabase::database(Other));
    QVERIFY(q.exec(QStringLiteral("SELECT LIB, TX FROM T_HEAD UNION ALL SELECT LIB, TX FROM T_LINE")));
    while (q.next()) {
        found << q.value(0).toString();
        transactions << q.value(1).toLongLong();
    }
    QCOMPARE(found, stored);
    QCOMPARE(together.FirstRefused(), headerTakenBack);
    if (headerTakenBack)
        QVERIFY2(together.FirstRefusal().contains(refusal), qPrintable(together.FirstRefusal()));
    if (stored.size() == 2)
        QCOMPARE(transactions.size() == 1, oneCommit);
    gestureEnds();
    QCOMPARE(openTransactionsOf(attachment), 0);
}

QTEST_GUILESS_MAIN(TestCommittedReads)
#include "tst_committedreads.moc"
