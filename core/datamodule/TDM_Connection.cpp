#include "core/datamodule/TDM.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/TDM_Archive.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/QuitSignals.h"
#include "platform/ServerLoss.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/SideCounts.h"
#include "platform/data/StallWatch.h"

#include <QSqlError>

#include <utility>

namespace
{

// The lost servers told when the folder was last opened.
int lossesToldAtConnect = 0;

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

// The one message of a server that does not answer when the folder is opened again (after a
// sign-out that the server did not answer either, the folder was let go on this side).
QString SilentServerText(bool ClosedUnanswered, int Ms)
{
    QString text = QStringLiteral("Le serveur de la base de données ne répond pas (aucune réponse en %1)")
                       .arg(WaitInFrench(Ms));
    if (ClosedUnanswered)
        text += QStringLiteral(" : le dossier a été fermé sur ce poste sans sa réponse.\rLes tickets et "
                               "les saisies enregistrés avant restent dans le dossier, sur le serveur.");
    else
        text += QStringLiteral(" : le dossier n'est pas ouvert.");
    return text + QStringLiteral("\rVérifiez que le serveur est allumé et relié au réseau, puis rouvrez le "
                                 "dossier depuis l'écran d'accueil.");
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

QString TDM::LetGoUnanswered() const
{
    // A server lost while the folder was in use was told then, with what the folder keeps.
    if (!m_closedUnanswered || ServerLossesTold() != lossesToldAtConnect)
        return QString();
    return SilentServerText(true, StallWatch::CloseTimeoutMs);
}

bool TDM::Connected() const
{
    return SQLCon().isOpen() && I3C().isOpen();
}

void TDM::CloseConnections()
{
    for (const QString &name : {SQLConName, I3CName}) {
        if (QSqlDatabase::contains(name)) {
            // The lists' counts attach to the folder too: let go of before it.
            SideCounts::Release(name);
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (!db.isOpen())
                continue;
            // A server that stopped answering would hold the goodbye for ever (sign-out, quit):
            // past the limit the connection is dropped on this side, and the folder is let go
            // all the same.
            StallWatch bounded(name, StallWatch::CloseTimeoutMs);
            CommittedReads::Release(name);
            db.close();
            if (bounded.Cut())
                m_closedUnanswered = true;
        }
    }
    StallWatch::TakeCut();
}

bool TDM::ConnectToDB(bool WithServer)
{
    Q_UNUSED(WithServer);
    ConnectionError.clear();
    const DatabaseTarget target = ResolveDatabaseTarget(DbServer, DbFolder, DbName, DotDbExt);
    // Raises before anything is touched when the client library is missing.
    FirebirdClientPath();

    CloseConnections();
    // The workstation's limits, read again at each connection (they may have been changed).
    const ServerWaits waits = ServerWaitSettings();
    StallWatch::TimeoutMs = waits.Post * 1000;
    StallWatch::StatementTimeoutMs = waits.Statement * 1000;
    StallWatch::CloseTimeoutMs = waits.Close * 1000;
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
    // A server that takes the connection and says nothing would hold the window for minutes:
    // it is asked first, within the limit, and a refusal is told as it came.
    const ServerReach reach = ReachServer(target.host, target.path, waits.Connect * 1000);
    const bool silent = !reach.answered;
    if (silent || !reach.refusal.isEmpty()) {
        failure = reach.refusal;
        ok = false;
    }
    for (const QString &name : {SQLConName, I3CName}) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!ok)
            break;
        if (!db.open()) {
            failure = refusalText(db);
            ok = false;
        }
    }
    const bool closedUnanswered = std::exchange(m_closedUnanswered, false);
    if (!ok) {
        // Half a connection is no connection: callers treat false as no folder open.
        CloseConnections();
        m_closedUnanswered = false;
        ConnectionError =
            silent ? SilentServerText(closedUnanswered, waits.Connect * 1000) : FrenchServerRefusal(failure);
        emit TSessionStatus::instance().notice(ConnectionError);
    } else {
        lossesToldAtConnect = ServerLossesTold();
        ServerLossMended();
        QuitSignals::reclaim();
        EndLeftOverBackup(SQLCon());
    }
    emit folderCaptionChanged(DbName.toUpper() + QStringLiteral("  "));
    return ok;
}
