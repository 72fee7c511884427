/*
 * Lets a report walk a dataset by keeping its own position and reading rows by number, so nothing
 * here moves the dataset's cursor. value() and displayText() turn that position into a view row
 * through rowAt(), which takes the end from rowCount(). first() comes before the walk, since it
 * loads the rows a query still has to fetch.
 */
#include "platform/report/ReportDataSetSource.h"

#include "platform/data/DataSet.h"

ReportDataSetSource::ReportDataSetSource(TDataSet *dataSet, Range range) : m_dataSet(dataSet), m_range(range)
{
}

void ReportDataSetSource::setDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    m_pos = 0;
}

TDataSet *ReportDataSetSource::dataSet() const
{
    return m_dataSet.data();
}

QStringList ReportDataSetSource::fieldNames() const
{
    if (!m_dataSet)
        return {};
    return m_dataSet->FieldNames();
}

void ReportDataSetSource::first()
{
    m_pos = 0;
    // A report walks every row: rows a query has not fetched yet are read now.
    if (m_range == AllRecords && m_dataSet && m_dataSet->Active() && !m_dataSet->IsFetchComplete())
        m_dataSet->FetchAll();
}

int ReportDataSetSource::rowCount() const
{
    // The QPointer turns null when the dataset is destroyed, so a source that outlives it reads as
    // empty.
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return 0;
    if (m_range == CurrentRecord)
        return m_dataSet->currentRow() >= 0 ? 1 : 0;
    return m_dataSet->RecordCount();
}

bool ReportDataSetSource::eof() const
{
    return m_pos >= rowCount();
}

int ReportDataSetSource::rowAt() const
{
    if (m_pos < 0 || m_pos >= rowCount())
        return -1;
    // With CurrentRecord only position 0 gets here and maps to the cursor: cursor on row 7, result
    // 7.
    return m_range == CurrentRecord ? m_dataSet->currentRow() : m_pos;
}

QVariant ReportDataSetSource::value(int field) const
{
    const int row = rowAt();
    // A non-negative row also proves m_dataSet non-null, because rowCount() is 0 without one.
    if (row < 0 || field < 0 || field >= m_dataSet->FieldCount())
        return QVariant();
    return m_dataSet->valueAt(row, m_dataSet->Fields().at(field));
}

QString ReportDataSetSource::displayText(int field) const
{
    const int row = rowAt();
    if (row < 0 || field < 0 || field >= m_dataSet->FieldCount())
        return QString();
    return m_dataSet->displayTextAt(row, m_dataSet->Fields().at(field));
}

QString ReportDataSetSource::displayLabel(int field) const
{
    if (!m_dataSet || field < 0 || field >= m_dataSet->FieldCount())
        return QString();
    return m_dataSet->Fields().at(field)->DisplayLabel();
}

int ReportDataSetSource::recordCount() const
{
    return rowCount();
}
