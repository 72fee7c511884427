#pragma once

#include "components/qoTypes.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

#include <QList>
#include <QString>

#include <initializer_list>

// The pieces the production and stock-tool frames build their datasets from, so that each
// frame states only its tables, look-ups and sort.
namespace StockFrames
{
// Adds Name to Frame and stores its query, rows and source in the frame's own members.
inline TqoDataSet *addSet(TDataFrame *Frame, const QString &Name, const QString &Sql,
                          TDM::TPostingProfile Profile, TSQLQuery *&Query, TqoDataSet *&Data,
                          TDataSource *&Source)
{
    const TDataFrame::Triplet t = Frame->AddDataSet(Name, Sql, Profile, false);
    Query = t.Query;
    Data = t.Data;
    Source = t.Source;
    return Data;
}

// Text fields the rows compute for display only (references, designations, names).
inline void addTextLookups(TDataSet *D, std::initializer_list<const char *> Names)
{
    for (const char *n : Names)
        D->AddField(QString::fromLatin1(n), ftString, 100, fkCalculated);
}

// Sorts D by its one index, named after the fields it orders by.
inline void sortBy(TDataSet *D, const QString &Fields)
{
    D->AddIndex(Fields, Fields);
    D->setIndexName(Fields);
}

// Posts D; a refused row is dropped before its message goes up, so nothing stays pending.
inline void postOrDrop(TDataSet *D)
{
    try {
        D->Post();
    } catch (...) {
        if (D->State() != dsBrowse)
            D->Cancel();
        throw;
    }
}

inline TClientDataSet *memoryTable(QObject *Owner, const char *Name, const QList<TFieldDef> &Defs)
{
    auto *t = new TClientDataSet(Owner);
    t->setObjectName(QString::fromLatin1(Name));
    for (const TFieldDef &d : Defs)
        t->FieldDefs() << d;
    t->CreateDataSet();
    return t;
}

inline TDataSource *sourceOf(QObject *Owner, const char *Name, TDataSet *D)
{
    auto *s = new TDataSource(Owner);
    s->setObjectName(QString::fromLatin1(Name));
    s->setDataSet(D);
    return s;
}

// A read-only product list searched by any of Indexes, whatever the case.
inline TSimpleDataSet *productList(QObject *Owner, const char *Name, const QString &Sql,
                                   std::initializer_list<const char *> Indexes)
{
    auto *p = new TSimpleDataSet(Owner);
    p->setObjectName(QString::fromLatin1(Name));
    p->setConnectionName(TDM::SQLConName);
    p->setCommandText(Sql);
    for (const char *i : Indexes)
        p->AddIndex(QString::fromLatin1(i), QString::fromLatin1(i), ixCaseInsensitive);
    return p;
}
} // namespace StockFrames
