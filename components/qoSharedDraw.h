#pragma once

#include "components/qoTypes.h"

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QRect>

class QPainter;

// Pictures of the controls, grayed when their control is disabled, colour blends and the
// small drop-down arrows. A picture is a QImage: one with an alpha channel is drawn as a
// PNG (desaturated when disabled), any other as a plain bitmap (channel mean when
// disabled).

enum TPngOption { poFade = 0x1, poGrayscale = 0x2 };
Q_DECLARE_FLAGS(TPngOptions, TPngOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPngOptions)

void DrawPicture(QPainter &canvas, int x, int y, bool enabled, const QImage &picture);
void DrawPng(const QImage &image, QPainter &canvas, const QRect &rect, TPngOptions options);
// Scales the image's transparency in place (every alpha a becomes a / 256 * (Amount + 1)).
void FadePng(QImage &image, quint8 amount);
// Mixes the image's colours toward gray in place; gray images are left alone.
void GrayscalePng(QImage &image, quint8 amount);
// Each channel is (Alpha * c1 + (255 - Alpha) * c2) div 256; Alpha above 255 throws
// "Echec de l'assertion".
QColor BlendColors(const QColor &c1, const QColor &c2, int alpha);
void DrawBitmap(QPainter &canvas, int x, int y, const QImage &bitmap);
// Every pixel's three channels become their integer mean; alpha is kept.
void GrayBitmap(QImage &bitmap);
// 7 x 4 pixel down-pointing and 4 x 7 pixel right-pointing triangles in the pen colour.
void DrawDownArrow(QPainter &canvas, int x, int y);
void DrawRightArrow(QPainter &canvas, int x, int y);

// A picture of the program loaded by its resource name ("GRID_OK", "FRCOLOR", ...); a
// null image when there is none of that name.
QImage LoadResourcePicture(const QString &name);
