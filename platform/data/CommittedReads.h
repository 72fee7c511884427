#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>

class QSqlDriver;

#include <functional>

// Reads the operator waits for at every line (a barcode, a price, a line's number, a row read
// back after its post) cost the server more to prepare than to run, and Qt's Firebird driver
// cannot keep a SELECT prepared without keeping the snapshot of its first run (a second run
// would see the data of the first). These reads go to the client library directly: each
// statement is prepared once per connection and kept; the reads of one gesture share a read-only
// read-committed transaction, in which each statement sees everything committed when it runs
// (another till's lines included), ended as soon as the event loop is idle again, so that
// nothing stays open between two gestures. Whoever closes the connection releases it first
// (Release): the server refuses to let go of an attachment with a transaction open.
//
// A read inside an operator action's transaction (TActionTransaction) must see what the action
// wrote: it goes through Qt Sql as before, and so do reads on another thread or another driver.
// A transaction begun directly with QSqlDatabase::transaction() is not seen here (the driver
// cannot be asked without beginning one): whoever reads inside such a transaction what it
// wrote reads through Qt Sql.
namespace CommittedReads
{
// Receives each row, Columns values as QSqlQuery::value gives them; false stops the reading.
using Row = std::function<bool(const QVector<QVariant> &Values)>;

// Runs the query Sql ("?" markers bound to Values in order; a SELECT or an EXECUTE PROCEDURE
// with outputs) on the connection and hands each row to Each. False when the server refuses;
// Error then holds its words as Qt Sql gives them.
bool Select(const QString &ConnectionName, const QString &Sql, const QVariantList &Values, int Columns,
            const Row &Each, QSqlError *Error);

// Runs Sql once, bound to Values, for its preparation alone: the rows are not read and a refusal
// is left for the read that needs the statement. Kept prepared, the statement then costs that
// read only its run.
void Prepare(const QString &ConnectionName, const QString &Sql, const QVariantList &Values);

// The first row alone (empty when there is none); throws EDatabaseError on refusal.
QVector<QVariant> FirstRow(const QString &ConnectionName, const QString &Sql, const QVariantList &Values,
                           int Columns);

// The first row as the others committed it when it runs, even inside an operator action (whose
// own writes it does not see): what the action's transaction, which sees the folder as it stood
// when it began, cannot tell (the last number another workstation gave meanwhile). Read through
// Qt Sql, inside the action, where the client library cannot be reached.
QVector<QVariant> FirstRowCommittedByOthers(const QString &ConnectionName, const QString &Sql,
                                            const QVariantList &Values, int Columns);

// How a write handed to Write ended.
enum class Written { Done, Refused, NotHere };

// Runs Sql, a statement that writes ("?" markers bound to Values in order), prepared once per
// connection and kept, in a transaction of its own committed with it; Affected receives the rows
// it wrote. Qt's driver commits a statement run alone without looking at the answer: a commit the
// server refuses (a rule checked at commit, a disk that fails) would pass for written, and the
// transaction would stay open, holding the row. Here it is a refusal (Error holds the server's
// words), and the transaction is rolled back. NotHere when the statement does not go this way
// (another driver or thread, a blob, a text too long for its column, an operator action's
// transaction open): the caller writes it through Qt Sql and checks the commit itself.
Written Write(const QString &ConnectionName, const QString &Sql, const QVariantList &Values, int *Affected,
              QSqlError *Error);

// Two writes that go to the folder together, at one commit's cost: while the scope lives, the
// first write handed to Write on the connection runs in a transaction left open (the reads
// meanwhile go to it, and see it), and the next one joins it and commits both. Refused, that
// write is refused alone and the first one is kept; a commit the server refuses is written
// again one write at a time, each meeting its own answer. Whatever goes another road meanwhile
// (Qt Sql, an operator action) has the first one committed before it runs. Inside an operator
// action, or another scope, it changes nothing.
class Together
{
public:
    explicit Together(const QString &ConnectionName);
    ~Together(); // commits a write still held; a refusal there is only logged
    Together(const Together &) = delete;
    Together &operator=(const Together &) = delete;
    // Commits a write still held; throws EDatabaseError when the server refuses it.
    void Finish();
    // The first write was held and, in the end, refused (with the next one, then alone, or its
    // connection lost): it is not in the folder, though it was answered as done. Its writer
    // takes it back.
    bool FirstRefused() const;
    QString FirstRefusal() const; // the server's words, when it said any
    // The scope's first write is held, not committed yet: what it wrote is no one else's.
    bool Holding() const;

private:
    bool end(QSqlError *Error);
    QString m_name;
    bool m_open = false;
    bool m_began = false;
};

// Before a statement on Driver's connection goes through Qt Sql or an operator action: a write
// held by a Together is committed first. Throws EDatabaseError when the server refuses it.
void OtherRoad(const QSqlDriver *Driver);

// Ends the connection's read transaction and lets go of the statements kept for it: a kept
// statement holds the tables and procedures it reads, which the folder's update must be free to
// drop and create again. Called before the connection closes; a connection closed without it is
// let go of here, or at the next read or once the event loop is idle again.
void Release(const QString &ConnectionName);

// Tests: the statements kept prepared for the connection now; -1 when its reads go through
// Qt Sql (another driver, no client library).
int KeptCount(const QString &ConnectionName);
} // namespace CommittedReads
