/*
 * Feeds a client dataset from a source dataset through a provider it owns, restoring that link in
 * the hook before opening.
 */
#include "components/qoDataSet.h"

TqoDataSet::TqoDataSet(QObject *owner) : TClientDataSet(owner), m_internalProvider(new TDataSetProvider(this))
{
    m_internalProvider->setObjectName(QStringLiteral("InternalProvider"));
    SetProvider(m_internalProvider);
}

TqoDataSet::~TqoDataSet() = default;

void TqoDataSet::setDataSet(TDataSet *source)
{
    m_source = source;
    m_internalProvider->setDataSet(source);
    DataSetChanged();
}

bool TqoDataSet::Ready() const
{
    // An insert in progress is not ready, even when RecordCount is already 1 or more.
    if (State() == dsInsert)
        return false;
    return Active() && RecordCount() >= 1;
}

void TqoDataSet::beforeProviderOpen()
{
    // The link to the own provider holds even after DataSet changed.
    SetProvider(m_internalProvider);
    // Named as its own source, the dataset would ask itself for its rows.
    if (m_internalProvider->DataSet() == this)
        throw EDatabaseError(QStringLiteral("Références de fournisseurs circulaires non autorisées"));
}
