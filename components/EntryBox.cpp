#include "components/EntryBox.h"

#include "components/KeptDrawings.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPainter>
#include <QStyleOptionFrame>

namespace
{

// A text box's frame is an antialiased rounded outline the box's whole width: for a box across
// the window it costs the painter more than half a millisecond each time it is drawn, at every
// key that changes the box. So the box is drawn once for its size and look, and copied; only its
// rounded corners, which blend with whatever lies under the box, are drawn by the style each
// time, each clipped to its own corner.
class EntryBoxProxy : public TKeptDrawingsStyle
{
public:
    void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
                       const QWidget *Widget) const override
    {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(Option);
        // A box inside a combo or a spin box is drawn by its owner's frame, not here.
        const QWidget *owner = Widget ? Widget->parentWidget() : nullptr;
        const QRect r = Option ? Option->rect : QRect();
        if (Element != PE_PanelLineEdit || !frame || !Painter || !Painter->device() ||
            qobject_cast<const QComboBox *>(owner) || qobject_cast<const QAbstractSpinBox *>(owner) ||
            r.width() <= 2 * Corner || r.height() <= 2 * Corner) {
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
            return;
        }
        const qreal ratio = Painter->device()->devicePixelRatioF();
        const QPixmap &box = Kept(Look(*frame, ratio,
                                       QStringLiteral("%1 %2 %3")
                                           .arg(frame->lineWidth)
                                           .arg(frame->midLineWidth)
                                           .arg(int(frame->features))),
                                  r.size(), ratio, Qt::transparent, [&](QPainter &P) {
                                      QStyleOptionFrame at = *frame;
                                      at.rect.moveTo(0, 0);
                                      QProxyStyle::drawPrimitive(Element, &at, &P, Widget);
                                  });
        const QRect corners[] = {
            QRect(r.topLeft(), QSize(Corner, Corner)),
            QRect(r.right() - Corner + 1, r.top(), Corner, Corner),
            QRect(r.left(), r.bottom() - Corner + 1, Corner, Corner),
            QRect(r.right() - Corner + 1, r.bottom() - Corner + 1, Corner, Corner),
        };
        QRegion copied(r);
        for (const QRect &c : corners)
            copied -= c;
        for (const QRect &part : copied) {
            const QRect from = part.translated(-r.topLeft());
            Painter->drawPixmap(QRectF(part), box,
                                QRectF(QPointF(from.topLeft()) * ratio, QSizeF(from.size()) * ratio));
        }
        for (const QRect &c : corners) {
            Painter->save();
            Painter->setClipRect(c, Qt::IntersectClip);
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
            Painter->restore();
        }
    }

private:
    // Pixels of a corner the style may blend with what lies under the box (its rounding).
    static constexpr int Corner = 4;
};

} // namespace

QStyle *EntryBoxStyle()
{
    // Kept to the end: the boxes may outlive any owner given to it.
    static QStyle *style = new EntryBoxProxy;
    return style;
}
