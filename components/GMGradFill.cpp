/*
 * Paints a gradient band with a wrapped caption and an optional line along the bottom. The setters
 * store a changed value and ask for a repaint; each paint event has PaintImage build the whole
 * picture from the fields and then copies it to the widget. No picture is kept between paints, so
 * there is none to go stale.
 */
#include "components/GMGradFill.h"

#include <QPainter>

TGMGradFill::TGMGradFill(QWidget *parent) : QWidget(parent)
{
    // Qt then skips clearing the background, so paintEvent has to cover the whole widget; the
    // image is requested at the full widget size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 25);
}

// An equal value returns early and saves a repaint; update() only queues one, so several setters
// in a row can share a single paint.
#define QO_SETTER(Name, Type, member)                                                                        \
    void TGMGradFill::set##Name(Type v)                                                                      \
    {                                                                                                        \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        update();                                                                                            \
    }
QO_SETTER(Caption, const QString &, m_caption)
QO_SETTER(UseDColor, bool, m_useDColor)
QO_SETTER(Alignment, TAlignment, m_alignment)
QO_SETTER(StartColor, const QColor &, m_startColor)
QO_SETTER(EndColor, const QColor &, m_endColor)
QO_SETTER(ColorSteps, int, m_colorSteps)
QO_SETTER(GradientStyle, TGradientStyle, m_gradientStyle)
QO_SETTER(Dithered, bool, m_dithered)
QO_SETTER(Color, const QColor &, m_color)
#undef QO_SETTER

QImage TGMGradFill::PaintImage()
{
    QImage img;
    // Only the low byte of ColorSteps counts; a single band is a plain StartColor fill.
    MakeGradientBitmap(width(), height(), m_startColor, m_endColor, quint8(m_colorSteps & 0xFF),
                       m_gradientStyle, m_dithered, img);
    // QPainter cannot work on a null image; the caller gets it back as it is and draws nothing.
    if (img.isNull())
        return img;
    QPainter p(&img);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    int align = Qt::AlignLeft;
    if (m_alignment == taRightJustify)
        align = Qt::AlignRight;
    else if (m_alignment == taCenter)
        align = Qt::AlignHCenter;
    // At 200 by 25 the text box spans x 2 to 199 and y 2 to 24: the margin is at the left and top
    // only, and right-aligned text runs up to the edge.
    p.drawText(QRect(2, 2, width() - 2, height() - 2), align | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    // Drawn last, so the line lies over the gradient and any text reaching the bottom row.
    if (m_useDColor) {
        p.setPen(m_color);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    return img;
}

void TGMGradFill::paintEvent(QPaintEvent *)
{
    const QImage img = PaintImage();
    QPainter p(this);
    p.drawImage(0, 0, img);
}
