#include "core/datamodule/TDM.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Archive.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/QuitSignals.h"
#include "platform/data/StallWatch.h"

#include <QSqlError>

namespace
{

QSqlDatabase connectionNamed(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    return QSqlDatabase::database(name, false);
}

// The server's own words, without anything of the login.
QString refusalText(const QSqlDatabase &db)
{
    const QSqlError e = db.lastError();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("La connexion à la base de données a été refusée.");
    return text;
}

} // namespace

QSqlDatabase TDM::SQLCon() const
{
    return QSqlDatabase::database(SQLConName, false);
}

QSqlDatabase TDM::I3C() const
{
    return QSqlDatabase::database(I3CName, false);
}

bool TDM::Connected() const
{
    return SQLCon().isOpen() && I3C().isOpen();
}

void TDM::CloseConnections()
{
    for (const QString &name : {SQLConName, I3CName}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
    }
}

bool TDM::ConnectToDB(bool WithServer)
{
    Q_UNUSED(WithServer);
    const DatabaseTarget target = ResolveDatabaseTarget(DbServer, DbFolder, DbName, DotDbExt);
    // Raises before anything is touched when the client library is missing.
    FirebirdClientPath();

    CloseConnections();
    const DatabaseLogin login = DatabaseLoginSetting();
    for (const QString &name : {SQLConName, I3CName}) {
        QSqlDatabase db = connectionNamed(name);
        db.setHostName(target.host);
        db.setDatabaseName(target.path);
        db.setUserName(login.user);
        db.setPassword(login.password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + ServerCharSet);
        StallWatch::Note(db);
    }
    emit folderCaptionChanged(QStringLiteral("Ouvrir un dossier  "));

    bool ok = true;
    QString failure;
    for (const QString &name : {SQLConName, I3CName}) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.open()) {
            failure = refusalText(db);
            ok = false;
            break;
        }
    }
    if (!ok) {
        // Half a connection is no connection: callers treat false as no folder open.
        CloseConnections();
        ShowMsg(FrenchServerRefusal(failure));
    } else {
        QuitSignals::reclaim();
        EndLeftOverBackup(SQLCon());
    }
    emit folderCaptionChanged(DbName.toUpper() + QStringLiteral("  "));
    return ok;
}
