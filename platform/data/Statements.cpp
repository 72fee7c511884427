#include "platform/data/Statements.h"

#include "platform/data/StallWatch.h"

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
    // A server that stops answering fails the statement in a bounded time.
    StallWatch bounded(Query);
    return Query.exec();
}

bool Exec(QSqlQuery &Query, const QString &Sql)
{
    if (watcher())
        watcher()(Sql);
    StallWatch bounded(Query);
    return Query.exec(Sql);
}

void Watch(Watcher W)
{
    watcher() = std::move(W);
}

} // namespace Statements
