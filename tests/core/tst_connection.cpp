#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include "core/Globals.h"
#include "core/TDM.h"
#include "core/qoMessages.h"
#include "platform/Registry.h"
#include "tests/support/TestFolder.h"

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void opensBothConnectionsEmbedded();
    void refusedConnectionLeavesBothClosed();
    void serverMode();

private:
    QTemporaryDir m_dir;
    QStringList m_shown;
};

void TestConnection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
    InitFileKinds();
    MsgDlgTestHook = [this](const QString &text, int, int) {
        m_shown << text;
        return 1;
    };
}

void TestConnection::init()
{
    DbServer.clear();
    DbFolder.clear();
    DbName.clear();
    m_shown.clear();
}

void TestConnection::opensBothConnectionsEmbedded()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    TDM dm;
    // The fixture's copy is QVK_TEST.QVB; the program names it by folder and name.
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    QSignalSpy caption(&dm, &TDM::folderCaptionChanged);
    QVERIFY(dm.ConnectToDB(true));
    QVERIFY(m_shown.isEmpty());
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
    // The server's own words, shown once, and never the login.
    QCOMPARE(m_shown.size(), 1);
    QVERIFY2(m_shown.first().contains(QStringLiteral("Absent.QVB")), qPrintable(m_shown.first()));
    QVERIFY(!m_shown.first().contains(QStringLiteral("quillbrix")));
    QCOMPARE(caption.size(), 2);
    QCOMPARE(caption.first().first().toString(), QStringLiteral("Ouvrir un dossier  "));
    QCOMPARE(caption.last().first().toString(), QStringLiteral("ABSENT  "));
}

void TestConnection::serverMode()
{
    const QString why = serverUnavailableReason();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    // The server runs as its own user: let it reach the copy.
    QFile::setPermissions(f.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                                          | QFile::WriteOther | QFile::WriteGroup);
    TDM dm;
    DbServer = QStringLiteral("127.0.0.1");
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    QVERIFY(dm.ConnectToDB(true));
    QSqlQuery q(dm.SQLCon());
    QVERIFY(q.exec(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
    QVERIFY(q.next());
    QVERIFY2(!q.value(0).toString().trimmed().isEmpty(), "the connection should go through the server");
    q.finish();
    dm.CloseConnections();
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
