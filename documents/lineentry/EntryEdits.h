#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

#include "platform/data/Field.h"

class QLineEdit;
class QWidget;

// The number and date edits of the documents' entry rows and their small row editors.

// A right-aligned edit Width pixels wide.
QLineEdit *NumberEdit(QWidget *Parent, const QString &Name, int Width);
// What an operator typed: the French form (1 234,5) or a point; 0 when it is not a number.
double TypedNumber(const QLineEdit *Edit);
// The same from a text: Ok false when it is not a number; 0 when empty.
double TypedNumber(const QString &Text, bool &Ok);
// The number typed in an amount or quantity edit; 0 when empty. Anything else raises the
// French refusal.
double LineEditValue(const QLineEdit *Edit);
// A number as the entry edits show it.
QString ShownNumber(double Value);
// A number of a kind as the entry edits show it: the kind's decimals (a quantity 2,5, a
// price 3,45, a rate 5,5), every digit when those decimals would hide part of the value,
// so that a value confirmed untouched is not changed by what the edit showed.
QString ShownNumber(double Value, TNumberKind Kind);

// The largest quantity one line of a document takes, in either direction: no business sells
// a million units on one line, and beyond it the amounts no longer fit the document's columns.
constexpr double MaxLineQuantity = 1000000;
// The French refusal of a quantity beyond MaxLineQuantity; empty otherwise.
QString LineQuantityRefusal(double Quantity);
// Raises that refusal; nothing otherwise.
void CheckLineQuantity(double Quantity);
// The largest unit price a line takes, in either direction: a price typed with a few zeros too
// many would turn a document's totals into amounts no customer owes.
constexpr double MaxUnitPrice = 10000000;
// The French refusal of a unit price beyond MaxUnitPrice; empty otherwise.
QString LinePriceRefusal(double Price);

class QDate;
class QDateEdit;
class QVariant;
// A date edit that may stay empty (it shows nothing at its minimum), and its value (null when empty).
QDateEdit *OptionalDateEdit(QWidget *Parent, const QString &Name);
QVariant OptionalDate(const QDateEdit *Edit);
void ShowOptionalDate(QDateEdit *Edit, const QVariant &Value);
class TDataSet;
// Search edits over one list, each with its own column: typing in one moves the list to the
// first row starting with the text (by that edit's column) and shows the row's other texts in
// the other edits.
struct SearchEdit {
    QLineEdit *Edit;
    QString Field;
};
void LinkSearchEdits(std::initializer_list<SearchEdit> Edits, TDataSet *List);
// The same for edits made as the window needs them; the list is ordered by the field searched
// when it has an index of that name.
void LinkSearchEdits(const QList<SearchEdit> &Edits, TDataSet *List);

class TGridRowEditor;
// The editors over a grid's current row take the focus whenever the grid has it: a click on
// a row, Tab into the grid, or a new row added while the grid has the focus leaves the operator
// typing in that row.
void TypeInRows(TGridRowEditor *Editor);
