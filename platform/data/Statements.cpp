#include "platform/data/Statements.h"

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

bool Exec(QSqlQuery &Query)
{
    if (watcher())
        watcher()(Query.lastQuery());
    return Query.exec();
}

bool Exec(QSqlQuery &Query, const QString &Sql)
{
    if (watcher())
        watcher()(Sql);
    return Query.exec(Sql);
}

void Watch(Watcher W)
{
    watcher() = std::move(W);
}

} // namespace Statements
