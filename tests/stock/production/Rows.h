#pragma once

#include "core/datamodule/TDM.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// The rows of a query on the program's connection as "a,b;c,d" (the server's refusal instead
// when it fails), so that a test compares what the database holds in one line.
inline QString Rows(const QString &Sql)
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    if (!q.exec(Sql))
        return q.lastError().text();
    QStringList out;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
        out << r.join(u',');
    }
    return out.join(u';');
}
