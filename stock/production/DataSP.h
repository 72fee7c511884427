#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/DocumentActions.h"
#include "documents/lineentry/LineOutcome.h"

class TDataSet;
class TDataSource;
class TSimpleDataSet;
class TSQLQuery;
class TqoDataSet;

// The production plan: one worksheet for the whole company of products to make, each with its
// recipe and quantity, kept until its rows are deleted. The report templates work out what the
// plan needs; the frame only keeps the rows.
class TDataSPF : public TDataFrame
{
    Q_OBJECT
public:
    explicit TDataSPF(QObject *parent = nullptr);

    static constexpr int None = 2147483647;

    // Opens the worksheet (its entry row included) and the products that have recipes.
    void OpenFabrication();
    // The entry row (or the current row) written with Quantity; declined back to the quantity
    // when there is no row to write, and after a beep when Quantity is not above 0.
    TLineOutcome ConfirmerFab(bool NewRow, double Quantity);
    // A row of the worksheet is current (the window asks before DeleteLine deletes it).
    bool LineDeletable() const;
    void DeleteLine();
    // The worksheet as the report runner takes it (templates of Reports/SP); the window shows
    // the runner.
    TReportRequest PrintRequest() const;
    bool OnEntryRow() const;

    TSQLQuery *QLines = nullptr;
    TqoDataSet *Lines = nullptr;
    TDataSource *dsLines = nullptr;
    TSimpleDataSet *Formules = nullptr;
    TDataSource *dsFormules = nullptr;

private:
    void linesBeforePost(TDataSet *D);
    void linesCalcFields(TDataSet *D);
};
