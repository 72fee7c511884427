#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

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

// Tests only: Watcher is told the text of every statement sent from now on (an empty
// function stops the watching).
using Watcher = std::function<void(const QString &Sql)>;
void Watch(Watcher W);
// Benchmarks: the same with the values bound to each statement, in order, so that what one
// operation sent can be run again directly for its bare cost.
using ValuesWatcher = std::function<void(const QString &Sql, const QVariantList &Values)>;
void WatchValues(ValuesWatcher W);
} // namespace Statements
