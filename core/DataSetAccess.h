#pragma once

#include <QString>
#include <QVariant>

class QObject;

// How the tab manager reaches datasets when a window is opened or becomes active: the
// shared datasets of the data module and of the lookup module, and the datasets of the
// form itself. A dataset is named by its owner and a path:
//   owner nullptr: the data module's "TX", "Produits", "Entreprise", or "DataG.DELEGUES";
//   owner a form:  the form's "RG", "Comptes", or a data frame's "Data.Produits".
// The data layer installs the implementation with SetDataSetAccess() once the shared
// datasets exist; until then nobody can sign in and the tab manager re-reads nothing.
class DataSetAccess
{
public:
    enum State { stInactive, stBrowse, stEdit, stInsert };

    virtual ~DataSetAccess() = default;

    // False when the owner has no such dataset (the step is then skipped).
    virtual bool Exists(QObject *owner, const QString &path) = 0;
    // The dataset object itself (handed to dialogs such as the invoicing dialog).
    virtual QObject *DataSetObject(QObject *owner, const QString &path) = 0;
    virtual State StateOf(QObject *owner, const QString &path) = 0;
    virtual bool IsEmpty(QObject *owner, const QString &path) = 0;
    virtual int RecordCount(QObject *owner, const QString &path) = 0;

    // The data module's RefreshDataSet: filter cleared, pending changes dropped, refreshed
    // when open, else put on the shared connection and opened.
    virtual void RefreshDataSet(QObject *owner, const QString &path) = 0;
    // A plain re-read of an open dataset, keeping nothing pending.
    virtual void Refresh(QObject *owner, const QString &path) = 0;
    // Re-reads the current record only.
    virtual void RefreshRecord(QObject *owner, const QString &path) = 0;
    virtual void Edit(QObject *owner, const QString &path) = 0;
    virtual void Append(QObject *owner, const QString &path) = 0;
    virtual void Post(QObject *owner, const QString &path) = 0;
    virtual void Cancel(QObject *owner, const QString &path) = 0;
    virtual void Close(QObject *owner, const QString &path) = 0;
    // Several fields are written "BL;ORIGINE" with a QVariantList of values.
    virtual bool Locate(QObject *owner, const QString &path, const QString &fields,
                        const QVariant &values) = 0;
    virtual QVariant FieldValue(QObject *owner, const QString &path, const QString &field) = 0;
    virtual void SetFieldValue(QObject *owner, const QString &path, const QString &field,
                               const QVariant &value) = 0;
    virtual void SetTableName(QObject *owner, const QString &path, const QString &table) = 0;
    virtual void SetIndexName(QObject *owner, const QString &path, const QString &index) = 0;

    // Puts every closed dataset of the form on the shared connection.
    virtual void ReconnectDataSets(QObject *form) = 0;
};

// nullptr until the data layer installs it.
DataSetAccess *DataSets();
void SetDataSetAccess(DataSetAccess *access);
