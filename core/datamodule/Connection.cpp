#include "core/datamodule/Connection.h"

#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/data/StallWatch.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

QString FirebirdDatabasePath(const QString &Path)
{
    auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    if (Path.size() < 2 || !isSep(Path.at(0)) || !isSep(Path.at(1)))
        return Path;
    const QString rest1 = Path.mid(2);
    int i = 0;
    while (i < rest1.size() && !isSep(rest1.at(i)))
        ++i;
    if (i >= rest1.size())
        return Path; // no share part: not a server path, leave it to the engine
    const QString server = rest1.left(i);
    const QString rest2 = rest1.mid(i + 1);
    int j = 0;
    while (j < rest2.size() && !isSep(rest2.at(j)))
        ++j;
    const QString share = rest2.left(j);
    QString tail = j < rest2.size() ? rest2.mid(j + 1) : QString();
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (server.isEmpty() || share.isEmpty())
        return Path;
    if (share.size() == 1 && share.at(0).isLetter())
        return server + QLatin1Char(':') + share + QStringLiteral(":/") + tail;
    return server + QStringLiteral(":/") + share + QLatin1Char('/') + tail;
}

QString FirebirdClientPath()
{
    QLibrary lib(QStringLiteral("fbclient"), 2);
    if (!lib.load() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw Exception(QStringLiteral(
            "La bibliothèque FireBird client n'est pas installée.\rPensez à réinstaller le programme"));
    const QString path = lib.fileName();
    return path;
}

QString LocalAppDataFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share");
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

static const char *kServersKey = "Software/ZQ/QVK/Servers";

bool ListNetworkComputers(QStringList &Strings)
{
    Strings.clear();
    Registry r;
    if (r.OpenKey(QString::fromLatin1(kServersKey), false)) {
        for (const QString &name : r.GetValueNames()) {
            QString s = r.ReadString(name);
            if (s.size() >= 4 && s.startsWith(QStringLiteral("\\\\")))
                s = s.mid(2);
            if (!s.isEmpty() && !Strings.contains(s, Qt::CaseInsensitive))
                Strings << s;
        }
    }
    return false;
}

void RememberNetworkComputer(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || IsThisComputer(n))
        return;
    QStringList known;
    ListNetworkComputers(known);
    if (known.contains(n, Qt::CaseInsensitive))
        return;
    Registry r;
    if (r.OpenKey(QString::fromLatin1(kServersKey), true))
        r.WriteString(QStringLiteral("S%1").arg(known.size() + 1), n);
}

DatabaseLogin DatabaseLoginSetting()
{
    Registry r;
    DatabaseLogin login{QStringLiteral("sysdba"), QStringLiteral("quillbrix")};
    if (r.OpenKey(QStringLiteral("Software/ZQ/QVK/Database"), false)) {
        if (r.ValueExists(QStringLiteral("User")))
            login.user = r.ReadString(QStringLiteral("User"));
        if (r.ValueExists(QStringLiteral("Password")))
            login.password = r.ReadString(QStringLiteral("Password"));
    }
    return login;
}

ServerWaits ServerWaitSettings()
{
    ServerWaits w;
    Registry r;
    if (r.OpenKey(QStringLiteral("Software/ZQ/QVK/Database"), false)) {
        // A limit of nothing or less would cut every call: the default then.
        const auto read = [&r](const char *name, int def) {
            const int v = r.ReadInteger(QLatin1String(name), def);
            return v > 0 ? v : def;
        };
        w.Post = read("PostWaitSeconds", w.Post);
        w.Statement = read("StatementWaitSeconds", w.Statement);
        w.Close = read("CloseWaitSeconds", w.Close);
        w.Connect = read("ConnectWaitSeconds", w.Connect);
    }
    return w;
}

QString WaitInFrench(int Ms)
{
    const int seconds = std::max(1, (Ms + 500) / 1000);
    return seconds == 1 ? QStringLiteral("1 seconde") : QStringLiteral("%1 secondes").arg(seconds);
}

bool IsThisComputer(const QString &server)
{
    const QString s = server.trimmed();
    if (s.isEmpty())
        return true;
    return s.compare(ComputerName(), Qt::CaseInsensitive) == 0;
}

DatabaseTarget ResolveDatabaseTarget(const QString &server, const QString &folder, const QString &name,
                                     const QString &dotExt)
{
    DatabaseTarget t;
    const QString full = folder + name + dotExt;
    const QString mapped = FirebirdDatabasePath(full);
    if (mapped != full) {
        // A UNC-style folder carries its own server.
        const int colon = mapped.indexOf(QLatin1Char(':'));
        t.host = mapped.left(colon);
        t.path = mapped.mid(colon + 1);
    } else {
        t.host = IsThisComputer(server) ? QString() : server.trimmed();
        t.path = full;
    }
    if (IsThisComputer(t.host))
        t.host.clear();
    return t;
}

namespace
{

struct RefusalCase {
    QStringList serverWords;
    const char *french;
    // The network's refusals say nothing more to an operator than the French sentence: the
    // engine's English is left out of them.
    bool withServerText = true;
};

// First match wins: a lost connection is told before a database shut down by its owner.
const QList<RefusalCase> &refusalCases()
{
    static const QList<RefusalCase> cases = {
        {{QStringLiteral("Error reading data from the connection"),
          QStringLiteral("Error writing data to the connection"), QStringLiteral("connection shutdown"),
          QStringLiteral("connection lost"), QStringLiteral("Connection reset by peer"),
          QStringLiteral("Broken pipe")},
         "La connexion au serveur de la base de données a été perdue.",
         false},
        {{QStringLiteral("Unable to complete network request to host"),
          QStringLiteral("Failed to establish a connection"), QStringLiteral("Failed to locate host machine"),
          QStringLiteral("Connection refused")},
         "Le serveur de la base de données ne répond pas ou refuse la connexion : vérifiez son nom, qu'il "
         "est "
         "allumé et que Firebird y fonctionne.",
         false},
        {{QStringLiteral("is not a valid database"), QStringLiteral("File size is less than expected"),
          QStringLiteral("unsupported on-disk structure"), QStringLiteral("Wrong ODS version")},
         "Ce fichier n'est pas une base de données de ce programme, ou il est endommagé."},
        {{QStringLiteral("read-only database"), QStringLiteral("Permission denied"),
          QStringLiteral("Read-only file system")},
         "Ce dossier est en lecture seule : il ne peut pas être ouvert pour y travailler sur ce poste."},
        {{QStringLiteral("Database already opened with engine instance"), QStringLiteral("lock time-out"),
          QStringLiteral("Device or resource busy"), QStringLiteral("database is in use")},
         "Ce dossier est déjà ouvert par un autre programme ou par un serveur de bases de données sur cet "
         "ordinateur : ouvrez-le par ce serveur, ou fermez l'autre programme."},
        {{QStringLiteral("No such file or directory"), QStringLiteral("Error while trying to open file")},
         "Le fichier de ce dossier est introuvable : il a été déplacé, renommé ou supprimé."},
        {{QStringLiteral("user name and password are not defined")},
         "Le serveur de la base de données refuse l'identifiant de connexion de ce poste."},
        {{QStringLiteral("shutdown")}, "Ce dossier a été fermé sur le serveur par son administrateur."},
    };
    return cases;
}

QSqlDatabase embeddedOrServer(const QString &connectionName, const QString &host, const QString &path)
{
    const DatabaseLogin login = DatabaseLoginSetting();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setHostName(host);
    db.setDatabaseName(path);
    db.setUserName(login.user);
    db.setPassword(login.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
    return db;
}

QString serverWords(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// Runs `work` on a connection of its own to host:path, removed afterwards. False with the
// server's words when the connection is refused.
bool withConnection(const QString &host, const QString &path, QString &refusal,
                    const std::function<void(QSqlDatabase &)> &work)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("vorna-check-%1").arg(counter.fetchAndAddRelaxed(1));
    bool opened = false;
    {
        QSqlDatabase db = embeddedOrServer(name, host, path);
        opened = db.open();
        if (opened) {
            work(db);
            db.close();
        } else {
            refusal = serverWords(db.lastError());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

bool heldElsewhere(const QString &serverText)
{
    for (const char *w : {"Database already opened with engine instance", "lock time-out",
                          "Device or resource busy", "database is in use"})
        if (serverText.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

ServerReach ReachServer(const QString &Host, const QString &Path, int Ms)
{
    if (Host.trimmed().isEmpty())
        return {};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A server that says nothing is found so without the client, which would hold a thread
    // (and the program's exit after it) for minutes. One that refuses at once (nothing listens,
    // no such computer) is asked through the client, for its own words.
    const bool answers = StallWatch::ServerAnswers(Host, -1, Path, Ms);
    const int spent =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    if (!answers && spent >= Ms)
        return {false, QString()};
    Ms = std::max(1, Ms - spent);
    // The attempt runs on a thread of its own, with a connection of its own, and is left to
    // end by itself when the server does not answer in time: the client gives it up later.
    struct Attempt {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        QString refusal;
    };
    auto attempt = std::make_shared<Attempt>();
    static QAtomicInt counter;
    const QString name = QStringLiteral("vorna-reach-%1").arg(counter.fetchAndAddRelaxed(1));
    std::thread([attempt, name, Host, Path] {
        QString refusal;
        {
            QSqlDatabase db = embeddedOrServer(name, Host, Path);
            if (db.open())
                db.close();
            else
                refusal = serverWords(db.lastError());
        }
        QSqlDatabase::removeDatabase(name);
        std::lock_guard<std::mutex> guard(attempt->lock);
        attempt->done = true;
        attempt->refusal = refusal;
        attempt->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(attempt->lock);
    if (!attempt->ended.wait_for(guard, std::chrono::milliseconds(Ms), [&attempt] { return attempt->done; }))
        return {false, QString()};
    return {true, attempt->refusal};
}

QString FrenchServerRefusal(const QString &serverText)
{
    const QString text = serverText.trimmed();
    for (const RefusalCase &c : refusalCases())
        for (const QString &w : c.serverWords)
            if (text.contains(w, Qt::CaseInsensitive))
                return QString::fromUtf8(c.french) +
                       (text.isEmpty() || !c.withServerText ? QString() : QLatin1Char('\r') + text);
    return text;
}

bool IsConnectionLost(const QString &serverText)
{
    return !refusalCases().isEmpty() &&
           std::any_of(refusalCases().first().serverWords.cbegin(), refusalCases().first().serverWords.cend(),
                       [&](const QString &w) { return serverText.contains(w, Qt::CaseInsensitive); });
}

QString FolderInUseRefusal(const QString &server, const QString &folder, const QString &name,
                           const QString &dotExt)
{
    const QString inUse = QStringLiteral(
        "D'autres postes utilisent ce dossier : il ne peut pas être remplacé tant qu'ils y sont "
        "connectés.\rFermez le programme sur ces postes, puis recommencez.");
    int others = 0;
    auto countOthers = [&others](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                  "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")) &&
            q.next())
            others += q.value(0).toInt();
    };
    // Only a file that is no usable database may be replaced without looking further.
    auto judge = [&](const QString &refusal) {
        if (heldElsewhere(refusal))
            return inUse;
        for (const char *w : {"is not a valid database", "File size is less than expected",
                              "unsupported on-disk structure", "Wrong ODS version"})
            if (refusal.contains(QLatin1String(w), Qt::CaseInsensitive))
                return QString();
        return QStringLiteral("Le dossier en place n'a pas pu être vérifié : il n'est pas remplacé.\r") +
               FrenchServerRefusal(refusal);
    };
    QString refusal;
    const QString local = folder + name + dotExt;
    const DatabaseTarget target = ResolveDatabaseTarget(server, folder, name, dotExt);
    if (QFileInfo(local).isFile()) {
        // On this computer. A server holding the file keeps the engine out, and the client
        // then goes through that server, where every workstation connected is listed.
        if (!withConnection(QString(), local, refusal, countOthers))
            return judge(refusal);
    } else if (target.path != local && !target.host.isEmpty()) {
        // A folder of another computer, reached through its server.
        if (!withConnection(target.host, target.path, refusal, countOthers))
            return judge(refusal);
    }
    return others > 0 ? inUse : QString();
}

QString CompanyDatabaseRefusal(const QString &file, int maxVersion)
{
    const QString notOurs = QStringLiteral("La copie ne contient pas un dossier de ce programme, ou elle est "
                                           "endommagée : elle est refusée.");
    QString refusal;
    bool hasCompanyTable = false;
    int version = 0;
    const bool opened = withConnection(QString(), file, refusal, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ENTREPRISE'")) &&
            q.next())
            hasCompanyTable = q.value(0).toInt() == 1;
        if (hasCompanyTable && q.exec(QStringLiteral("SELECT MAX(DBVERSION) FROM ENTREPRISE")) && q.next())
            version = q.value(0).toInt();
        else
            hasCompanyTable = false;
    });
    if (!opened)
        return notOurs + QLatin1Char('\r') + refusal;
    if (!hasCompanyTable)
        return notOurs;
    if (version > maxVersion)
        return QStringLiteral(
                   "La copie contient un dossier d'une version plus récente du programme (version %1) "
                   ": elle est refusée.")
            .arg(version);
    return QString();
}

// Links into Dir the character sets' module of the engine whose settings are in System: the
// engine's folder is System itself on a plain install, else the one the client library ships
// with (Debian keeps the settings in /etc and the modules beside the library).
static void linkEngineModules(const QString &System, const QString &Dir)
{
    QStringList roots{System};
    // Where the loader found the client: the file that holds one of its functions.
    QLibrary client(QStringLiteral("fbclient"), 2);
    Dl_info where{};
    if (const QFunctionPointer f = client.resolve("isc_attach_database");
        f && ::dladdr(reinterpret_cast<void *>(f), &where) && where.dli_fname)
        roots << QFileInfo(QFile::decodeName(where.dli_fname))
                         .canonicalFilePath()
                         .section(QLatin1Char('/'), 0, -2) +
                     QStringLiteral("/firebird/3.0");
    const QString link = Dir + QStringLiteral("/intl");
    for (const QString &root : roots) {
        const QString module = root + QStringLiteral("/intl");
        if (!QFileInfo(module + QStringLiteral("/fbintl.conf")).exists() &&
            !QFileInfo(module + QStringLiteral("/libfbintl.so")).exists())
            continue;
        if (QFileInfo(link).symLinkTarget() == QFileInfo(module).absoluteFilePath())
            return;
        QFile::remove(link);
        QFile::link(module, link);
        return;
    }
}

bool PrepareDatabaseClient()
{
    static int prepared = -1;
    if (prepared >= 0)
        return prepared == 1;
    prepared = 0;
    // The client reads its settings from the folder FIREBIRD names: ours includes the
    // system's settings and narrows the authentication; every other file is the system's.
    const QString system = qEnvironmentVariableIsSet("FIREBIRD") ? qEnvironmentVariable("FIREBIRD")
                                                                 : QStringLiteral("/etc/firebird/3.0");
    if (!QFileInfo(system + QStringLiteral("/firebird.conf")).isFile())
        return false;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return false;
    const QString dir = runtime + QStringLiteral("/vorna-firebird");
    const QFileInfo info(dir);
    if (info.exists() && (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()))
        return false;
    if (!info.exists() && !QDir().mkpath(dir))
        return false;
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    const QDir source(system);
    for (const QFileInfo &f : source.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (f.fileName() == QLatin1String("firebird.conf"))
            continue;
        // Left alone when already right: another instance may be reading it right now.
        const QString link = dir + QLatin1Char('/') + f.fileName();
        if (QFileInfo(link).symLinkTarget() == f.absoluteFilePath())
            continue;
        QFile::remove(link);
        QFile::link(f.absoluteFilePath(), link);
    }
    // The engine looks for its character sets' module under the folder FIREBIRD names, which is
    // now ours: without it every attachment logs a failed load and the sets beyond the built-in
    // ones (WIN1252, ISO8859_1 ...) are "not installed". The module is the system's, in the
    // engine's own folder beside the client library.
    linkEngineModules(system, dir);
    // A server that takes the connection and never answers (a hung machine) is given up after
    // the workstation's limit instead of the client's three minutes.
    const QByteArray settings =
        "include " + QFile::encodeName(source.absoluteFilePath(QStringLiteral("firebird.conf"))) +
        "\nAuthClient = Srp256, Srp\nConnectTimeout = " + QByteArray::number(ServerWaitSettings().Connect) +
        "\n";
    const QString confPath = dir + QStringLiteral("/firebird.conf");
    QFile current(confPath);
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != settings) {
        QSaveFile conf(confPath);
        if (!conf.open(QIODevice::WriteOnly) || conf.write(settings) != settings.size() || !conf.commit())
            return false;
    }
    qputenv("FIREBIRD", QFile::encodeName(dir));
    prepared = 1;
    return true;
}
