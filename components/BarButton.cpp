/*
 * Draws a small picture button and turns mouse events into its clicked signal. The handlers record
 * whether the left button was pressed here and which face to show, and every change of face passes
 * through setBtnState, which repaints at once. Painting builds the whole face in an image before
 * it touches the target.
 */
#include "components/BarButton.h"

#include "components/qoSharedDraw.h"

#include <QMouseEvent>
#include <QPainter>

TBarButton::TBarButton(QWidget *parent) : QWidget(parent)
{
    resize(75, 25);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TBarButton::setBarColor(const QColor &c)
{
    if (c == m_barColor)
        return;
    m_barColor = c;
    update();
}

void TBarButton::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    update();
}

void TBarButton::setPicture(const QImage &p)
{
    m_picture = p;
    update();
}

void TBarButton::LoadPNG(const QString &resourceName)
{
    setPicture(LoadResourcePicture(resourceName));
}

void TBarButton::PaintTo(QPainter &canvas, int x, int y)
{
    const int W = width(), H = height();
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(m_color.isValid() ? m_color : QColor(Qt::transparent));
    {
        // The inner block ends this painter before img is drawn onto the canvas.
        QPainter p(&img);
        if (m_barColor.isValid() && m_barColor != m_color) {
            p.setPen(m_barColor);
            p.drawLine(0, 4, 0, H - 4);
        }
        if (!m_picture.isNull()) {
            const int px = (W - m_picture.width()) / 2 + 1;
            // With the default height of 25, a 16-pixel picture sits at (25 - 16) / 2 = 4, and at
            // 5 while pressed.
            const int py = (H - m_picture.height()) / 2 + (m_btnState == bsDown ? 1 : 0);
            DrawPicture(p, px, py, isEnabled(), m_picture);
        }
    }
    canvas.drawImage(x, y, img);
}

void TBarButton::Click()
{
    // Resetting the face before the signal keeps the button from looking pressed while a slot
    // blocks, for instance in a modal window.
    setBtnState(bsInactive);
    emit clicked();
}

void TBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintTo(p, 0, 0);
}

void TBarButton::enterEvent(QEnterEvent *)
{
    setBtnState(m_clicked ? bsDown : bsActive);
}

void TBarButton::leaveEvent(QEvent *)
{
    setBtnState(bsInactive);
}

void TBarButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_clicked = true;
    setBtnState(bsDown);
}

void TBarButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A click needs both a press that began here and a release inside, so dragging off the button
    // cancels it.
    const bool wasHeld = m_clicked;
    m_clicked = false;
    const QPoint pt = e->position().toPoint();
    const bool inside = pt.x() > 0 && pt.x() < width() && pt.y() > 0 && pt.y() < height();
    setBtnState(inside ? bsActive : bsInactive);
    if (wasHeld && rect().contains(pt))
        Click();
}

void TBarButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void TBarButton::setBtnState(TBtnState s)
{
    if (s == m_btnState)
        return;
    m_btnState = s;
    repaint();
}
