/*
 * Ties a dataset to a query it owns, passing the SQL text and connection name straight through to
 * it.
 */
#include "core/datamodule/SimpleDataSet.h"

#include "platform/data/SqlDataSet.h"

TSimpleDataSet::TSimpleDataSet(QObject *owner) : TqoDataSet(owner), m_query(new TSQLQuery(this))
{
    m_query->setPacketRecords(-1);
    setDataSet(m_query);
}

QString TSimpleDataSet::CommandText() const
{
    return m_query->SQL();
}

void TSimpleDataSet::setCommandText(const QString &sql)
{
    // Closed first, so rows read with the old SQL do not stay open under the new.
    if (Active())
        Close();
    m_query->setSQL(sql);
}

QString TSimpleDataSet::ConnectionName() const
{
    return m_query->ConnectionName();
}

void TSimpleDataSet::setConnectionName(const QString &name)
{
    m_query->setConnectionName(name);
}
