/*
 * Draws the controls' pictures and arrows and works out where picture and caption go. DrawPicture
 * sends a picture with an alpha channel to DrawPng and any other to DrawBitmap, graying a copy
 * first when the control is disabled. FadePng, GrayscalePng and GrayBitmap change the image they
 * are given, so the drawing functions hand them copies and the caller's picture keeps its colours.
 * The two ways of graying differ: GrayscalePng weighs the channels, GrayBitmap takes their mean.
 */
#include "components/qoSharedDraw.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QPainter>

#include <cmath>

namespace
{

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 127.5 gives 128.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// ARGB32 is not premultiplied, so the alpha of a pixel can change without touching its colours.
QImage toArgb(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

bool isGrayFormat(QImage::Format f)
{
    return f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16 || f == QImage::Format_Mono ||
           f == QImage::Format_MonoLSB || f == QImage::Format_Alpha8;
}

QRgb grayscaleRgb(QRgb c, int amount)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // The weights add up to 256, so the shift keeps the range: white gives 255 and pure red 76.
    const int gray = (77 * r + 150 * g + 29 * b) >> 8;
    // The two weights add up to 255 but the sum is divided by 256, with 128 added for rounding. At
    // amount 255 a gray of 100 stays 100, and 255 becomes 254.
    auto mix = [&](int ch) { return ((255 - amount) * ch + gray * amount + 128) >> 8; };
    return qRgba(mix(r), mix(g), mix(b), qAlpha(c));
}

} // namespace

void DrawPicture(QPainter &canvas, int x, int y, bool enabled, const QImage &picture)
{
    if (picture.isNull())
        return;
    if (picture.hasAlphaChannel()) {
        DrawPng(picture, canvas, QRect(x, y, picture.width(), picture.height()),
                enabled ? TPngOptions() : TPngOptions(poGrayscale));
        return;
    }
    if (enabled) {
        DrawBitmap(canvas, x, y, picture);
        return;
    }
    // GrayBitmap skips depths below 24, so an indexed picture would keep its colours without this
    // conversion.
    QImage copy = picture.convertToFormat(QImage::Format_RGB32);
    GrayBitmap(copy);
    DrawBitmap(canvas, x, y, copy);
}

void DrawPng(const QImage &image, QPainter &canvas, const QRect &rect, TPngOptions options)
{
    if (!options) {
        canvas.drawImage(rect, image);
        return;
    }
    // QImage shares its pixels until one side writes, so the copy leaves the caller's image as it
    // was.
    QImage copy = image;
    if (options & poFade)
        FadePng(copy, 127);
    if (options & poGrayscale)
        GrayscalePng(copy, 255);
    canvas.drawImage(rect, copy);
}

// Amount 255 keeps an existing alpha as it is. Amount 127 turns alpha 255 into 255 / 256 * 128 =
// 127.5, rounded to 128. The image ends up in ARGB32 whatever its format was.
void FadePng(QImage &image, quint8 amount)
{
    if (image.isNull())
        return;
    // Must be read before the conversion, because the ARGB32 result has an alpha channel in any
    // case.
    const bool hadAlpha = image.hasAlphaChannel();
    QImage out = toArgb(image);
    for (int yy = 0; yy < out.height(); ++yy) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(yy));
        for (int xx = 0; xx < out.width(); ++xx) {
            const QRgb c = line[xx];
            // An image without transparency of its own takes Amount as its alpha.
            const int a =
                hadAlpha || image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888
                    ? roundEven(qAlpha(c) / 256.0 * (amount + 1))
                    : amount;
            line[xx] = qRgba(qRed(c), qGreen(c), qBlue(c), a);
        }
    }
    image = out;
}

void GrayscalePng(QImage &image, quint8 amount)
{
    if (image.isNull() || isGrayFormat(image.format()))
        return;
    // The pixels are only indexes, so recolouring the table is enough and the format stays
    // Indexed8.
    if (image.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table = image.colorTable();
        for (QRgb &c : table)
            c = grayscaleRgb(c, amount);
        image.setColorTable(table);
        return;
    }
    // RGB32 and ARGB32 both store one QRgb per pixel, which the cast of the scan line below relies
    // on.
    QImage out = image.hasAlphaChannel() ? toArgb(image) : image.convertToFormat(QImage::Format_RGB32);
    for (int yy = 0; yy < out.height(); ++yy) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(yy));
        for (int xx = 0; xx < out.width(); ++xx)
            line[xx] = grayscaleRgb(line[xx], amount);
    }
    image = out;
}

// An invalid colour counts as white, and the result is opaque. With alpha 128, channels 200 and
// 100 give (25600 + 12700) >> 8 = 149.
QColor BlendColors(const QColor &c1, const QColor &c2, int alpha)
{
    if (alpha < 0 || alpha > 255)
        throw Exception(QStringLiteral("Echec de l'assertion"));
    const QColor a = c1.isValid() ? c1 : clWhite;
    const QColor b = c2.isValid() ? c2 : clWhite;
    auto mix = [&](int x, int y) { return (alpha * x + (255 - alpha) * y) >> 8; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

void DrawBitmap(QPainter &canvas, int x, int y, const QImage &bitmap)
{
    // The painter blends a picture with an alpha channel over what lies under it.
    canvas.drawImage(QPoint(x, y), bitmap);
}

void GrayBitmap(QImage &bitmap)
{
    if (bitmap.isNull() || bitmap.depth() < 24)
        return;
    // The loop reads four bytes per pixel, so a 24-bit image has to be widened first.
    if (bitmap.format() != QImage::Format_ARGB32 && bitmap.format() != QImage::Format_RGB32)
        bitmap =
            bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int yy = 0; yy < bitmap.height(); ++yy) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(yy));
        for (int xx = 0; xx < bitmap.width(); ++xx) {
            const QRgb c = line[xx];
            // Pure red becomes 255 / 3 = 85.
            const int m = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
            line[xx] = qRgba(m, m, m, qAlpha(c));
        }
    }
}

void DrawDownArrow(QPainter &canvas, int x, int y)
{
    // The lines shrink by one pixel at each end, from x..x+6 down to the single point x+3.
    for (int i = 0; i <= 3; ++i)
        canvas.drawLine(x + i, y + i, x + 6 - i, y + i);
}

void DrawRightArrow(QPainter &canvas, int x, int y)
{
    for (int i = 0; i <= 3; ++i)
        canvas.drawLine(x + i, y + i, x + i, y + 6 - i);
}

QImage LoadResourcePicture(const QString &name)
{
    const QString path = QStringLiteral(":/pictures/") + name + QStringLiteral(".png");
    // The null image returned here is one that DrawPicture silently skips.
    if (!QFile::exists(path))
        return QImage();
    QImage img(path);
    return img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32) : img;
}

TPictureLayout LayoutPicture(TButtonLayout layout, int w, int h, const QSize &pictureSize, int imageWidth,
                             int spacing, bool hasCaption)
{
    const int pw = pictureSize.width(), ph = pictureSize.height();
    // The values follow the field order: PicLeft, PicTop, TextLeft, TextWidth, TextTop. The cases
    // below change only what their layout needs.
    TPictureLayout l{0, 4, imageWidth + 2, 0, 2};
    l.TextWidth = w - 4 - l.TextLeft;
    const int textHeight = h - 8;
    switch (layout) {
    case blPictureLeft:
        l.PicLeft = 4;
        l.PicTop = (h - ph) / 2;
        // This replaces the ImageWidth reserve: 4 pixels before the picture, 4 after it and 4 at
        // the right edge. With w 100 and pw 16 the caption runs from 24 to 96.
        l.TextLeft = pw + 8;
        l.TextWidth = w - pw - 12;
        break;
    case blPictureRight:
        l.PicTop = (h - ph) / 2;
        l.PicLeft = l.TextLeft + l.TextWidth - pw / 2;
        l.TextLeft -= pw / 2;
        if (hasCaption) {
            // The odd pixel goes to the picture: spacing 5 moves it 3 to the right and the caption
            // 2 to the left, so they part by exactly 5.
            l.PicLeft += spacing / 2 + spacing % 2;
            l.TextLeft -= spacing / 2;
        }
        break;
    case blPictureTop:
        l.PicLeft = (w - pw) / 2;
        // PicTop keeps its 4, which leaves 4 pixels between picture and caption.
        l.TextTop = ph + 8;
        break;
    case blPictureBottom:
        l.PicLeft = (w - pw) / 2;
        l.PicTop = l.TextTop + textHeight - ph / 2;
        l.TextTop -= ph / 2;
        if (hasCaption) {
            l.PicTop += spacing / 2 + spacing % 2;
            l.TextTop -= spacing / 2;
        }
        break;
    }
    return l;
}

QRect CenteredCaptionRect(QPainter &canvas, int textLeft, int textTop, int textWidth, int h, int measureFlags,
                          const QString &caption)
{
    // The great height lets the caption wrap freely, and the width is at least 1 even when no room
    // is left.
    const QRect measured =
        canvas.boundingRect(QRect(textLeft, textTop, std::max(textWidth, 1), 10000), measureFlags, caption);
    int top = textTop, bottom = textTop + measured.height();
    // With h 40, textTop 2 and a measured height of 16, bottom is 18 and top moves down by (38 -
    // 18) / 2 to 12. A taller caption keeps textTop and its full height, even past h - 2.
    if (h - 2 > bottom) {
        top += (h - 2 - bottom) / 2;
        bottom = h - 2;
    }
    return QRect(textLeft, top, std::max(textWidth, 0), bottom - top);
}

Qt::Alignment HorizontalAlignment(TAlignment a)
{
    if (a == taRightJustify)
        return Qt::AlignRight;
    if (a == taCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}
