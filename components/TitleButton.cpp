/*
 * Draws a flat caption button from its current state and turns mouse and accelerator input into a
 * clicked signal. Mouse events and setters change a field and repaint at once; PaintTo reads those
 * fields, composes the button in an off-screen image and copies it out. Both the shortcut and a
 * mouse release end in Click.
 */
#include "components/TitleButton.h"

#include "components/qoGraphics.h"
#include "components/qoSharedDraw.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

TTitleButton::TTitleButton(QWidget *parent) : QWidget(parent)
{
    resize(75, 25);
    m_accel = new QShortcut(this);
    m_accel->setContext(Qt::WindowShortcut);
    connect(m_accel, &QShortcut::activated, this, [this] {
        if (isEnabled() && isVisible())
            Click();
    });
}

void TTitleButton::setCaption(const QString &c)
{
    m_caption = c;
    // The letter behind & becomes a window-wide Alt shortcut: &Nom gives Alt+N. A caption without
    // one leaves the shortcut with no key.
    m_accel->setKey(QKeySequence::mnemonic(c));
    repaint();
}

#define QO_SETTER(Name, Type, member)                                                                        \
    void TTitleButton::set##Name(Type v)                                                                     \
    {                                                                                                        \
        member = v;                                                                                          \
        repaint();                                                                                           \
    }
QO_SETTER(Transparent, bool, m_transparent)
QO_SETTER(TitleColor, const QColor &, m_titleColor)
QO_SETTER(TextColor, const QColor &, m_textColor)
QO_SETTER(TextOverColor, const QColor &, m_textOverColor)
QO_SETTER(TextDownColor, const QColor &, m_textDownColor)
QO_SETTER(TextDisabledColor, const QColor &, m_textDisabledColor)
QO_SETTER(DrawBar, bool, m_drawBar)
QO_SETTER(Picture, const QImage &, m_picture)
#undef QO_SETTER

void TTitleButton::PaintTo(QPainter &canvas, int x, int y)
{
    const int W = width(), H = height();
    // A null image cannot be painted on, so each side is at least one pixel.
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    if (m_transparent)
        PaintParentBackground(this, p);
    else
        p.fillRect(0, 0, W, H, m_titleColor);

    QColor text = m_textColor;
    if (m_state == bsActive)
        text = m_textOverColor;
    else if (m_state == bsDown)
        text = m_textDownColor;
    // Tested last, so the disabled colour wins over hover and press.
    if (!isEnabled())
        text = m_textDisabledColor;

    int textLeft = 4;
    if (!m_picture.isNull()) {
        DrawPicture(p, 4, (H - m_picture.height()) / 2, isEnabled(), m_picture);
        // A picture 16 pixels wide moves the caption to 4 + 16 + 4 = 24.
        textLeft += m_picture.width() + 4;
    }
    if (!m_caption.isEmpty()) {
        p.setFont(font());
        // The huge rectangle keeps the button's width from limiting the measured text.
        const QRect measured = p.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextShowMnemonic, m_caption);
        p.setPen(text);
        p.drawText(QRect(textLeft, (H - measured.height()) / 2, measured.width() + 1, measured.height()),
                   Qt::TextShowMnemonic | Qt::TextDontClip, m_caption);
    }
    if (m_drawBar) {
        p.setPen(clGrayText);
        p.drawLine(W - 1, 4, W - 1, H - 5);
    }
    p.end();
    canvas.drawImage(x, y, img);
}

void TTitleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintTo(p, 0, 0);
}

void TTitleButton::setState(TBtnState s)
{
    m_state = s;
    repaint();
}

void TTitleButton::Click()
{
    // Back to the resting look before the slots run, since they may take a while or open a dialog.
    setState(bsInactive);
    emit clicked();
}

void TTitleButton::enterEvent(QEnterEvent *)
{
    // A press dragged out and back in shows as pressed again, because m_clicked lasts until the
    // release.
    setState(m_clicked && (QApplication::mouseButtons() & Qt::LeftButton) ? bsDown : bsActive);
}

void TTitleButton::leaveEvent(QEvent *)
{
    setState(bsInactive);
}

void TTitleButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_clicked = true;
    setState(bsDown);
}

void TTitleButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Tells a release that ends a press begun here from one that does not; only the former clicks.
    const bool wasHeld = m_clicked;
    m_clicked = false;
    const QPoint pos = e->position().toPoint();
    // Released on its very edge, the button keeps its pressed look.
    if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height()) {
        if (wasHeld)
            Click();
        setState(bsActive);
    }
}

void TTitleButton::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        repaint();
}
