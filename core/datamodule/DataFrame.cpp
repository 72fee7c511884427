/*
 * Builds the datasets a window works on and applies the rules its documents share: numbering,
 * renumbering and edit locks. AddDataSet chains query, cached dataset and data source and records
 * them in m_entries, the list that WirePostingHandlers and Find walk. Posting handlers come from
 * the global DM, so wiring waits until it exists. EditLockReason works out a lock from plain
 * values, and WireEditLock enforces a reason when a record is posted.
 */
#include "core/datamodule/DataFrame.h"

#include "components/qoDataSet.h"
#include "platform/Exceptions.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

TDataFrame::TDataFrame(QObject *parent) : QObject(parent) {}

TDataFrame::~TDataFrame() = default;

TDataFrame::Triplet TDataFrame::AddDataSet(const QString &Name, const QString &Sql,
                                           TDM::TPostingProfile Profile, bool WireNow, bool WithAfterDelete)
{
    Triplet t;
    t.Query = new TSQLQuery(this);
    t.Query->setObjectName(QStringLiteral("Q") + Name);
    t.Query->setConnectionName(TDM::SQLConName);
    t.Query->setPacketRecords(-1);
    t.Query->setSQL(Sql);
    t.Data = new TqoDataSet(this);
    t.Data->setObjectName(Name);
    t.Data->setDataSet(t.Query);
    t.Data->setQueryText(Sql);
    t.Source = new TDataSource(this);
    t.Source->setObjectName(QStringLiteral("ds") + Name);
    t.Source->setDataSet(t.Data);
    // Recorded before wiring, because WirePostingHandlers works from this list.
    m_entries.append({Name, t, Profile, WithAfterDelete, false});
    if (WireNow)
        WirePostingHandlers();
    return t;
}

void TDataFrame::ReadAsNeeded(TDataSet *List)
{
    // The packet of the shared lists: a grid's screen and more, in one round trip.
    constexpr int ListPacketRecords = 200;
    if (auto *list = qobject_cast<TClientDataSet *>(List))
        list->setPacketRecords(ListPacketRecords);
}

void TDataFrame::WirePostingHandlers()
{
    if (!DM)
        return;
    for (Entry &e : m_entries) {
        // Skipping wired entries lets a window call this again after adding datasets without
        // attaching handlers twice.
        if (e.Wired)
            continue;
        DM->AttachPostingHandlers(e.T.Data, e.Profile, e.WithAfterDelete);
        e.Wired = true;
    }
}

TDataFrame::Triplet TDataFrame::Find(const QString &Name) const
{
    for (const Entry &e : m_entries)
        if (e.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return e.T;
    // An unknown name gives three null pointers, so the caller must test them.
    return {};
}

int TDataFrame::NextNumber(const QString &Table, const QString &Where, const QVariantList &Values,
                           const QString &NumberField)
{
    QString sql =
        QStringLiteral("SELECT MAX(%1)\rFROM %2").arg(QuoteIdentifier(NumberField), QuoteIdentifier(Table));
    if (!Where.trimmed().isEmpty())
        sql += QStringLiteral("\rWHERE ") + Where;
    // Read as committed now (another workstation's documents included), by a statement kept
    // prepared: it costs the disk nothing, where a fresh one commits a transaction.
    const QVariant max = CommittedReads::FirstRow(TDM::SQLConName, sql, Values, 1).value(0);
    // MAX over no rows is null, which starts the series at 1; a highest number of 41 gives 42, and
    // gaps below it are not refilled.
    return max.isNull() ? 1 : max.toInt() + 1;
}

int TDataFrame::NextKey(const QString &Table, const QString &KeyField)
{
    const QVariant max =
        CommittedReads::FirstRow(
            TDM::SQLConName,
            QStringLiteral("SELECT MAX(%1)\rFROM %2").arg(QuoteIdentifier(KeyField), QuoteIdentifier(Table)),
            {}, 1)
            .value(0);
    // Keys start one above the smallest 32-bit integer and climb from there: after -2147483647
    // comes -2147483646.
    return max.isNull() ? -2147483647 : max.toInt() + 1;
}

bool TDataFrame::GoToNumber(TDataSet *Header, int Number, const QString &NumberField)
{
    if (!Header || !Header->Active())
        return false;
    if (Header->Locate(NumberField, Number))
        return true;
    Header->Refresh();
    return Header->Locate(NumberField, Number);
}

bool TDataFrame::Renumber(TDataSet *Header, const QString &Typed, const QString &NumberField)
{
    if (!Header || !Header->Active() || Header->IsEmpty() || Header->State() == dsInsert)
        return false;
    bool ok = false;
    const int number = Typed.trimmed().toInt(&ok);
    // " 12 " passes as 12, while "", "12a", "3.5", "0" and "-4" leave the record untouched.
    if (!ok || number <= 0)
        return false;
    Header->Edit();
    Header->FieldByName(NumberField)->setAsInteger(number);
    Header->Post();
    return true;
}

int TDataFrame::EditLockReason(const EditLock &L)
{
    if (L.Unlocked)
        return LockNone;
    int reason = L.OthersDocument ? LockOtherUser : LockNone;
    // Without a delay only the other-user rule counts; past this point an expired delay replaces
    // that reason.
    if (L.Delay.isNull() || !L.Delay.isValid())
        return reason;
    const int delay = L.Delay.toInt();
    if (delay < 0) {
        if (L.NegativeLocksPrinted && L.Printed)
            reason = LockDelay;
    } else if (delay > 0) {
        // A date exactly `delay` days old is still open.
        auto expired = [&](const QDate &d) { return d.isValid() && d.addDays(delay) < L.LockDate; };
        // With a delay of 3 and a working date of the 10th, the 7th is still open and the 6th is
        // locked. Testing the stored date keeps an old document locked even when a newer date is
        // typed over it.
        if (!L.Inserting && expired(L.StoredDate))
            reason = LockDelay;
        // This test also covers insertion, so a new document cannot be dated before the allowed
        // period.
        if (expired(L.EnteredDate))
            reason = LockDelay;
    } else if (!L.Inserting && !L.SavedLast) {
        // A delay of 0 leaves open only a document being inserted or the one saved last.
        reason = LockDelay;
    }
    return reason;
}

QString TDataFrame::EditLockMessage(int Reason)
{
    switch (Reason) {
    case LockOtherUser:
        return QStringLiteral("Vous ne pouvez pas modifier un document établi par un autre utilisateur.");
    case LockDelay:
        return QStringLiteral(
            "Vous ne pouvez pas modifier ce document.\rLe délai qui vous est alloué est expiré.");
    default:
        return QString();
    }
}

void TDataFrame::WireEditLock(TDataSet *Header, std::function<int()> Reason)
{
    if (!Header)
        return;
    // Taken before the assignment below, which would otherwise lose the window's own handler.
    auto previous = Header->BeforePost;
    Header->BeforePost = [previous, Reason = std::move(Reason)](TDataSet *D) {
        if (previous)
            previous(D);
        const int reason = Reason ? Reason() : LockNone;
        if (reason == LockNone)
            return;
        // Cancel drops the typed changes and ends the edit; the exception then stops the post.
        D->Cancel();
        throw Exception(EditLockMessage(reason));
    };
}
