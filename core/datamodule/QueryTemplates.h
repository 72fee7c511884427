#pragma once

#include "platform/data/Field.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;
class QSqlDatabase;

// The query template engine: an SQL template mixes SQL with markers that a criteria
// record switches on or off and parameters that it fills in.
//
// For a criteria field F (names matched whole and without regard to letter case):
//   "!F ... !F"  the text between stays only when F is set (not null and its text differs
//                from its default expression);
//   "$F ... $F"  the text between stays only when F is not set;
//   ":F"         F's value; a null F becomes its default expression (verbatim) or, without
//                one, "NULL" ("=:F" becomes " IS NULL", "(:F" becomes "(NULL");
//   "[/name]" the value of name in TemplateGlobals, "[MAXINT]", "[MININT]", "[TODAY]";
//   "/* */" and "--" comments are removed; trailing empty, "WHERE" and "AND" lines go.
//
// Values never become SQL text of their own: the template is filled in one pass, a name
// is only recognised whole (":CODE" is not a part of ":CODEX"), and nothing inserted is
// read again. A value either stays a bound parameter ":F" (the form used to open lists)
// or is written once as a literal (texts through SqlQuote) for statements that cannot
// take parameters, such as view definitions. Inside a quoted string of the template
// ('%:NOM%') a value is written as its bare text with its quotes doubled, so it cannot
// leave that string.

// One field of a criteria record as the engine reads it.
struct TCriterion {
    QString Name;                   // FieldName
    TFieldType DataType = ftString; // decides how the value reaches SQL
    QVariant Value;                 // a null QVariant for a null field
    QString Text;                   // AsString
    QString Default;                // DefaultExpression, empty when none

    bool IsNull() const { return Value.isNull(); }
    // Set: not null and the text differs from the default (exact comparison).
    bool IsSet() const { return !IsNull() && Text != Default; }
};
using TCriteria = QList<TCriterion>;

// A named value to bind to ":Name" of the filled SQL.
struct TSqlParam {
    QString Name;
    QVariant Value;
    bool operator==(const TSqlParam &) const = default;
};
using TSqlParams = QList<TSqlParam>;

// "name=value" lines; empty unless the program adds entries.
extern QStringList TemplateGlobals;

// The value in the general float format (at most 15 significant digits, exponent form
// for very large or small values) with "." as decimal separator whatever the locale.
QString FloatToSql(double Value);
// "'MM/DD/YYYY'" (the time of day is dropped); "NULL" for an invalid date.
QString DateToSql(const QDate &Value);
QString DateToSql(const QDateTime &Value);

// The criteria of the current record of a dataset, in field order.
TCriteria CriteriaOf(const TDataSet *Criteria);

// Fills Lines in place, writing every value as a literal.
void ApplyCriteria(const TCriteria &Criteria, QStringList &Lines);
// Fills Lines in place, leaving each value as the parameter ":F" and listing it in Params
// (once per field), ready to be bound.
void ApplyCriteria(const TCriteria &Criteria, QStringList &Lines, TSqlParams &Params);
void ApplyCriteria(const TDataSet *Criteria, QStringList &Lines);
void ApplyCriteria(const TDataSet *Criteria, QStringList &Lines, TSqlParams &Params);

// Removes every "$Name" block, then every "!Name" block. An opening marker without its
// partner removes everything after it.
void RemoveMarkedBlocks(QStringList &Lines, const QString &Name);
// Removes "/* */" and "--" comments (recognised anywhere, also inside quoted strings).
void StripSqlComments(QStringList &Lines);
// Replaces every occurrence of Old in the whole text by New, ignoring case.
void ReplaceAllText(QStringList &Lines, const QString &Old, const QString &New);
// Alias is the name on a last line starting with "ALIAS" (upper-cased), and that line is
// removed; else Alias is empty and Lines unchanged.
void TakeAlias(QStringList &Lines, QString &Alias);

// Reads a template file: a byte-order mark selects UTF-8 or UTF-16, otherwise UTF-8.
// Throws `Exception` when the file cannot be read.
QStringList ReadTemplateFile(const QString &FileName);

// Fills DataSet's SQL from the template (FileName, or the Query lines of a TqoDataSet
// when FileName is empty), binds the criteria as parameters, reopens DataSet and, with
// GoLast, moves to its last record (a client dataset read in packets opens on its end, see
// TClientDataSet::OpenAtEnd). When the list cannot be opened, the filled SQL goes
// to the clipboard and an `Exception` carries the French message with the server's text.
void OpenTemplate(const TDataSet *Criteria, TDataSet *DataSet, const QString &FileName, bool GoLast);
// The same with the template's lines given (a template read once and completed by the caller).
void OpenTemplateLines(const TDataSet *Criteria, TDataSet *DataSet, QStringList Lines, bool GoLast);

// Runs the filled file as one statement (values written as literals, since such files
// may define views). An execution error is never raised: it is returned (the server's words,
// then "\rQuery :\r" and the statement; empty when the file ran) and, unless Silent,
// announced to the operator (TSessionStatus::notice). A file that cannot be read raises.
QString RunSqlFile(bool Silent, const TDataSet *Criteria, const QString &FileName,
                   const QSqlDatabase &Connection);

// The local filter of a search edit: BaseFilter (in parentheses) and, for a text starting
// with "/", one "(FieldName LIKE '%part%')" per "/"-separated part, joined by "AND".
QString LikeFilterText(const QString &SearchText, const QString &FieldName, const QString &BaseFilter);
// One "(FieldName LIKE '%word%')" per blank-separated word, joined by "AND".
QString WordsFilterText(const QString &FieldName, const QString &Text);

void ApplyLikeFilter(bool Active, TDataSet *DataSet, const QString &SearchText, const QString &FieldName,
                     const QString &BaseFilter);
// Keeps the rows whose FieldName holds each blank-separated word of Text (letter case
// ignored); an empty text keeps every row. A list read from its end is narrowed by the server
// (TClientDataSet::FilterWordsOnServer) and shows its last row; any other by WordsFilterText.
void ApplyWordsFilter(TDataSet *DataSet, const QString &FieldName, const QString &Text);
