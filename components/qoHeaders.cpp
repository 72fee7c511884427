#include "components/qoHeaders.h"

#include "components/qoGraphics.h"
#include "platform/Exceptions.h"

#include <QEvent>
#include <QPainter>

namespace
{

QWidget *checkedForm(QWidget *form)
{
    if (!form || !form->isWindow())
        throw Exception(QStringLiteral("Transtypage de classe incorrect"));
    return form;
}

} // namespace

TqoHeader::TqoHeader(QWidget *form) : TqoPanel(checkedForm(form)), m_form(form)
{
    // The form keeps its size, and its place only when it was given one: a dialog that
    // nobody placed is centred over its parent window when shown.
    const QRect geo = form->geometry();
    const bool placed = form->testAttribute(Qt::WA_Moved);
    form->setWindowFlags(form->windowFlags() | Qt::FramelessWindowHint);
    if (placed)
        form->setGeometry(geo);
    else {
        form->resize(geo.size());
        form->setAttribute(Qt::WA_Moved, false);
    }
    form->installEventFilter(this);
    setColorFace(clWhite);
    setColorGrad(clWhite);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, clBtnFace);
    form->setPalette(pal);
}

void TqoHeader::setGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    update();
}

void TqoHeader::setWindowOutLine(const QColor &c)
{
    m_windowOutLine = c;
    update();
    m_form->update();
}

QWidget *TqoHeader::dragTarget() const
{
    return m_form;
}

bool TqoHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Paint) {
        paintForm();
        return true;
    }
    return TqoPanel::eventFilter(watched, event);
}

void TqoHeader::paintForm()
{
    const int w = m_form->width(), h = m_form->height();
    const QColor outline = m_windowOutLine.isValid() ? m_windowOutLine : clGreen;
    // The stripes are drawn line by line, a few milliseconds for a large form: they are drawn
    // again only for another size or outline, not at each paint of a control on the form.
    if (m_background.size() != QSize(std::max(w, 1), std::max(h, 1)) || outline != m_drawnOutline) {
        if (m_background.size() != QSize(std::max(w, 1), std::max(h, 1)))
            m_background = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
        m_drawnOutline = outline;
        m_background.fill(clBtnFace);
        QPainter p(&m_background);
        const QColor light = LightenColor(clBtnFace, 50);
        for (int a = 0; a <= h / 2; ++a) {
            p.setPen(light);
            p.drawLine(0, 2 * a, w - 1, 2 * a);
            p.setPen(clBtnFace);
            p.drawLine(0, 2 * a - 1, w - 1, 2 * a - 1);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(outline);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    QPainter fp(m_form);
    fp.drawImage(0, 0, m_background);
}
