// How the program ends when it is stopped from outside: a signal after sign-in, a signal
// during a copy, a copy killed outright. Each case runs a workstation in a child process
// (this executable started again with "--workstation <mode> <folder> <registry> <program files>").

#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Archive.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/QuitSignals.h"
#include "platform/Registry.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace
{

// Joined directly to the folder's path, which must therefore end with a separator.
const QString kCopyFolder = QStringLiteral("copies");

// ---- The workstation (child process) -------------------------------------------------------

int runWorkstation(int argc, char **argv)
{
    // As the program's main routine does: before anything attaches a database.
    QuitSignals::install();
    Application app(argc, argv);
    // The positions follow the argument list built by startWorkstation; main has already checked
    // that there are at least six.
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    Registry::setFileName(QString::fromLocal8Bit(argv[4]));
    InitFileKinds();
    TMF::StartSequenceOnShow = false;
    // The test's own copy of the program's files: a child killed outright removes nothing.
    ExeFolder = QString::fromLocal8Bit(argv[5]);
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbServer.clear();
    DbFolder = folder;
    DbName = QStringLiteral("QVK_TEST");

    // Nobody answers in a child: what it would ask is written out.
    DialogAnswerer answerer;
    // A dialog left waiting would hold the child until the parent's time ran out. Button 1 is
    // chosen where the dialog has it, otherwise the choice is left to Either(2).
    answerer.OnMessage([](const TShownDialog &d) {
        // Standard error is used because standard output carries the READY and COPYING marks the
        // parent waits for.
        std::fprintf(stderr, "dialog: %s\n", qPrintable(d.Text));
        return d.Has(1) ? 1 : d.Either(2);
    });
    auto *mf = new TMF();
    MF = mf;
    new TDM(&app);
    QuitSignals::setHandler(mf, [mf] { mf->QuitOnSignal(); });

    UserCode = 1;
    // Each step that fails has its own exit code, from 10 to 13, so the parent's comparison with 0
    // also tells where the child stopped.
    if (!DM->ConnectToDB(false))
        return 10;
    DM->Entreprise->Open();
    DM->OpenDataSets();
    if (!DataSetsOpen)
        return 11;

    if (mode == QLatin1String("post")) {
        QSqlQuery q(DM->SQLCon());
        if (!q.exec(QStringLiteral("INSERT INTO ENDING_T (ID) VALUES (42)")))
            return 12;
        std::puts("READY");
        // Output to a pipe is held in a buffer; without the flush the parent would not see the
        // mark while the event loop runs.
        std::fflush(stdout);
    } else if (mode == QLatin1String("copy-then-signal") || mode == QLatin1String("copy-then-kill")) {
        const bool kill = mode == QLatin1String("copy-then-kill");
        const QString copy = folder + kCopyFolder + QStringLiteral("/QVK_TEST.QVK");
        // Runs inside the copy, from its progress, once the archive is being written.
        auto *timer = new QTimer(&app);
        // The captured flag hides the system's function of the same name, hence the :: in front of
        // the call further down. The folder is captured by value.
        QObject::connect(timer, &QTimer::timeout, [kill, timer, copies = folder + kCopyFolder] {
            // An empty folder means the archive is not begun yet, so the timer waits for its next
            // turn. Hidden entries count because the work file's name begins with a dot.
            if (QDir(copies).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
                return;
            // Stopped first, so that later turns of the event loop do not send the signal again.
            timer->stop();
            if (kill) {
                // Blocking here keeps the copy halfway: the handler runs within the call to
                // Enregistre, which cannot go on until it returns. The parent has a minute to kill
                // the process.
                std::puts("COPYING");
                std::fflush(stdout);
                ::sleep(60);
            } else {
                ::kill(::getpid(), SIGTERM);
            }
        });
        timer->start(0);
        if (DM->Enregistre(copy))
            return 13; // the copy should have been stopped
        std::fprintf(stderr, "copy: %s\n", qPrintable(DM->LastCopyError));
    }
    const int rc = app.exec();
    // The window has no parent to delete it, and has to go while the application object still
    // exists.
    delete mf;
    return rc;
}

// ---- Checks from outside -------------------------------------------------------------------

int scalar(QSqlDatabase db, const QString &sql)
{
    // -1 stands for a query that failed or gave no row, which neither a count nor a backup state
    // can be. A NULL reads as 0.
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql),
                 qPrintable(q.lastError().text() + QString::number(DM->SQLCon().isOpen())));
        return -1;
    }
    return q.value(0).toInt();
}

QStringList hiddenWork(const QString &dir)
{
    // Names beginning with a dot are listed only with the Hidden flag, even when the pattern asks
    // for them.
    return QDir(dir).entryList({QStringLiteral(".*.tmp")},
                               QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestEndings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalAfterSignInEndsCleanly_data();
    void signalAfterSignInEndsCleanly();
    void signalDuringACopyUnfreezesTheDatabase();
    void copyKilledHalfwayIsClearedAtTheNextOpening_data();
    void copyKilledHalfwayIsClearedAtTheNextOpening();

private:
    bool prepare(TestFolder &f);
    bool startWorkstation(QProcess &p, const QString &mode, TestFolder &f, const QByteArray &waitFor);
    // Holds two separate registry files, registry.ini for this process and child.ini for the
    // workstations, so neither touches the user's own settings.
    QTemporaryDir m_dir;
};

void TestEndings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
    InitFileKinds();
}

bool TestEndings::prepare(TestFolder &f)
{
    if (!f.isValid())
        return false;
    // The table is not created if the first insertion fails, but the copies folder is made and the
    // connections are closed in both cases.
    const bool ok =
        f.exec(QStringLiteral(
            "INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, MODULES) "
            "VALUES (0, 131, '2020-01-01', 2026, 0, '', 0, 0)")) &&
        f.exec(QStringLiteral("CREATE TABLE ENDING_T (ID INTEGER NOT NULL PRIMARY KEY)"));
    QDir(f.folder()).mkdir(kCopyFolder);
    // The child must be the one holding the database, so this process lets go of its own
    // connections first.
    f.closeConnections();
    return ok;
}

bool TestEndings::startWorkstation(QProcess &p, const QString &mode, TestFolder &f, const QByteArray &waitFor)
{
    // Errors go straight to the test's output, while standard output stays readable here for the
    // mark.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--workstation"), mode, f.folder(), m_dir.filePath(QStringLiteral("child.ini")),
             TestFolder::programFolder()});
    if (!p.waitForStarted(10000))
        return false;
    // With no mark to wait for, the child may still be signing in when this returns.
    if (waitFor.isEmpty())
        return true;
    // The mark may arrive in pieces, so what was read is gathered before it is searched. The wait
    // ends with the mark, after 30 s, or when the child stops.
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (!seen.contains(waitFor) && t.elapsed() < 30000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(500);
        seen += p.readAllStandardOutput();
    }
    return seen.contains(waitFor);
}

void TestEndings::signalAfterSignInEndsCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("logout or kill (SIGTERM)") << int(SIGTERM);
    QTest::newRow("Ctrl+C (SIGINT)") << int(SIGINT);
}

void TestEndings::signalAfterSignInEndsCleanly()
{
    QFETCH(int, signal);
    TestFolder f;
    QVERIFY2(prepare(f), qPrintable(f.errorString()));
    QProcess p;
    QVERIFY2(startWorkstation(p, QStringLiteral("post"), f, "READY"),
             "the workstation did not sign in and post");

    QElapsedTimer t;
    t.start();
    ::kill(static_cast<pid_t>(p.processId()), signal);
    QVERIFY2(p.waitForFinished(5000), "the program did not end within 5 s");
    QVERIFY(t.elapsed() < 5000);
    // A signal nobody handles would end the process as a crash; a normal exit shows that the
    // handler ran and the event loop returned.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);

    // The row posted before the signal is there, and nobody holds the folder any more.
    QSqlDatabase db = f.open();
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ENDING_T WHERE ID = 42")), 1);
}

void TestEndings::signalDuringACopyUnfreezesTheDatabase()
{
    TestFolder f;
    QVERIFY2(prepare(f), qPrintable(f.errorString()));
    QProcess p;
    // The child sends itself the signal from inside the copy, so there is nothing to wait for but
    // its end.
    QVERIFY(startWorkstation(p, QStringLiteral("copy-then-signal"), f, QByteArray()));
    QVERIFY2(p.waitForFinished(10000), "the program did not end");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // A code of 13 here would mean that the copy was finished before the signal stopped it.
    QCOMPARE(p.exitCode(), 0);

    QSqlDatabase db = f.open();
    // State 0 is Firebird's normal mode; during a copy of the file the changes go to the .delta
    // file, which is merged and removed when the database is unfrozen.
    QCOMPARE(scalar(db, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")), 0);
    QVERIFY(!QFile::exists(f.databasePath() + QStringLiteral(".delta")));
    const QString copies = f.folder() + kCopyFolder;
    QCOMPARE(QDir(copies).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestEndings::copyKilledHalfwayIsClearedAtTheNextOpening_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("folder opened again") << true;
    QTest::newRow("copy made by a workstation already open") << false;
}

void TestEndings::copyKilledHalfwayIsClearedAtTheNextOpening()
{
    QFETCH(bool, reopen);
    TestFolder f;
    QVERIFY2(prepare(f), qPrintable(f.errorString()));
    QProcess p;
    QVERIFY2(startWorkstation(p, QStringLiteral("copy-then-kill"), f, "COPYING"), "the copy did not start");
    // This sends SIGKILL, which a process cannot catch, so none of the child's own cleaning up
    // takes place.
    p.kill();
    QVERIFY(p.waitForFinished(10000));

    const QString copies = f.folder() + kCopyFolder + QLatin1Char('/');
    // What the killed copy left: a frozen database and a hidden work file.
    QVERIFY(scalar(f.open(), QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")) != 0);
    f.closeConnections();
    QCOMPARE(hiddenWork(copies).size(), 1);

    // The next start clears the copies folder; opening the folder unfreezes it.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("SD"), copies);
    // This clears the work file but not the frozen state, which is left to the opening or the copy
    // below.
    RemoveCopyLeftovers();
    QCOMPARE(hiddenWork(copies), QStringList());
    DialogAnswerer answerer;
    answerer.OnMessage([](const TShownDialog &d) {
        qWarning("%s", qPrintable(d.Text));
        return d.Has(1) ? 1 : d.Either(2);
    });
    TDM dm;
    DbServer.clear();
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    // In the other case nothing is opened or checked beforehand, so Enregistre alone has to cope
    // with the state the killed copy left.
    if (reopen) {
        QVERIFY(dm.ConnectToDB(true));
        QSqlQuery q(dm.SQLCon());
        QVERIFY(q.exec(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    // And the next copy goes through.
    QVERIFY2(dm.Enregistre(copies + QStringLiteral("again.QVK")), qPrintable(dm.LastCopyError));
    // The connections are closed before looking for the .delta file, so the check is about what
    // remains on disk afterwards.
    dm.CloseConnections();
    QVERIFY(!QFile::exists(f.databasePath() + QStringLiteral(".delta")));
}

int main(int argc, char **argv)
{
    // Decided before any application object exists, because runWorkstation creates its own and a
    // process may have only one.
    if (argc >= 6 && qstrcmp(argv[1], "--workstation") == 0)
        return runWorkstation(argc, argv);
    Application app(argc, argv);
    TestEndings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_endings.moc"
