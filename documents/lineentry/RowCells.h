#pragma once

#include <QRect>
#include <QString>

#include <initializer_list>

class QLineEdit;
class QToolButton;
class QWidget;
class TDataSet;
class TProGrid;

// The entry controls of the stock windows float over the current row of their grid: the
// cell of a field in that row, in the coordinates of the grid's viewport (where the floating
// controls live). An empty field name gives the whole row. Empty when the row is out of view.
QRect CurrentRowCell(TProGrid *Grid, TDataSet *DataSet, const QString &FieldName = QString());
// Lays Control over that cell (shown), or hides it when the row is out of view.
void LayOverCurrentRow(QWidget *Control, TProGrid *Grid, TDataSet *DataSet, const QString &FieldName,
                       int DY = 0);
// The small delete button laid at the end of the current row (no focus of its own).
QToolButton *RowDeleteButton(QWidget *Viewport, const QString &Name, const QString &Hint);
// Lays Control over its cell of the current row and shows it when Shown and the row is in
// view; a button is a square at the end of the cell.
void LayInRow(QWidget *Control, TProGrid *Grid, TDataSet *DataSet, const char *Field, bool Shown);

// A column of a grid or of a drop-down list: field, title, width.
struct RowColumn {
    const char *Field;
    const char *Title;
    int Width;
};
// Search edits over one list, each with its own column: typing in one moves the list to the
// first row starting with the text (by that edit's column) and shows the row's other texts in
// the other edits.
struct SearchEdit {
    QLineEdit *Edit;
    QString Field;
};
void LinkSearchEdits(std::initializer_list<SearchEdit> Edits, TDataSet *List);
