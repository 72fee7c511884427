#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// The program's functions offered to report templates and their scripts, registered with
// the report engine at start-up as the category "ctQolma": lot numbers, third-party
// debts, amounts in words, stamp duty, the user who made a document, and the others of
// the designer's list.

// The category of the functions in the engine.
inline const QString ReportScriptCategory = QStringLiteral("ctQolma");

// Registers the 64 functions in ReportFunctions::global() (again: replaced, not doubled).
void RegisterReportScriptFunctions();
// Removes them (program exit).
void UnregisterReportScriptFunctions();

// The declarations, in the designer's order ("function AddZero(n, i: Integer): String").
QStringList ReportScriptDeclarations();

// The help list the designer shows: a banner line, the category line, then one
// "Name=hint" line per function. Lines joined with CR LF by ReportScriptHelpText.
QStringList ReportScriptHelpLines();
QString ReportScriptHelpText();

// ---- Argument conversions ------------------------------------------------------------

// Variants as the functions receive them: an Integer parameter, a TDateTime one (a date,
// a date-time, or a day count from 30 December 1899).
int ScriptInt(const QVariant &v);
QDateTime ScriptDateTime(const QVariant &v);
