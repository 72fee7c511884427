#pragma once

#include <QString>

class QColor;
class QTableView;
class QWidget;

// Keyboard navigation between the fields of the business forms, and the quoting of texts
// into SQL string literals.
//
// An "edit" here is a one-line edit (QLineEdit, or the line edit of a spin box or of an
// editable combo box) or a text editor (QPlainTextEdit, QTextEdit).

// Finishes pending events (a closing dialog, a tab switch) but the operator's input, then
// focuses Control when it can take the focus, selecting all the text of an edit. False when it
// cannot be focused.
bool FocusAndSelect(QWidget *Control);
// The same without finishing pending events first: for a focus moved in the middle of the
// program's own work (a line being written and shown), where finishing them would paint the
// window half done and run the keys the operator typed meanwhile inside that work.
bool FocusAndSelectAtOnce(QWidget *Control);
// Focuses a visible and enabled Control and consumes Key (set to 0). False, with Key
// unchanged, when the control is hidden, disabled or cannot be focused.
bool MoveFocus(QWidget *Control, int &Key);
// The same for a typed character, which becomes the null character.
bool MoveFocusChar(QWidget *Control, QChar &Key);

// The edit has the focus, its selection starts at 0 and covers at most one character.
bool CaretAtStart(QWidget *Edit);
// The edit has the focus, nothing is selected and the caret stands after the last character.
bool CaretAtEnd(QWidget *Edit);

// The first descendant of Parent, depth first in child order, that has the focus.
QWidget *FindFocusedChild(QWidget *Parent);

// The edit's text is empty.
bool IsEmptyText(QWidget *Edit);

// Text followed by blanks up to 20 characters (the lines of the customer display).
QString PadRight20(const QString &Text);

// Data-aware grids are QTableViews over a TDataSetTableModel: a column is bound to the
// field the model shows in it, and a hidden column counts as removed. Field names are
// compared without regard to letter case; "first" is in the order the columns are shown.

// Removes the first column bound to FieldName. A grid whose width its parent does not
// set (a fixed width, or no layout) is first narrowed by the column's width + 2 pixels.
void RemoveGridColumn(QTableView *Grid, const QString &FieldName);
// When no column shows FieldName, adds one at the end; sets its width when Width is not 0
// and its colour when Color is valid (an invalid colour stands for "no colour").
void AddGridColumn(QTableView *Grid, const QString &FieldName, const QColor &Color, int Width);
// Binds every column of OldName to NewName, in the same place, width and colour.
void RenameGridColumnField(QTableView *Grid, const QString &OldName, const QString &NewName);
// The colour the cells of model column Column are painted on (an invalid colour: the grid's).
void SetGridColumnColor(QTableView *Grid, int Column, const QColor &Color);
QColor GridColumnColor(QTableView *Grid, int Column);

// The SQL string literal of Text: quotes around it, embedded quotes doubled.
QString SqlQuote(const QString &Text);
