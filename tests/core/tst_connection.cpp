/*
 * Opens a database folder through TDM in the ways an operator can meet, and checks the state of
 * the two connections and the words shown when one is refused. A test sets the globals DbServer,
 * DbFolder and DbName, then calls ConnectToDB, which reads them; an empty DbServer means the
 * embedded engine. Notices of the session are gathered in m_shown and dialogs in m_dialogs, both
 * cleared before each run along with the globals. The client library is prepared once, before the
 * first connection. The last test plays the server itself, to read what the client sends.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensBothConnectionsEmbedded();
    void refusedConnectionLeavesBothClosed();
    void serverMode();
    void refusalsInFrench_data();
    void refusalsInFrench();
    void legacyAuthenticationNeverOffered();

private:
    // Holds the registry file of the run and gives a path where no database folder exists.
    QTemporaryDir m_dir;
    // What the data module told the operator, and any dialog it opened itself (none: the main
    // window shows what it is told).
    QStringList m_shown;
    QStringList m_dialogs;
    // Kept for the whole run, because its handler writes into m_dialogs and cleanup reads them
    // after each test.
    std::unique_ptr<DialogAnswerer> m_answerer;
};

void TestConnection::initTestCase()
{
    // As the program does, before the first connection of the process.
    QVERIFY(PrepareDatabaseClient());
    // The engine loads its character sets' module from the folder FIREBIRD names (a failed load
    // is logged at every attachment): the system's module is reached from there.
    const QString engineModule = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so");
    // Checked only where the system has the module at this path. Canonical paths follow links, so
    // a link in the prepared folder counts as the same file, while a missing one gives an empty
    // path and fails.
    if (QFileInfo::exists(engineModule))
        QCOMPARE(QFileInfo(qEnvironmentVariable("FIREBIRD") + QStringLiteral("/intl/libfbintl.so"))
                     .canonicalFilePath(),
                 QFileInfo(engineModule).canonicalFilePath());
    QVERIFY(m_dir.isValid());
    // Settings are kept in the temporary folder for this run.
    Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
    InitFileKinds();
    m_answerer = std::make_unique<DialogAnswerer>();
    m_answerer->OnMessage([this](const TShownDialog &d) {
        m_dialogs << d.Text;
        return 1;
    });
    connect(&TSessionStatus::instance(), &TSessionStatus::notice, this,
            [this](const QString &Text) { m_shown << Text; });
}

// Qt calls this before each test and each data row. A DbServer left by an earlier row would send
// the next connection to a server instead of the embedded engine.
void TestConnection::init()
{
    DbServer.clear();
    DbFolder.clear();
    DbName.clear();
    m_shown.clear();
    m_dialogs.clear();
}

// Runs after each test and data row too, so a dialog opened by any of them fails that very run and
// shows its text.
void TestConnection::cleanup()
{
    QVERIFY2(m_dialogs.isEmpty(), qPrintable(m_dialogs.join(QLatin1Char('|'))));
}

void TestConnection::opensBothConnectionsEmbedded()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    TDM dm;
    // The fixture's copy is QVK_TEST.QVB; the program names it by folder and name.
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    // Must listen before ConnectToDB, which sends the caption while it connects.
    QSignalSpy caption(&dm, &TDM::folderCaptionChanged);
    QVERIFY(dm.ConnectToDB(true));
    QVERIFY(m_shown.isEmpty());
    QVERIFY(dm.ConnectionError.isEmpty());
    QVERIFY(dm.SQLCon().isOpen());
    QVERIFY(dm.I3C().isOpen());
    QCOMPARE(caption.last().first().toString(), QStringLiteral("QVK_TEST  "));
    // Both connections see one database: a row committed on one is read on the other.
    QSqlQuery w(dm.SQLCon());
    QVERIFY(w.exec(QStringLiteral("INSERT INTO ENTREPRISE (CODE) VALUES (7)")));
    QSqlQuery r(dm.I3C());
    QVERIFY(r.exec(QStringLiteral("SELECT COUNT(*) FROM ENTREPRISE WHERE CODE = 7")));
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toInt(), 1);
    // Ends the open select before the connections are closed and opened again below.
    r.finish();
    // Reconnecting on the same folder works and keeps the data.
    QVERIFY(dm.ConnectToDB(false));
    dm.CloseConnections();
    QVERIFY(!dm.Connected());
}

void TestConnection::refusedConnectionLeavesBothClosed()
{
    TDM dm;
    DbFolder = m_dir.path() + QStringLiteral("/nowhere/");
    DbName = QStringLiteral("Absent");
    QSignalSpy caption(&dm, &TDM::folderCaptionChanged);
    QVERIFY(!dm.ConnectToDB(true));
    QVERIFY(!dm.SQLCon().isOpen());
    QVERIFY(!dm.I3C().isOpen());
    // The server's own words, told once, kept for the caller, and never the login.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(dm.ConnectionError, m_shown.first());
    QVERIFY2(m_shown.first().contains(QStringLiteral("Absent.QVB")), qPrintable(m_shown.first()));
    QVERIFY(!m_shown.first().contains(QStringLiteral("quillbrix")));
    // The caption changes twice even on a failure: first to the neutral invitation to open a
    // folder, then to the name that was asked for, in capitals. The message above keeps the name
    // as it was typed.
    QCOMPARE(caption.size(), 2);
    QCOMPARE(caption.first().first().toString(), QStringLiteral("Ouvrir un dossier  "));
    QCOMPARE(caption.last().first().toString(), QStringLiteral("ABSENT  "));
}

void TestConnection::serverMode()
{
    // Without a usable server the test is skipped with the reason, so it doesn't fail on a machine
    // that has none.
    const QString why = serverUnavailableReason();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    TDM dm;
    DbServer = serverHost();
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    QVERIFY(dm.ConnectToDB(true));
    QSqlQuery q(dm.SQLCon());
    // Firebird leaves this column null for an embedded attachment. A value therefore proves that
    // the connection went over the network and didn't fall back on the local engine.
    QVERIFY(q.exec(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
    QVERIFY(q.next());
    QVERIFY2(!q.value(0).toString().trimmed().isEmpty(), "the connection should go through the server");
    q.finish();
    dm.CloseConnections();
}

// The situation names the branch that refusalsInFrench takes to bring the refusal about. The last
// column tells whether the server's own words must follow the French sentence.
void TestConnection::refusalsInFrench_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("french");
    // The network's refusals are said in French alone: their English adds nothing an operator
    // can act on.
    QTest::addColumn<bool>("serverWords");
    QTest::newRow("not a database (text)")
        << "text"
        << "Ce fichier n'est pas une base de données de ce programme" << true;
    QTest::newRow("not a database (empty)")
        << "empty"
        << "Ce fichier n'est pas une base de données de ce programme" << true;
    QTest::newRow("not a database (zeros)")
        << "zeros"
        << "Ce fichier n'est pas une base de données de ce programme" << true;
    QTest::newRow("missing file") << "missing"
                                  << "Le fichier de ce dossier est introuvable" << true;
    QTest::newRow("refused host") << "host"
                                  << "Le serveur de la base de données ne répond pas ou refuse la connexion"
                                  << false;
    QTest::newRow("held by another program") << "held"
                                             << "Ce dossier est déjà ouvert par un autre programme" << true;
    QTest::newRow("read-only database") << "readonly"
                                        << "Ce dossier est en lecture seule" << true;
    QTest::newRow("lost server connection")
        << "lost"
        << "La connexion au serveur de la base de données a été perdue" << false;
}

// Gets the message in one of two ways. Most situations spoil the file or the settings and let
// ConnectToDB fail; the read-only and lost cases only have a server text, which goes straight to
// FrenchServerRefusal. The checks at the end are the same for both.
void TestConnection::refusalsInFrench()
{
    QFETCH(QString, situation);
    QFETCH(QString, french);
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    // Replaces the content of the folder's own copy. Truncate drops the old pages, so an empty
    // array leaves a file of 0 bytes, and the file is closed when the lambda returns, before the
    // connection is tried.
    const auto fill = [&f](const QByteArray &bytes) {
        QFile file(f.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    QString serverText; // when the case is the server's words alone
    // Declared outside its branch because the other program must still be running when ConnectToDB
    // is tried; a QProcess kills its program when it is destroyed.
    QProcess holder;
    if (situation == QLatin1String("text"))
        fill("Bonjour\n");
    else if (situation == QLatin1String("empty"))
        fill(QByteArray());
    else if (situation == QLatin1String("zeros"))
        fill(QByteArray(1 << 20, '\0'));
    else if (situation == QLatin1String("missing"))
        DbName = QStringLiteral("ABSENT");
    else if (situation == QLatin1String("host"))
        DbServer = QStringLiteral("127.0.0.1/1"); // nothing listens on port 1
    else if (situation == QLatin1String("held")) {
        // Another program on this computer has the file open with its own engine.
        holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"),
                                                 QStringLiteral("SYSDBA"), f.databasePath()});
        if (!holder.waitForStarted(10000))
            QSKIP("isql-fb is not available");
        // The answer to this query proves that the program has attached to the file. Connecting as
        // soon as the process starts could come too early and succeed.
        holder.write("SELECT 'HELD' FROM RDB$DATABASE;\n");
        QByteArray said;
        // The condition is evaluated again and again, so each pass adds the new output to what was
        // read before, and a reply cut in two is still recognised.
        QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("HELD"), 10000);
    } else if (situation == QLatin1String("readonly")) {
        // A database made read-only refuses the first change with the server's words.
        QProcess gfix;
        gfix.start(QStringLiteral("gfix"),
                   {QStringLiteral("-mode"), QStringLiteral("read_only"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), f.databasePath()});
        if (!gfix.waitForFinished(20000) || gfix.exitCode() != 0)
            QSKIP("gfix is not available");
        TDM dm;
        // A read-only database still opens; it is the first insert that fails. Its error text is
        // taken before the connections are closed.
        QVERIFY(dm.ConnectToDB(true));
        QSqlQuery w(dm.SQLCon());
        QVERIFY(!w.exec(QStringLiteral("INSERT INTO ENTREPRISE (CODE) VALUES (7)")));
        serverText = w.lastError().databaseText();
        dm.CloseConnections();
    } else if (situation == QLatin1String("lost")) {
        serverText = QStringLiteral("Error reading data from the connection.");
    }

    QString shown;
    if (serverText.isEmpty()) {
        TDM dm;
        QVERIFY(!dm.ConnectToDB(true));
        QCOMPARE(m_shown.size(), 1);
        shown = m_shown.first();
        QCOMPARE(dm.ConnectionError, shown);
    } else {
        shown = FrenchServerRefusal(serverText);
    }
    // The French sentence first, the server's own words after it when they tell more.
    QFETCH(bool, serverWords);
    QVERIFY2(shown.startsWith(french), qPrintable(shown));
    // A carriage return parts the two texts, and something must stand on both sides. A message of
    // 40 characters with the return at index 39 fails, since 40 isn't greater than 40.
    if (serverWords)
        QVERIFY2(shown.indexOf(QLatin1Char('\r')) > 0 && shown.size() > shown.indexOf(QLatin1Char('\r')) + 1,
                 qPrintable(shown));
    else
        QVERIFY2(!shown.contains(QLatin1Char('\r')), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("quillbrix")));
    // Closing its input ends the other program, and the wait lets it release the database before
    // the TestFolder is destroyed.
    if (holder.state() == QProcess::Running) {
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    }
}

// The server never answers properly, it only reads and closes, so the connection is expected to
// fail; what counts is the bytes received before that.
void TestConnection::legacyAuthenticationNeverOffered()
{
    // A server of anyone's: it records what each connection offers in its first packet (the look
    // at whether a server answers comes first, then the client's own attachment).
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    // The port is left at 0, so the system picks a free one. getsockname then writes the real port
    // back into addr, from which DbServer is built below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    QCOMPARE(::listen(listener, 1), 0);
    QByteArray offered;
    std::thread server([&] {
        for (int i = 0; i < 2; ++i) {
            pollfd p{listener, POLLIN, 0};
            // The time limit lets the thread end, and join return, even if fewer than two
            // connections come.
            if (::poll(&p, 1, 5000) != 1)
                return;
            const int c = ::accept(listener, nullptr, nullptr);
            if (c < 0)
                return;
            // The first connection may send nothing. After two seconds recv gives up, n isn't
            // positive and the loop goes on to the next.
            timeval tv{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char buf[4096];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n > 0)
                offered += QByteArray(buf, int(n));
            ::close(c);
        }
    });
    TDM dm;
    DbServer = QStringLiteral("127.0.0.1/%1").arg(ntohs(addr.sin_port));
    DbFolder = QStringLiteral("/srv/data/");
    DbName = QStringLiteral("Cafe");
    QVERIFY(!dm.ConnectToDB(true));
    // The thread writes into offered, so it must have ended before the bytes are read here.
    server.join();
    ::close(listener);
    // Finding Srp shows that an offer was really received. Without it, an empty capture would also
    // pass the check below.
    QVERIFY2(offered.contains("Srp"), offered.toHex().constData());
    QVERIFY2(!offered.contains("Legacy_Auth"), "the client offered the legacy authentication");
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
