#pragma once

#include "platform/report/ReportDataSource.h"

#include <QPointer>

class TDataSet;

// A dataset of the program as a report dataset. The rows are read where they stand, without
// moving the dataset's cursor and without its events, so the record a form shows (and the
// one the runner later marks printed) is the same after the report. A record being edited
// is read with its pending values.
//
// Range: every record of the dataset's current view (filter and index applied), or the
// current record alone. A closed or missing dataset reads as empty.
class ReportDataSetSource : public ReportDataSource
{
public:
    enum Range { AllRecords, CurrentRecord };

    explicit ReportDataSetSource(TDataSet *dataSet = nullptr, Range range = AllRecords);

    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const;
    void setRange(Range range) { m_range = range; }
    Range range() const { return m_range; }

    QStringList fieldNames() const override;
    void first() override;
    void next() override { ++m_pos; }
    bool eof() const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    QString displayLabel(int field) const override;
    int recordCount() const override;

private:
    int rowAt() const; // the dataset's view row of the report's position, -1 when none
    int rowCount() const;

    QPointer<TDataSet> m_dataSet;
    Range m_range;
    int m_pos = 0;
};
