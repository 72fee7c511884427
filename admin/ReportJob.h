#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Report;
struct ReportPreviewOptions;
class TDataSet;
class TQueryItem;

// One run of a report, the same whether it prints a document (the runner TrepForm) or a
// custom report of the catalogue (TPrintData), in this order:
//  0. with PostPendingEdit, the document's pending change posted;
//  1. the criteria row appended (TDM::AppendEvent): its code numbers the run and names its
//     per-run views;
//  2. Prepare, when given (the catalogue's stored procedure);
//  3. each line of the query list: its file read (a file without a line stops the run), its
//     final "ALIAS" line taken, the per-run views it names made (through MakeView), its
//     macros replaced (Filter), the query opened under its name and, when the document has
//     a FILTER value, filtered by it;
//  4. the template loaded and its datasets handed to the engine;
//  5. Output; when it says the report went to paper, the document is marked printed;
//  6. the end, whatever stopped the run: queries closed, views dropped, criteria row deleted.
// The callers say where their files are and what their macros are; nothing else differs.
class TReportJob
{
public:
    // A line of the query list: the ".sql" file it names and the query's name.
    struct Query {
        QString File, Name;
    };

    QString QueryList; // the ".qr" file (a missing file: no queries)
    QString Template;  // the ".fr3" file
    // A missing template stops the run with its name; otherwise the engine shows an empty page.
    bool TemplateRequired = true;
    std::function<Query(const QString &Line)> QueryOf;
    std::function<void(QStringList &Lines)> Filter;
    std::function<void(const QString &View)> MakeView;
    std::function<void()> Prepare;
    // Query failures kept quiet (the designer opens whatever the queries give).
    bool QuietQueries = false;
    // The criteria row goes even when a view could not be dropped.
    bool DeleteRowAlways = false;
    // The document printed: its FILTER field and its printed mark (may be null).
    TDataSet *Document = nullptr;
    // The document's pending change posted (through its own handlers) before anything runs.
    bool PostPendingEdit = false;

    // The run; Output returns true when the report went to paper.
    void Run(const std::function<bool(Report &R)> &Output) const;

    // Where the output of every run goes instead of a printer, the preview or the designer,
    // when set (tests, unattended runs): Options.print names the printer chosen and whether
    // its dialog was asked; Design, the designer asked for a custom report.
    static inline std::function<void(Report &R, const ReportPreviewOptions &Options, bool Design)> OutputHook;

    // Marks Document printed (PRINTED = 1) through its own posting handlers, unless it has
    // no such field or is marked already; a refusal leaves it as it was.
    static void MarkPrinted(TDataSet *Document);
};

// Replaces Token wherever it stands as a whole name (no name character before it and,
// when Token ends with a name character, none after it), ignoring case.
void ReplaceWholeName(QStringList &Lines, const QString &Token, const QString &Replacement);

// The macros both runs replace alike: the run's view names ("V?" and "V#?" of the views
// made so far), comments, "[UID]", "[DELEGUES]", "[MAXINT]", "[MININT]", the accounts
// "[CC]", "[CTVA]", "[CTIMBRE]", "[CTIC]", "[REF]" and "["REF"]".
void ReplaceReportMacros(QStringList &Lines, bool ShowOriginalRef);

// Adds to the run's query collection a query named Name (its report dataset takes the
// name) and opens it. A query that fails is left closed; unless Silent, its message and
// SQL text are shown and the text put on the clipboard.
TQueryItem *OpenReportQuery(const QString &Name, const QString &Sql, bool Silent);

// Makes the per-run view View from the script File: the own name followed by "#?" is
// suffixed, Filter replaces the macros (before and after the views the script names are
// made), and the statement runs. A name that is no plain identifier, or a view already
// being made, does nothing; a failure is shown with the statement.
void MakeReportView(const QString &View, const QString &File,
                    const std::function<void(QStringList &)> &Filter);

// The end of every run, whatever stopped it: the queries closed and the collection
// emptied, the run's views dropped, and the run's criteria row (RunCode) deleted, when the
// views are gone or, with Always, in every case.
void EndReportRun(const QVariant &RunCode, bool Always);
