#pragma once

// The dataset framework: the behaviour every form relies on (states, events, field values
// and old values, cached updates, apply and reconcile, refresh of one record), built once
// over Qt Sql.
//
//   TField            (Field.h)          one column of the active record: Value, OldValue,
//                                        NewValue, As*, text, display label and format,
//                                        Required/ReadOnly, provider flags, lookup fields,
//                                        OnChange/OnValidate/OnGetText/OnSetText.
//   TDataSet          (this file)        the common engine: rows in memory (filled on
//                                        demand by the subclasses), states, cursor and
//                                        bookmarks, Insert/Append/Edit/Post/Cancel/Delete
//                                        with the platform's order of events, Filter
//                                        expressions and OnFilterRecord, Locate/Lookup,
//                                        local indexes (IndexFieldNames, named indexes,
//                                        FindKey/FindNearest), calculated and lookup
//                                        fields, DisableControls/EnableControls, Tag.
//   TSQLQuery         (SqlDataSet.h)     SQL text with :NAME parameters (always bound), on a
//                                        named QSqlDatabase connection ("FBConnection"...);
//                                        Open fetches in packets on demand; ExecSQL; an
//                                        editable query applies each post/delete at once.
//   TStoredProc       (SqlDataSet.h)     executable (ExecProc, output parameters) and
//                                        selectable (Open) procedures.
//   TClientDataSet    (ClientDataSet.h)  cached updates over a provider: change log,
//                                        ApplyUpdates/OnReconcileError, RevertRecord,
//                                        CancelUpdates, UndoLastChange, RefreshRecord,
//                                        the in-cache key violation 9729, CreateDataSet
//                                        memory tables, SaveToFile/LoadFromFile, aggregates.
//   TDataSetProvider  (ClientDataSet.h)  reads a source dataset and writes one INSERT,
//                                        UPDATE or DELETE per changed row into its table.
//   TDataSource, TDataLink (DataSource.h) how controls follow a dataset.
//   TDataSetTableModel (DataSetModel.h)  QAbstractTableModel over a dataset for grids;
//                                        fetches rows as the view needs them.
//
// Refusals are exceptions: EDatabaseError (a French message, or the server's own text for
// a server refusal) derives from Exception (platform/Exceptions.h); EAbort is silent.

#include "platform/Exceptions.h"
#include "platform/data/Field.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class FilterExpression;

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsOpening
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;

enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };

enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using TIndexOptions = int;

// Error code of a post that duplicates a unique key already in a client dataset's cache.
constexpr int DBERR_KEYVIOL = 9729;

// A database or dataset refusal. Message is French for the framework's own refusals and the
// server's text (Firebird status vector, with the constraint or exception name) otherwise.
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(const QString &message, int errorCode = 0)
        : Exception(message), ErrorCode(errorCode)
    {
    }
    int ErrorCode; // DBERR_KEYVIOL, or the server's SQL code for server refusals
};

// A refusal raised by a client dataset's cache (ErrorCode DBERR_KEYVIOL for a key clash).
class EDBClient : public EDatabaseError
{
public:
    EDBClient(const QString &message, int errorCode) : EDatabaseError(message, errorCode) {}
};

using TBookmark = qint64; // -1: none

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;

// A definition used to build the fields of a dataset that has no source of its own
// (CreateDataSet) or to declare fields before opening.
struct TFieldDef {
    TFieldDef() = default;
    TFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false, int precision = 0,
              int scale = 0)
        : Name(name), DataType(type), Size(size), Required(required), Precision(precision), Scale(scale)
    {
    }
    QString Name;
    TFieldType DataType = ftString;
    int Size = 0;
    bool Required = false;
    int Precision = 0;
    int Scale = 0;
    // Filled by the framework for fields read from a database.
    QString Origin;        // "TABLE.COLUMN", empty for expressions
    bool ReadOnly = false; // computed columns
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
};

struct TIndexDef {
    QString Name;
    QString Fields; // "A;B"
    TIndexOptions Options = 0;
    QString DescFields; // fields sorted descending within Fields
    QString CaseInsFields;
};

// Data events sent to data sources and their links (see DataSource.h).
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deConnectChange,
    deDisabledStateChange,
    deRowsFetched // rows appended at the end of the view by an on-demand fetch; Info = first new RecNo
};

class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void setName(const QString &n) { setObjectName(n); }
    int Tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    // ---- Opening ----------------------------------------------------------------------
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool a) { a ? Open() : Close(); }
    TDataSetState State() const;
    // Closes and opens again, or re-reads the rows keeping the current record when the
    // subclass can (client datasets refuse while changes are pending).
    virtual void Refresh();
    // The platform's CanModify: the dataset accepts Insert/Edit/Delete.
    virtual bool CanModify() const;
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }

    // ---- Fields -----------------------------------------------------------------------
    const QList<TField *> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TField *FieldByName(const QString &name) const; // throws EDatabaseError when missing
    TField *FindField(const QString &name) const;   // nullptr when missing (case-insensitive)
    TField *FieldByNumber(int fieldNo) const;
    QStringList FieldNames() const;
    QVariant FieldValues(const QString &names) const; // one value, or a QVariantList for "A;B"
    void setFieldValues(const QString &name, const QVariant &value);
    // Persistent fields, declared before Open (kept across Close/Open). Data fields bind to
    // the source's column of the same name; calculated fields are filled by OnCalcFields.
    TField *AddField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    TField *AddLookupField(const QString &name, TFieldType type, int size, const QString &keyFields,
                           TDataSet *lookupDataSet, const QString &lookupKeyFields,
                           const QString &lookupResultField);
    QList<TFieldDef> &FieldDefs() { return m_fieldDefs; }
    void DeleteFields(); // removes every field (closed datasets only)

    // ---- Cursor -----------------------------------------------------------------------
    void First();
    void Prior() { MoveBy(-1); }
    void Next() { MoveBy(1); }
    void Last();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    // 1-based position of the current record in the current order, 0 when none. A list shown
    // from its end before its rows are counted numbers its last rows after the rows read in
    // order until the count places them: setRecNo takes back any number RecNo gave, and
    // waits for the count only for a number beyond RecordCount.
    int RecNo() const;
    void setRecNo(int recNo);
    // Records in the current view (after filter) fetched so far: on-demand datasets grow
    // as they are read (see IsFetchComplete); client datasets fetch every row by default.
    int RecordCount() const;
    bool IsSequenced() const { return true; }
    TBookmark GetBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void GotoBookmark(TBookmark b); // throws when the record is gone
    void setBookmark(TBookmark b) { GotoBookmark(b); }
    bool BookmarkValid(TBookmark b) const;
    int CompareBookmarks(TBookmark a, TBookmark b) const;
    void FreeBookmark(TBookmark) {}

    // ---- Editing ----------------------------------------------------------------------
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a modified record, cancels an unmodified one
    void UpdateRecord();    // asks the controls to write their pending text
    bool Modified() const { return m_modified; }
    void ClearFields(); // nulls every data field of the record being edited
    void InsertRecord(const QVariantList &values);
    void AppendRecord(const QVariantList &values);
    // A record inserted then posted takes the place the rows' own order gives it (the source
    // text's ORDER BY, where no index orders them here) among the rows read, rather than the
    // place it was typed at: a document list read newest first shows a new document on top.
    bool InsertsInOrder = false;

    // ---- Searching and filtering ------------------------------------------------------
    // Several fields as "A;B" with a QVariantList of values. Moves to the first match in the
    // current order; false (record unchanged) when none.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);
    // Filter text: comparisons (= <> < > <= >=), LIKE with % and _, IS [NOT] NULL, IN (...),
    // AND, OR, NOT, parentheses, field names, numbers and quoted texts. FilterOptions:
    // foCaseInsensitive compares texts without case; a text ending in '*' matches as a prefix
    // unless foNoPartialCompare. Throws EDatabaseError on a bad expression.
    QString Filter() const { return m_filterText; }
    void setFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool f);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void setFilterOptions(TFilterOptions o);
    bool FindFirst();
    bool FindNext();

    // ---- Local indexes ----------------------------------------------------------------
    // IndexFieldNames sorts on "A;B" ascending (case-sensitive); IndexName selects an index
    // added with AddIndex (or "DEFAULT_ORDER"). Setting one clears the other. Sorting needs
    // every row: it completes the fetch.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &f);
    QString IndexName() const { return m_indexName; }
    void setIndexName(const QString &n);
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = 0,
                  const QString &descFields = QString(), const QString &caseInsFields = QString());
    void DeleteIndex(const QString &name);
    QList<TIndexDef> &IndexDefs() { return m_indexDefs; }
    QStringList IndexFieldList() const; // fields of the active index
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);

    // ---- Searching on the server while the rows are not all read ----------------------
    // Moves to the first record, in the order of a case-blind index on `fieldName`, whose
    // text begins with `prefix` (letter case ignored), asking the server instead of reading
    // every row first. srUnsupported when this dataset cannot (its rows are all read, it is
    // filtered, has pending changes, or has no server source): the caller searches the
    // rows in memory instead.
    enum TSeekResult { srUnsupported, srFound, srNotFound };
    virtual TSeekResult SeekPrefixOnServer(const QString &fieldName, const QString &prefix)
    {
        Q_UNUSED(fieldName);
        Q_UNUSED(prefix);
        return srUnsupported;
    }
    // Locate's first match, from the rows read so far, else asked of the server, instead of
    // reading every row first; srFound sets `pos` (view position). srUnsupported as above.
    virtual TSeekResult LocateOnServer(const QString &keyFields, const QVariant &keyValues,
                                       TLocateOptions options, int &pos)
    {
        Q_UNUSED(keyFields);
        Q_UNUSED(keyValues);
        Q_UNUSED(options);
        Q_UNUSED(pos);
        return srUnsupported;
    }
    // The value of `resultField` in the first record whose `keyField` holds `keyValue` (a null
    // value when none), from the rows read, else asked of the server, without moving to it or
    // reading the rows before it: the label of a key in a long list that orders its rows. False
    // when this dataset cannot (as above): the caller locates the record instead.
    virtual bool LookupOnServer(const QString &keyField, const QVariant &keyValue, const QString &resultField,
                                QVariant &value)
    {
        Q_UNUSED(keyField);
        Q_UNUSED(keyValue);
        Q_UNUSED(resultField);
        Q_UNUSED(value);
        return false;
    }

    // ---- Fetching on demand -----------------------------------------------------------
    bool IsFetchComplete() const { return m_fetchComplete; }
    // True while the links hear that the rows were given their places (a count come after the
    // list's end was read): every record read stays as it was, where it was; only the rows'
    // numbers are known now.
    bool RowsOnlyPlaced() const { return m_rowsOnlyPlaced; }
    // A grid shows this dataset before it is read to its end: a dataset that can read its
    // last rows directly may get ready for Last (count its rows aside) without delaying
    // anything now.
    virtual void AnticipateLast() {}
    int FetchMore(int count); // rows added to the view
    void FetchAll();

    // ---- Controls ---------------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    void Resync(); // recomputes calculated fields and tells the controls
    // Sends a data event to every data source (and so to every link) of this dataset.
    void DataEvent(TDataEvent event, qintptr info = 0);

    // ---- Events -----------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    TFilterRecordEvent OnFilterRecord;
    bool AutoCalcFields = true;

    // ---- For the framework's own classes ----------------------------------------------
    // Value of a field at a record of the current view (0-based), without moving the cursor
    // and without events (calculated fields are computed when needed).
    QVariant valueAt(int row, const TField *field) const;
    // Writes a stored field's value at a record of the view in place, as if it had been read
    // so: no events, no change pending, nothing sent to the database, the cursor kept (a row
    // whose new value moves it in the order, or out of the filter, is placed again). For a
    // program that has written the value to the database itself, thousands of rows at a time;
    // it tells the controls once done (DataEvent(deDataSetChange)). Browse state only.
    void storeValueAt(int row, const TField *field, const QVariant &value);
    // Display text at a record of the view, through OnGetText/DisplayFormat.
    QString displayTextAt(int row, const TField *field) const;
    // Makes record `row` (0-based in the view) the active record for reads, without events
    // (data links' ActiveRecord); -1 restores the current record.
    void setDisplayRow(int row);
    int currentRow() const { return m_cur; }
    // View position (0-based) at which the record being inserted will stand; -1 when not
    // inserting. Grids show the new record there.
    int insertRow() const { return m_state == dsInsert ? m_insertPos : -1; }
    const QList<TDataSource *> &dataSources() const { return m_dataSources; }

protected:
    // One record of the store.
    struct Row {
        QVector<QVariant> v;    // one slot per field
        QVector<QVariant> orig; // values as fetched/applied, when a change is pending (client)
        quint8 status = usUnmodified;
        bool dead = false;   // removed (cancelled insertion, closed)
        bool unread = false; // a place kept for a row not read yet (see InternalLast)
        int calcGen = -1;
    };

    // Hooks of the subclasses.
    virtual void InternalOpen() = 0; // builds the fields, may add first rows
    virtual void InternalClose() {}
    virtual int InternalFetch(int count) { return 0; } // rows added to the store; sets fetch complete
    // Last without reading every row before it: a subclass that can read the last rows
    // directly makes the store as long as the whole result, reads its end, keeps a place
    // (Row::unread) for each row in between and returns true. Those places are read by
    // InternalReadRows when shown, and by InternalFetch in order.
    virtual bool InternalLast() { return false; }
    // Reads the unread rows of the view positions [first, first + count).
    virtual void InternalReadRows(int first, int count) {}
    // Last may also read the end of the result before its length is known: the rows from
    // m_gapAt on are its end, and an unknown number of rows is missing just before them.
    // The subclass learns the length and calls closeGap with the rows missing; it is asked
    // before anything would walk across the gap, read every row or add one.
    virtual void InternalCloseGap() {}
    // Walking up from the end across m_gapAt: reads at least `count` more rows of the end,
    // those just before it, and puts them there (placeBeforeGap) without the length; false
    // when it cannot, and the gap is closed instead.
    virtual bool InternalReadBeforeGap(int count) { return false; }
    // A list opened on its end alone has its gap at its very start: First reads the first
    // rows in order before it (or the gap whole).
    virtual void InternalReadStart() { InternalCloseGap(); }
    // The dataset browses again with its controls enabled: what waited for that (rows to
    // place) may be done, after the current operation ends.
    virtual void Settled() {}
    virtual void InternalInitRecord(QVector<QVariant> &) {}
    // Stores the edit buffer: `row` is -1 for an insertion (the subclass calls storeNewRow).
    virtual void InternalPost(bool inserting);
    virtual void InternalDelete();
    virtual void InternalCancel() {}
    virtual void InternalRefresh();
    virtual void InternalEdit() {}
    virtual void afterFieldsBuilt() {}
    virtual QVariant oldValueOf(const TField *f) const; // OldValue
    virtual QVariant newValueOf(const TField *f) const { return fieldValue(f); }
    virtual void setNewValueOf(TField *f, const QVariant &v);
    virtual QVariant curValueOf(const TField *) const { return QVariant(); }
    virtual bool uniqueCheckEnabled() const { return false; }
    // The view position the rows' own order gives the posted row `rowIndex` among the rows
    // read (InsertsInOrder); -1 when that order is not known here.
    virtual int placeInOwnOrder(int rowIndex) const { return -1; }
    // Whether a record may be inserted while the rows between the start and the end read are
    // not read (the rows read then are checked for its keys, the server checking the others).
    virtual bool insertsWithGapOpen() const { return false; }

    // Field list built by InternalOpen: binds persistent fields, creates the others.
    // Returns the slot of each source column in the record.
    QVector<int> bindFields(const QList<TFieldDef> &defs, const QVector<QString> &origins = {},
                            const QVector<bool> &readOnly = {});
    int slotCount() const { return m_slotCount; }

    // Store access.
    // Any writable access may change rows: the kept index order is then checked again.
    std::vector<Row> &rows()
    {
        ++m_rowsGen;
        return m_rows;
    }
    const std::vector<Row> &rows() const { return m_rows; }
    QVector<int> &view() { return m_view; }
    const QVector<int> &view() const { return m_view; }
    int appendRow(QVector<QVariant> &&values);        // adds a fetched row (store + view if it passes)
    int storeNewRow(const QVector<QVariant> &values); // adds a posted insertion
    int rowIndexOfCurrent() const { return (m_cur >= 0 && m_cur < m_view.size()) ? m_view[m_cur] : -1; }
    void setFetchComplete(bool c) { m_fetchComplete = c; }
    bool m_rowsOnlyPlaced = false;
    // Rows kept as places, not read yet; every row is read before a search, a filter, an
    // index, an insertion or a deletion needs them all.
    int m_unreadRows = 0;
    // Store (and view) position of the first row read from the end while the rows before it
    // are not counted yet; -1 when the rows are contiguous.
    int m_gapAt = -1;
    // Set by InternalOpen when it read the list's end first: the cursor opens on the last row.
    bool m_openedAtEnd = false;
    // Every place of a long list made ahead, on another thread: `total` places (Row::unread)
    // and the view over them in store order. Written here, a million of them would hold the
    // operator's keys while the count places the rows.
    struct Places {
        std::vector<Row> rows;
        QVector<int> view;
    };
    static std::shared_ptr<Places> makePlaces(int total);
    // Puts `missing` places (Row::unread) at m_gapAt: the rows after it move down, and so do
    // the cursor and the record being edited; bookmarks taken before still name their rows.
    // Places `made` for as many rows as the list then holds are taken over (only the rows
    // read are moved into them); otherwise the places are written here.
    void closeGap(int missing, Places *made = nullptr);
    // Puts rows of the end (by slot, in order) just before those at m_gapAt, which stays where
    // it is: the rows after it move down as closeGap moves them.
    void placeBeforeGap(std::vector<QVector<QVariant>> &&values);
    // Room for `n` rows in the store, ahead of the places of a long list.
    void reserveRows(size_t n);
    // An empty store with room for `n` rows, its memory asked for in large pages.
    static std::vector<Row> roomForRows(size_t n);
    void ensureGapClosed()
    {
        if (m_gapAt >= 0)
            InternalCloseGap();
    }
    void readAllRows();
    void readRowAt(int viewPos) const
    {
        if (m_unreadRows > 0 && viewPos >= 0 && viewPos < m_view.size() &&
            m_rows[size_t(m_view[viewPos])].unread)
            const_cast<TDataSet *>(this)->InternalReadRows(viewPos, 1);
    }
    // filter + index; keeps `keepRow` current when present. `filterChanged`: only the filter
    // moved since the last rebuild, so the index order is worth keeping for the next one.
    void rebuildView(int keepRow = -1, bool filterChanged = false);
    void placeRowInView(int rowIndex); // after a post: re-filter/re-sort one row
    void removeRowFromView(int rowIndex);
    void gotoRowIndex(int rowIndex); // sets the cursor on a row of the store (no events)
    const QVector<QVariant> &editBuffer() const { return m_edit; }
    QVector<QVariant> &editBuffer() { return m_edit; }
    void setState(TDataSetState s);
    // Back in edit (or in insertion at view position InsertPos) holding Values, without the
    // events of Edit or Insert: the dataset is where it was just before a Post.
    void resumeEditing(const QVector<QVariant> &Values, bool Inserting, int InsertPos);
    void setTempRow(QVector<QVariant> *buf, TDataSetState tempState);
    void clearTempRow();
    bool rowPassesFilter(int rowIndex);
    bool keysEqual(const QVector<QVariant> &a, const QVector<QVariant> &b,
                   const QVector<int> &slotList) const;
    int findRowWithValues(const QVector<int> &slotList, const QVector<QVariant> &values, int exceptRow) const;
    void checkRequiredFields();
    void ensureCalc(int rowIndex) const;
    void calculateFields(QVector<QVariant> &buf);
    void bumpCalc() { ++m_calcGen; }
    void checkActive() const;
    void checkEditing() const;
    void resetCursorAfterOpen();
    void notifyRowsFetched(int firstRecNo);
    [[noreturn]] void databaseError(const QString &msg) const;

    // Field value plumbing (used by TField).
    friend class TField;
    friend class TDataSource;
    QVariant fieldValue(const TField *f) const;
    void setFieldValue(TField *f, const QVariant &v);
    const QVector<QVariant> *activeBuffer() const;

    bool m_reconciling = false;
    int m_reconcileRow = -1;

private:
    void doOpen();
    void doBeginInsertAppend(bool append);
    void checkOperation(const std::function<void()> &op, const TDataSetErrorEvent &handler);
    void fire(const TDataSetNotifyEvent &e)
    {
        if (e)
            e(this);
    }
    void sortView();
    bool sortedOrderHolds(const QVector<int> &slotList, const QVector<bool> &desc,
                          const QVector<bool> &caseIns) const;
    int compareRows(int a, int b) const;
    int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive) const;
    bool matchLocate(int rowIndex, const QVector<int> &slotList, const QVariantList &values,
                     TLocateOptions options) const;
    int locateRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);
    // The slots, fields and values of a search, the values in each field's type; false when
    // a value cannot match (a text where a number is kept).
    bool locateKeys(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                    QVector<int> &slotList, QList<TField *> &fields, QVariantList &values) const;
    int findRecord(bool forward, int from);
    QVector<int> slotsOf(const QString &fieldNames, QList<TField *> *fields = nullptr) const;
    void ensureFetchedTo(int row);
    // After the rows were read again: the cursor on the row at RecNo, or the nearest one.
    void placeNear(int RecNo);
    void activeIndex(QVector<int> &slotList, QVector<bool> &desc, QVector<bool> &caseIns) const;
    void invalidateIndex();
    void compileFilter();

    QList<TField *> m_fields;
    QList<TFieldDef> m_fieldDefs;
    QList<TDataSource *> m_dataSources;
    int m_slotCount = 0;
    int m_tag = 0;
    bool m_readOnly = false;

    TDataSetState m_state = dsInactive;
    TDataSetState m_tempState = dsInactive;
    QVector<QVariant> *m_temp = nullptr;
    int m_displayRow = -1;
    std::vector<Row> m_rows;
    QVector<int> m_view;
    // Every live row in index order, from an earlier rebuild; trusted only once
    // sortedOrderHolds has checked it, so no edit path needs to keep it up to date.
    QVector<int> m_sortedAll;
    // What m_sortedAll was last found right for: while the rows, their calculated values
    // and the index stay as they were, a filter keystroke trusts it without walking it.
    quint64 m_rowsGen = 0;
    quint64 m_sortedRowsGen = ~quint64(0);
    int m_sortedCalcGen = -2;
    QVector<int> m_sortedSlots;
    QVector<bool> m_sortedDesc, m_sortedCi;
    // The rows and calculated values m_view was last filtered on.
    quint64 m_viewRowsGen = ~quint64(0);
    int m_viewCalcGen = -2;
    int m_cur = -1;
    bool m_bof = true, m_eof = true;
    bool m_fetchComplete = true;
    QVector<QVariant> m_edit;
    int m_editRow = -1;   // store index of the record being edited
    int m_insertPos = -1; // view position of the record being inserted
    bool m_modified = false;
    int m_disableCount = 0;
    bool m_pendingEnable = false;
    int m_calcGen = 0;
    bool m_hasCalc = false;

    QString m_filterText;
    bool m_filtered = false;
    TFilterOptions m_filterOptions = 0;
    std::unique_ptr<FilterExpression> m_filterExpr;

    QString m_indexFieldNames, m_indexName;
    QList<TIndexDef> m_indexDefs;

    // Each gap closed, or rows put in before it, moved the rows from `at` on by `by`: a
    // bookmark carries in its high bits how many such moves had been made when it was taken.
    struct Shift {
        int at, by;
    };
    std::vector<Shift> m_shifts;
    // Puts `n` copies of `fill` at store position `at` (a view position too while a gap is
    // open) and moves down what names the rows after it.
    void insertRowsAt(int at, int n, const Row &fill);
    // What names the rows follows `n` rows put in at store position `at` (view position `vp`).
    void rowsPutAt(int at, qsizetype vp, int n);
    int rowOfBookmark(TBookmark b) const;

    friend class TClientDataSet;
    friend class TSQLQuery;
    friend class TDataSetProvider;
};

// Holds a dataset's controls for a scope, whatever leaves it: they follow the changes made
// meanwhile once, when it ends, instead of at each field and move.
class TControlsHeld
{
public:
    explicit TControlsHeld(TDataSet *D) : m_set(D) { D->DisableControls(); }
    ~TControlsHeld() { m_set->EnableControls(); }
    TControlsHeld(const TControlsHeld &) = delete;
    TControlsHeld &operator=(const TControlsHeld &) = delete;

private:
    TDataSet *m_set;
};

// Splits "A;B" into names (blanks trimmed, empty parts dropped).
QStringList SplitFieldNames(const QString &names);
