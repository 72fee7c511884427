#pragma once

#include <QCache>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

#include <functional>

class QPainter;
class QStyleOption;

// The application's style, in an instance of its own (a proxy owns its base), for the parts of a
// control drawn again and again at the same size and look (a record bar's groove, a text box's
// frame): drawn once into a picture kept for that look, then copied.
class TKeptDrawingsStyle : public QProxyStyle
{
public:
    // Keeps the last Count looks drawn.
    explicit TKeptDrawingsStyle(int Count = 16);

protected:
    // What a drawing of Option at that size depends on: its size, the screen's density, its
    // state and direction, its palette and the palette's colour group (which the palette's key
    // does not tell: a disabled control's, an inactive window's), and the Extra the caller adds.
    static QString Look(const QStyleOption &Option, qreal Ratio, const QString &Extra);
    // The picture kept for Look, else drawn by Draw (on a picture of Size at Ratio filled with
    // Under, its painter at the picture's top left) and kept.
    const QPixmap &Kept(const QString &Look, QSize Size, qreal Ratio, const QColor &Under,
                        const std::function<void(QPainter &)> &Draw) const;

private:
    mutable QCache<QString, QPixmap> m_kept;
};
