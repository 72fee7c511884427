#include "sales/documents/SalesLists.h"

#include "components/ProGrid.h"
#include "core/SimpleDataSet.h"
#include "core/TDM.h"
#include "platform/data/DataSource.h"

namespace SalesLists
{

TSimpleDataSet *Simple(QObject *Owner, const char *Name, const QString &Sql)
{
    auto *d = new TSimpleDataSet(Owner);
    d->setObjectName(QString::fromLatin1(Name));
    d->setConnectionName(TDM::SQLConName);
    if (!Sql.isEmpty())
        d->setCommandText(Sql);
    return d;
}

TProGrid *Grid(QWidget *Parent, const char *Name, TDataSet *Data,
               std::initializer_list<std::tuple<const char *, const char *, int>> Columns)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(QString::fromLatin1(Name));
    auto *source = new TDataSource(g);
    source->setDataSet(Data);
    g->setDataSource(source);
    for (const auto &[field, title, width] : Columns) {
        TFieldColumn *c = g->AddColumn();
        c->setFieldName(QString::fromUtf8(field));
        c->Title()->setCaption(QString::fromUtf8(title));
        c->setWidth(width);
    }
    return g;
}

} // namespace SalesLists
