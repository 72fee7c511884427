/*
 * Draws the gradients, captions and backgrounds that controls need, and edits images pixel by
 * pixel. The functions keep no state between calls: they work on the painter or image handed in,
 * and those that change a caller's painter settings restore them. Colours pass through orWhite
 * where an unset one may arrive, and channels are rounded by roundEven. MakeGradientBitmap takes
 * its bands from MakeGradientColors, which reaches both end colours, while FillVerticalGradient
 * computes its own rows and stops one step short.
 */
#include "components/qoGraphics.h"

#include "components/qoSharedDraw.h"

#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QWidget>

#include <cmath>

namespace
{

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// An invalid QColor has zero channels and would otherwise be read as black.
QColor orWhite(const QColor &c)
{
    return c.isValid() ? c : clWhite;
}

// The product is formed in double, so it cannot overflow int. Halves round away from zero, unlike
// roundEven: 1 * 5 / 2 gives 3. A zero divisor gives 0.
int mulDiv(int a, int b, int c)
{
    return c == 0 ? 0 : int(std::llround(double(a) * b / c));
}

} // namespace

void DrawPictureAt(const QImage &picture, QImage &bitmap, const QPoint &point)
{
    if (picture.isNull() || bitmap.isNull())
        return;
    QPainter p(&bitmap);
    DrawBitmap(p, point.x(), point.y(), picture);
}

void FillVerticalGradient(QPainter &canvas, const QRect &rect, QColor topColor, QColor bottomColor)
{
    topColor = orWhite(topColor);
    bottomColor = orWhite(bottomColor);
    const int h = rect.height();
    if (h <= 0 || rect.width() <= 0)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (topColor == bottomColor) {
        canvas.fillRect(rect, topColor);
        canvas.restore();
        return;
    }
    const double r0 = topColor.red(), g0 = topColor.green(), b0 = topColor.blue();
    // Dividing by h, not h - 1, leaves the last row one step before the end: red 0 to 100 over 4
    // rows gives 0, 25, 50, 75.
    const double dr = (bottomColor.red() - r0) / h, dg = (bottomColor.green() - g0) / h,
                 db = (bottomColor.blue() - b0) / h;
    // Unscaled, a band of one pixel fills the pixels the pen's line covers, without the stroking
    // that costs several times as much at every paint of every button and grid title. A scaled
    // painter keeps the pen's lines, whose thickness follows the scale as it always did.
    const bool bands = canvas.transform().type() <= QTransform::TxTranslate;
    for (int i = 0; i < h; ++i) {
        const QColor c(roundEven(r0 + dr * i), roundEven(g0 + dg * i), roundEven(b0 + db * i));
        if (bands) {
            canvas.fillRect(QRect(rect.left(), rect.top() + i, rect.width(), 1), c);
        } else {
            canvas.setPen(c);
            canvas.drawLine(rect.left(), rect.top() + i, rect.left() + rect.width() - 1, rect.top() + i);
        }
    }
    canvas.restore();
}

// Each channel covers the given share of its distance to 255: 192 at 50 percent gains 31.5,
// rounded to 32, and becomes 224.
QColor LightenColor(const QColor &color, int percent)
{
    const QColor c = orWhite(color);
    const double p = std::min(percent, 100) / 100.0;
    auto up = [&](int ch) { return ch + roundEven(p * (255 - ch)); };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

void DrawButtonCaption(QPainter &canvas, const QString &text, const QFont &font, const QColor &color,
                       bool enabled, bool showAccelChar, const QRect &rect, int flags)
{
    QString t = text;
    // With mnemonics on, a lone "&" is a prefix with no character to mark; the blank gives it one.
    if (t.isEmpty() || (t == QLatin1String("&") && showAccelChar))
        t += QLatin1Char(' ');
    if (showAccelChar)
        flags |= Qt::TextShowMnemonic;
    canvas.save();
    canvas.setFont(font);
    if (enabled) {
        canvas.setPen(color);
        canvas.drawText(rect, flags, t);
    } else {
        // The highlight copy, one pixel down and right, goes first so that the shadow text lies
        // over it.
        canvas.setPen(clBtnHighlight);
        canvas.drawText(rect.translated(1, 1), flags, t);
        canvas.setPen(clBtnShadow);
        canvas.drawText(rect, flags, t);
    }
    canvas.restore();
}

void PaintParentBackground(QWidget *control, QPainter &canvas)
{
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    const QRect geo = control->geometry();
    if (geo.isEmpty())
        return;
    QPixmap under(geo.size());
    // The base colour covers whatever the parent's own background leaves unpainted.
    under.fill(parent->palette().color(parent->backgroundRole()));
    // DrawChildren is left out here: it would paint the control itself and the siblings above it.
    parent->render(&under, QPoint(), QRegion(geo), QWidget::DrawWindowBackground);
    // Qt keeps child widgets in stacking order, lowest first, so the loop stops at the control and
    // leaves out what lies above it.
    for (QObject *o : parent->children()) {
        if (o == control)
            break;
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || !w->isVisible() || !w->geometry().intersects(geo))
            continue;
        // The offset turns parent coordinates into the control's: a sibling at x 15 under a
        // control at x 20 is drawn from -5, and the pixmap clips the rest.
        w->render(&under, w->pos() - geo.topLeft(), QRegion(w->rect()),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    canvas.drawPixmap(0, 0, under);
}

void GrayBitmapExcept(QImage &dest, const QImage &source, const QColor &transparentColor)
{
    if (dest.isNull() || source.isNull())
        return;
    dest = dest.convertToFormat(QImage::Format_RGB32);
    // The alpha byte is masked off here and in the comparison below, so only red, green and blue
    // decide the match.
    const QRgb transparent = orWhite(transparentColor).rgb() & 0xFFFFFF;
    // Only the area common to both images is written; beyond it, and at transparent pixels, Dest
    // keeps its content.
    const int w = std::min(dest.width(), source.width()), h = std::min(dest.height(), source.height());
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            const QRgb c = source.pixel(xx, yy);
            if ((c & 0xFFFFFF) == transparent)
                continue;
            // The gray is the plain mean of the channels: 10, 20 and 31 give 20.33, stored as 20.
            const int m = roundEven((qRed(c) + qGreen(c) + qBlue(c)) / 3.0);
            dest.setPixel(xx, yy, qRgb(m, m, m));
        }
}

QVector<QColor> MakeGradientColors(const QColor &first, const QColor &last, int steps)
{
    QVector<QColor> colors;
    if (steps <= 0)
        return colors;
    const QColor c1 = orWhite(first), c2 = orWhite(last);
    // A single band takes the first colour; there is no step to divide by.
    if (steps == 1) {
        colors << c1;
        return colors;
    }
    for (int i = 0; i < steps; ++i) {
        // Dividing by steps - 1 makes the last entry the last colour exactly: 0 to 255 in 3 steps
        // gives 0, 128, 255.
        auto ch = [&](int a, int b) { return a + roundEven(double(i) * (b - a) / (steps - 1)); };
        colors << QColor(ch(c1.red(), c2.red()), ch(c1.green(), c2.green()), ch(c1.blue(), c2.blue()));
    }
    return colors;
}

void MakeGradientBitmap(int width, int height, const QColor &startColor, const QColor &endColor, quint8 steps,
                        TGradientStyle style, bool dithered, QImage &bitmap)
{
    // A negative size counts as 0 and leaves the caller with a null image.
    width = std::max(width, 0);
    height = std::max(height, 0);
    bitmap = QImage(width, height, QImage::Format_RGB32);
    if (width == 0 || height == 0)
        return;
    bitmap.fill(orWhite(startColor));
    // Zero steps leaves the plain start colour; the colour table would be empty.
    if (steps == 0)
        return;
    // Bands are painted from the left or top, so the table is reversed for the remaining styles,
    // which puts the start colour at the far end.
    const bool forward = style == gsLeft || style == gsTop;
    const QVector<QColor> colors = forward ? MakeGradientColors(startColor, endColor, steps)
                                           : MakeGradientColors(endColor, startColor, steps);
    const bool across = style == gsLeft || style == gsRight;
    QPainter p(&bitmap);
    auto *rng = QRandomGenerator::global();
    // Gives 0 to k - 1, and 0 when k is 0, which bounded is not asked to handle.
    auto random = [&](int k) { return k > 0 ? int(rng->bounded(k)) : 0; };
    if (across) {
        for (int i = 0; i < steps; ++i) {
            const int x1 = mulDiv(i, width, steps), x2 = mulDiv(i + 1, width, steps);
            // The third argument is a width, so a band runs past its own end and the next one
            // covers the surplus; the order from left to right matters. At width 100 with 4 steps,
            // band 1 fills 25 to 74 and band 2 starts over it at 50.
            p.fillRect(QRect(x1, 0, x2, height), colors[i]);
        }
        if (dithered && steps > 1) {
            // The painter must let go of the image before setPixel writes to it directly.
            p.end();
            for (int i = 1; i < steps; ++i) {
                const int x1 = mulDiv(i, width, steps);
                const QRgb prev = colors[i - 1].rgb();
                for (int row = 0; row < 16 && row < height; ++row)
                    for (int k = 0; k <= width / (steps - 1); ++k) {
                        const int x = x1 + random(k);
                        if (x >= 0 && x < width)
                            bitmap.setPixel(x, row, prev);
                    }
            }
            // Only 16 rows are dithered, then repeated downward from a separate copy. Row block 0
            // is already in place, so j starts at 1; at height 40 copies go to 16 and 32, the last
            // one clipped.
            const QImage strip = bitmap.copy(0, 0, width, std::min(16, height));
            QPainter q(&bitmap);
            for (int j = 1; j <= height / 16; ++j)
                q.drawImage(0, 16 * j, strip);
        }
    } else {
        for (int i = 0; i < steps; ++i) {
            const int y1 = mulDiv(i, height, steps), y2 = mulDiv(i + 1, height, steps);
            // As with the columns, the rectangle is y2 high and the next band covers the surplus,
            // so bands go from top to bottom.
            p.fillRect(QRect(0, y1, width, y2), colors[i]);
        }
        if (dithered && steps > 1) {
            p.end();
            for (int i = 1; i < steps; ++i) {
                const int y1 = mulDiv(i, height, steps);
                const QRgb prev = colors[i - 1].rgb();
                for (int col = 0; col < 16 && col < width; ++col)
                    for (int k = 0; k <= height / (steps - 1); ++k) {
                        const int y = y1 + random(k);
                        if (y >= 0 && y < height)
                            bitmap.setPixel(col, y, prev);
                    }
            }
            // The dithered strip is 16 columns wide here and is repeated to the right; the copy at
            // j = 0 redraws the same pixels.
            const QImage strip = bitmap.copy(0, 0, std::min(16, width), height);
            QPainter q(&bitmap);
            for (int j = 0; j <= width / 16; ++j)
                q.drawImage(16 * j, 0, strip);
        }
    }
}
