#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TQueryItem;

// The steps a report run shares, whether it prints a document (TrepForm) or a custom
// report of the catalogue (TPrintForm): macros, the queries handed to the engine, the
// per-run views, and the clean-up that follows every run.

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
