/*
 * Finds out where a company database lives and which login opens it. ResolveDatabaseTarget joins
 * the file name, lets FirebirdDatabasePath recognise a server path and splits the result into host
 * and path, with an empty host for this computer. The servers used before and the login are read
 * from the Registry class under keys of their own.
 */
#include "core/Connection.h"

#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QDir>
#include <QHostInfo>
#include <QLibrary>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QSysInfo>

// A leading \\SRV\C\Data\x.fdb becomes SRV:C:/Data/x.fdb, and //SRV/data/x.fdb becomes
// SRV:/data/x.fdb.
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
        return Path;  // no share part: not a server path, leave it to the engine
    const QString server = rest1.left(i);
    const QString rest2 = rest1.mid(i + 1);
    int j = 0;
    while (j < rest2.size() && !isSep(rest2.at(j)))
        ++j;
    const QString share = rest2.left(j);
    QString tail = j < rest2.size() ? rest2.mid(j + 1) : QString();
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path such as ///x has no server name and is returned as it came.
    if (server.isEmpty() || share.isEmpty())
        return Path;
    if (share.size() == 1 && share.at(0).isLetter())
        return server + QLatin1Char(':') + share + QStringLiteral(":/") + tail;
    return server + QStringLiteral(":/") + share + QLatin1Char('/') + tail;
}

QString FirebirdClientPath()
{
    QLibrary lib(QStringLiteral("fbclient"), 2);
    // Both parts are needed: the client library itself and Qt's QIBASE driver built on it.
    if (!lib.load() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw Exception(QStringLiteral(
            "La bibliothèque FireBird client n'est pas installée.\rPensez à réinstaller le programme"));
    // QLibrary does not unload when it is destroyed, so the client stays loaded after the return.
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
            // Drops the two leading backslashes, so \\PC1 is listed as PC1. Shorter entries stay
            // as they are.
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
    // Values are numbered on from the list: with two known servers the new one is stored as S3.
    if (r.OpenKey(QString::fromLatin1(kServersKey), true))
        r.WriteString(QStringLiteral("S%1").arg(known.size() + 1), n);
}

DatabaseLogin DatabaseLoginSetting()
{
    Registry r;
    DatabaseLogin login{QStringLiteral("sysdba"), QStringLiteral("quillbrix")};
    if (r.OpenKey(QStringLiteral("Software/ZQ/QVK/Database"), false)) {
        // User and password are looked up separately, so either can be set while the other keeps
        // its default.
        if (r.ValueExists(QStringLiteral("User")))
            login.user = r.ReadString(QStringLiteral("User"));
        if (r.ValueExists(QStringLiteral("Password")))
            login.password = r.ReadString(QStringLiteral("Password"));
    }
    return login;
}

bool IsThisComputer(const QString &server)
{
    const QString s = server.trimmed();
    // No server name means this computer.
    if (s.isEmpty())
        return true;
    return s.compare(ComputerName(), Qt::CaseInsensitive) == 0;
}

DatabaseTarget ResolveDatabaseTarget(const QString &server, const QString &folder, const QString &name,
                                     const QString &dotExt)
{
    DatabaseTarget t;
    // Nothing is put between the parts, so folder has to end with its separator and dotExt has to
    // start with its dot.
    const QString full = folder + name + dotExt;
    const QString mapped = FirebirdDatabasePath(full);
    if (mapped != full) {
        // A UNC-style folder carries its own server.
        const int colon = mapped.indexOf(QLatin1Char(':'));
        // The first colon ends the host, as a drive letter brings a second one: SRV:C:/Data/x.fdb
        // gives SRV and C:/Data/x.fdb. The server argument is not used here.
        t.host = mapped.left(colon);
        t.path = mapped.mid(colon + 1);
    } else {
        t.host = IsThisComputer(server) ? QString() : server.trimmed();
        t.path = full;
    }
    // Catches a server path that names this very computer, which then counts as local too.
    if (IsThisComputer(t.host))
        t.host.clear();
    return t;
}
