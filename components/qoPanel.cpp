/*
 * Paints a gradient panel with bevels, caption and picture, and a flat one-colour panel. Setters
 * that affect the look store the value and ask for an update; paintEvent compares a FaceState
 * snapshot with the one kept from the last painting and calls PaintImage only when they differ.
 * PaintImage draws gradient, picture, caption and bevels in that order, so the bevels lie on top.
 * Plain gradients are copied from a list of finished images shared by all callers of
 * PaintPanelGradient. Mouse press, move and release together drag the parent or the panel itself.
 */
#include "components/qoPanel.h"

#include "components/qoSharedDraw.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace
{

struct PanelScheme {
    unsigned face, grad, light, dark;
};

// The six plain schemes, as #RRGGBB; the others change no colour.
PanelScheme panelScheme(TColorScheme s)
{
    switch (s) {
    case csDesert:
        return {0xFFFFFF, 0xFFE1A4, 0xD58F00, 0x9B6900};
    case csGrass:
        return {0xFFFFFF, 0xCBF2B0, 0x6AB53E, 0x376F15};
    case csSky:
        return {0xFFFFFF, 0xC1E0FF, 0x4D96F0, 0x0059B3};
    case csSun:
        return {0xFFFFFF, 0xFFFFBF, 0x959500, 0x646400};
    case csRose:
        return {0xFFFFFF, 0xFFCCCC, 0xCC5106, 0x9D0000};
    case csSilver:
        return {0xFFFFFF, 0xDEE0DA, 0x7D7D7D, 0x626262};
    default:
        return {0, 0, 0, 0};
    }
}

// A range test: it relies on the enum keeping the six schemes handled above together between
// csDesert and csSilver. A scheme added inside that range without its own case would get zero for
// all four colours.
bool isPlainScheme(TColorScheme s)
{
    return s >= csDesert && s <= csSilver;
}

int roundEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

namespace
{

void drawGradientLines(QPainter &p, int w, int h, const QColor &from, const QColor &to,
                       TFillDirection direction)
{
    const int n = direction == fdHorizontal ? w : direction == fdVertical ? h : w + h;
    // A zero size leaves no step to divide by.
    if (n == 0)
        return;
    const double dr = double(to.red() - from.red()) / n, dg = double(to.green() - from.green()) / n,
                 db = double(to.blue() - from.blue()) / n;
    for (int i = 0; i <= n; ++i) {
        p.setPen(QColor(std::clamp(roundEven(from.red() + dr * i), 0, 255),
                        std::clamp(roundEven(from.green() + dg * i), 0, 255),
                        std::clamp(roundEven(from.blue() + db * i), 0, 255)));
        switch (direction) {
        case fdHorizontal:
            p.drawLine(i, 0, i, h - 1);
            break;
        case fdVertical:
            p.drawLine(0, i, w - 1, i);
            break;
        case fdDiagonal:
            // Joins the points on the top and left edges where x + y = i, so w + h steps are
            // needed to pass the far corner.
            p.drawLine(i, 0, 0, i);
            break;
        }
    }
}

// A panel's face is painted again whenever a button over it paints its background (its parent
// renders under it): the same lines of the same size, a thousand for a bar across the window.
// Opaque faces drawn on a plain image are kept, line for line, and copied.
struct GradientKey {
    int w, h;
    QRgb from, to;
    TFillDirection direction;
    bool operator==(const GradientKey &o) const
    {
        // Every value that changes the pixels must be compared here, or a face of another size or
        // colour would be copied.
        return w == o.w && h == o.h && from == o.from && to == o.to && direction == o.direction;
    }
};

// Keeps the list in order of last use, with a hit moved to the front. The returned reference
// points into the list and holds only until the next call, which may move, add or drop entries, so
// the caller has to draw from it at once.
const QImage &cachedGradient(const GradientKey &key)
{
    static QList<QPair<GradientKey, QImage>> kept;
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept.at(i).first == key) {
            if (i > 0)
                kept.move(i, 0);
            return kept.first().second;
        }
    QImage face(key.w, key.h, QImage::Format_RGB32);
    face.fill(Qt::white);
    {
        // The inner scope ends the painter before the image goes into the list; Qt makes a deep
        // copy of an image that is still being painted on.
        QPainter q(&face);
        drawGradientLines(q, key.w, key.h, QColor::fromRgb(key.from), QColor::fromRgb(key.to), key.direction);
    }
    constexpr qsizetype Most = 24;
    // The last entry is the one unused for longest. With 24 faces kept, a new one pushes it out
    // before going in front.
    if (kept.size() >= Most)
        kept.removeLast();
    kept.prepend({key, face});
    return kept.first().second;
}

} // namespace

void PaintPanelGradient(QPainter &p, int w, int h, const QColor &fromColor, const QColor &toColor,
                        TFillDirection direction)
{
    const QColor from = fromColor.isValid() ? fromColor : clWhite;
    const QColor to = toColor.isValid() ? toColor : clWhite;
    const int n = direction == fdHorizontal ? w : direction == fdVertical ? h : w + h;
    if (n == 0)
        return;
    // The copy is the same pixels only where the lines would land as they are drawn there.
    const QImage *target = p.device() && p.device()->devType() == QInternal::Image
                               ? static_cast<const QImage *>(p.device())
                               : nullptr;
    // The target must have exactly the size w by h because the lines overrun it: line n of a
    // horizontal fill lies at x = w and diagonal lines reach beyond both edges, which would show
    // on a larger target but not in the copy. A transform, scaling, smoothing, blending or
    // translucent colour would also change the pixels, so those cases draw the lines directly.
    const bool copyable = target && target->format() == QImage::Format_RGB32 &&
                          target->size() == QSize(w, h) && target->devicePixelRatio() == 1.0 &&
                          p.transform().isIdentity() && !p.testRenderHint(QPainter::Antialiasing) &&
                          p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0 &&
                          from.alpha() == 255 && to.alpha() == 255 && w > 0 && h > 0;
    if (!copyable) {
        drawGradientLines(p, w, h, from, to, direction);
        return;
    }
    p.drawImage(0, 0, cachedGradient({w, h, from.rgb(), to.rgb(), direction}));
    p.setPen(QColor(to.rgb())); // as the last line leaves it
}

TqoPanel::TqoPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The face and gradient colours have no default in the class and are invalid until a scheme
    // fills them.
    setColorScheme(csDesert);
}

void TqoPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TqoPanel::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TqoPanel::setLayout(TButtonLayout layout)
{
    m_layout = layout;
    update();
}

// Setting one colour by hand turns the scheme to csCustom, while the other three colours stay as
// they were. Choosing a plain scheme later overwrites all four, so a caller picks the scheme first
// and then adjusts single colours.
#define QO_PANEL_COLOR_SETTER(Name, member)                                                                  \
    void TqoPanel::set##Name(const QColor &c)                                                                \
    {                                                                                                        \
        member = c;                                                                                          \
        m_scheme = csCustom;                                                                                 \
        update();                                                                                            \
    }
QO_PANEL_COLOR_SETTER(ColorFace, m_colorFace)
QO_PANEL_COLOR_SETTER(ColorGrad, m_colorGrad)
QO_PANEL_COLOR_SETTER(ColorLight, m_colorLight)
QO_PANEL_COLOR_SETTER(ColorDark, m_colorDark)
#undef QO_PANEL_COLOR_SETTER

void TqoPanel::setFillDirection(TFillDirection d)
{
    m_fillDirection = d;
    update();
}

void TqoPanel::setColorScheme(TColorScheme scheme)
{
    m_scheme = scheme;
    // For a scheme outside the plain range only the name is remembered and the current colours go
    // on being used.
    if (isPlainScheme(scheme)) {
        const PanelScheme s = panelScheme(scheme);
        m_colorFace = rgb(s.face);
        m_colorGrad = rgb(s.grad);
        m_colorLight = rgb(s.light);
        m_colorDark = rgb(s.dark);
    }
    update();
}

void TqoPanel::setInnerBorders(TqoBorders b)
{
    if (b == m_innerBorders)
        return;
    m_innerBorders = b;
    update();
}

void TqoPanel::setOuterBorders(TqoBorders b)
{
    if (b == m_outerBorders)
        return;
    m_outerBorders = b;
    update();
}

void TqoPanel::setAlignment(TAlignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    update();
}

void TqoPanel::setBevelInner(TBevelCut b)
{
    m_bevelInner = b;
    update();
}

void TqoPanel::setBevelOuter(TBevelCut b)
{
    m_bevelOuter = b;
    update();
}

void TqoPanel::setBevelWidth(int w)
{
    // A width of 0 or less becomes 1; a panel without a bevel is made with bvNone, not with a
    // width.
    m_bevelWidth = std::max(w, 1);
    update();
}

// Reaches direct child widgets only; layouts and other plain objects fail the cast and are passed
// over. The earlier state of a child is not remembered, so one that was disabled on its own is
// enabled here too.
void TqoPanel::ActivateChildren()
{
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(true);
}

void TqoPanel::DeactivateChildren()
{
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(false);
}

QImage TqoPanel::PaintImage()
{
    const int W = width(), H = height();
    // An image of zero width or height would be null and could not be painted on, hence at least
    // one pixel each way.
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    img.fill(m_colorGrad.isValid() ? m_colorGrad : clBtnFace);
    QPainter p(&img);

    // 1: the gradient.
    PaintPanelGradient(p, W, H, m_colorFace, m_colorGrad, m_fillDirection);

    // 2-3: caption and picture, laid out as on a button without its reserved image width.
    p.setFont(font());
    // Text box without a picture: 2 pixels in from the left and 6 narrower than the panel, so a
    // width of 200 leaves 194. A picture replaces all three values with those of its layout.
    int textLeft = 2, textWidth = W - 6, textTop = 2;
    if (!m_picture.isNull()) {
        // No reserved image width and no spacing on a panel.
        const TPictureLayout l = LayoutPicture(m_layout, W, H, m_picture.size(), 0, 0, !m_caption.isEmpty());
        textLeft = l.TextLeft;
        textWidth = l.TextWidth;
        textTop = l.TextTop;
        DrawPicture(p, l.PicLeft, l.PicTop, isEnabled(), m_picture);
    }
    if (!m_caption.isEmpty()) {
        const Qt::Alignment align = HorizontalAlignment(m_alignment);
        const QRect r =
            CenteredCaptionRect(p, textLeft, textTop, textWidth, H, Qt::TextWordWrap | align, m_caption);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, align | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    }

    // 4: the bevels, as nested one-pixel frames.
    auto frame = [&](int k, const QColor &topLeft, const QColor &bottomRight, TqoBorders sides) {
        // Frame k lies k pixels inside the edge. For k = 0 on a 100 by 30 panel, R is 99 and B is
        // 29: the left line runs from (0,29) to (0,1) and the top one from (0,0) to (98,0), while
        // the right and bottom lines meet at (99,29). Each corner so belongs to one colour, and
        // the clamps keep a very narrow frame from running backwards.
        const int R = W - 1 - k, B = H - 1 - k;
        // Wide bevels on a small panel run out of room; the remaining frames are left out.
        if (R < k || B < k)
            return;
        p.setPen(topLeft);
        if (sides & bkLeft)
            p.drawLine(k, B, k, k + 1 > B ? B : k + 1);
        if (sides & bkTop)
            p.drawLine(k, k, R - 1 < k ? k : R - 1, k);
        p.setPen(bottomRight);
        if (sides & bkRight)
            p.drawLine(R, B, R, k);
        if (sides & bkBottom)
            p.drawLine(R, B, k + 1 > R ? R : k + 1, B);
    };
    auto bevel = [&](TBevelCut cut, int start, TqoBorders sides) {
        if (cut == bvNone)
            return;
        // A lowered bevel is dark at the top and left and light at the bottom and right; any other
        // cut except bvNone is drawn the opposite way.
        const bool lowered = cut == bvLowered;
        for (int i = 0; i < m_bevelWidth; ++i)
            frame(start + i, lowered ? m_colorDark : m_colorLight, lowered ? m_colorLight : m_colorDark,
                  sides);
    };
    bevel(m_bevelOuter, 0, m_outerBorders);
    // The inner bevel starts where the outer one ends: with width 2 the outer takes frames 0 and
    // 1, the inner 2 and 3. Without an outer cut it starts at the edge.
    bevel(m_bevelInner, m_bevelOuter != bvNone ? m_bevelWidth : 0, m_innerBorders);
    return img;
}

// A property that influences PaintImage has to appear in the struct, in faceState and in this
// comparison; left out of any of them, a change to it would go on showing the old face.
bool TqoPanel::FaceState::operator==(const FaceState &o) const
{
    return size == o.size && caption == o.caption && picture == o.picture && layout == o.layout &&
           fillDirection == o.fillDirection && inner == o.inner && outer == o.outer &&
           alignment == o.alignment && bevelInner == o.bevelInner && bevelOuter == o.bevelOuter &&
           bevelWidth == o.bevelWidth && face == o.face && grad == o.grad && light == o.light &&
           dark == o.dark && text == o.text && font == o.font && enabled == o.enabled;
}

TqoPanel::FaceState TqoPanel::faceState() const
{
    FaceState s;
    s.size = size();
    s.caption = m_caption;
    // The cache key stands for the picture's contents, so pictures are compared without looking at
    // pixels. A null picture counts as 0.
    s.picture = m_picture.isNull() ? 0 : m_picture.cacheKey();
    s.layout = int(m_layout);
    s.fillDirection = int(m_fillDirection);
    s.inner = int(m_innerBorders);
    s.outer = int(m_outerBorders);
    s.alignment = int(m_alignment);
    s.bevelInner = int(m_bevelInner);
    s.bevelOuter = int(m_bevelOuter);
    s.bevelWidth = m_bevelWidth;
    s.face = m_colorFace;
    s.grad = m_colorGrad;
    s.light = m_colorLight;
    s.dark = m_colorDark;
    // Palette, font and enabled state change without passing through a setter of this class, so
    // they are read afresh for each snapshot.
    s.text = palette().color(QPalette::WindowText);
    s.font = font().key();
    s.enabled = isEnabled();
    return s;
}

void TqoPanel::paintEvent(QPaintEvent *)
{
    // The buttons over a panel paint their background by rendering the panel under them, the
    // bar's twenty buttons as many times: the face is painted again only when it changed.
    const FaceState now = faceState();
    if (m_face.isNull() || !(now == m_faceState)) {
        m_face = PaintImage();
        m_faceState = now;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_face);
}

QWidget *TqoPanel::dragTarget() const
{
    if (m_moveParent && parentWidget())
        return parentWidget();
    return nullptr;
}

void TqoPanel::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    m_dragging = nullptr;
    // Moving the parent takes precedence over moving the panel. The bottom pixel row does not
    // start it: at height 30 the rows 0 to 28 do.
    if (QWidget *target = dragTarget(); target && pos.y() <= height() - 2) {
        // A movable panel is gripped only in its interior, more than 5 pixels from the left and
        // top: at width 100 that is x from 6 to 94.
        m_dragging = target;
    } else if (m_movable && pos.x() > 5 && pos.x() < width() - 5 && pos.y() > 5 && pos.y() < height() - 5) {
        m_dragging = this;
    }
    // The distance between mouse and target stays fixed during the drag. Pressed at (500,300) with
    // the target at (450,280) it is (50,20), and a mouse at (520,310) then puts the target at
    // (470,290). For a child widget pos() is relative to its parent, but the constant difference
    // cancels out.
    if (m_dragging)
        m_dragOffset = e->globalPosition().toPoint() - m_dragging->pos();
}

void TqoPanel::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        m_dragging->move(e->globalPosition().toPoint() - m_dragOffset);
}

void TqoPanel::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // The release of any button ends the drag, not just that of the left one.
    m_dragging = nullptr;
}

TBorderLessPanel::TBorderLessPanel(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background first, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBorderLessPanel::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void TBorderLessPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
}
