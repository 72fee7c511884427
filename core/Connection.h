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
struct DatabaseLogin
{
    QString user;
    QString password;
};
DatabaseLogin DatabaseLoginSetting();

// The connection target of a folder: host (empty: this computer, opened embedded)
// and the database path on that host.
struct DatabaseTarget
{
    QString host;
    QString path;
};
DatabaseTarget ResolveDatabaseTarget(const QString &server, const QString &folder, const QString &name,
                                     const QString &dotExt);

// True when `server` names this computer (then the folder is local).
bool IsThisComputer(const QString &server);
