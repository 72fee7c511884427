#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

namespace
{

// The engine's own files (messages, character sets, plugins), wherever the system keeps them.
QString engineRoot()
{
    for (const char *dir :
         {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
          "/usr/lib/firebird/3.0", "/usr/lib64/firebird", "/opt/firebird"})
        if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/plugins")))
            return QString::fromLatin1(dir);
    return QString();
}

QString serverProgram(const QString &root)
{
    for (const QString &p : {QStringLiteral("/usr/sbin/firebird"), root + QStringLiteral("/bin/firebird")})
        if (QFileInfo(p).isExecutable())
            return p;
    return QString();
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

TestServer::TestServer()
{
    // Another test's server may take the port between the probe and the start: tried again on
    // another port, from a clean folder.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_reason.clear();
        if (start())
            return;
        if (m_server) {
            m_server->kill();
            m_server->waitForFinished(5000);
            m_server.reset();
        }
        if (m_reason.contains(QLatin1String("not installed")))
            return;
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("security3.fdb")));
    }
}

TestServer::~TestServer()
{
    if (!m_server)
        return;
    if (m_frozen)
        thaw();
    m_server->terminate();
    if (!m_server->waitForFinished(10000)) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

bool TestServer::start()
{
    const QString root = engineRoot();
    const QString program = serverProgram(root);
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty()
                             ? QStandardPaths::findExecutable(QStringLiteral("isql"))
                             : QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (root.isEmpty() || program.isEmpty() || isql.isEmpty()) {
        m_reason = QStringLiteral("the Firebird server is not installed (firebird3.0-server)");
        return false;
    }
    if (!m_dir.isValid() || !(m_port = freePort())) {
        m_reason = QStringLiteral("no temporary folder or free port for a Firebird server");
        return false;
    }
    const QDir dir(m_dir.path());
    for (const char *entry : {"firebird.msg", "intl", "lib", "plugins", "UDF", "plugins.conf"})
        if (QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(entry)))
            QFile::link(root + QLatin1Char('/') + QLatin1String(entry), dir.filePath(QLatin1String(entry)));
    dir.mkpath(QStringLiteral("lock"));
    dir.mkpath(QStringLiteral("tmp"));
    dir.mkpath(QStringLiteral("data"));
    const QString security = dir.filePath(QStringLiteral("security3.fdb"));
    auto write = [&dir](const char *name, const QString &text) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    };
    // The security database is named in full: left to the default, the engine opens the
    // system's own (/var/lib/firebird/3.0/system/security3.fdb) for the users and their
    // mappings, so that the login below was written there, and two servers starting at once
    // each opened that file under a lock folder of their own and one of them was refused.
    if (!write("firebird.conf", QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                               "UdfAccess = None\nSecurityDatabase = %2\n")
                                    .arg(m_port)
                                    .arg(security)) ||
        !write("databases.conf", QStringLiteral("security.db = %1\n").arg(security))) {
        m_reason = QStringLiteral("cannot write the Firebird server's configuration");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), dir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), dir.filePath(QStringLiteral("tmp")));

    // The login the program uses by default.
    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    setup.write(QStringLiteral("CREATE DATABASE '%1'; COMMIT;\n"
                               "CREATE OR ALTER USER SYSDBA PASSWORD 'quillbrix'; COMMIT;\n")
                    .arg(security)
                    .toUtf8());
    setup.closeWriteChannel();
    if (!setup.waitForFinished(30000) || setup.exitCode() != 0) {
        m_reason = QStringLiteral("the Firebird server's security database could not be made: %1")
                       .arg(QString::fromLocal8Bit(setup.readAllStandardError()));
        return false;
    }

    m_server = std::make_unique<QProcess>();
    m_server->setProcessEnvironment(env);
    m_server->setStandardOutputFile(dir.filePath(QStringLiteral("server.log")));
    m_server->setStandardErrorFile(dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // Ends with the test even when the test is killed.
    m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server->start(program, {});
    if (!m_server->waitForStarted(10000)) {
        m_reason = QStringLiteral("the Firebird server did not start");
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        if (s.waitForConnected(200)) {
            // The one answering is this server, not another one that took the port first
            // (this one then ends, unable to listen).
            s.abort();
            QThread::msleep(100);
            if (m_server->state() == QProcess::Running)
                return true;
            break;
        }
        if (m_server->state() != QProcess::Running)
            break;
        QThread::msleep(100);
    }
    m_reason = QStringLiteral("the Firebird server started but does not answer on port %1").arg(m_port);
    return false;
}

QString TestServer::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

QString TestServer::folder() const
{
    return m_dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
}

void TestServer::freeze()
{
    if (m_server && m_server->processId() > 0 && ::kill(pid_t(m_server->processId()), SIGSTOP) == 0)
        m_frozen = true;
}

void TestServer::thaw()
{
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGCONT);
    m_frozen = false;
}
