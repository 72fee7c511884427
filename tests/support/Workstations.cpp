/*
 * Plays both sides of a two-process test. In the test's process it prepares a database copy on a
 * private server, starts the same executable twice with environment variables that make each copy
 * a workstation, and judges how they ended. In a workstation, the static functions read those
 * variables. The processes talk through small files in a temporary meeting folder: empty marks to
 * meet, text files to leave word. The test reads or changes the database through a short-lived
 * connection of its own.
 */
#include "tests/support/Workstations.h"

#include "tests/support/TestFolder.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <csignal>
#include <cstdlib>

#include <unistd.h>
#include <vector>

namespace
{

// Set by Run() for its children and read back by the static functions. The first also decides
// whether a process is a workstation at all.
const char *const NameVariable = "VORNA_WORKSTATION";
const char *const FolderVariable = "VORNA_WORKSTATION_FOLDER";
const char *const ServerVariable = "VORNA_WORKSTATION_SERVER";
const char *const MeetingVariable = "VORNA_WORKSTATION_MEETING";

const QString Connection = QStringLiteral("workstations-test");

// Both sides build their paths here, so writer and reader agree: name "A" and kind ".told" give
// "A.told".
QString meetingFile(const QString &Folder, const QString &Name, const char *Kind)
{
    return QDir(Folder).filePath(Name + QLatin1String(Kind));
}

} // namespace

Workstations::Workstations() : m_server(std::make_unique<TestServer>())
{
    if (!m_server->unavailableReason().isEmpty())
        return;
    m_folderFile = m_server->folder() + QStringLiteral("DEMO.QVB");
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(m_folderFile);
    // The copy takes over the source's permissions, so a read-only source would leave a database
    // that cannot be written; the owner's rights are set explicitly.
    m_valid = QFile::copy(QDir::cleanPath(TestFolder::binDir() + QStringLiteral("../tests/DEMO.QVB")),
                          m_folderFile) &&
              QFile::setPermissions(m_folderFile, QFile::ReadOwner | QFile::WriteOwner);
}

// Runs before the members are destroyed, so the connection is dropped while the server object
// still exists. No QSqlDatabase handle may be alive here; throughServer() keeps its own local.
Workstations::~Workstations()
{
    if (QSqlDatabase::contains(Connection))
        QSqlDatabase::removeDatabase(Connection);
}

QString Workstations::unavailableReason() const
{
    return m_server->unavailableReason();
}

QString Workstations::Server() const
{
    return m_server->host();
}

bool Workstations::Run(const QMap<QString, QString> &Environment, QString *Said, const QStringList &Killed)
{
    // Replacing the folder deletes the previous run's, so old marks cannot let a new pair through
    // a meeting early. It also means Told() knows only the latest run.
    m_meeting = std::make_unique<QTemporaryDir>();
    if (!m_meeting->isValid())
        return false;
    std::vector<std::unique_ptr<QProcess>> stations;
    // Both are started before either is waited for: each one stands in Meet() until the other
    // arrives, so running them in turn would stall.
    for (const char *name : {"A", "B"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QLatin1String(NameVariable), QString::fromLatin1(name));
        e.insert(QLatin1String(FolderVariable), m_folderFile);
        e.insert(QLatin1String(ServerVariable), m_server->host());
        e.insert(QLatin1String(MeetingVariable), m_meeting->path());
        // Inserted last, so the caller's values win over inherited ones of the same name.
        for (auto it = Environment.cbegin(); it != Environment.cend(); ++it)
            e.insert(it.key(), it.value());
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        if (!p->waitForStarted())
            return false;
        stations.push_back(std::move(p));
    }
    bool all = true;
    const char *const names[] = {"A", "B"};
    for (size_t i = 0; i < stations.size(); ++i) {
        auto &p = stations[i];
        // Up to ten minutes for each. The result is kept apart because exit status and code mean
        // nothing for a process that is still running.
        const bool ended = p->waitForFinished(600000);
        const QString said = QString::fromLocal8Bit(p->readAll());
        const bool killed = Killed.contains(QLatin1String(names[i]));
        // QProcess reports death by a signal as CrashExit. A station listed in Killed that exits
        // normally therefore counts as failed.
        const bool asMeant = killed ? p->exitStatus() == QProcess::CrashExit
                                    : p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        if (!ended || !asMeant) {
            all = false;
            if (Said)
                *Said += said;
            // The test's own report cuts long messages: the workstation's is printed whole.
            fprintf(stderr, "%s\n", qPrintable(said));
        }
    }
    return all;
}

QString Workstations::Told(const QString &Name) const
{
    if (!m_meeting)
        return QString();
    QFile f(meetingFile(m_meeting->path(), Name, ".told"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

namespace
{
// Opens the test's connection through the server, runs Work on it, and closes it.
template <class F> auto throughServer(const QString &Folder, int Port, F &&Work)
{
    // Reuses the named connection after the first call; false keeps database() from opening it
    // before the settings below are made.
    QSqlDatabase db = QSqlDatabase::contains(Connection)
                          ? QSqlDatabase::database(Connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), Connection);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(Port);
    db.setDatabaseName(Folder);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(QStringLiteral("quillbrix"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
    // A failed open only warns. Work still runs, its query fails, and the caller gets an invalid
    // value or false.
    if (!db.isOpen() && !db.open())
        qWarning("workstations: %s", qPrintable(db.lastError().text()));
    db.transaction();
    // Work's query is local to it and so is gone before the commit and close; an active query
    // would get in their way.
    auto result = Work(db);
    db.commit();
    db.close();
    return result;
}
} // namespace

// First column of the first row; an invalid QVariant when the statement fails or finds no row.
QVariant Workstations::Value(const QString &Sql)
{
    return throughServer(m_folderFile, m_server->port(), [&Sql](QSqlDatabase &db) {
        QSqlQuery q(db);
        QVariant v;
        if (!q.exec(Sql))
            qWarning("workstations: %s\n%s", qPrintable(q.lastError().text()), qPrintable(Sql));
        else if (q.next())
            v = q.value(0);
        return v;
    });
}

bool Workstations::Exec(const QString &Sql)
{
    return throughServer(m_folderFile, m_server->port(), [&Sql](QSqlDatabase &db) {
        QSqlQuery q(db);
        const bool done = q.exec(Sql);
        if (!done)
            qWarning("workstations: %s\n%s", qPrintable(q.lastError().text()), qPrintable(Sql));
        return done;
    });
}

bool Workstations::IsWorkstation()
{
    return qEnvironmentVariableIsSet(NameVariable);
}

QString Workstations::Name()
{
    return qEnvironmentVariable(NameVariable);
}

// The marks stay for the whole run, so a second call would find both at once and not wait.
// Repeated meetings need Meet(Point) with a new name each time.
bool Workstations::Meet()
{
    const QString place = qEnvironmentVariable(MeetingVariable);
    QFile mine(meetingFile(place, Name(), ".ready"));
    if (!mine.open(QIODevice::WriteOnly))
        return false;
    mine.close();
    return Operator::WaitFor(
        [&place] { return QDir(place).entryList({QStringLiteral("*.ready")}).size() == 2; }, 120000);
}

// Looks for both names rather than counting files, since marks of other points lie in the same
// folder: point "start" needs "A.start.at" and "B.start.at".
bool Workstations::Meet(const QString &Point)
{
    const QString place = qEnvironmentVariable(MeetingVariable);
    QFile mine(meetingFile(place, Name() + QLatin1Char('.') + Point, ".at"));
    if (!mine.open(QIODevice::WriteOnly))
        return false;
    mine.close();
    return Operator::WaitFor(
        [&place, &Point] {
            return QFile::exists(meetingFile(place, QStringLiteral("A.") + Point, ".at")) &&
                   QFile::exists(meetingFile(place, QStringLiteral("B.") + Point, ".at"));
        },
        120000);
}

// Opening for writing truncates, so a later call replaces the earlier text. Empty text writes 0
// bytes and still succeeds.
bool Workstations::Tell(const QString &Text)
{
    QFile f(meetingFile(qEnvironmentVariable(MeetingVariable), Name(), ".told"));
    return f.open(QIODevice::WriteOnly) && f.write(Text.toUtf8()) >= 0;
}

// Empty while the other has told nothing, so the Tell() must come before the Meet() that both
// pass.
QString Workstations::Heard(const QString &Name)
{
    QFile f(meetingFile(qEnvironmentVariable(MeetingVariable), Name, ".told"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void Workstations::KillSelf()
{
    // SIGKILL gives no chance to flush, and buffered output would be missing from what Run()
    // collects.
    fflush(stdout);
    fflush(stderr);
    ::kill(::getpid(), SIGKILL);
    // Keeps the [[noreturn]] promise, as kill() is an ordinary function that may return.
    std::abort();
}

int Workstations::RunStation(int argc, char **argv, const std::function<int(int, char **)> &Tests)
{
    return Operator::RunOnServer(argc, argv, Tests, qEnvironmentVariable(FolderVariable),
                                 qEnvironmentVariable(ServerVariable));
}
