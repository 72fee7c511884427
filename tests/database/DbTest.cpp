/*
 * Each helper runs one statement on the caller's connection and reports the outcome as a value, a
 * message or a bool. Where an error is unexpected it is printed; failure() hands it back instead.
 */
#include "tests/database/DbTest.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dbtest
{

QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("statement failed: %s\n%s", qPrintable(q.lastError().databaseText()), qPrintable(sql));
        return QVariant();
    }
    // After exec() the query stands before the first row.
    if (!q.next())
        return QVariant();
    return q.value(0);
}

QString failure(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return QString();
    return q.lastError().databaseText();
}

bool run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("statement failed: %s\n%s", qPrintable(q.lastError().databaseText()), qPrintable(sql));
        return false;
    }
    return true;
}

bool addCompany(const QSqlDatabase &db, const QString &extraColumns, const QString &extraValues)
{
    // Extra "A" and "5" give "FIN, A" and "2025, 5"; both lists must match in length.
    return run(db,
               QStringLiteral("INSERT INTO ENTREPRISE (CODE, DEBUT, FIN%1) VALUES (0, '2024-01-01', 2025%2)")
                   .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns,
                        extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues));
}

} // namespace dbtest
