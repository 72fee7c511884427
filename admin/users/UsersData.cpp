/*
 * Edits the users' rows of COMMERCIAUX through one dataset, together with the restriction rows
 * kept for each user in other tables. The constructor builds the dataset, its event handlers and
 * the picker lists; Open must follow before there is a current row to work on. Rights, report
 * rights and lock delays only change fields of that row and wait for its Post, whereas a
 * restriction is written by SQL at once. Copying goes through a stored procedure, after which the
 * rows are read again.
 */
#include "admin/users/UsersData.h"

#include "admin/ReportFiles.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Every column the window handles; the password columns are left out on purpose.
const char *const UsersSql = "SELECT CODE, COMMERCIAL, TEL, EXERCICE, IP, V1, V2, V3, V4, V5, V6, V7, "
                             "IMPRESSIONS, NATURE, CAISSE, MP, DEPOT, TFACTURE, TENTREES, TLIVRAISONS, "
                             "TCOMMANDES, BLOCAGE, BLOCAGE_BL, CB, CX, FX, TX, DX, AFFECTATION, ACX, FCX, "
                             "DCX, AFX, FFX, DFX, INUSE, COURANT\nFROM COMMERCIAUX\nWHERE (NATURE<>2)";

// Names go into the SQL text as they stand, so they must stay constants. The user column is not
// here because it is UID in each of these tables.
struct RestrictionTable {
    const char *Table;
    const char *ItemColumn;
    const char *TagColumn; // nullptr: the table has no tag
};

// rNatures leaves the switch for the last return, which also gives a value outside the enum a
// table.
RestrictionTable tableOf(TUsersData::Restriction kind)
{
    switch (kind) {
    case TUsersData::rCaisses:
        return {"CC", "CAISSE", nullptr};
    case TUsersData::rRegions:
        return {"RX", "REGION", "NATURE"};
    case TUsersData::rPrefixes:
        return {"PREFIXES", "PFX", "DOCUMENT"};
    case TUsersData::rAffectations:
        return {"AFFECTATIONS", "DESTINATION", nullptr};
    case TUsersData::rNatures:
        break;
    }
    return {"CTX", "TX", nullptr};
}

// The values are bound by position afterwards, in the order of the question marks.
QSqlQuery prepared(const QString &sql)
{
    QSqlQuery q(DM->SQLCon());
    if (!q.prepare(sql))
        throw Exception(q.lastError().text());
    return q;
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw Exception(q.lastError().text());
}

} // namespace

TUsersData::TUsersData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet t =
        AddDataSet(QStringLiteral("Users"), QString::fromLatin1(UsersSql), TDM::ppMasterData, false);
    QUsers = t.Query;
    Users = t.Data;
    dsUsers = t.Source;
    // CODE starts at 1, which is also the administrator's code, so the code of a row being entered
    // says nothing until it is posted. Methods that depend on it test Inserting() as well.
    Users->OnNewRecord = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
        for (const char *f : {"TENTREES", "CB", "CX", "FX", "TX", "DX", "AFFECTATION", "INUSE"})
            D->FieldByName(QString::fromLatin1(f))->setAsInteger(1);
        for (const char *f : {"TLIVRAISONS", "TCOMMANDES", "V1", "V2", "V3", "V4", "V5", "V6", "V7"})
            D->FieldByName(QString::fromLatin1(f))->setAsInteger(0);
    };
    // Runs for edits and new users alike; throwing here stops the post.
    Users->BeforePost = [](TDataSet *D) {
        if (D->FieldByName(QStringLiteral("COMMERCIAL"))->AsString().trimmed().isEmpty())
            throw Exception(QStringLiteral("Le nom de l'utilisateur est obligatoire."));
        // The defaults below are for new users only, and need the signed-in agents' dataset open
        // to copy from.
        if (D->State() != dsInsert || !DM || !DM->Agents || !DM->Agents->Active())
            return;
        for (const char *f : {"MP", "CAISSE"}) {
            TField *field = D->FieldByName(QString::fromLatin1(f));
            // Only a null is filled, so a value already entered is kept.
            if (field->IsNull())
                field->setValue(DM->Agents->FieldByName(QString::fromLatin1(f))->Value());
        }
        // A new user works in the year the administrator has open, as the sign-in would
        // otherwise open a year of its own choosing with a notice at every sign-in.
        TField *courant = D->FieldByName(QStringLiteral("COURANT"));
        if (courant->IsNull() && CurrentYear > 0)
            courant->setAsInteger(CurrentYear);
    };
    // The lists belong to this object through their parent and stay closed until Open.
    const auto list = [this](const char *Name, const char *Sql) {
        auto *d = new TSimpleDataSet(this);
        d->setObjectName(QString::fromLatin1(Name));
        d->setConnectionName(TDM::SQLConName);
        d->setCommandText(QString::fromLatin1(Sql));
        return d;
    };
    // The "none" rows are no limit: an empty picker is.
    Secteurs = list("Secteurs", "SELECT CODE, SECTEUR FROM SECTEURS ORDER BY SECTEUR");
    FamillesTiers = list("FamillesTiers",
                         "SELECT CODE, LIBELLE FROM FT WHERE CODE NOT IN (0, 2147483647) ORDER BY LIBELLE");
    Decoupages =
        list("Decoupages", "SELECT CODE, DECOUPAGE FROM DECOUPAGE WHERE CODE<>2147483647 ORDER BY DECOUPAGE");
    // Both paths throw, so a Delete on the dataset never reaches the row; SoftDelete does the work
    // through an ordinary post.
    Users->BeforeDelete = [](TDataSet *D) {
        if (D->FieldByName(QStringLiteral("CODE"))->AsInteger() == 1)
            throw Exception(QStringLiteral("Impossible de supprimer l'administrateur."));
        // Users are never removed: the soft delete marks them.
        throw EAbort();
    };
}

void TUsersData::CheckAdministrator()
{
    if (!IsAdmin())
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité."));
}

void TUsersData::Open()
{
    // Wrapping AfterPost again at each Open would refresh the shared list once more per call,
    // hence the flag. The handler found there is kept and runs before the refresh.
    if (!m_wired) {
        WirePostingHandlers();
        // The shared list of users (the pickers of who made a document) learns of the change
        // once it is written.
        Users->AfterPost = [saved = Users->AfterPost](TDataSet *D) {
            if (saved)
                saved(D);
            if (DM && DM->Users && DM->Users->Active())
                TDM::RefreshDataSet(DM->Users);
        };
        m_wired = true;
    }
    // Closed first so that a repeated Open shows rows added to these tables since.
    for (TSimpleDataSet *l : {Secteurs, FamillesTiers, Decoupages}) {
        l->Close();
        l->Open();
    }
    QUsers->setConnectionName(TDM::SQLConName);
    Users->setIndexFieldNames(QStringLiteral("COMMERCIAL"));
    Users->Open();
}

// 0 stands for no current user, and callers stop on it.
int TUsersData::CurrentCode() const
{
    return Users->Active() && !Users->IsEmpty() ? Users->FieldByName(QStringLiteral("CODE"))->AsInteger() : 0;
}

bool TUsersData::Inserting() const
{
    return Users->State() == dsInsert;
}

// For 305, Word is 3 and Bit is 4, so the right is in V3. 731 gives the last position, word 7 and
// bit 30; 700 gives bit -1 and 132 gives bit 31, both refused. Word and Bit are set even when the
// result is false.
bool TUsersData::RightPosition(int N, int &Word, int &Bit)
{
    Word = N / 100;
    Bit = N % 100 - 1;
    return Word >= 1 && Word <= 7 && Bit >= 0 && Bit <= 30;
}

// Reads the field of the row, so a change made by SetRight shows before it is posted.
bool TUsersData::Right(int N) const
{
    int word = 0, bit = 0;
    if (!RightPosition(N, word, bit) || !Users->Active() || Users->IsEmpty())
        return false;
    const int value = Users->FieldByName(QStringLiteral("V%1").arg(word))->AsInteger();
    return IntToBits(value)[bit];
}

void TUsersData::SetRight(int N, bool On)
{
    int word = 0, bit = 0;
    if (!RightPosition(N, word, bit) || !Users->Active() || Users->IsEmpty())
        return;
    TField *f = Users->FieldByName(QStringLiteral("V%1").arg(word));
    TFlagArray bits = IntToBits(f->AsInteger());
    // Leaving before Edit keeps a tick that changes nothing from opening an edit that would then
    // need a post.
    if (bits[bit] == On)
        return;
    bits[bit] = On;
    // A row already in edit or insert takes the value directly; calling Edit is only for browsing.
    if (Users->State() == dsBrowse)
        Users->Edit();
    f->setAsInteger(BitsToInt(bits));
}

bool TUsersData::ReportRight(const QString &Path, int Flag) const
{
    if (!Users->Active() || Users->IsEmpty() || Flag < 0 || Flag > 3)
        return false;
    const QString flags =
        ReportRightFlags(Users->FieldByName(QStringLiteral("IMPRESSIONS"))->AsString(), Path);
    // The length test makes a missing character count as a right not given.
    return flags.size() > Flag && flags[Flag] == QLatin1Char('1');
}

void TUsersData::SetReportRight(const QString &Path, int Flag, bool On)
{
    if (!Users->Active() || Users->IsEmpty())
        return;
    TField *f = Users->FieldByName(QStringLiteral("IMPRESSIONS"));
    const QString text = SetReportRightFlag(f->AsString(), Path, Flag, On);
    // The whole text is rebuilt for one flag, so comparing it tells whether an edit is needed.
    if (text == f->AsString())
        return;
    if (Users->State() == dsBrowse)
        Users->Edit();
    f->setAsString(text);
}

QSet<int> TUsersData::Allowed(Restriction Kind, int Tag) const
{
    QSet<int> out;
    const int user = CurrentCode();
    // Without the Inserting test, the provisional CODE of 1 would read the administrator's rows
    // for a user not yet saved.
    if (user == 0 || Inserting())
        return out;
    const RestrictionTable t = tableOf(Kind);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE UID=?")
                      .arg(QLatin1String(t.ItemColumn), QLatin1String(t.Table));
    if (t.TagColumn)
        sql += QStringLiteral(" AND %1=?").arg(QLatin1String(t.TagColumn));
    QSqlQuery q = prepared(sql);
    q.addBindValue(user);
    if (t.TagColumn)
        q.addBindValue(Tag);
    run(q);
    while (q.next())
        out.insert(q.value(0).toInt());
    return out;
}

void TUsersData::SetAllowed(Restriction Kind, int Tag, int Item, bool On)
{
    const int user = CurrentCode();
    if (user == 0 || Inserting())
        return;
    // A row's presence is the permission, so writing only on a difference avoids a second
    // identical row.
    if (Allowed(Kind, Tag).contains(Item) == On)
        return;
    const RestrictionTable t = tableOf(Kind);
    const QString table = QLatin1String(t.Table), item = QLatin1String(t.ItemColumn);
    QString sql;
    if (On)
        sql = t.TagColumn ? QStringLiteral("INSERT INTO %1 (UID, %2, %3) VALUES (?, ?, ?)")
                                .arg(table, item, QLatin1String(t.TagColumn))
                          : QStringLiteral("INSERT INTO %1 (UID, %2) VALUES (?, ?)").arg(table, item);
    else
        sql = t.TagColumn ? QStringLiteral("DELETE FROM %1 WHERE UID=? AND %2=? AND %3=?")
                                .arg(table, item, QLatin1String(t.TagColumn))
                          : QStringLiteral("DELETE FROM %1 WHERE UID=? AND %2=?").arg(table, item);
    // Both statements take the user, the item, then the tag. Allowing region 5 with tag 1 to user
    // 12 inserts UID 12, REGION 5, NATURE 1 into RX.
    QVariantList values{user, Item};
    if (t.TagColumn)
        values << Tag;
    ExecSql(TDM::SQLConName, sql, values);
}

// Reverses the coding of SetLock: null is no lock, 0 immediate, 7 after seven days, -1 after
// printing.
TUsersData::LockChoice TUsersData::LockChoiceOf(const QVariant &Stored)
{
    if (Stored.isNull() || !Stored.isValid())
        return NoLock;
    const int v = Stored.toInt();
    return v == 0 ? Immediate : v > 0 ? After : AfterPrint;
}

void TUsersData::SetLock(bool ForBL, LockChoice Choice, const QVariant &Days)
{
    if (!Users->Active() || Users->IsEmpty())
        return;
    // Only BLOCAGE_BL can hold the after-print choice.
    if (Choice == AfterPrint && !ForBL)
        return;
    // Left invalid for NoLock, which clears the field to null.
    QVariant value;
    switch (Choice) {
    case NoLock:
        break;
    case Immediate:
        value = 0;
        break;
    case After: {
        bool ok = false;
        const int days = Days.toInt(&ok);
        // Zero or a negative number would read back as Immediate or AfterPrint, so neither is
        // accepted as a number of days.
        if (!ok || days <= 0)
            return;
        value = days;
        break;
    }
    case AfterPrint:
        value = -1;
        break;
    }
    TField *f = Users->FieldByName(ForBL ? QStringLiteral("BLOCAGE_BL") : QStringLiteral("BLOCAGE"));
    // The null test keeps a null, no lock, from passing for 0, an immediate lock.
    if (f->Value() == value && f->IsNull() == value.isNull())
        return;
    if (Users->State() == dsBrowse)
        Users->Edit();
    f->setValue(value);
}

void TUsersData::SoftDelete()
{
    if (!Users->Active() || Users->IsEmpty())
        return;
    // Tested before the code, since a new row's provisional 1 would be refused as the
    // administrator.
    if (Inserting()) {
        Users->Cancel();
        return;
    }
    const int code = CurrentCode();
    if (code == 1)
        throw Exception(QStringLiteral("Impossible de supprimer l'administrateur."));
    if (Users->State() == dsBrowse)
        Users->Edit();
    // UsersSql leaves out NATURE 2, so the user drops out of the list at the Refresh below.
    Users->FieldByName(QStringLiteral("NATURE"))->setAsInteger(2);
    Users->Post();
    Users->Refresh();
}

void TUsersData::PasteProperties(int From)
{
    const int to = CurrentCode();
    if (From == 0 || to == 0 || From == to)
        return;
    // The procedure works on stored rows and reread closes the dataset, so pending changes have to
    // be written first.
    if (Users->State() != dsBrowse)
        Users->Post();
    ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE COPYUSER(?, ?)"), {From, to});
    reread(to);
}

bool TUsersData::Duplicate(const QString &Name)
{
    const QString name = Name.trimmed();
    // Taken before Append, which moves the current row to the new user.
    const int from = CurrentCode();
    if (name.isEmpty() || from == 0)
        return false;
    if (Users->State() != dsBrowse)
        Users->Post();
    Users->Append();
    Users->FieldByName(QStringLiteral("COMMERCIAL"))->setAsString(name);
    Users->Post();
    // The target is whatever row is current, so the new user must be posted by now.
    PasteProperties(from);
    return true;
}

void TUsersData::Finish()
{
    if (!Users->Active())
        return;
    if (Users->State() == dsEdit || Users->State() == dsInsert) {
        // BeforePost would throw on a blank name. For an existing user whose name was blanked,
        // Cancel drops the other pending changes too.
        if (Users->FieldByName(QStringLiteral("COMMERCIAL"))->AsString().trimmed().isEmpty())
            Users->Cancel();
        else
            Users->Post();
    }
}

// Reopening loses the position, so the user is found again by code.
void TUsersData::reread(int Code)
{
    Users->Close();
    Users->Open();
    Users->Locate(QStringLiteral("CODE"), Code);
}
