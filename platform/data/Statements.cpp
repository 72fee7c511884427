#include "platform/data/Statements.h"

#include "platform/data/StallWatch.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Statements
{

namespace
{
Watcher &watcher()
{
    static Watcher w;
    return w;
}
// Statements also run on other threads (a list counted aside): the watcher is taken under a
// lock, so that it can be set or cleared while they run.
QMutex valuesLock;
ValuesWatcher &valuesWatcherSlot()
{
    static ValuesWatcher w;
    return w;
}
ValuesWatcher valuesWatcher()
{
    QMutexLocker lock(&valuesLock);
    return valuesWatcherSlot();
}

QMutex writesLock;
QHash<const QSqlDriver *, quint64> &writesSlot()
{
    static QHash<const QSqlDriver *, quint64> writes;
    return writes;
}

bool counted(QSqlQuery &Query, bool Done)
{
    if (Done && !Query.isSelect()) {
        QMutexLocker lock(&writesLock);
        ++writesSlot()[Query.driver()];
    }
    return Done;
}
} // namespace

quint64 Writes(const QSqlDriver *Driver)
{
    QMutexLocker lock(&writesLock);
    return writesSlot().value(Driver);
}

bool Prepare(QSqlQuery &Query, const QString &Sql)
{
    StallWatch bounded(Query);
    return Query.prepare(Sql);
}

void Announce(const QString &Sql, const QVariantList &Values)
{
    if (watcher())
        watcher()(Sql);
    if (const ValuesWatcher w = valuesWatcher())
        w(Sql, Values);
}

bool Exec(QSqlQuery &Query)
{
    if (watcher())
        watcher()(Query.lastQuery());
    if (const ValuesWatcher w = valuesWatcher())
        w(Query.lastQuery(), Query.boundValues());
    // A server that stops answering fails the statement in a bounded time.
    StallWatch bounded(Query);
    return counted(Query, Query.exec());
}

bool Exec(QSqlQuery &Query, const QString &Sql)
{
    if (watcher())
        watcher()(Sql);
    if (const ValuesWatcher w = valuesWatcher())
        w(Sql, {});
    StallWatch bounded(Query);
    return counted(Query, Query.exec(Sql));
}

bool Next(QSqlQuery &Query)
{
    // A server that stops answering between two rows fails the read in a bounded time.
    StallWatch bounded(Query);
    return Query.next();
}

bool Fetch(QSqlQuery &Query, const std::function<bool()> &Row)
{
    {
        StallWatch bounded(Query);
        while (Query.next())
            if (!Row())
                break;
    }
    return !Query.lastError().isValid();
}

bool Commit(QSqlDatabase &Db, QSqlError *Error)
{
    if (Db.driverName() != QLatin1String("QIBASE")) {
        const bool done = Db.commit();
        if (!done && Error)
            *Error = Db.lastError();
        return done;
    }
    // Qt's Firebird driver forgets its transaction even when the server refuses to commit it:
    // its rollback then does nothing, and the transaction stays open on the server, holding
    // the rows it wrote locked, until the connection closes. The commit is therefore sent as a
    // statement inside the transaction, which leaves the driver holding it when it fails.
    bool done = false;
    {
        QSqlQuery q(Db);
        done = q.exec(QStringLiteral("COMMIT"));
        if (!done && Error)
            *Error = q.lastError();
    }
    // Committed, the transaction is gone from the server and the client, but the driver still
    // holds its number: the rollback makes it let go (the client answers that it knows no such
    // transaction, and nothing reaches the server).
    if (done)
        Db.rollback();
    return done;
}

void Watch(Watcher W)
{
    watcher() = std::move(W);
}

void WatchValues(ValuesWatcher W)
{
    QMutexLocker lock(&valuesLock);
    valuesWatcherSlot() = std::move(W);
}

} // namespace Statements
