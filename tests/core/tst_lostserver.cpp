// A server that vanishes or stops answering while a change is posted: the window comes back
// with one French message saying what the folder keeps, and shows what the database holds once
// the folder is opened again.

#include "platform/data/StallWatch.h"
#include "platform/data/Statements.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/ServerRelay.h"
#include "tests/support/TestServer.h"
#include "tests/core/tst_posting_fixture.h"

#include "core/datamodule/Connection.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <atomic>
#include <thread>

namespace
{

// The fixture's folder reached through the server named Host ("address/port").
bool throughServer(PostingFixture &f, const QString &Host)
{
    f.other = QSqlDatabase();
    f.dm->CloseConnections();
    f.folder.closeConnections();
    QFile::setPermissions(f.folder.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    DbServer = Host;
    return f.dm->ConnectToDB(false);
}

// The same over a network the test controls.
bool throughPath(PostingFixture &f, const ServerRelay &path)
{
    return throughServer(f, path.host());
}

} // namespace

class TestLostServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;

private slots:
    void initTestCase()
    {
        server = std::make_unique<TestServer>();
        if (const QString why = server->unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    void cleanupTestCase() { server.reset(); }

    void postWhenTheServerGoes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("said");
        QTest::newRow("connection lost") << int(ServerRelay::Cut) << "a été perdue";
        QTest::newRow("server stalled") << int(ServerRelay::Freeze) << "ne répond plus";
    }

    void postWhenTheServerGoes()
    {
        QFETCH(int, mode);
        QFETCH(QString, said);
        ServerRelay path(server->port());
        PostingFixture f;
        QVERIFY(throughPath(f, path));
        f.other = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("lost-other"));
        f.other.setHostName(QStringLiteral("127.0.0.1"));
        f.other.setPort(server->port());
        f.other.setDatabaseName(f.folder.databasePath());
        f.other.setUserName(QStringLiteral("SYSDBA"));
        f.other.setPassword(QStringLiteral("quillbrix"));
        QVERIFY(f.other.open());
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (5, 'Avant', 3)")));

        TqoDataSet *gc = f.dataset(QStringLiteral("SELECT CODE, LIBELLE, NATURE FROM GC WHERE CODE = 5"),
                                   TDM::ppPlainTables);
        QCOMPARE(gc->RecordCount(), 1);
        gc->Edit();
        gc->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Après"));

        // Nothing is asked: the one message says what happened and what the folder keeps.
        QStringList asked;
        auto answerer = std::make_unique<DialogAnswerer>();
        answerer->OnMessage([&](const TShownDialog &d) {
            asked << d.Text;
            return d.Either(6);
        });
        StallWatch::TimeoutMs = 1500;
        path.setMode(ServerRelay::Mode(mode));
        QElapsedTimer t;
        t.start();
        const QString raised = raisedText([&] { gc->Post(); });
        const qint64 took = t.elapsed();
        StallWatch::TimeoutMs = 15000;
        answerer.reset();
        // Told at the workstation's limit, not a look at the server later.
        QVERIFY2(took < 2 * 1500, qPrintable(QString::number(took)));
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1String(" | "))));
        // A frozen road may also be found broken by the client itself before the watch cuts it
        // (a loaded machine): either way the operator is told the connection is gone.
        QVERIFY2(raised.contains(said) ||
                     (mode == int(ServerRelay::Freeze) && raised.contains(QStringLiteral("a été perdue"))),
                 qPrintable(raised));
        QVERIFY(raised.contains(QStringLiteral("Ce qui était enregistré avant reste dans le dossier")));
        QVERIFY(raised.contains(QStringLiteral("a peut-être été enregistrée")));
        QCOMPARE(gc->ChangeCount(), 0);
        // The folder opened again, as the operator does from the home screen: the window shows
        // what the database holds, whichever it is.
        path.setMode(ServerRelay::Forward);
        QVERIFY(f.dm->ConnectToDB(false));
        gc->Refresh();
        QCOMPARE(gc->FieldByName(QStringLiteral("LIBELLE"))->AsString(),
                 f.value(QStringLiteral("SELECT LIBELLE FROM GC WHERE CODE = 5")).toString());
        // And the work goes on.
        gc->Edit();
        gc->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Encore"));
        gc->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM GC WHERE CODE = 5")).toString(),
                 QStringLiteral("Encore"));
        f.other.close();
        f.other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lost-other"));
        f.dm->CloseConnections();
    }

    // Whether the server answers is asked without the database client, whose own wait on a road
    // that carries nothing lasts minutes and holds the program's exit: a server that answers says
    // so, one behind a frozen network or where nothing listens does not, within the time given.
    void serverLookedAtWithinItsTime_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("answers");
        QTest::newRow("server answering") << "server" << true;
        QTest::newRow("through a network that answers") << "forward" << true;
        QTest::newRow("network frozen") << "frozen" << false;
        QTest::newRow("nothing listening") << "closed" << false;
    }
    void serverLookedAtWithinItsTime()
    {
        QFETCH(QString, road);
        QFETCH(bool, answers);
        ServerRelay path(server->port());
        QString host = road == QLatin1String("server") ? server->host() : path.host();
        if (road == QLatin1String("frozen"))
            path.setMode(ServerRelay::Freeze);
        if (road == QLatin1String("closed")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            host = QStringLiteral("127.0.0.1/%1").arg(probe.serverPort());
        }
        const QString database = QStringLiteral("/nowhere/DEMO.QVB");
        QCOMPARE(StallWatch::ServerAnswers(host, -1, database, 1500), answers);
        // Reaching the server for a folder says the same, the refusal in the server's words.
        const ServerReach reach = ReachServer(host, database, 1500);
        QCOMPARE(reach.answered, answers || road == QLatin1String("closed"));
        path.setMode(ServerRelay::Forward);
    }

    // A server that answers but is slow to let the write through (another workstation holds
    // the row it changes, as every till's balance row under load) is busy, not lost: the post
    // waits past the workstation's limit and ends as the other lets go, with no message and
    // the connection kept. Through the network the test controls and straight to the server.
    void postWhileTheServerIsBusy_data()
    {
        QTest::addColumn<bool>("relayed");
        QTest::newRow("through the network") << true;
        QTest::newRow("straight to the server") << false;
    }
    void postWhileTheServerIsBusy()
    {
        QFETCH(bool, relayed);
        ServerRelay path(server->port());
        PostingFixture f;
        QVERIFY(relayed ? throughPath(f, path) : throughServer(f, server->host()));
        QVERIFY(ExecSql(TDM::SQLConName,
                        QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (7, 'Avant', 3)")) ==
                1);
        TqoDataSet *gc = f.dataset(QStringLiteral("SELECT CODE, LIBELLE, NATURE FROM GC WHERE CODE = 7"),
                                   TDM::ppPlainTables);
        QCOMPARE(gc->RecordCount(), 1);

        // The other workstation holds the row three times the limit, then gives its change up.
        constexpr int HeldMs = 3000;
        std::atomic<int> holding{0}; // 1 holding, -1 could not
        const QString database = f.folder.databasePath();
        const int port = server->port();
        std::thread other([&holding, database, port] {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("busy-other"));
                db.setHostName(QStringLiteral("127.0.0.1"));
                db.setPort(port);
                db.setDatabaseName(database);
                db.setUserName(QStringLiteral("SYSDBA"));
                db.setPassword(QStringLiteral("quillbrix"));
                const bool held =
                    db.open() && db.transaction() &&
                    QSqlQuery(db).exec(QStringLiteral("UPDATE GC SET LIBELLE='Tenu' WHERE CODE=7"));
                holding = held ? 1 : -1;
                if (held) {
                    QThread::msleep(HeldMs);
                    db.rollback();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("busy-other"));
        });
        QTRY_VERIFY(holding != 0);
        if (holding != 1)
            other.join();
        QCOMPARE(holding.load(), 1);

        QStringList asked;
        auto answerer = std::make_unique<DialogAnswerer>();
        answerer->OnMessage([&](const TShownDialog &d) {
            asked << d.Text;
            return d.Either(6);
        });
        StallWatch::TimeoutMs = 1000;
        StallWatch::StatementTimeoutMs = 20000;
        QElapsedTimer t;
        t.start();
        gc->Edit();
        gc->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Après"));
        const QString raised = raisedText([&] { gc->Post(); });
        const qint64 took = t.elapsed();
        StallWatch::TimeoutMs = 15000;
        StallWatch::StatementTimeoutMs = 120000;
        answerer.reset();
        other.join();
        QCOMPARE(raised, QStringLiteral("<none>"));
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1String(" | "))));
        // It waited for the other, past its own limit.
        QVERIFY2(took >= HeldMs - 500, qPrintable(QString::number(took)));
        QVERIFY(f.dm->Connected());
        QCOMPARE(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT LIBELLE FROM GC WHERE CODE = 7")).toString(),
            QStringLiteral("Après"));
        // And the connection serves the next write.
        gc->Edit();
        gc->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Encore"));
        gc->Post();
        QCOMPARE(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT LIBELLE FROM GC WHERE CODE = 7")).toString(),
            QStringLiteral("Encore"));
        f.dm->CloseConnections();
    }

    // Any other call, not only a post (the till reading its ticket's lines, the rows of a list
    // after its statement, the commit of an operator's action): the server silent, behind a
    // frozen network or as a stopped process, the call ends within the bound with the French
    // message, never a frozen window.
    void anyCallWhenTheServerFreezes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("stopped"); // the server's process stopped, else the network frozen
        for (const bool stopped : {false, true})
            for (const char *call : {"statement", "fetch", "commit"})
                QTest::addRow("%s, %s", call, stopped ? "server stopped" : "network frozen")
                    << QString::fromLatin1(call) << stopped;
    }
    void anyCallWhenTheServerFreezes()
    {
        QFETCH(QString, call);
        QFETCH(bool, stopped);
        ServerRelay path(server->port());
        PostingFixture f;
        QVERIFY(stopped ? throughServer(f, server->host()) : throughPath(f, path));
        QCOMPARE(SelectValue(TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM GC WHERE CODE=6")).toInt(),
                 0);
        const auto freeze = [&] {
            if (stopped)
                server->freeze();
            else
                path.setMode(ServerRelay::Freeze);
        };

        StallWatch::TimeoutMs = 1500;
        StallWatch::StatementTimeoutMs = 1500;
        QElapsedTimer t;
        QString raised;
        if (call == QLatin1String("statement")) {
            freeze();
            t.start();
            raised = raisedText([] {
                SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(NAUTO) FROM DETAILBL WHERE BL=1"));
            });
        } else if (call == QLatin1String("fetch")) {
            // The statement has run; its rows are fetched once the server went silent.
            QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
            q.setForwardOnly(true);
            QVERIFY(Statements::Exec(q, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS")));
            freeze();
            t.start();
            raised = raisedText([&q] {
                int rows = 0;
                if (!Statements::Fetch(q, [&rows] { return ++rows > 0; }))
                    RaiseSqlError(q.lastError());
            });
        } else {
            TActionTransaction action(TDM::SQLConName);
            ExecSql(TDM::SQLConName,
                    QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (6, 'Gel', 3)"));
            freeze();
            t.start();
            raised = raisedText([&action] { action.Commit(); });
        }
        const qint64 took = t.elapsed();
        StallWatch::TimeoutMs = 15000;
        StallWatch::StatementTimeoutMs = 120000;
        if (stopped)
            server->thaw();
        path.setMode(ServerRelay::Forward);
        QVERIFY2(took < 10000, "the window stayed frozen");
        QVERIFY2(raised.startsWith(QStringLiteral("Le serveur de la base de données ne répond plus")),
                 qPrintable(raised));
        f.dm->CloseConnections();
    }
};

QTEST_MAIN(TestLostServer)
#include "tst_lostserver.moc"
