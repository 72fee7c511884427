#pragma once

#include <QRect>
#include <QString>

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
