/*
 * Gives a test its own copy of the template database, the connections on it, and a copy of the
 * program's files shared by the whole process. The constructor makes the database copy; open()
 * records each connection name so that closeConnections() can release them all before the folder
 * is removed. The free functions at the end reach one server per process, started on first use,
 * and damage() spoils a database file on purpose.
 */
#include "tests/support/TestFolder.h"

#include "platform/data/SideCounts.h"

#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QString TestFolder::binDir()
{
    QString dir = qEnvironmentVariable("VORNA_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    // cleanPath drops a trailing slash except for the root itself, hence the test before one is
    // added.
    dir = QDir::cleanPath(dir);
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

namespace
{
// Copies a folder and its subfolders, hidden entries included. A failed entry makes the result
// false but does not stop the rest: the copy stands before "&& ok", so it is still attempted after
// an earlier failure.
bool copyTree(const QString &From, const QString &To)
{
    if (!QDir().mkpath(To))
        return false;
    const QDir from(From);
    bool ok = true;
    for (const QFileInfo &f : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = To + QLatin1Char('/') + f.fileName();
        if (f.isDir())
            ok = copyTree(f.absoluteFilePath(), target) && ok;
        else
            ok = QFile::copy(f.absoluteFilePath(), target) && ok;
    }
    return ok;
}
} // namespace

bool TestFolder::copyProgramFiles(const QString &Target)
{
    if (!QDir().mkpath(Target))
        return false;
    const QDir bin(binDir());
    bool ok = true;
    for (const QFileInfo &f : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // The compressed template is the program's own making: each copy makes its own.
        if (f.suffix().compare(QLatin1String("IP"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = Target + QLatin1Char('/') + f.fileName();
        // Folders are tested first because they usually count as executable too, and would
        // otherwise be linked to the originals instead of copied.
        if (f.isDir())
            ok = copyTree(f.absoluteFilePath(), target) && ok;
        else if (f.isExecutable() || f.fileName() == QLatin1String("QVK.QVB"))
            ok = QFile::link(f.absoluteFilePath(), target) && ok;
        else
            ok = QFile::copy(f.absoluteFilePath(), target) && ok;
    }
    return ok;
}

QString TestFolder::programFolder()
{
    // Both statics are set on the first call, the folder before the copy that fills it. A failed
    // copy is only warned about, and the path is returned all the same.
    static QTemporaryDir copy;
    static const bool made = copy.isValid() && copyProgramFiles(copy.path());
    if (!made)
        qWarning("TestFolder: the program's files could not be copied");
    return copy.path() + QLatin1Char('/');
}

QString TestFolder::templatePath()
{
    return binDir() + QStringLiteral("QVK.QVB");
}

// Stops at the first step that fails, leaving isValid() false and the reason in errorString().
TestFolder::TestFolder()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString src = templatePath();
    if (!QFile::exists(src)) {
        m_error = QStringLiteral("template database missing: ") + src;
        return;
    }
    if (!QFile::copy(src, databasePath())) {
        m_error = QStringLiteral("cannot copy the template to ") + databasePath();
        return;
    }
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // database that cannot be written.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    m_ok = true;
}

TestFolder::~TestFolder()
{
    // Runs before the members are destroyed, so the database is closed by the time m_dir deletes
    // its folder.
    closeConnections();
}

void TestFolder::closeConnections()
{
    for (const QString &name : std::as_const(m_connections)) {
        // A list counted on the connection left one of its own on the folder.
        SideCounts::Release(name);
        {
            // The handle lives in a block of its own because removeDatabase() expects no
            // QSqlDatabase still using the connection; false keeps the lookup from opening a
            // closed one.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    m_connections.clear();
}

QString TestFolder::folder() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TestFolder::databasePath() const
{
    return folder() + QStringLiteral("QVK_TEST.QVB");
}

QSqlDatabase TestFolder::open(const QString &connectionName)
{
    const QString name = connectionName.isEmpty()
                             ? QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                             : connectionName;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(databasePath());
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
    // A failed open leaves its reason in m_error and returns a closed connection, whose name is
    // still recorded so that it gets removed.
    if (!db.open())
        m_error = db.lastError().text();
    m_connections << name;
    return db;
}

bool TestFolder::exec(const QString &sql)
{
    if (m_connections.isEmpty())
        open();
    // Statements share the oldest recorded connection, which may be one a test opened under its
    // own name.
    QSqlQuery q(QSqlDatabase::database(m_connections.first()));
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        qWarning("fixture statement failed: %s\n%s", qPrintable(m_error), qPrintable(sql));
        return false;
    }
    return true;
}

QVariant TestFolder::value(const QString &sql)
{
    // Each call adds a connection that stays until closeConnections().
    QSqlQuery q(open());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

namespace
{
// The server of the test's own, started at the first test that asks for it and stopped with
// the application.
TestServer &sharedServer()
{
    static TestServer *server = [] {
        auto *s = new TestServer;
        // The routine runs as the application object is destroyed, while static destruction would
        // come after it. By then the pointer is set, so calling sharedServer() there just returns
        // it.
        qAddPostRoutine([] { delete &sharedServer(); });
        return s;
    }();
    return *server;
}
} // namespace

QString serverUnavailableReason()
{
    return sharedServer().unavailableReason();
}

QString serverHost()
{
    return sharedServer().host();
}

int serverPort()
{
    return sharedServer().port();
}

bool TestFolder::damage(const QString &File, const QString &Damage)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray head = f.read(18);
    // The page size is read as two bytes, low byte first: 00 then 20 (hex) give 32 * 256 = 8192.
    const qint64 page = qint64(quint8(head[16])) | (qint64(quint8(head[17])) << 8);
    const qint64 pages = f.size() / page;
    if (Damage.startsWith(QLatin1String("cut"))) {
        // Dividing before multiplying keeps the cut on a page boundary: 101 pages of 8192 give 50
        // * 8192 = 409600 bytes, and "cut inside" keeps 4096 more.
        const qint64 half = pages / 2 * page;
        return f.resize(Damage == QLatin1String("cut inside") ? half + page / 2 : half);
    }
    qint64 data = -1;
    // The search starts at the third page and does not stop at a match, so data ends as the last
    // page whose first byte is 5, or -1 when there is none.
    for (qint64 p = 2; p < pages; ++p) {
        f.seek(p * page);
        if (quint8(f.read(1)[0]) == 5)
            data = p;
    }
    if (data < 0 || !f.seek(data * page))
        return false;
    // Any other word than "zeros" fills the page with the byte A5; a short write counts as
    // failure.
    return f.write(Damage == QLatin1String("zeros") ? QByteArray(page, '\0')
                                                    : QByteArray(page, char(0xA5))) == page;
}
