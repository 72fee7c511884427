/*
 * Keeps finished drawings of control parts under a text that describes their look, so that a
 * repeated look costs a lookup and not a new drawing.
 */
#include "components/KeptDrawings.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

TKeptDrawingsStyle::TKeptDrawingsStyle(int Count)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_kept(Count)
{
}

QString TKeptDrawingsStyle::Look(const QStyleOption &Option, qreal Ratio, const QString &Extra)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(Option.rect.width())
        .arg(Option.rect.height())
        .arg(Ratio)
        .arg(int(Option.state))
        .arg(int(Option.direction))
        .arg(Option.palette.cacheKey())
        .arg(int(Option.palette.currentColorGroup()))
        .arg(Extra);
}

const QPixmap &TKeptDrawingsStyle::Kept(const QString &Look, QSize Size, qreal Ratio, const QColor &Under,
                                        const std::function<void(QPainter &)> &Draw) const
{
    if (const QPixmap *kept = m_kept.object(Look))
        return *kept;
    // Allocated in device pixels, while Draw works in logical ones: 100 by 20 at ratio 1.5 makes a
    // picture of 150 by 30.
    auto drawn = std::make_unique<QPixmap>((QSizeF(Size) * Ratio).toSize());
    drawn->setDevicePixelRatio(Ratio);
    drawn->fill(Under);
    QPainter p(drawn.get());
    Draw(p);
    p.end();
    // The cache owns the picture from here on and may drop it on a later insert, so callers should
    // use the reference at once.
    const QPixmap *kept = drawn.get();
    m_kept.insert(Look, drawn.release());
    return *kept;
}
