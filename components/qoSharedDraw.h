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

// Where a button or a panel W x H puts its picture (PictureSize) and its caption. The
// caption starts after ImageWidth reserved pixels; Spacing parts the picture from a
// caption beside it (right) or under it (bottom).
struct TPictureLayout {
    int PicLeft, PicTop;
    int TextLeft, TextWidth, TextTop;
};
TPictureLayout LayoutPicture(TButtonLayout layout, int w, int h, const QSize &pictureSize, int imageWidth,
                             int spacing, bool hasCaption);
// The caption's rectangle from TextTop down to H - 2, the wrapped caption (measured with
// MeasureFlags) centred vertically in it when it is shorter.
QRect CenteredCaptionRect(QPainter &canvas, int textLeft, int textTop, int textWidth, int h, int measureFlags,
                          const QString &caption);
// The horizontal Qt alignment of a justification.
Qt::Alignment HorizontalAlignment(TAlignment a);

// A picture of the program loaded by its resource name ("GRID_OK", "FRCOLOR", ...); a
// null image when there is none of that name.
QImage LoadResourcePicture(const QString &name);
