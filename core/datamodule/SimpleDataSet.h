#pragma once

#include "components/qoDataSet.h"

class TSQLQuery;

// A simple dataset: a client dataset that holds its own query. It is a TqoDataSet whose
// source query it creates and owns, so the query template engine fills it like any
// TqoDataSet (the filled SQL goes into the inner query). Refreshing it through
// RefreshDataSet drops its pending changes.
class TSimpleDataSet : public TqoDataSet
{
    Q_OBJECT
public:
    explicit TSimpleDataSet(QObject *owner = nullptr);

    TSQLQuery *InnerQuery() const { return m_query; }
    QString CommandText() const;
    void setCommandText(const QString &sql);
    QString ConnectionName() const;
    void setConnectionName(const QString &name);

private:
    TSQLQuery *m_query;
};
