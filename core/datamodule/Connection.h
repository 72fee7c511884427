#pragma once

#include <QString>
#include <QStringList>

// Where a company database lives and how Firebird is reached.

// The path as the Firebird server expects it. A UNC-style path (two leading separators,
// server, share, rest) becomes "SERVER:share:/rest" when the share is a drive letter of a
// Windows server, "SERVER:/share/rest" otherwise; any other path is returned unchanged.
QString FirebirdDatabasePath(const QString &Path);

// The Firebird client library the connections load; raises the French refusal when it
// is not installed.
QString FirebirdClientPath();

// The user's local application-data folder, ending with "/".
QString LocalAppDataFolder();

// This computer's name.
QString ComputerName();

// The servers this workstation has used (there is no network browsing here): the names
// remembered under the folder key. Always returns false, as callers expect.
bool ListNetworkComputers(QStringList &Strings);
void RememberNetworkComputer(const QString &name);

// The database login. A setting of the workstation whose default is the original's;
// it is never shown or logged.
struct DatabaseLogin {
    QString user;
    QString password;
};
DatabaseLogin DatabaseLoginSetting();

// How long this workstation waits on the folder's server before it gives up, in seconds:
// settings of the workstation beside its login (PostWaitSeconds, StatementWaitSeconds,
// CloseWaitSeconds, ConnectWaitSeconds); the defaults below when unset. Only a folder reached
// through a server is bounded: an embedded one cannot stall.
struct ServerWaits {
    int Post = 15;       // a line rung, a record posted, a commit: the operator waits for each
    int Statement = 120; // a list or a report, which may be long
    int Close = 5;       // letting go of the folder (sign-out, quit)
    int Connect = 15;    // reaching the server
};
ServerWaits ServerWaitSettings();
// The French sentence for a limit: "15 secondes".
QString WaitInFrench(int Ms);

// Whether the server Host takes a connection to Path within Ms: not answered when it does not
// (a hung machine, a network that lets nothing through), where the client itself would wait
// three minutes; answered with the server's own words when it refuses, with none when it
// accepts. A folder of this computer is always answered.
struct ServerReach {
    bool answered = true;
    QString refusal;
};
ServerReach ReachServer(const QString &Host, const QString &Path, int Ms);

// The connection target of a folder: host (empty: this computer, opened embedded)
// and the database path on that host.
struct DatabaseTarget {
    QString host;
    QString path;
};
DatabaseTarget ResolveDatabaseTarget(const QString &server, const QString &folder, const QString &name,
                                     const QString &dotExt);

// True when `server` names this computer (then the folder is local).
bool IsThisComputer(const QString &server);

// The French sentence for a refusal of the database server, followed by the server's own
// words on a new line; the server's text alone when it is none of the known cases.
QString FrenchServerRefusal(const QString &serverText);

// True when the server's text says that the connection itself is gone (not a refusal of
// what was asked).
bool IsConnectionLost(const QString &serverText);

// Empty when the database file of folder + name + dotExt may be replaced; otherwise the
// French refusal: another workstation or another program has it open. The file is looked at
// both through the folder's server and on this computer.
QString FolderInUseRefusal(const QString &server, const QString &folder, const QString &name,
                           const QString &dotExt);

// Empty when `file` (a local file) opens as a company database of this program whose
// structure version is at most `maxVersion`; otherwise the French reason.
QString CompanyDatabaseRefusal(const QString &file, int maxVersion);

// Sets the database client up for this process, before its first connection: our
// connections offer a server only the SRP authentication (the legacy plugin sends a weak
// hash of the password to any server that asks for it). The connection time-out is the workstation's
// (ServerWaitSettings); the client's other settings stay the system's. Returns false when the client's
// settings were not found (left as they are).
bool PrepareDatabaseClient();
