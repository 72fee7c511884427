#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Where two pictures of one size first differ within Area (the whole picture when empty), as
// "(x, y): found instead of expected"; empty when every pixel there is the same.
inline QString FirstDifference(const QImage &Found, const QImage &Expected, QRect Area = QRect())
{
    if (Found.size() != Expected.size())
        return QStringLiteral("a picture of %1x%2 instead of %3x%4")
            .arg(Found.width())
            .arg(Found.height())
            .arg(Expected.width())
            .arg(Expected.height());
    Area = Area.isEmpty() ? Found.rect() : Area & Found.rect();
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Found.pixel(x, y) != Expected.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(Found.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(Expected.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}
