#pragma once

class QPainter;
class QRect;

// The printed mark of a document list: a framed box holding the print icon once the
// document was printed (a tick where the desktop has no print icon), empty before.
void DrawPrintedMark(QPainter &Canvas, const QRect &Cell, bool Printed);
