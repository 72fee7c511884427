#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Small helpers of the template-database tests: one statement at a time on a connection of the fixture,
// each run in its own transaction as the program's posting does.
namespace dbtest
{

// First column of the first row, or an invalid QVariant when the statement fails or returns no row
// (the failure is printed, so that a broken statement is visible in the test log).
QVariant scalar(const QSqlDatabase &db, const QString &sql);

// Runs a statement that must fail; returns the server's message (QSqlError::databaseText), or an empty
// string when the statement succeeded.
QString failure(const QSqlDatabase &db, const QString &sql);

// Runs a statement that must succeed; false (with the message printed) otherwise.
bool run(const QSqlDatabase &db, const QString &sql);

// The single company row, as the new-company wizard appends it.
bool addCompany(const QSqlDatabase &db, const QString &extraColumns = QString(),
                const QString &extraValues = QString());

} // namespace dbtest
