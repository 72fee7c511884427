#pragma once

#include "core/datamodule/TDM.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class TDataSource;
class TqoDataSet;
class TSQLQuery;

// The data side of a window: a widget-free object that owns the window's datasets, their
// posting handlers and the rules they share. A window builds its widgets over it and binds
// them to its data sources; the frame is tested without any widget.
//
// AddDataSet makes the triplet the windows name by one word: the query "Q" + Name, the
// cached dataset Name and the data source "ds" + Name (QBL, BL, dsBL), with the posting
// profile whose handlers the data module attaches.
class TDataFrame : public QObject
{
    Q_OBJECT
public:
    explicit TDataFrame(QObject *parent = nullptr);
    ~TDataFrame() override;

    struct Triplet {
        TSQLQuery *Query = nullptr;
        TqoDataSet *Data = nullptr;
        TDataSource *Source = nullptr;
    };

    // The query reads on the main connection, every row at once. The handlers of Profile
    // are attached now when WireNow (and a data module exists), else by
    // WirePostingHandlers, so that a window can set its own handlers first.
    Triplet AddDataSet(const QString &Name, const QString &Sql, TDM::TPostingProfile Profile,
                       bool WireNow = true, bool WithAfterDelete = true);
    // A long list of a window (its products: tens of thousands of rows) read a packet at a
    // time as its grid, a search or a lookup needs the rows, as the shared lists are: the
    // window opens without waiting for the whole list, and a lookup of a row not read yet
    // asks the server for that row.
    static void ReadAsNeeded(TDataSet *List);
    // Attaches the posting handlers of every dataset not yet wired; nothing without a
    // data module (they are attached at the next call).
    void WirePostingHandlers();
    Triplet Find(const QString &Name) const;

    // ---- Numbers and keys ---------------------------------------------------------------
    // The largest NumberField of Table among the rows of a series (Where, with "?" for
    // each bound value; empty: the whole table) plus one; 1 for an empty series.
    static int NextNumber(const QString &Table, const QString &Where = QString(),
                          const QVariantList &Values = {},
                          const QString &NumberField = QStringLiteral("NUMERO"));
    // The largest key of Table plus one; -2147483647 in an empty table.
    static int NextKey(const QString &Table, const QString &KeyField = QStringLiteral("CODE"));
    // Moves Header to the document numbered Number; when it is not there, the list is
    // re-read and searched again. False when it still is not found.
    static bool GoToNumber(TDataSet *Header, int Number,
                           const QString &NumberField = QStringLiteral("NUMERO"));
    // The new number the administrator typed for the stored document (Typed, asked by the
    // window): a whole number above 0 becomes NumberField and is posted; anything else changes
    // nothing. True when the document was renumbered.
    static bool Renumber(TDataSet *Header, const QString &Typed,
                         const QString &NumberField = QStringLiteral("NUMERO"));

    // ---- Edit lock ------------------------------------------------------------------------
    // Why a document may not be changed: 0 it may, 1 another user's document while only its
    // maker may change it, 2 the user's delay has passed.
    enum { LockNone = 0, LockOtherUser = 1, LockDelay = 2 };
    struct EditLock {
        bool Unlocked = false;       // administrator, or the report runner marking it printed
        bool OthersDocument = false; // another user's document while only its maker may change it
        QVariant Delay;              // the user's delay in days (BLOCAGE or BLOCAGE_BL); null: none
        bool Inserting = false;
        QDate StoredDate;  // OPDATE as stored (its old value)
        QDate EnteredDate; // OPDATE as being entered
        QDate LockDate;    // the working date
        // With a delay of 0: true when the document is the one the user saved last since
        // sign-in (LastBLCode ...); a document kind without that exception leaves it false.
        bool SavedLast = false;
        // With a negative delay: printed documents are locked (delivery notes, invoices).
        bool NegativeLocksPrinted = false;
        bool Printed = false;
    };
    static int EditLockReason(const EditLock &Lock);
    // The refusal of a locked reason, empty for 0.
    static QString EditLockMessage(int Reason);
    // Before each post of Header: Reason() is asked; a locked document's edit is cancelled
    // and the refusal raised. Keeps a BeforePost the window set, which runs first.
    void WireEditLock(TDataSet *Header, std::function<int()> Reason);

private:
    struct Entry {
        QString Name;
        Triplet T;
        TDM::TPostingProfile Profile;
        bool WithAfterDelete = true;
        bool Wired = false;
    };
    QList<Entry> m_entries;
};
