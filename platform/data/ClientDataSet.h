#pragma once

#include "platform/data/DataSet.h"

#include <QIODevice>
#include <QSqlError>

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

class TClientDataSet;
class TSQLQuery;

// A server refusal of one cached change, as OnReconcileError receives it. Message is the
// server's text (constraint and exception names included); ErrorCode its SQL code. A row
// that another connection changed or deleted in the meantime comes with ErrorCode
// DBERR_RECORDCHANGED and a French message.
class EReconcileError : public EDatabaseError
{
public:
    EReconcileError(const QString &message, int errorCode, const QString &context = QString())
        : EDatabaseError(message, errorCode), Context(context)
    {
    }
    QString Context; // the statement that failed
};
constexpr int DBERR_RECORDCHANGED = 9473;

using TReconcileErrorEvent = std::function<void(TClientDataSet *DataSet, EReconcileError &E,
                                                TUpdateKind UpdateKind, TReconcileAction &Action)>;

// Reads the rows of a source dataset (a TSQLQuery in practice) for a client dataset and
// writes its changes back: one INSERT, UPDATE or DELETE per changed row, into the table
// the source query reads (the first table after FROM, or UpdateTableName). Key fields are
// the fields flagged pfInKey (by default the table's primary key). The WHERE clause of
// UPDATE and DELETE follows UpdateMode: upWhereAll compares every pfInWhere field (texts,
// numbers, dates; not blobs) with its old value, so that a row changed by another
// connection is not overwritten but reported; a memo or blob is compared only where the
// UPDATE changes it.
class TDataSetProvider : public QObject
{
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject *owner = nullptr);
    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *ds) { m_dataSet = ds; }
    TUpdateMode UpdateMode() const { return m_updateMode; }
    void setUpdateMode(TUpdateMode m) { m_updateMode = m; }
    QString UpdateTableName() const { return m_updateTable; }
    void setUpdateTableName(const QString &t) { m_updateTable = t; }

    // The table written, from UpdateTableName or the source query's SQL.
    QString tableName() const;
    QString connectionName() const;

private:
    QPointer<TDataSet> m_dataSet;
    TUpdateMode m_updateMode = upWhereAll;
    QString m_updateTable;
};

struct TAggregate {
    QString Name;
    QString Expression; // SUM(F), AVG(F), MIN(F), MAX(F), COUNT(F), COUNT(*)
    bool Active = true;
    QVariant Value() const;
    TClientDataSet *DataSet = nullptr;
};

// A client dataset: every row in memory, changes kept in a change log until ApplyUpdates
// writes them through the provider.
class TClientDataSet : public TDataSet
{
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *owner = nullptr);
    ~TClientDataSet() override;

    // ---- Provider ---------------------------------------------------------------------
    TDataSetProvider *Provider() const { return m_provider; }
    void SetProvider(TDataSetProvider *p) { m_provider = p; }
    // Rows per fetch: -1 (default) reads every row at Open; a positive number reads that
    // many and more when the cursor, a grid or a search needs them.
    int PacketRecords() const { return m_packetRecords; }
    void setPacketRecords(int n) { m_packetRecords = n; }
    bool FetchOnDemand = true;
    // Opens the dataset as its provider's query would find no row, without asking the server:
    // for the rows of a record the database does not hold yet (the lines of a new document).
    // The fields are those the query's last read described; a query never read, or whose text
    // changed since, is read as Open reads it. An open dataset stays as it is.
    void OpenEmpty();
    // Opens a list read in packets on its last rows, read directly from the end of the
    // provider's order, the cursor on the last one; the rows before them are read as the
    // cursor walks up to them (First reads the first rows in order), the rows between only
    // when something needs every row. A refresh reads it from its end again. Where that
    // cannot be (a text without an order of its own, rows read at once, a filter or an
    // index), as Open.
    void OpenAtEnd();
    // Keeps the rows whose Field holds each of Words (letter case ignored; none: every row),
    // the server choosing them: a list opened on its end is read from its end again, the rows
    // before its last screen left unread, the cursor on its last row. False, nothing changed,
    // where the list is not read so (then a filter on the rows read does it).
    bool FilterWordsOnServer(const QString &Field, const QStringList &Words);
    // Orders the rows by Fields (upwards; none: the provider's own order), the server ordering
    // them: a list opened on its end is read from its new end, the rows before its last screen
    // left unread, the cursor on its last row. False, nothing changed, where the list is not
    // read so (then an index on the rows read does it).
    bool OrderOnServer(const QStringList &Fields);

    // ---- Cached updates ---------------------------------------------------------------
    // Writes the pending changes in one transaction: one statement per changed row. Stops at
    // the first refusal when MaxErrors is 0 (nothing is kept then: the transaction is rolled
    // back); -1 applies every row it can. Each refused row goes to OnReconcileError (after
    // the transaction); without a handler the first refusal is raised. Returns the number
    // of refused rows. Applied rows leave the change log.
    int ApplyUpdates(int MaxErrors);
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;     // of the current record
    void RevertRecord();                    // drops the current record's pending change
    void CancelUpdates();                   // drops every pending change
    bool UndoLastChange(bool FollowChange); // undoes the last Post or Delete
    void MergeChangeLog();                  // accepts the changes as the new original values
    bool LogChanges = true;
    // Re-reads the current record from the table by its key (values kept by triggers come
    // back); refuses when the record has a pending change; raises when it is gone.
    void RefreshRecord();
    // A change the database refused, given back to the operator in two steps: TakeBackChange
    // takes the current record's pending change out of the change log (every other pending
    // change is cancelled) and shows the record as it was; ResumeChange, once the record is
    // re-read, edits it again (or inserts it again at its place) holding what was posted,
    // without the events of Edit or Insert. ResumeChange is false when the record is gone.
    struct TTakenChange {
        QVector<QVariant> Values;   // as posted
        QVector<QVariant> Original; // as read, for a modification
        bool Inserting = false;
        int Position = -1; // in the view
        int Row = -1;      // in the store
    };
    TTakenChange TakeBackChange();
    bool ResumeChange(const TTakenChange &Change);
    // The current record's insert, applied, then refused after all (a write held for the next
    // one and refused with it): given back as TakeBackChange gives a pending one.
    TTakenChange TakeBackAppliedInsert();
    // Re-reads from the table, in a few statements, the rows whose KeyField holds one of Keys (values kept
    // by triggers come back); rows with a pending change and rows not read yet are left as they are.
    void RefreshRecords(const QString &KeyField, const QVariantList &Keys);
    void Refresh() override; // refuses while changes are pending
    TReconcileErrorEvent OnReconcileError;

    // ---- Memory tables and files ------------------------------------------------------
    void CreateDataSet(); // from FieldDefs (or declared fields); empty, open
    void EmptyDataSet();  // removes every record (and the change log)
    // Our own binary format ("VORNA dataset", versioned): fields, rows and change log.
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);
    void SaveToStream(QIODevice *dev) const;
    void LoadFromStream(QIODevice *dev);

    // ---- Aggregates -------------------------------------------------------------------
    TAggregate *AddAggregate(const QString &name, const QString &expression);
    TAggregate *FindAggregate(const QString &name) const;
    bool AggregatesActive = true;
    QVariant aggregateValue(const QString &expression) const;

    // ---- Search while the rows are not all read ----------------------------------------
    // The row the server finds is added to the rows read so far (unless already read) and
    // is not read a second time when the reading reaches it.
    TSeekResult SeekPrefixOnServer(const QString &fieldName, const QString &prefix) override;
    // Locate on a list not read to its end whose text orders nothing (and no index): the
    // rows read, then the server's first match, added as above. An ordered list is read up
    // to its match, so that its rows stay in order.
    TSeekResult LocateOnServer(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                               int &pos) override;
    bool LookupOnServer(const QString &keyField, const QVariant &keyValue, const QString &resultField,
                        QVariant &value) override;

    // ---- Unique keys ------------------------------------------------------------------
    // Fields whose values must be unique in the cache: by default the provider's key fields
    // (pfInKey). A Post that duplicates them raises EDBClient with DBERR_KEYVIOL before
    // anything reaches the server (through OnPostError).
    QString KeyFieldNames() const;
    void setKeyFieldNames(const QString &names)
    {
        m_keyFieldNames = names;
        m_keySlotsValid = false;
    }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalFetch(int count) override;
    void InternalPost(bool inserting) override;
    void InternalDelete() override;
    void InternalRefresh() override;
    // A list read in packets from a query that orders its rows opens on its last rows read
    // directly from the end (a screen or two), the rows before them left unread (the gap of
    // TDataSet) until the operator walks up to them: each step up reads the packet just
    // before, from the end too; whatever needs every row reads the gap in order.
    bool InternalLast() override;
    bool InternalReadBeforeGap(int count) override;
    void InternalCloseGap() override;
    void InternalReadStart() override;
    QVariant oldValueOf(const TField *f) const override;
    QVariant newValueOf(const TField *f) const override;
    void setNewValueOf(TField *f, const QVariant &v) override;
    QVariant curValueOf(const TField *f) const override;
    // Hook for descendants: called before the provider is used at Open.
    virtual void beforeProviderOpen() {}
    bool insertsWithGapOpen() const override;
    int placeInOwnOrder(int rowIndex) const override;
    // The columns of the source query's own order, and which of them descend; false when the
    // order is not known here.
    bool ownOrder(QVector<int> &slotList, QVector<bool> &down) const;
    // Whether a record of these values comes after the first row read from the end, in the
    // list's own order.
    bool comesAfterTheGap(const QVector<QVariant> &Values) const;

private:
    struct LogEntry {
        int row;
        TUpdateKind kind;
        QVector<QVariant> before; // record values before this change
        quint8 statusBefore;
    };
    struct ApplyError {
        int row;
        TUpdateKind kind;
        QString message;
        int code;
        QString sql;
        bool recordChanged;
    };
    QVector<int> keySlots() const;
    void checkUniqueKeys(const QVector<QVariant> &values, int exceptRow);
    void applyRow(int row, TUpdateKind kind, const QString &conn, const QString &table);
    QVector<QVariant> selectRowByKey(const QString &conn, const QString &table, const QVector<QVariant> &keys,
                                     bool *found);
    void revertRow(int row);
    void dropLogEntriesOf(int row);
    void requireProvider() const;
    void fetchFromProvider(int count);
    // The next row of the provider's reading in order, by slot; false at its end (the
    // provider's reading is then closed).
    bool readProviderRow(TSQLQuery *q, QVector<QVariant> &v, int hint);
    // Whether two rows (by slot) are the same record: by the key fields, or every column read.
    bool sameRecord(const QVector<QVariant> &a, const QVector<QVariant> &b) const;
    TSQLQuery *sourceQuery() const;
    // The rows read from the end while a gap is open: how many of the server's last rows they
    // cover, and the first of them (the edge of the gap), found again by the next read.
    int m_endRead = 0;
    bool m_atEndAsked = false; // OpenAtEnd, or a refresh of a list opened so
    bool m_openAtEnd = false;  // the last opening read the list from its end
    // Opening from the end (InternalOpen): false when it cannot, nothing read then.
    bool openFromEnd(TSQLQuery *q, const QString &table);
    // The fields the provider's query describes, with its table's flags; its reading open.
    QList<TFieldDef> describedBy(TSQLQuery *q, const QString &table);
    // The fields bound to the source's columns (m_sourceSlots): the slot of each column.
    QVector<int> bindSource(const QList<TFieldDef> &defs);
    // The provider's raw row (by column) by slot.
    QVector<QVariant> bySlot(const QVector<QVariant> &raw) const;
    QVector<QVariant> m_gapEdge;

    QPointer<TDataSetProvider> m_provider;
    int m_packetRecords = -1;
    std::vector<LogEntry> m_log;
    QString m_keyFieldNames;
    mutable QVector<int> m_keySlots;
    mutable bool m_keySlotsValid = false;
    std::vector<std::unique_ptr<TAggregate>> m_aggregates;
    QVector<QVariant> m_curValues; // server row during reconcile, when read
    bool m_providerOpen = false;
    bool m_memory = false;
    QVector<int> m_sourceSlots;
    // Rows found on the server ahead of the reading: their values as read, to be skipped
    // when the reading reaches them.
    std::vector<QVector<QVariant>> m_readAhead;
    // The row `select` asks of the server (by source column), added when not read yet; its
    // view position in `pos`.
    TSeekResult findOnServer(const std::function<bool(QVector<QVariant> &)> &select, qsizetype &pos);
    bool isReadAhead(const QVector<QVariant> &values);
    // Rows written since the list opened: the server gives them again in a later packet
    // (each packet is read afresh), where they are skipped by their key.
    bool m_applied = false;
    QVector<bool> m_computed;
    // What the provider's query described at its last read, for OpenEmpty.
    bool m_openEmpty = false;
    QList<TFieldDef> m_describedDefs;
    QPointer<TDataSet> m_describedBy;
    QString m_describedSql;
    friend class TDataSetProvider;
};
