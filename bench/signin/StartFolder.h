#pragma once

// What the start benches share: the copy of the benchmark folder the program is started on.

#include "bench/data/BenchFolder.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/StartUp.h"
#include "core/session/Passwords.h"
#include "platform/Registry.h"

#include <QDir>
#include <QSqlDatabase>

// A copy of the benchmark folder in Dir whose user User is an ordinary user of the current year
// signing in with Password, known to this workstation's settings (Dir/registry.ini, named in
// *Registry): the first-start help stays closed. Its path, empty when the folder cannot be had.
inline QString PrepareStartFolder(const QString &Dir, int User, const QString &Password, QString *Registry)
{
    const QString path = BenchFolder::copyTo(Dir);
    if (path.isEmpty())
        return path;
    BenchFolder::exec(path, {QStringLiteral("UPDATE COMMERCIAUX SET NATURE=0, COURANT=EXTRACT(YEAR FROM "
                                            "CURRENT_DATE) WHERE CODE=%1")
                                 .arg(User)});
    {
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("FBConnection"));
        SetUserPassword(QStringLiteral("FBConnection"), User, Password);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("FBConnection"));
    *Registry = QDir(Dir).filePath(QStringLiteral("registry.ini"));
    Registry::setFileName(*Registry);
    InitFileKinds();
    RememberFolder({QString(), Dir + QLatin1Char('/'), QStringLiteral("BENCH")});
    return path;
}
