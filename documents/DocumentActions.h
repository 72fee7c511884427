#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class TDataSet;

// What every document editor (sales, stock, purchasing) does the same way with a stored
// document: deleting it whole, and printing it through the report runner.

// One statement of a deletion, with its values bound.
struct TBoundStatement {
    QString Sql;
    QVariantList Values;
};

// Runs the statements in one transaction of the main connection: all of them or none. A
// refusal is rolled back and raised with its French text when the server's message is a
// known one, else with the server's own text.
void ExecuteInOneTransaction(const QList<TBoundStatement> &Statements);

// A document made ready for the report runner: the dataset its templates read and the
// folder of its templates. No dataset: nothing to print. A frame makes it (its header posted,
// re-read and bound); its window hands it to the runner (RunReport), whose chooser is a window.
struct TReportRequest {
    TDataSet *DataSet = nullptr;
    QString Folder; // ExeFolder + "Reports/" + the document's kind
    explicit operator bool() const { return DataSet != nullptr; }
};

// Makes a document ready to print: posts nothing itself (the caller posts its pending header
// first), re-reads the header's record (errors ignored) and binds it to the report data module
// under BoundName (the name its templates use), the current record alone when CurrentOnly.
// Nothing when the header is closed.
TReportRequest BindDocumentForPrint(TDataSet *Header, const QString &Kind, const QString &BoundName,
                                    bool CurrentOnly = true);

// Points the runner at the request's folder and dataset and lets it print: the template File
// when given (on the printer remembered for it), else the runner's dialog. The runner lets the
// dataset go afterwards. An empty request prints nothing.
void RunReport(const TReportRequest &Request, const QString &File = QString());

// Both at once, for a window that holds its document's header.
void PrintDocument(TDataSet *Header, const QString &Kind, const QString &BoundName,
                   const QString &File = QString());
