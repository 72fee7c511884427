/*
 * Lets callers reach datasets by an owner and a dotted path instead of a pointer. ResolveDataSet
 * turns the pair into a TDataSet anew at each call, and the FrameworkAccess methods act on what it
 * finds. Questions treat a missing dataset as closed, empty or null, while commands on a path go
 * through need() and raise an exception. InstallDataSetAccess hands the single access object to
 * the rest of the program.
 */
#include "core/DataSetAccessImpl.h"

#include "core/DataSetAccess.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace {

// Case is ignored and the first match wins. A direct child is preferred to a deeper object of the
// same name, which is why the children are scanned before the whole tree.
QObject *childNamed(QObject *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    // A data frame's datasets are its direct children; forms may nest them in widgets.
    for (QObject *c : parent->children())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    const QList<QObject *> all = parent->findChildren<QObject *>();
    for (QObject *c : all)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// DM comes from its global pointer, which may still be null; other names are searched below the
// application object.
QObject *longLived(const QString &name)
{
    if (name.compare(QStringLiteral("DM"), Qt::CaseInsensitive) == 0)
        return DM;
    return childNamed(QCoreApplication::instance(), name);
}

class FrameworkAccess final : public DataSetAccess
{
public:
    TDataSet *need(QObject *owner, const QString &path)
    {
        TDataSet *d = ResolveDataSet(owner, path);
        if (!d)
            throw Exception(QStringLiteral("La table \"%1\" est introuvable.").arg(path));
        return d;
    }

    bool Exists(QObject *owner, const QString &path) override { return ResolveDataSet(owner, path); }
    QObject *DataSetObject(QObject *owner, const QString &path) override { return ResolveDataSet(owner, path); }

    // Folds the dataset's states into four: one without a case of its own counts as browsing, and
    // a missing dataset reads as inactive.
    State StateOf(QObject *owner, const QString &path) override
    {
        TDataSet *d = ResolveDataSet(owner, path);
        if (!d)
            return stInactive;
        switch (d->State()) {
        case dsInactive:
            return stInactive;
        case dsEdit:
            return stEdit;
        case dsInsert:
            return stInsert;
        default:
            return stBrowse;
        }
    }

    bool IsEmpty(QObject *owner, const QString &path) override
    {
        TDataSet *d = ResolveDataSet(owner, path);
        return !d || !d->Active() || d->IsEmpty();
    }

    int RecordCount(QObject *owner, const QString &path) override
    {
        TDataSet *d = ResolveDataSet(owner, path);
        return d && d->Active() ? d->RecordCount() : 0;
    }

    void RefreshDataSet(QObject *owner, const QString &path) override { TDM::RefreshDataSet(need(owner, path)); }

    // Cancels a client dataset's pending updates before the re-read, so unsaved changes held there
    // are dropped. A closed dataset stays closed.
    void Refresh(QObject *owner, const QString &path) override
    {
        TDataSet *d = need(owner, path);
        if (auto *c = qobject_cast<TClientDataSet *>(d))
            c->CancelUpdates();
        if (d->Active())
            d->Refresh();
    }

    void RefreshRecord(QObject *owner, const QString &path) override
    {
        TDataSet *d = need(owner, path);
        if (auto *c = qobject_cast<TClientDataSet *>(d); c && c->Active() && !c->IsEmpty())
            c->RefreshRecord();
    }

    void Edit(QObject *owner, const QString &path) override { need(owner, path)->Edit(); }
    void Append(QObject *owner, const QString &path) override { need(owner, path)->Append(); }
    void Post(QObject *owner, const QString &path) override { need(owner, path)->Post(); }
    void Cancel(QObject *owner, const QString &path) override { need(owner, path)->Cancel(); }
    void Close(QObject *owner, const QString &path) override { need(owner, path)->Close(); }

    bool Locate(QObject *owner, const QString &path, const QString &fields, const QVariant &values) override
    {
        TDataSet *d = ResolveDataSet(owner, path);
        return d && d->Active() && d->Locate(fields, values);
    }

    // A null result can mean a missing dataset, a closed one, an unknown field or a null value; a
    // caller that must tell these apart has to ask Exists or StateOf too.
    QVariant FieldValue(QObject *owner, const QString &path, const QString &field) override
    {
        TDataSet *d = ResolveDataSet(owner, path);
        if (!d || !d->Active())
            return {};
        TField *f = d->FindField(field);
        return f ? f->Value() : QVariant();
    }

    void SetFieldValue(QObject *owner, const QString &path, const QString &field, const QVariant &value) override
    {
        need(owner, path)->FieldByName(field)->setValue(value);
    }

    // Acts only on a client dataset that has a provider. Another kind is left alone without an
    // error, though a missing dataset still raises.
    void SetTableName(QObject *owner, const QString &path, const QString &table) override
    {
        TDataSet *d = need(owner, path);
        if (auto *c = qobject_cast<TClientDataSet *>(d); c && c->Provider())
            c->Provider()->setUpdateTableName(table);
    }

    void SetIndexName(QObject *owner, const QString &path, const QString &index) override
    {
        need(owner, path)->setIndexName(index);
    }

    void ReconnectDataSets(QObject *form) override { TDM::ReconnectDataSets(form); }
};

} // namespace

// Walks the path name by name. With a form as owner, "Data.Produits" finds Data below the form,
// then Produits below Data. Without an owner, "TX" is asked of DM directly, while "DataG.DELEGUES"
// starts at the long-lived object DataG. Empty parts are dropped, so an empty path gives nullptr.
TDataSet *ResolveDataSet(QObject *owner, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    QObject *at = owner;
    int i = 0;
    if (!owner) {
        if (parts.size() == 1)
            return DM ? DM->FindDataSet(parts.first()) : nullptr;
        at = longLived(parts.first());
        i = 1;
    }
    for (; at && i < parts.size(); ++i)
        at = childNamed(at, parts.at(i));
    // A name that was not found leaves null here, and an object that is no dataset fails the cast;
    // both give nullptr.
    return qobject_cast<TDataSet *>(at);
}

void InstallDataSetAccess()
{
    // Static, because the pointer handed over must stay valid after this function returns.
    static FrameworkAccess access;
    SetDataSetAccess(&access);
}
