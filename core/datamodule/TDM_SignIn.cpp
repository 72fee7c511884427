/*
 * Takes a user from a folder's file to an open session. TestMe runs its stages in a fixed order:
 * file check, connection, version gate, missing search indexes, company row, then the user, looked
 * for first by removable drive and next through the password function. A refusal puts its message
 * in SignInError and raises it, so each later stage can rely on the earlier ones having passed.
 * Callers outside reach this through DataModuleSession, which forwards to the global DM.
 */
#include "core/datamodule/TDM.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Connection.h"
#include "core/datamodule/FolderCheck.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SearchIndexes.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Drives.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

void setSignedOutCaptions()
{
    emit TSessionStatus::instance().userChanged(QStringLiteral("(Non connecté)"));
}

// One signal serves both offers: TestMe sends it for a damaged file and for a structure that is
// too old.
void showUpgradeCommand()
{
    emit TSessionStatus::instance().repairOffered(true);
}

// Gives 0 when the driver's code is empty or not a number: "-206" becomes -206, an empty text
// becomes 0.
int sqlCodeOf(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

// The database's own text comes first; Qt's combined text is used when that one is blank.
QString serverText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

} // namespace

void TDM::TestMe()
{
    emit folderCaptionChanged(DbName.toUpper() + QStringLiteral("   "));
    setSignedOutCaptions();
    // Cleared before a stage can fail, so a failed second attempt does not keep the previous
    // user's code.
    UserCode = 0;
    SignInError.clear();

    // A damaged file is told before the engine opens it (the engine would open it and say
    // nothing until a window reads a damaged page), and the repair is offered. Looked at only
    // while this program holds no connection of its own to it, whose pages it may not have
    // written yet.
    if (!Connected()) {
        // The check works on a file path, so it is made only when the target names no host.
        const DatabaseTarget target = ResolveDatabaseTarget(DbServer, DbFolder, DbName, DotDbExt);
        if (target.host.isEmpty()) {
            const QString refusal = FolderFileRefusal(CheckFolderFile(target.path));
            if (!refusal.isEmpty()) {
                showUpgradeCommand();
                SignInError = refusal;
                throw Exception(refusal);
            }
        }
    }

    if (!ConnectToDB(true))
        return;

    // The version gate. A folder whose company row cannot be read at all is not offered
    // the upgrade: the upgrade scripts need a company folder to work on.
    const auto refuse = [this](const QString &text, bool offerUpgrade) {
        // Ends in a throw on both paths, so nothing after a call to refuse runs. SignInError keeps
        // the exception's text for code that reads it later.
        CloseDataSets();
        if (offerUpgrade)
            showUpgradeCommand();
        SignInError = text;
        throw Exception(text);
    };
    {
        QSqlQuery q(SQLCon());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE"))) {
            const QSqlError e = q.lastError();
            // A structure error that does not mention DBVERSION is put down to the ENTREPRISE
            // table itself; one that mentions it means the column is missing. The first case
            // throws, so the same structure test can follow as a plain if.
            if (IsStructureError(serverText(e), sqlCodeOf(e)) &&
                !serverText(e).contains(QStringLiteral("DBVERSION"), Qt::CaseInsensitive))
                refuse(QStringLiteral("Ce fichier n'est pas un dossier de VORNA - Café, Restaurant : "
                                      "il ne contient pas la fiche de la société.\r") +
                           serverText(e),
                       false);
            if (IsStructureError(serverText(e), sqlCodeOf(e))) {
                // No version column: a structure older than any version that had one.
                DBVersion = 0;
            } else {
                refuse(QStringLiteral("La version du dossier ne peut pas être lue :\r") + serverText(e),
                       false);
            }
        } else if (!q.next()) {
            refuse(QStringLiteral("Le dossier ne contient pas encore la fiche de la société.\r"
                                  "Créez la société avec « Nouveau dossier »."),
                   false);
        } else {
            // A NULL version counts as 0, the same value as a missing column, and so meets the
            // same comparison below.
            DBVersion = q.value(0).isNull() ? 0 : q.value(0).toInt();
        }
    }
    // The two comparisons leave equality as the one way through. If 40 were required, 39 would get
    // message 2 and the upgrade offer, 41 message 3 without it.
    if (DBVersion < RequiredDBVersion) {
        CloseDataSets();
        showUpgradeCommand();
        SignInError = NumberedMessageText(2);
        RaiseNumberedMessage(2);
    }
    if (DBVersion > RequiredDBVersion) {
        CloseDataSets();
        SignInError = NumberedMessageText(3);
        RaiseNumberedMessage(3);
    }

    // A folder made before the search indexes gets them now, once.
    {
        // The progress display appears at the first caption reported, so a folder that reports
        // none shows nothing, and the closing call below is made only if it was opened.
        bool shown = false;
        AddMissingSearchIndexes(SQLCon(), {AttachmentId(I3C())}, [&shown](const QString &caption) {
            if (!shown)
                ShowSignInProgress();
            shown = true;
            SignInProgress(QStringLiteral("Mise à jour du dossier"), caption);
        });
        if (shown)
            CloseSignInProgress();
    }

    try {
        if (!Entreprise->Active())
            Entreprise->Open();
    } catch (const Exception &e) {
        refuse(QStringLiteral("La fiche de la société ne peut pas être lue :\r") + e.Message, false);
    }

    bool found = false;
    try {
        // False covers three cases: no key users, no readable removable volume, or no match. A
        // failed query arrives as an exception instead, and the upgrade is offered only if the
        // users' table has the wrong structure.
        found = SignInWithDriveKey();
    } catch (const EDatabaseError &e) {
        if (IsStructureError(e.Message, e.ErrorCode))
            refuse(NumberedMessageText(2) + QStringLiteral("\r\r(COMMERCIAUX : ") + e.Message + u')', true);
        refuse(QStringLiteral("La table des utilisateurs ne peut pas être lue :\r") + e.Message, false);
    }
    if (found) {
        // The year check reads Exercices, so it has to come after the data sets are opened.
        OpenDataSets();
        CheckCalendarYear();
        return;
    }
    // An empty std::function would throw bad_function_call, so it is tested before the call and
    // refused with a readable message.
    if (!SignInWithPasswordRoad) {
        CloseDataSets();
        SignInError = QStringLiteral("Aucun utilisateur ne peut se connecter à ce dossier : "
                                     "la saisie du mot de passe n'est pas disponible.");
        throw Exception(SignInError);
    }
    SignInWithPasswordRoad();
}

// Sets UserCode only on a match; on false it keeps the 0 given by TestMe.
bool TDM::SignInWithDriveKey()
{
    QSqlQuery q(SQLCon());
    q.setForwardOnly(true);
    // Only what the key comparison needs: the keys are drive serial numbers.
    if (!q.exec(QStringLiteral("SELECT CODE, MOTDEPASSE, P2\rFROM COMMERCIAUX\rWHERE NATURE=1"))) {
        const QSqlError e = q.lastError();
        throw EDatabaseError(serverText(e), sqlCodeOf(e));
    }
    struct Key {
        int code;
        QString main;
        QString second;
    };
    QList<Key> keys;
    while (q.next()) {
        // A NULL or zero P2 becomes an empty second key, which the comparison skips; otherwise the
        // number is compared as decimal text.
        const int p2 = q.value(2).isNull() ? 0 : q.value(2).toInt();
        keys.append({q.value(0).toInt(), q.value(1).toString(), p2 != 0 ? QString::number(p2) : QString()});
    }
    q.finish();
    if (keys.isEmpty())
        return false;

    // Each removable volume is read once; volumes in the order of their mount points.
    QList<QString> serials;
    for (const QString &root : Drives()->RemovableRoots()) {
        TDrives info;
        Drives()->ReadVolumeSerial(root, info);
        // Empty serials must stay out of the list: a NULL MOTDEPASSE reads as an empty string and
        // would match one.
        if (!info.NumSerie.isEmpty())
            serials.append(info.NumSerie);
    }
    if (serials.isEmpty())
        return false;
    // The first key user in the server's order whose key is present wins.
    for (const Key &k : keys) {
        // Users are the outer loop, so their order decides, not that of the drives. With drives A
        // and B plugged in, a first user keyed to B wins over a second keyed to A.
        for (const QString &serial : serials) {
            if (serial == k.main || (!k.second.isEmpty() && serial == k.second)) {
                UserCode = k.code;
                return true;
            }
        }
    }
    return false;
}

// Compares today's year with the current Exercices record and gives a notice without stopping the
// sign-in.
void TDM::CheckCalendarYear()
{
    if (!Exercices || !Exercices->Active() || Exercices->IsEmpty())
        return;
    if (QDate::currentDate().year() != Exercices->FieldByName(QStringLiteral("EXERCICE"))->AsInteger())
        SignInNotice(NumberedMessageText(1));
}

namespace
{
// The session as the main window and the home screen reach it.
class DataModuleSession final : public ISession
{
public:
    // DM is looked up at each call, so the session object may be registered before the data module
    // exists.
    void TestMe() override
    {
        if (DM)
            DM->TestMe();
    }
    void CloseDataSets() override
    {
        if (DM)
            DM->CloseDataSets();
    }
    bool Enregistre(const QString &ToWhere) override { return DM && DM->Enregistre(ToWhere); }
    QString GetRS() override { return DM ? DM->GetRS() : QString(); }
    QString LetGoUnanswered() override { return DM ? DM->LetGoUnanswered() : QString(); }
    bool ReopenFolder() override
    {
        if (!DM)
            return false;
        // With the data sets closed, the whole sign-in runs again and may throw; the flag is then
        // read afresh. With them open, only the connection is renewed and the user stays as is.
        if (!DataSetsOpen) {
            DM->TestMe();
            return DataSetsOpen;
        }
        return DM->ConnectToDB(false);
    }
};
} // namespace

void TDM::RegisterSignInServices()
{
    Service<ISession>::Register(std::make_shared<DataModuleSession>());
    FormRegistry::instance().registerObject(QStringLiteral("TDataG"),
                                            [](QObject *owner) -> QObject * { return new TDataG(owner); });
}

std::function<void()> SignInWithPasswordRoad;

// An active Agents data set is what counts as signed in; a missing EXERCICE column is treated like
// a NULL one. The leading :: on the last call selects the free function, since this member hides
// it by name.
void TDM::ApplyUserRights()
{
    TSignedInUser user;
    if (DM && DM->Agents && DM->Agents->Active()) {
        user.SignedIn = true;
        TField *pinned = DM->Agents->FindField(QStringLiteral("EXERCICE"));
        user.PinnedYearEmpty = !pinned || pinned->IsNull();
    }
    ::ApplyUserRights(MainWindowSurface(), user);
}
