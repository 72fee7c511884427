/*
 * Carries out the tab manager's dataset operations on the real dataset classes. Shared datasets
 * are looked up by name in DM or DataG, and most operations then pass straight to the dataset,
 * with guards where it may be closed or of another class. InstallDataSetAccess publishes the
 * single instance through SetDataSetAccess.
 */
#include "core/datamodule/DataSetAccessImpl.h"

#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QString>
#include <QStringList>

namespace
{

class FrameworkAccess final : public DataSetAccess
{
public:
    TDataSet *Shared(const QString &Name) override { return ResolveSharedDataSet(Name); }

    State StateOf(TDataSet *d) override
    {
        switch (d->State()) {
        case dsInactive:
            return stInactive;
        case dsEdit:
            return stEdit;
        case dsInsert:
            return stInsert;
        // Any state not listed above is reported as browsing.
        default:
            return stBrowse;
        }
    }

    // A closed dataset counts as empty, and below as having 0 records, so callers need not test
    // for it first.
    bool IsEmpty(TDataSet *d) override { return !d->Active() || d->IsEmpty(); }
    int RecordCount(TDataSet *d) override { return d->Active() ? d->RecordCount() : 0; }
    void RefreshDataSet(TDataSet *d) override { TDM::RefreshDataSet(d); }

    void Refresh(TDataSet *d) override
    {
        // Pending changes go before the re-read, and are dropped even when the dataset is closed.
        if (auto *c = qobject_cast<TClientDataSet *>(d))
            c->CancelUpdates();
        if (d->Active())
            d->Refresh();
    }

    void RefreshRecord(TDataSet *d) override
    {
        if (auto *c = qobject_cast<TClientDataSet *>(d); c && c->Active() && !c->IsEmpty())
            c->RefreshRecord();
    }

    void Edit(TDataSet *d) override { d->Edit(); }
    void Append(TDataSet *d) override { d->Append(); }
    void Post(TDataSet *d) override { d->Post(); }
    void Cancel(TDataSet *d) override { d->Cancel(); }
    void Close(TDataSet *d) override { d->Close(); }

    bool Locate(TDataSet *d, const QString &fields, const QVariant &values) override
    {
        return d->Active() && d->Locate(fields, values);
    }

    QVariant FieldValue(TDataSet *d, const QString &field) override
    {
        if (!d->Active())
            return {};
        // An unknown field gives an invalid QVariant, the same answer as a closed dataset.
        TField *f = d->FindField(field);
        return f ? f->Value() : QVariant();
    }

    void SetFieldValue(TDataSet *d, const QString &field, const QVariant &value) override
    {
        d->FieldByName(field)->setValue(value);
    }

    void SetTableName(TDataSet *d, const QString &table) override
    {
        // The name is set on the provider, so a dataset without one is left as it is.
        if (auto *c = qobject_cast<TClientDataSet *>(d); c && c->Provider())
            c->Provider()->setUpdateTableName(table);
    }

    void SetIndexName(TDataSet *d, const QString &index) override { d->setIndexName(index); }

    void ReconnectDataSets(QObject *form) override { TDM::ReconnectDataSets(form); }
};

} // namespace

TDataSet *ResolveSharedDataSet(const QString &Name)
{
    // "TX" gives one part and is sought in DM; "DataG.DELEGUES" gives two and is sought in DataG.
    // An empty name or three parts give nullptr. The module prefix ignores case, but findChild
    // matches the object name exactly.
    const QStringList parts = Name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() == 1)
        return DM ? DM->FindDataSet(parts.first()) : nullptr;
    // A dataset of the lookup module: "DataG.DELEGUES".
    if (parts.size() == 2 && DataG &&
        parts.first().compare(QStringLiteral("DataG"), Qt::CaseInsensitive) == 0)
        return DataG->findChild<TDataSet *>(parts.at(1), Qt::FindDirectChildrenOnly);
    return nullptr;
}

void InstallDataSetAccess()
{
    // Static, because SetDataSetAccess keeps only the address; calling again installs the same
    // object.
    static FrameworkAccess access;
    SetDataSetAccess(&access);
}
