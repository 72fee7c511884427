#pragma once

#include <QString>
#include <QVariant>

class QObject;
class TDataSet;

// How the tab manager handles datasets when a window is opened or becomes active. The
// shared datasets of the data module and of the lookup module are found by their name
// there ("TX", "Entreprise", "DataG.DELEGUES"); a window hands over its own datasets
// through IBusinessForm::WindowDataSet (core/contracts/BusinessForm.h). The data layer installs
// the implementation with SetDataSetAccess() once the shared datasets exist; until then
// nobody can sign in and the tab manager re-reads nothing. Every operation takes a
// dataset that Shared() or a window gave.
class DataSetAccess
{
public:
    enum State { stInactive, stBrowse, stEdit, stInsert };

    virtual ~DataSetAccess() = default;

    // nullptr when there is no such shared dataset (the step is then skipped).
    virtual TDataSet *Shared(const QString &Name) = 0;
    virtual State StateOf(TDataSet *D) = 0;
    virtual bool IsEmpty(TDataSet *D) = 0;
    virtual int RecordCount(TDataSet *D) = 0;

    // The data module's RefreshDataSet: filter cleared, pending changes dropped, refreshed
    // when open, else put on the shared connection and opened.
    virtual void RefreshDataSet(TDataSet *D) = 0;
    // A plain re-read of an open dataset, keeping nothing pending.
    virtual void Refresh(TDataSet *D) = 0;
    // Re-reads the current record only.
    virtual void RefreshRecord(TDataSet *D) = 0;
    virtual void Edit(TDataSet *D) = 0;
    virtual void Append(TDataSet *D) = 0;
    virtual void Post(TDataSet *D) = 0;
    virtual void Cancel(TDataSet *D) = 0;
    virtual void Close(TDataSet *D) = 0;
    // Several fields are written "BL;ORIGINE" with a QVariantList of values.
    virtual bool Locate(TDataSet *D, const QString &Fields, const QVariant &Values) = 0;
    virtual QVariant FieldValue(TDataSet *D, const QString &Field) = 0;
    virtual void SetFieldValue(TDataSet *D, const QString &Field, const QVariant &Value) = 0;
    virtual void SetTableName(TDataSet *D, const QString &Table) = 0;
    virtual void SetIndexName(TDataSet *D, const QString &Index) = 0;

    // Puts every closed dataset of the form on the shared connection.
    virtual void ReconnectDataSets(QObject *Form) = 0;
};

// nullptr until the data layer installs it.
DataSetAccess *DataSets();
void SetDataSetAccess(DataSetAccess *access);
