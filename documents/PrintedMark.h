#pragma once

class QPainter;
class QRect;
class TDataSet;
class TProGrid;

// The printed mark of a document list: a framed box holding the print icon once the
// document was printed (a tick where the desktop has no print icon), empty before.
void DrawPrintedMark(QPainter &Canvas, const QRect &Cell, bool Printed);

// Draws Grid's "PRINTED" column as the printed mark of Documents' current row (the grid
// positions it on each row it paints); the other columns are drawn as usual.
void ShowPrintedMark(TProGrid *Grid, const TDataSet *Documents);
