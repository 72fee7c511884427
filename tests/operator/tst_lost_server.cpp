// The till on a folder served by the Firebird server when the server stops answering (a hung
// machine, a pulled cable) or goes (a killed server): mid-ticket and at sign-out the operator
// gets one French message within the workstation's limits, saying what happened and what was
// kept, and the program answers afterwards.

#include "tests/operator/TillSteps.h"

#include "tests/support/ServerRelay.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

const char *const Coca = "3760123450041";     // product 4
const char *const Orangina = "3760123450058"; // product 5

// The limits of this workstation, in seconds (its settings, written before it starts).
constexpr int Wait = 2;
// Beyond it the program is taken as hung: the limit, a reconnection's and the machine's load.
constexpr qint64 Hung = 12000;

std::unique_ptr<TestServer> server;
std::unique_ptr<ServerRelay> relay;

// No engine English in what the operator read.
bool allFrench(const QStringList &Messages)
{
    for (const QString &m : Messages)
        for (const char *w : {"Error", "error", "connection", "network", "Unable", "request"})
            if (m.contains(QLatin1String(w)))
                return false;
    return true;
}

QString joined(const QStringList &Messages)
{
    return Messages.join(QStringLiteral(" | "));
}

} // namespace

class TestLostServer : public QObject
{
    Q_OBJECT

    // The counter's new ticket with one Coca: its code.
    static int ticketWithOneLine()
    {
        TillSteps::NewCounterTicket();
        TillSteps::FocusEntry();
        Operator::Enter(QString::fromLatin1(Coca));
        Operator::Settle(100);
        if (!Operator::Messages().isEmpty())
            qInfo("DEBUG line: %s", qPrintable(joined(Operator::Messages())));
        return TillSteps::Ticket();
    }

    // Back to work once the server answers again: signed in again, the till on screen.
    static bool signedInAgain()
    {
        relay->setMode(ServerRelay::Forward);
        Operator::ClearMessages();
        if (!Operator::ChangeUser(QStringLiteral("Administrateur")))
            return false;
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("FBConnection"), false));
            const bool ok = q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            qInfo("DEBUG after sign-in: %d %s", ok, qPrintable(q.lastError().text()));
        }
        TillSteps::OpenTill();
        return TillSteps::Till() != nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Operator::SignIn());
        TillSteps::OpenTill();
        QCOMPARE(Operator::Messages(), QStringList());
    }

    // A barcode rung as the server stops answering or goes: one message, within the limits.
    void ringWhenTheServerGoes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("said");
        QTest::newRow("server frozen") << int(ServerRelay::Freeze) << "ne répond plus";
        QTest::newRow("server killed") << int(ServerRelay::Cut) << "a été perdue";
    }
    void ringWhenTheServerGoes()
    {
        QFETCH(int, mode);
        QFETCH(QString, said);
        const int ticket = ticketWithOneLine();
        QVERIFY(ticket != 0);
        QCOMPARE(Operator::Messages(), QStringList());

        relay->setMode(ServerRelay::Mode(mode));
        QElapsedTimer t;
        t.start();
        TillSteps::FocusEntry();
        Operator::Enter(QString::fromLatin1(Orangina));
        QVERIFY(Operator::WaitFor([] { return !Operator::Messages().isEmpty(); }, int(Hung)));
        const qint64 took = t.elapsed();
        Operator::Settle(300);
        const QStringList messages = Operator::Messages();
        relay->setMode(ServerRelay::Forward);
        qInfo("DEBUG %lld %s", took, qPrintable(joined(messages)));

        QVERIFY2(took < Hung, qPrintable(QString::number(took)));
        QVERIFY2(messages.size() == 1, qPrintable(joined(messages)));
        QVERIFY2(messages[0].contains(said), qPrintable(messages[0]));
        QVERIFY2(allFrench(messages), qPrintable(messages[0]));
        // The till still answers the operator.
        TillSteps::FocusEntry();
        QVERIFY(Operator::Focus() == TillSteps::Till()->eCB);

        // What the message says was kept is what the folder holds.
        QVERIFY(signedInAgain());
        QCOMPARE(TillSteps::Charged(ticket, 4), 1.0);
        if (messages[0].contains(QStringLiteral("ticket est conservé")))
            QVERIFY(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=%1").arg(ticket)).toInt() ==
                    1);
        // And the work goes on.
        const int next = ticketWithOneLine();
        QVERIFY(next != 0);
        QCOMPARE(Operator::Messages(), QStringList());
        QCOMPARE(TillSteps::Charged(next, 4), 1.0);
    }

    // The operator signs out while the server does not answer: the folder is let go within the
    // limits, one message says so, and the program signs in again once the server is back.
    void signOutWhenTheServerFreezes()
    {
        const int ticket = ticketWithOneLine();
        QVERIFY(ticket != 0);
        Operator::ClearMessages();
        relay->setMode(ServerRelay::Freeze);
        QElapsedTimer t;
        t.start();
        QVERIFY(Operator::ClickButton(QStringLiteral("Changer d'utilisateur")));
        QVERIFY(Operator::WaitFor([] { return !Operator::Messages().isEmpty(); }, int(Hung)));
        const qint64 took = t.elapsed();
        Operator::Settle(300);
        const QStringList messages = Operator::Messages();
        relay->setMode(ServerRelay::Forward);
        qInfo("DEBUG %lld %s", took, qPrintable(joined(messages)));

        QVERIFY2(took < Hung, qPrintable(QString::number(took)));
        QVERIFY2(messages.size() == 1, qPrintable(joined(messages)));
        QVERIFY2(messages[0].contains(QStringLiteral("ne répond")), qPrintable(messages[0]));
        QVERIFY2(allFrench(messages), qPrintable(messages[0]));

        QVERIFY(signedInAgain());
        QCOMPARE(TillSteps::Charged(ticket, 4), 1.0);
        QVERIFY(ticketWithOneLine() != 0);
        QCOMPARE(Operator::Messages(), QStringList());
    }
};

// The program reaches the folder through the relay, in front of a server of the test's own.
int main(int argc, char **argv)
{
    server = std::make_unique<TestServer>();
    if (!server->unavailableReason().isEmpty()) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(server->unavailableReason()));
        return 0;
    }
    const QString folder = server->folder() + QStringLiteral("DEMO.QVB");
    if (!QFile::copy(QDir::cleanPath(TestFolder::binDir() + QStringLiteral("../tests/DEMO.QVB")), folder))
        return 1;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner);
    relay = std::make_unique<ServerRelay>(server->port());
    for (const char *limit : {"PostWaitSeconds", "StatementWaitSeconds", "CloseWaitSeconds", "ConnectWaitSeconds"})
        Operator::Preset(QStringLiteral("Software/ZQ/QVK/Database"), QLatin1String(limit), QString::number(Wait));
    const int rc = Operator::RunOnServer(
        argc, argv,
        [](int c, char **v) {
            TestLostServer tc;
            QTEST_SET_MAIN_SOURCE_PATH
            return QTest::qExec(&tc, c, v);
        },
        folder, relay->host());
    relay.reset();
    server.reset();
    return rc;
}

#include "tst_lost_server.moc"
