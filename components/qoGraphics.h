#pragma once

#include "components/qoTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
class QWidget;

enum TGradientStyle { gsLeft, gsTop, gsRight, gsBottom, glCenter };

void DrawPictureAt(const QImage &picture, QImage &bitmap, const QPoint &point);
// One horizontal line per row of rect, from TopColor to BottomColor (the bottom colour
// itself is never reached); an empty rectangle draws nothing.
void FillVerticalGradient(QPainter &canvas, const QRect &rect, QColor topColor, QColor bottomColor);
// The colour moved toward white by Percent (above 100 counts as 100).
QColor LightenColor(const QColor &color, int percent);
// Draws Text in Rect with the Qt alignment flags; etched when disabled.
void DrawButtonCaption(QPainter &canvas, const QString &text, const QFont &font, const QColor &color,
                       bool enabled, bool showAccelChar, const QRect &rect, int flags);
// Paints what lies under the control (its parent's own background and the siblings below
// it) into Canvas, in the control's coordinates.
void PaintParentBackground(QWidget *control, QPainter &canvas);
// Writes the gray of every source pixel that is not TransparentColor into Dest.
void GrayBitmapExcept(QImage &dest, const QImage &source, const QColor &transparentColor);
// The colour table of MakeGradientBitmap: Steps colours from the first to the last.
QVector<QColor> MakeGradientColors(const QColor &first, const QColor &last, int steps);
// Sizes Bitmap to Width x Height and paints a banded gradient of Steps bands into it.
void MakeGradientBitmap(int width, int height, const QColor &startColor, const QColor &endColor, quint8 steps,
                        TGradientStyle style, bool dithered, QImage &bitmap);
