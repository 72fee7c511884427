#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>
#include <QVariantList>

#include <functional>

class QSqlDriver;
class QSqlError;
class QSqlQuery;

// The statements the dataset framework (and the frames that query the server themselves)
// send to the database run through here, so that a test can watch what one operation of
// the operator costs the server: which statements, and how often each.
namespace Statements
{
// Prepares Sql on Query, as QSqlQuery::prepare (a round trip to the server, bounded as a run).
bool Prepare(QSqlQuery &Query, const QString &Sql);
// Runs the prepared Query (its bound values set), as QSqlQuery::exec.
bool Exec(QSqlQuery &Query);
// Runs Sql on Query, as QSqlQuery::exec(Sql).
bool Exec(QSqlQuery &Query, const QString &Sql);
// Fetches the next row of the run Query, as QSqlQuery::next: a round trip to the server once
// the rows read ahead are used up, bounded as a run.
bool Next(QSqlQuery &Query);
// Fetches the rows of the run Query one by one, handing each to Row until it returns false,
// the whole read bounded as a run. False when the read failed (Query.lastError() says why).
bool Fetch(QSqlQuery &Query, const std::function<bool()> &Row);

// Tells the watchers below of a query run without Qt Sql (CommittedReads), as Exec does.
void Announce(const QString &Sql, const QVariantList &Values);

// How many statements that may write (anything but a query of rows) ran with success on the
// connection of Driver: a transaction that saw the number unchanged wrote nothing.
quint64 Writes(const QSqlDriver *Driver);

// Commits the transaction begun on Db with QSqlDatabase::transaction(), as QSqlDatabase::commit.
// When the server refuses (a rule checked at commit, a full disk, a lost connection), the
// transaction is still Db's, so that QSqlDatabase::rollback ends it; Error then says why.
bool Commit(QSqlDatabase &Db, QSqlError *Error);

// A statement run while its connection holds no transaction is committed by Qt's Firebird
// driver as it ends, without a look at the server's answer: a write the server refuses at
// commit would pass for done, its transaction left open on the server. Made before the
// statement is prepared, Alone gives it a transaction of its own when the connection holds
// none (an operator action's or a caller's holds it as before); Finish ends that transaction.
class Alone
{
public:
    explicit Alone(const QSqlDatabase &Db);
    ~Alone(); // an unfinished transaction of its own is rolled back
    Alone(const Alone &) = delete;
    Alone &operator=(const Alone &) = delete;
    // Ok says whether the statements ran. Commits the transaction of its own when they did,
    // else rolls it back; true when they ran and their commit (if any) was taken, Error
    // otherwise left or set to the server's answer.
    bool Finish(bool Ok, QSqlError *Error);

private:
    QSqlDatabase m_db;
    bool m_own = false;
};

// Prepares Sql on Db, binds Values in order and runs it, in an Alone. False when the server
// refused it or its commit (Error then says why); Affected, when given, the rows it changed.
bool Run(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Values, QSqlError *Error,
         int *Affected = nullptr);

// Tests only: Watcher is told the text of every statement sent from now on (an empty
// function stops the watching).
using Watcher = std::function<void(const QString &Sql)>;
void Watch(Watcher W);
// Benchmarks: the same with the values bound to each statement, in order, so that what one
// operation sent can be run again directly for its bare cost.
using ValuesWatcher = std::function<void(const QString &Sql, const QVariantList &Values)>;
void WatchValues(ValuesWatcher W);
} // namespace Statements
