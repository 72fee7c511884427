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

// The print path of a document: posts nothing itself (the caller posts its pending header
// first), re-reads the header's record (errors ignored), binds it to the report data module
// under BoundName (the name its templates use), points the runner at ExeFolder + "Reports/" +
// Kind and lets it print: the template File when given (on the printer remembered for it),
// else the runner's dialog.
void PrintDocument(TDataSet *Header, const QString &Kind, const QString &BoundName,
                   const QString &File = QString());
