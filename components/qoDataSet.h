#pragma once

#include "platform/data/ClientDataSet.h"

#include <QStringList>

// The editable cached dataset of the data frames and list forms: a client dataset that
// carries its own provider ("InternalProvider"), so that a form only names the source query
// in DataSet. Query holds the SQL template of the list (read by the query template engine,
// which writes the filled text into the source query before reopening).
class TqoDataSet : public TClientDataSet
{
    Q_OBJECT
public:
    explicit TqoDataSet(QObject *owner = nullptr);
    ~TqoDataSet() override;

    // The source of the rows, handed to the own provider. Not owned: when the source is
    // destroyed, DataSet becomes empty.
    TDataSet *DataSet() const { return m_source; }
    void setDataSet(TDataSet *source);
    TDataSetProvider *InternalProvider() const { return m_internalProvider; }

    // SQL template of the list; assigning copies the lines.
    const QStringList &Query() const { return m_queryLines; }
    void setQuery(const QStringList &lines) { m_queryLines = lines; }
    QString QueryText() const { return m_queryLines.join(QLatin1Char('\n')); }
    void setQueryText(const QString &text) { m_queryLines = text.split(QLatin1Char('\n')); }

    // False while inserting or while the dataset holds no record.
    bool Ready() const;

protected:
    // Called after every assignment of DataSet; a hook for descendants.
    virtual void DataSetChanged() {}
    void beforeProviderOpen() override;

private:
    TDataSetProvider *m_internalProvider;
    QPointer<TDataSet> m_source;
    QStringList m_queryLines;
};
