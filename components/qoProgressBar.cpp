/*
 * Draws a progress bar into an image and copies it to the widget. The position and range setters
 * check their value, store it and repaint at once; PaintImage asks FillSize for the length of the
 * fill, lays the fill gradient over the track gradient and draws the border last. A scheme is a
 * row of kBarSchemes copied into the five colour members, which are all the painting reads.
 */
#include "components/qoProgressBar.h"

#include "components/qoTypes.h"

#include <QPainter>

#include <cmath>

namespace
{

struct BarScheme {
    unsigned border, backFace, backGrad, foreFace, foreGrad; // $00BBGGRR
};

// Indexed by TqoProgressBar::TColorScheme, so the rows must stay in the order of that enum and a
// new scheme needs a row here. Row 0 belongs to csCustom and is not read, since setColorScheme
// skips that value.
const BarScheme kBarSchemes[] = {
    {0, 0, 0, 0, 0},
    {0x00005680, 0x00C6ECFF, 0x00FFFFFF, 0x009BDEFF, 0x00007BB7},
    {0x00156F37, 0x00CBF5DC, 0x00FFFFFF, 0x00C9F5DB, 0x0028C162},
    {0x006B6B6B, 0x00E0E0E0, 0x00FFFFFF, 0x00F0F0F0, 0x00ADADAD},
    {0x00B35900, 0x00FFEAD5, 0x00FFFFFF, 0x00FFEEDD, 0x00FFAE5E},
    {0x0000009D, 0x00D7D7FF, 0x00FFFFFF, 0x00E8E8FF, 0x008080FF},
    {0x00006464, 0x00CEFFFF, 0x00FFFFFF, 0x00DFFFFF, 0x0005BCDC},
    {0x00000000, 0x00005500, 0x00008000, 0x0091ECAE, 0x0000AA00},
    {0x00000000, 0x00804000, 0x00A85400, 0x00FFCB97, 0x00EC7600},
    {0x00000000, 0x00000059, 0x0046468C, 0x009F9FF2, 0x004848BB},
    {0x00000000, 0x00464646, 0x006F6F6F, 0x00CECECE, 0x00737373},
    {0x00000000, 0x00800040, 0x00CA0065, 0x00FFB7DB, 0x00FF3399},
    {0x00000000, 0x002C5656, 0x003E7B7B, 0x00BCDEDE, 0x00468E8E},
};

QColor step(const QColor &a, const QColor &b, int i, int n)
{
    if (n == 0)
        return a;
    // The difference is made a double before dividing, so small steps are not lost: from 200 to
    // 100 with n = 4, step 1 gives 175. Step 0 gives a and step n gives b.
    auto ch = [&](int x, int y) { return std::clamp(int(std::lround(x + double(y - x) * i / n)), 0, 255); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

// One line per row of the rectangle's height, each from the rectangle's left to
// left + right (end excluded), the rows counted from the top of the image.
void rowsGradient(QPainter &p, const QRect &r, const QColor &face, const QColor &grad)
{
    // The rectangles come from ltrb, so bottom() is the excluded edge itself. A fill from 0 to H
    // gives H + 1 rows, the last one outside the image.
    const int n = r.bottom() - r.top();
    for (int y = 0; y <= n; ++y) {
        p.setPen(step(face, grad, y, n));
        const int x2 = r.left() + r.right() - 1;
        // A fill of width 0 gives x2 = -1 and draws nothing, where drawLine would still set
        // pixels.
        if (x2 >= r.left())
            p.drawLine(r.left(), y, x2, y);
    }
}

void columnsGradient(QPainter &p, const QRect &r, const QColor &face, const QColor &grad)
{
    const int n = r.right() - r.left();
    for (int x = 0; x <= n; ++x) {
        p.setPen(step(face, grad, x, n));
        const int y2 = r.top() + r.bottom() - 1;
        if (y2 >= r.top())
            p.drawLine(x, r.top(), x, y2);
    }
}

// Rectangles as (left, top, right, bottom), right and bottom excluded.
QRect ltrb(int l, int t, int r, int b)
{
    // setCoords stores the four numbers as given, so right() and bottom() return the excluded
    // edges; the QRect constructor taking width and height would make them one less.
    QRect q;
    q.setCoords(l, t, r, b);
    return q;
}

} // namespace

TqoProgressBar::TqoProgressBar(QWidget *parent) : QWidget(parent)
{
    resize(200, 16);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The colour members start out invalid and get their first values here.
    setColorScheme(csDesert);
}

void TqoProgressBar::setMin(int v)
{
    // A value equal to Max is accepted, which allows an empty range. To go from 0..100 to
    // 200..300, Max must be set first, because Min = 200 would be refused while Max is 100.
    if (v > m_max)
        return;
    m_min = v;
    repaint();
}

void TqoProgressBar::setMax(int v)
{
    // Zero and negative values become 1 before the test against Min: with Min 0, setMax(0) gives
    // 1; with Min 5 it changes nothing.
    if (v <= 0)
        v = 1;
    if (v < m_min)
        return;
    m_max = v;
    repaint();
}

void TqoProgressBar::setPosition(int v)
{
    if (v < m_min)
        return;
    m_position = v;
    // repaint() draws immediately, so the bar moves even during long work that does not return to
    // the event loop.
    repaint();
}

void TqoProgressBar::setStep(int v)
{
    m_step = v;
    repaint();
}

void TqoProgressBar::StepIt()
{
    m_position += m_step;
    repaint();
}

void TqoProgressBar::setOrientation(TProgressBarOrientation o)
{
    m_orientation = o;
    update();
}

void TqoProgressBar::setColorScheme(TColorScheme s)
{
    m_scheme = s;
    if (s != csCustom) {
        const BarScheme &b = kBarSchemes[s];
        m_colorBorder = fromTColor(b.border);
        m_backFace = fromTColor(b.backFace);
        m_backGrad = fromTColor(b.backGrad);
        m_foreFace = fromTColor(b.foreFace);
        m_foreGrad = fromTColor(b.foreGrad);
    }
    update();
}

// One colour set by hand makes the scheme csCustom and leaves the other four colours as they are.
#define QO_BAR_COLOR(Name, member)                                                                           \
    void TqoProgressBar::set##Name(const QColor &c)                                                          \
    {                                                                                                        \
        member = c;                                                                                          \
        m_scheme = csCustom;                                                                                 \
        repaint();                                                                                           \
    }
QO_BAR_COLOR(ColorBorder, m_colorBorder)
QO_BAR_COLOR(BackColorFace, m_backFace)
QO_BAR_COLOR(BackColorGrad, m_backGrad)
QO_BAR_COLOR(ForeColorFace, m_foreFace)
QO_BAR_COLOR(ForeColorGrad, m_foreGrad)
#undef QO_BAR_COLOR

int TqoProgressBar::FillSize() const
{
    const int span = (m_orientation == pbHorizontal ? width() : height()) - 2;
    // An empty range has no fraction to show: the bar is full once Position reaches Max.
    if (m_max == m_min)
        return m_position >= m_max ? span : 0;
    // With width 200 the span inside the border is 198, so position 50 in 0..100 gives 99.
    return int(std::lround(double(span) * (m_position - m_min) / std::abs(m_max - m_min)));
}

QImage TqoProgressBar::PaintImage()
{
    const int W = width(), H = height();
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    img.fill(m_backGrad);
    QPainter p(&img);
    if (m_orientation == pbHorizontal) {
        const int F = FillSize();
        rowsGradient(p, ltrb(1, 1, W - 1, H - 1), m_backFace, m_backGrad);
        rowsGradient(p, ltrb(0, 0, F, H), m_foreFace, m_foreGrad);
        // These two columns take their colour from pixels already painted, so they must come after
        // both gradients.
        p.setPen(QColor(img.pixel(1, 1)));
        p.drawLine(1, 1, 1, H - 1);
        // The limits keep the sampled point inside an image that is only one or two pixels wide or
        // high.
        p.setPen(QColor(img.pixel(std::min(2, W - 1), std::max(H - 2, 0))));
        p.drawLine(F, 1, F, H - 1);
    } else {
        // Top row of the fill, which grows from the bottom: height 100 at half way has a fill of
        // 49 and starts at row 50. The columns run on past the image and are cut off at its lower
        // edge.
        const int T = H - (FillSize() + 1);
        columnsGradient(p, ltrb(1, 1, W - 1, H), m_backFace, m_backGrad);
        columnsGradient(p, ltrb(0, T, W, H), m_foreFace, m_foreGrad);
        p.setPen(QColor(img.pixel(std::min(2, W - 1), std::max(H - 2, 0))));
        p.drawLine(1, H - 2, W - 1, H - 2);
        p.setPen(QColor(img.pixel(std::max(W - 3, 0), std::max(H - 3, 0))));
        p.drawLine(1, T, W - 1, T);
    }
    p.setBrush(Qt::NoBrush);
    // Drawn last, as the gradients and the sampled lines run over the outermost pixels.
    p.setPen(m_colorBorder);
    p.drawRect(0, 0, W - 1, H - 1);
    return img;
}

void TqoProgressBar::paintEvent(QPaintEvent *)
{
    if (!isVisible())
        return;
    const QImage img = PaintImage();
    QPainter p(this);
    p.drawImage(0, 0, img);
}
