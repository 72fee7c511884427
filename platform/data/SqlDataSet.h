#pragma once

#include <functional>

#include "platform/data/DataSet.h"

#include <QFuture>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <deque>

// Notes on Qt 6.4's Firebird driver (QIBASE), which every class here works around:
// - Without QSqlDatabase::transaction(), each statement runs in a transaction of its own
//   (snapshot isolation): a statement that changes data is committed at once; a SELECT (and
//   EXECUTE PROCEDURE) keeps its transaction until its QSqlQuery is destroyed or prepared
//   again. Re-executing a prepared SELECT therefore sees the data of its first execution:
//   read with a fresh QSqlQuery each time (as this framework does). A cursor left open holds
//   its snapshot, which keeps the database's oldest active transaction back: every record
//   version written meanwhile stays, and each write through the triggers grows slower. So a
//   list is never read through a cursor kept between two user actions: each packet is read
//   whole by a statement of its own (see TSQLQuery::readWindow).
// - A QSqlQuery prepared inside QSqlDatabase::transaction() must not be executed after that
//   transaction ended (it keeps the old transaction handle).
// - The connection character set is always UTF8, whatever ISC_DPB_LC_CTYPE says; texts and
//   text blobs travel as UTF-8 (the framework turns text blobs into QString by the column's
//   sub-type; the driver gives every blob as bytes).
// - NUMERIC/DECIMAL columns come as doubles computed with pow(10, scale) (0.29 reads as
//   0.29000000000000004): the framework rounds them to the column's scale.
// - BIGINT is qlonglong, BOOLEAN bool, SMALLINT int. A text longer than its column is
//   refused by the server ("string right truncation"), not cut.
// - Server refusals: QSqlError::databaseText() holds the status vector joined by " - "
//   (constraint, exception name and its message); nativeErrorCode() the SQL code.

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// One :NAME parameter of a query (or one argument of a stored procedure). Its value is
// always sent as a bound parameter, never written into the SQL text.
class TParam
{
public:
    explicit TParam(const QString &name = QString(), TParamType type = ptInput)
        : m_name(name), m_paramType(type)
    {
    }
    QString Name() const { return m_name; }
    TParamType ParamType() const { return m_paramType; }
    void setParamType(TParamType t) { m_paramType = t; }
    TFieldType DataType() const { return m_dataType; }
    void setDataType(TFieldType t) { m_dataType = t; }
    QVariant Value() const { return m_value; }
    void setValue(const QVariant &v) { m_value = v; }
    bool IsNull() const;
    void Clear() { m_value = QVariant(); }
    QString AsString() const { return m_value.toString(); }
    void setAsString(const QString &v)
    {
        m_value = v;
        m_dataType = ftString;
    }
    int AsInteger() const { return m_value.toInt(); }
    void setAsInteger(int v)
    {
        m_value = v;
        m_dataType = ftInteger;
    }
    qlonglong AsLargeInt() const { return m_value.toLongLong(); }
    void setAsLargeInt(qlonglong v)
    {
        m_value = v;
        m_dataType = ftLargeint;
    }
    double AsFloat() const { return m_value.toDouble(); }
    void setAsFloat(double v)
    {
        m_value = v;
        m_dataType = ftFloat;
    }
    QDateTime AsDateTime() const { return m_value.toDateTime(); }
    void setAsDateTime(const QDateTime &v)
    {
        m_value = v;
        m_dataType = ftDateTime;
    }
    bool AsBoolean() const { return m_value.toBool(); }
    void setAsBoolean(bool v)
    {
        m_value = v;
        m_dataType = ftBoolean;
    }

private:
    QString m_name;
    TParamType m_paramType;
    TFieldType m_dataType = ftUnknown;
    QVariant m_value;
};

// Parameters by name (case-insensitive); a name used twice in the SQL is one parameter.
class TParams
{
public:
    int Count() const { return int(m_items.size()); }
    TParam *Items(int i) { return m_items[size_t(i)].get(); }
    const TParam *Items(int i) const { return m_items[size_t(i)].get(); }
    TParam *FindParam(const QString &name) const;
    TParam *ParamByName(const QString &name) const; // throws EDatabaseError when missing
    TParam *CreateParam(const QString &name, TParamType type = ptInput);
    void Clear() { m_items.clear(); }
    QVariant ParamValues(const QString &name) const { return ParamByName(name)->Value(); }
    void setParamValues(const QString &name, const QVariant &v) { ParamByName(name)->setValue(v); }
    // Rebuilds from names, keeping the values of names already present.
    void assignNames(const QStringList &names);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

// Translates ":NAME" parameters into "?" markers (outside quotes and comments); `names`
// receives the parameter name of each marker in order.
QString ParseSqlParams(const QString &sql, QStringList *names);

// The text of a Qt Sql error as the posting handlers read it: the server's message (the
// Firebird status vector, naming the constraint or exception) when there is one.
QString SqlErrorText(const QSqlError &e);
// What the operator is told, in French, for an engine's own text met on the common roads (a
// lost or silent server, a lock conflict with another workstation, a text or number too long
// for its column, a full disk); empty for any other text.
QString EngineTextInFrench(const QString &ServerText);
// The same for the folder's own keys, links and required values (a reference twice, a record
// others use or one that no longer exists, a value left empty); empty for any other text.
QString ConstraintTextInFrench(const QString &ServerText);
// Throws EDatabaseError with SqlErrorText and the server's SQL code.
[[noreturn]] void RaiseSqlError(const QSqlError &e);

// A named connection that must be open (throws a French EDatabaseError otherwise).
QSqlDatabase ConnectionByName(const QString &connectionName);
// Runs one statement with bound values on a connection; throws on refusal. Returns the rows
// affected. (Each call commits on its own unless the connection is inside a transaction; a
// commit the server refuses is a refusal.)
int ExecSql(const QString &connectionName, const QString &sql, const QVariantList &values = {});
// Runs a query that returns one row; the first column of it (null when no row).
QVariant SelectValue(const QString &connectionName, const QString &sql, const QVariantList &values = {});

// The statements of one operator action (a line written, then what it changed read back) in
// one transaction of the connection instead of one each: every commit costs the server a
// forced write, more than the statements themselves. Client datasets write through fresh
// statements meanwhile (a statement kept prepared must not run inside it). What was written
// is committed when the scope ends, even when a later step failed: the datasets already show
// it as saved. A scope inside another, or on a connection already in a transaction, adds
// nothing.
//
// A commit the server refuses (connection lost, disk full, lock conflict) writes nothing: the
// datasets that wrote inside the scope are put back as they were before (their rows pending
// again, the typed values kept), so that nothing is shown as saved that is not. Commit() says
// so with an EDatabaseError. A scope left by an exception writes nothing either: what it wrote
// before the exception is rolled back and put back the same way (what belongs together is
// written together or not at all).
class TActionTransaction
{
public:
    explicit TActionTransaction(const QString &connectionName);
    ~TActionTransaction();
    TActionTransaction(const TActionTransaction &) = delete;
    TActionTransaction &operator=(const TActionTransaction &) = delete;
    // Whether statements on the connection run inside such a scope now.
    static bool Active(const QString &connectionName);
    // Ends the scope's transaction now; throws EDatabaseError when the server refuses it.
    void Commit();
    // A step that puts back what a dataset believed written, run if the scope's transaction on
    // the connection does not commit. Ignored outside a scope.
    static void OnRollback(const QString &connectionName, std::function<void()> Undo);

private:
    void rollBack();

    QString m_connectionName;
    int m_exceptions = 0; // exceptions in flight when the scope began
    bool m_started = false;
    bool m_done = false;
};

// Quotes an identifier when Firebird needs it (reserved words such as USER, lower case...).
QString QuoteIdentifier(const QString &name);

// Query dataset: SQL text with parameters on a named connection. Open runs the SELECT and
// fetches PacketRecords rows, then more as the cursor, a grid or a search needs them (a
// negative PacketRecords fetches every row at once). ExecSQL runs any other statement.
// With an update table (the table after FROM, or UpdateTableName) the query is editable:
// each Post and Delete is written at once (key from the table's primary key).
class TSQLQuery : public TDataSet
{
    Q_OBJECT
public:
    explicit TSQLQuery(QObject *owner = nullptr);
    ~TSQLQuery() override;

    QString ConnectionName() const { return m_connectionName; }
    void setConnectionName(const QString &name);
    QSqlDatabase Connection() const;
    QString SQL() const { return m_sql; }
    void setSQL(const QString &sql); // closes the query, re-reads the parameter names
    TParams &Params() { return m_params; }
    TParam *ParamByName(const QString &name) const { return m_params.ParamByName(name); }
    int PacketRecords() const { return m_packetRecords; }
    void setPacketRecords(int n) { m_packetRecords = n; }
    // A statement that counts this query's rows at less cost than counting its text (without
    // the joins that only bring labels, say), with the same parameters; empty: the text itself
    // is counted. Used to read a long list from its end. Kept when the text changes: whoever
    // sets it keeps it in step with the text.
    QString CountSQL() const { return m_countSql; }
    // Keeps only the rows whose column `field` of the text's first table holds each of `words`
    // (letter case ignored), the server choosing them: the condition joins the text's own, and
    // stays when the text changes; no words, no condition. False, nothing changed, when the text
    // cannot take it (not described yet, the column not of its first table, a union, a grouping
    // or rows limited by the text itself). `changed` tells whether the rows may differ now.
    bool setWordsCondition(const QString &field, const QStringList &words, bool *changed = nullptr);
    void setCountSQL(const QString &sql) { m_countSql = sql; }
    // Reads the rows in the order of `columns` (of the text's first table, upwards) instead of
    // the text's own; the order stays when the text changes. The text's own order is kept where
    // it gives those columns' order after columns of its own before them (a list of one year
    // ordered by year and number is in the order of its numbers), and for no columns. False,
    // nothing changed, when the text cannot take it (not described yet, no plain order of its
    // own, a column not of its first table). `changed` tells whether the order may differ now.
    bool setOrderColumns(const QStringList &columns, bool *changed = nullptr);
    int ExecSQL(); // rows affected; throws EDatabaseError with the server's text
    // Off: the SQL text is sent as it stands (":name" of PSQL blocks is not a parameter).
    bool ParamCheck() const { return m_paramCheck; }
    void setParamCheck(bool c);
    int RowsAffected() const { return m_rowsAffected; }
    void Prepare() {}
    // Live editing: the table written, empty for the table after FROM; ReadOnly refuses.
    QString UpdateTableName() const { return m_updateTable; }
    void setUpdateTableName(const QString &t) { m_updateTable = t; }
    bool CanModify() const override;
    void Refresh() override;

    // Used by TDataSetProvider: opens the list (its first `count` rows read, all when
    // negative) and hands over raw rows; `hint` is the number of rows wanted next.
    void openForProvider(int count = -1);
    // The same for a list shown from its end: the last `count` rows of this query's order are
    // read (raw, the last one first) by the statement that describes the list; the reading in
    // order is left to start at the first row asked of it. False, nothing run, when the text's
    // order cannot be turned (none, or it limits its rows itself).
    bool openForProviderFromEnd(int count, std::vector<QVector<QVariant>> &end);
    bool fetchRawRow(QVector<QVariant> &values, int hint = 100);
    QList<TFieldDef> sourceFieldDefs() const { return m_defs; }
    QVector<QString> sourceOrigins() const { return m_origins; }
    QVector<bool> sourceComputed() const { return m_computed; }
    QString sourceTableName() const;
    void closeProviderCursor();
    // The first row of this query's rows, in the order of the lowered text of column
    // `column`, whose lowered text begins with the lowered `prefix`; the server reads it
    // through an index on that expression where there is one. Converted as this query's
    // rows are; false when none. Needs the query described (opened for its provider).
    bool selectFirstWithPrefix(const QString &column, const QString &prefix, QVector<QVariant> &values) const;
    // For a client dataset reading this query as its provider from its end: the raw rows
    // `from` to `to` (counted from 1 at the last row of this query's order), in the reversed
    // order. False when the text's order cannot be turned (none, or it limits its rows).
    bool readFromEnd(int from, int to, std::vector<QVector<QVariant>> &raw) const;
    // Whether the text orders its rows itself (a top-level ORDER BY).
    bool HasOwnOrder() const;
    // The columns of that order, by name without their table's alias, each with whether it
    // runs downwards; empty when the text has none or orders by anything else (an expression,
    // a column's number, nulls or a collation named).
    QList<QPair<QString, bool>> OwnOrderColumns() const;
    // The first row, in this query's order, whose `columns` hold `keys` as Locate compares
    // them (options loCaseInsensitive, loPartialKey for texts; a null key matches a null).
    bool selectFirstMatch(const QStringList &columns, const QVariantList &keys, TLocateOptions options,
                          QVector<QVariant> &values) const;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalFetch(int count) override;
    bool InternalLast() override;
    void InternalCloseGap() override;
    bool InternalReadBeforeGap(int count) override;
    void Settled() override;

public:
    void AnticipateLast() override;

protected:
    void InternalReadRows(int first, int count) override;
    void InternalPost(bool inserting) override;
    void InternalDelete() override;

private:
    // Runs the text, its first `count` rows in a window when it takes one (all when negative).
    void execQuery(int count);
    void describe();
    // Runs `sql` (this query's parameters first) and stores each row it gives at the
    // store places `places` in turn; returns the rows read.
    int readInto(const QString &sql, const std::function<int(int n)> &place);
    // Prepares `sql` on `q`, binds this query's parameters in order and runs it.
    void runSelect(QSqlQuery &q, const QString &sql) const;
    QVector<QVariant> convertRow(const QSqlQuery &q) const;           // by field slot
    QVector<QVariant> convertRaw(const QVector<QVariant> &raw) const; // by column to by slot
    void rawRow(const QSqlQuery &q, QVector<QVariant> &values) const; // by column
    QVariant valueOf(const QSqlQuery &q, int column) const;           // text blobs, scaled numbers
    // The words condition of setWordsCondition, on the column named without its table.
    QString m_wordsField;
    QStringList m_words;
    bool m_wordsNone = false; // a word longer than the column: no row holds it
    // The parsed text with the words condition joined to its own, empty when it cannot be.
    QString withWordsCondition(const QString &parsed) const;
    // The order of setOrderColumns, by column name; empty: the text's own.
    QStringList m_orderColumns;
    // The parsed text ordered by m_orderColumns instead of its own, empty when it cannot be.
    QString withOrderColumns(const QString &parsed) const;
    // The SQL with its top-level ORDER BY turned the other way, empty when it has none or
    // limits its rows itself.
    QString reversedOrderSql() const;
    // The SQL without its top-level ORDER BY (counting needs no order).
    QString unorderedSql() const;
    // The rows counted on a connection of its own, on another thread; -1 on failure.
    QFuture<int> m_count;
    bool m_counting = false;
    quint64 m_countSerial = 0; // which count a late answer belongs to
    // The statement counting the rows, with its values.
    QString countSql(QVariantList &values) const;
    // The first row of this query's rows meeting `condition` (on the columns of "T_", its
    // markers bound to `bound`), in the query's order or, when `inOrder` is false, in the
    // order the condition gives.
    bool selectFirst(bool inOrder, const QString &condition, const QVariantList &bound,
                     QVector<QVariant> &values) const;
    // The end read before the count came (see TDataSet::m_gapAt): the count places it.
    bool readEndBeforeCount(const QString &reversed, int tail);
    // The raw row at m_gapAt, the first of the end read: found again first by the next read
    // before it, unless the list changed meanwhile.
    QVector<QVariant> m_gapEdge;
    // The raw rows `sql` gives, in its order (this query's parameters bound).
    std::vector<QVector<QVariant>> readRaw(const QString &sql) const;
    // Whether `raw` holds the last row the reading in order has reached.
    bool reachesRowsInOrder(const std::vector<QVector<QVariant>> &raw) const;
    void countArrived(quint64 serial);
    void placeCountLater(quint64 serial);
    // The places of the rows the count numbered m_placesSerial found, made on another thread
    // before the count places the rows.
    QFuture<std::shared_ptr<Places>> m_places;
    quint64 m_placesSerial = 0;
    // Whether the places for the count numbered `serial` are still being made (started here
    // when the rows read from the end wait for them); the count places the rows once they are.
    bool makingPlaces(quint64 serial);
    // Forgets the places made, freed on another thread (a million of them take a while).
    void dropPlaces();
    void customEvent(QEvent *e) override;
    int m_nextPlace = -1; // store place the reading in order fills next, once places are kept
    // The list is read in windows, each by a statement that ends at once with its
    // transaction: `count` rows from the server's position m_served (all when negative). A
    // window starts a few rows back, at rows already given, and goes on after the last of
    // them found again, so that rows written or deleted meanwhile before it neither repeat
    // nor leave a gap.
    void readWindow(int count);
    bool nextRaw(QVector<QVariant> &raw, int hint);
    bool cursorOpen() const { return m_pending || !m_ahead.empty(); }
    void endCursor();
    // The statement that takes a ROWS clause; empty when the text limits its rows itself or
    // cannot take one (read whole at once).
    QString windowSql() const;
    // Rows of the server already in the store through this query's own writes, which a
    // later window gives again: true when `v` (by slot) has the key of a row kept.
    bool isKeptRow(const QVector<QVariant> &v) const;
    QString m_windowSql;
    std::deque<QVector<QVariant>> m_ahead; // raw rows read, not handed over yet
    std::deque<QVector<QVariant>> m_tail;  // the last raw rows read, to find the place again
    qint64 m_served = 0;                   // rows of the server's order read so far
    int m_window = 100;                    // rows of the next window (doubles each time)
    bool m_pending = false;                // rows may remain on the server
    bool m_wrote = false;                  // a row written through this query since it opened

    QString m_connectionName = QStringLiteral("FBConnection");
    QString m_sql;
    QString m_countSql;
    QString m_parsedSql;
    mutable QString m_ownOrderOf; // the text OwnOrderColumns last read
    mutable QList<QPair<QString, bool>> m_ownOrder;
    QStringList m_paramOrder;
    TParams m_params;
    int m_packetRecords = 100;
    bool m_paramCheck = true;
    int m_rowsAffected = 0;
    QString m_updateTable;
    std::unique_ptr<QSqlQuery> m_query;
    QList<TFieldDef> m_defs;
    QVector<QString> m_origins;
    QVector<bool> m_computed;
    QVector<int> m_bindSlots;
    QVector<quint8> m_convert; // per column: 0 none, 1 text blob, 2 round to scale
    QVector<double> m_scaleFactor;
    friend class TDataSetProvider;
};

// A stored procedure on a named connection. Parameters come from the database's catalogue
// (inputs and outputs). ExecProc runs an executable procedure and fills the outputs; Open
// reads a selectable one as rows.
class TStoredProc : public TSQLQuery
{
    Q_OBJECT
public:
    explicit TStoredProc(QObject *owner = nullptr);
    QString StoredProcName() const { return m_procName; }
    void setStoredProcName(const QString &name);
    void ExecProc();

protected:
    void InternalOpen() override;

private:
    void loadParams();
    QString m_procName;
    QStringList m_inputs, m_outputs;
    bool m_loaded = false;
};
