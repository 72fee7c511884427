#include "platform/data/Statements.h"

#include "platform/data/StallWatch.h"

#include <QMutex>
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
} // namespace

bool Prepare(QSqlQuery &Query, const QString &Sql)
{
    StallWatch bounded(Query);
    return Query.prepare(Sql);
}

bool Exec(QSqlQuery &Query)
{
    if (watcher())
        watcher()(Query.lastQuery());
    if (const ValuesWatcher w = valuesWatcher())
        w(Query.lastQuery(), Query.boundValues());
    // A server that stops answering fails the statement in a bounded time.
    StallWatch bounded(Query);
    return Query.exec();
}

bool Exec(QSqlQuery &Query, const QString &Sql)
{
    if (watcher())
        watcher()(Sql);
    if (const ValuesWatcher w = valuesWatcher())
        w(Sql, {});
    StallWatch bounded(Query);
    return Query.exec(Sql);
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
