/*
 * Measures report text and takes a report already laid out, pages of items placed in millimetres,
 * to the screen, a printer, a PDF or a file of its own. Text is measured on a fixed imaginary
 * device, so line breaks do not depend on where the report is shown. The image, PDF and print
 * outputs all go through paintPage, which scales millimetres to the target's pixels and picks a
 * drawing function by the item's kind. Saving and loading mirror each other field by field, so a
 * change in one must be made in the other.
 */
#include "platform/report/PreparedReport.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QDataStream>
#include <QFile>

#include <algorithm>

namespace ReportTextMetrics
{

namespace
{

constexpr double kRefDpi = 1200;

// Gives the metrics a device whose resolution never changes, so a text has the same width in
// millimetres whatever screen or printer is in use. One pixel is enough, as nothing is drawn on
// it.
const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // QImage keeps its resolution in dots per metre: 1200 / 0.0254 is 47244.09, stored as
        // 47244. The added 0.5 rounds to the nearest whole number, since the cast alone cuts the
        // decimals off.
        const int dpm = int(kRefDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Turns what the metrics measure on the reference device into millimetres. It holds only for that
// device, so widths measured on a painter's device are divided by that painter's own scale
// instead.
constexpr double kMmPerPx = 25.4 / kRefDpi;

// Metrics objects are not free to make; a report uses a handful of fonts.
const QFontMetricsF &metrics(const QFont &font)
{
    // Holds pointers, so a reference handed out earlier stays valid when the table grows. The
    // entries live as long as the program.
    static QHash<QString, QFontMetricsF *> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return **it;
    auto *fm = new QFontMetricsF(font, &referenceDevice());
    cache.insert(key, fm);
    return *fm;
}

} // namespace

namespace
{
// The families the templates name are Windows fonts; their metric-compatible free fonts
// (installed with the program) print them the same everywhere, so a title that fits its
// box on one machine fits it on every other.
QStringList printedFamilies(const QString &family)
{
    // Keys are in lower case because the lookup lowers and trims the name first: " Arial " finds
    // "arial".
    static const QHash<QString, QString> compatible = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    const QString free = compatible.value(family.trimmed().toLower());
    // The free font comes first and the named one stays as a fallback for a machine without it. A
    // family outside the table is used as it stands.
    return free.isEmpty() ? QStringList{family} : QStringList{free, family};
}
} // namespace

// Builds the font from the object's settings. A size of zero or less would be refused by Qt, so 10
// points stand in for it.
QFont font(const ReportObject &o)
{
    QFont f;
    f.setFamilies(printedFamilies(o.fontFamily));
    f.setPointSizeF(o.fontSize > 0 ? o.fontSize : 10);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    return f;
}

// The step from one line to the next in millimetres, with the font's leading included, not just
// the height of its letters.
double lineHeight(const QFont &f)
{
    return metrics(f).lineSpacing() * kMmPerPx;
}

double ascent(const QFont &f)
{
    return metrics(f).ascent() * kMmPerPx;
}

double textWidth(const QFont &f, const QString &text)
{
    return metrics(f).horizontalAdvance(text) * kMmPerPx;
}

// Splits a text into the lines to print, width being in millimetres. Line ends of any style count
// as breaks, and an empty text gives one empty line, not none. Without word wrap, or with no
// usable width, only the text's own breaks count.
QStringList breakLines(const QFont &f, const QString &text, double width, bool wordWrap)
{
    QString normalized = text;
    // The pair is replaced before the lone carriage return; the other way round, each "\r\n" would
    // become two breaks and leave a blank line.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    if (!wordWrap || width <= 0)
        return paragraphs;
    const QFontMetricsF &fm = metrics(f);
    // The limit is turned into reference pixels once, rather than each measure into millimetres: a
    // width of 25.4 mm gives 1200.
    const double maxPx = width / kMmPerPx;
    const double spacePx = fm.horizontalAdvance(QLatin1Char(' '));
    QStringList out;
    for (const QString &para : paragraphs) {
        if (fm.horizontalAdvance(para) <= maxPx) {
            out << para;
            continue;
        }
        const QStringList words = para.split(QLatin1Char(' '));
        QString line;
        double linePx = 0;
        for (const QString &word : words) {
            double wordPx = fm.horizontalAdvance(word);
            // Fills each line with as many words as fit. With a limit of 1200, a space of 100 and
            // words of 500, 500 and 400, the first two make 1100 and stay together; the third
            // would make 1600 and starts a new line.
            if (!line.isEmpty() && linePx + spacePx + wordPx <= maxPx) {
                line += QLatin1Char(' ') + word;
                linePx += spacePx + wordPx;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
                linePx = 0;
            }
            // A word wider than the line is cut where it must be.
            QString rest = word;
            while (wordPx > maxPx && rest.size() > 1) {
                // At least one character is taken each time, so the loop moves on even when a
                // single character is wider than the line. A word of 30 characters of 100 pixels,
                // with a limit of 1200, gives pieces of 12, 12 and 6.
                int n = 1;
                while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= maxPx)
                    ++n;
                out << rest.left(n);
                rest = rest.mid(n);
                wordPx = fm.horizontalAdvance(rest);
            }
            // What is left of the word opens the current line, so the next words can still join
            // it.
            line = rest;
            linePx = wordPx;
        }
        out << line;
    }
    return out;
}

} // namespace ReportTextMetrics

// Lists the page's texts in reading order, from top to bottom, then left to right. Only text items
// count: a barcode's caption is left out.
QStringList PreparedPage::texts() const
{
    QList<const ReportPageItem *> sorted;
    for (const ReportPageItem &i : items)
        if (i.kind == ReportPageItem::Text)
            sorted << &i;
    // Tops less than 0.01 mm apart count as the same row, so a tiny rounding difference does not
    // upset the order from left to right. Items at the same place keep their order in the page.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ReportPageItem *a, const ReportPageItem *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const ReportPageItem *i : sorted)
        out << i->lines.join(QLatin1Char('\n'));
    return out;
}

namespace
{

// Turns millimetres into device pixels, with a scale for each axis as some printers differ between
// the two. At 600 dpi the scale is 600 / 25.4, about 23.6 pixels per millimetre. A pen has one
// width for both directions, so w uses the mean of the scales.
struct Mapper {
    double sx, sy;
    QRectF r(const QRectF &mm) const
    {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    }
    QPointF p(const QPointF &mm) const { return QPointF(mm.x() * sx, mm.y() * sy); }
    double w(double mm) const { return mm * (sx + sy) / 2; }
};

void drawFrame(QPainter *p, const Mapper &m, const ReportPageItem &it)
{
    if (!it.frame.any())
        return;
    QPen pen(it.frame.color);
    // A thin line never falls under one pixel: 0.1 mm at 96 dpi would be 0.38 pixel and is drawn
    // as 1.
    pen.setWidthF(qMax(1.0, m.w(it.frame.width)));
    // Square caps run half a pen width past the ends, so two sides that meet fill their corner.
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    const QRectF r = m.r(it.rect);
    if (it.frame.top)
        p->drawLine(r.topLeft(), r.topRight());
    if (it.frame.bottom)
        p->drawLine(r.bottomLeft(), r.bottomRight());
    if (it.frame.left)
        p->drawLine(r.topLeft(), r.bottomLeft());
    if (it.frame.right)
        p->drawLine(r.topRight(), r.bottomRight());
}

// Draws the background, then the lines, then the frame, so that neither the fill nor the text
// covers the frame. The lines were broken beforehand and are not wrapped again here.
void drawText(QPainter *p, const Mapper &m, const ReportPageItem &it)
{
    if (it.fill.isValid())
        p->fillRect(m.r(it.rect), it.fill);
    if (!it.lines.isEmpty()) {
        p->save();
        // The 0.2 mm of slack keeps strokes that slightly overrun the box from being shaved. The
        // clip is undone by the restore below, before the frame is drawn.
        p->setClipRect(m.r(it.rect.adjusted(-0.2, -0.2, 0.2, 0.2)));
        p->setFont(it.font);
        p->setPen(it.color);
        // Measured on the real device, unlike the layout: right and centred lines are placed by
        // the width they have where they are drawn.
        const QFontMetricsF fm(it.font, p->device());
        const double textH = it.lines.size() * it.lineHeight;
        double y0 = it.rect.top() + ReportTextMetrics::PaddingTop;
        // The lines are placed as one block. Two lines of 4 mm in a box 10 mm high make 8, so
        // centred they start 1 mm below the top. The top padding is not used when centring.
        if (it.align & Qt::AlignVCenter)
            y0 = it.rect.center().y() - textH / 2;
        else if (it.align & Qt::AlignBottom)
            y0 = it.rect.bottom() - ReportTextMetrics::PaddingTop - textH;
        for (int i = 0; i < it.lines.size(); ++i) {
            const QString &line = it.lines[i];
            // An empty line draws nothing but still takes its height, as the baseline is computed
            // from the index.
            if (line.isEmpty())
                continue;
            const double baseline = y0 + it.ascent + i * it.lineHeight;
            double x = it.rect.left() + it.padding;
            if (it.align & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double wMm = fm.horizontalAdvance(line) / m.sx;
                const double avail = it.rect.width() - 2 * it.padding;
                // In a box 50 mm wide with 1 mm of padding, 48 are available: a text of 20 starts
                // 29 mm from the left edge when aligned right, 15 when centred.
                x += (it.align & Qt::AlignRight) ? avail - wMm : (avail - wMm) / 2;
            }
            p->drawText(QPointF(x * m.sx, baseline * m.sy), line);
        }
        p->restore();
    }
    drawFrame(p, m, it);
}

// Draws modules, a string where "1" is a bar and any other character a gap, stretched over the
// whole width of the object. Without modules, the first line is shown in red as a message, whether
// or not a caption was asked for.
void drawBarcode(QPainter *p, const Mapper &m, const ReportPageItem &it)
{
    if (it.fill.isValid())
        p->fillRect(m.r(it.rect), it.fill);
    const int n = int(it.modules.size());
    if (n > 0) {
        // The caption takes one line at the bottom and the bars get the rest, never less than 1
        // mm.
        const double captionH = it.showText && !it.lines.isEmpty() ? it.lineHeight : 0;
        const double barsH = qMax(1.0, it.rect.height() - captionH);
        const double moduleW = it.rect.width() / n;
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(it.color);
        for (int i = 0; i < n;) {
            if (it.modules[i] != QLatin1Char('1')) {
                ++i;
                continue;
            }
            // Neighbouring bars are drawn as one rectangle, since rounding could leave a hairline
            // between two. "1101" over 40 mm gives a bar of 20 mm at 0 and one of 10 mm at 30.
            int run = 1;
            while (i + run < n && it.modules[i + run] == QLatin1Char('1'))
                ++run;
            p->drawRect(m.r(QRectF(it.rect.left() + i * moduleW, it.rect.top(), run * moduleW, barsH)));
            i += run;
        }
        p->restore();
    }
    if (n == 0 && !it.lines.isEmpty()) {
        // Data that cannot be encoded: its message, kept inside the object.
        p->save();
        p->setClipRect(m.r(it.rect));
        p->setFont(it.font);
        p->setPen(QColor(Qt::red));
        p->drawText(m.r(it.rect), Qt::AlignCenter | Qt::TextWordWrap, it.lines.first());
        p->restore();
    } else if (!it.lines.isEmpty() && it.showText) {
        p->save();
        p->setFont(it.font);
        p->setPen(it.color);
        const QFontMetricsF fm(it.font, p->device());
        const QString &t = it.lines.first();
        const double wMm = fm.horizontalAdvance(t) / m.sx;
        const double x = it.rect.left() + (it.rect.width() - wMm) / 2;
        // The caption sits in the strip kept free below the bars, one line height up from the
        // bottom edge.
        const double baseline = it.rect.bottom() - it.lineHeight + it.ascent;
        p->drawText(QPointF(x * m.sx, baseline * m.sy), t);
        p->restore();
    }
    drawFrame(p, m, it);
}

void drawImage(QPainter *p, const Mapper &m, const ReportPageItem &it)
{
    if (it.fill.isValid())
        p->fillRect(m.r(it.rect), it.fill);
    if (!it.image.isNull()) {
        QRectF target = m.r(it.rect);
        if (it.keepAspect) {
            // Fits the whole picture in the box and centres it: 200 by 100 in a box of 300 by 300
            // becomes 300 by 150, with 75 above and below where the fill shows. Without keepAspect
            // it is stretched to the box.
            const QSizeF s = QSizeF(it.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.center().x() - s.width() / 2, target.center().y() - s.height() / 2,
                            s.width(), s.height());
        }
        p->drawImage(target, it.image);
    }
    drawFrame(p, m, it);
}

// A landscape page is a portrait paper turned, so that printers pick the right tray.
QPageLayout pageLayout(const QSizeF &mm)
{
    // A page of 297 by 210 mm becomes a paper of 210 by 297 turned to landscape; a square page
    // stays portrait. Margins are zero because item positions count from the edge of the paper.
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

// Takes the scale from the device's logical resolution, the one Qt also uses to size fonts given
// in points, so text and boxes grow together.
void PreparedReport::paintPage(QPainter *painter, int page) const
{
    const QPaintDevice *d = painter->device();
    paintPage(painter, page, d->logicalDpiX() / 25.4, d->logicalDpiY() / 25.4);
}

// Paints the page with its top left corner at the painter's origin. Items are drawn in list order,
// so a later one covers an earlier one. A page number out of range draws nothing, and the
// painter's state is given back as it was.
void PreparedReport::paintPage(QPainter *p, int page, double pxPerMmX, double pxPerMmY) const
{
    if (page < 0 || page >= pages.size())
        return;
    const Mapper m{pxPerMmX, pxPerMmY};
    p->save();
    // Lines and bars keep sharp edges; only text and scaled pictures are smoothed.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const ReportPageItem &it : pages[page].items) {
        switch (it.kind) {
        case ReportPageItem::Text:
            drawText(p, m, it);
            break;
        case ReportPageItem::Line: {
            QPen pen(it.lineColor);
            pen.setWidthF(qMax(1.0, m.w(it.lineWidth)));
            p->setPen(pen);
            p->drawLine(m.p(it.from), m.p(it.to));
            break;
        }
        case ReportPageItem::Rectangle: {
            QPen pen(it.lineColor);
            pen.setWidthF(qMax(1.0, m.w(it.lineWidth)));
            p->setPen(pen);
            p->setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p->drawRect(m.r(it.rect));
            p->setBrush(Qt::NoBrush);
            break;
        }
        case ReportPageItem::Image:
            drawImage(p, m, it);
            break;
        case ReportPageItem::Barcode:
            drawBarcode(p, m, it);
            break;
        }
    }
    p->restore();
}

// Gives the page as a picture on white, or a null image for a page that does not exist. Sizes are
// rounded to the nearest pixel: 210 mm at 96 dpi is 793.7, so 794.
QImage PreparedReport::pageImage(int page, double dpi) const
{
    if (page < 0 || page >= pages.size())
        return QImage();
    const QSizeF mm = pages[page].size;
    QImage img(qMax(1, int(mm.width() * dpi / 25.4 + 0.5)), qMax(1, int(mm.height() * dpi / 25.4 + 0.5)),
               QImage::Format_RGB32);
    // Without the image's own resolution, fonts sized in points would keep the default one while
    // the boxes followed dpi.
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(&p, page, dpi / 25.4, dpi / 25.4);
    return img;
}

bool PreparedReport::exportToPdf(const QString &fileName, QString *error) const
{
    QPdfWriter writer(fileName);
    // Must agree with the 600 / 25.4 given to paintPage below: if one changes alone, the items no
    // longer fill the page.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("VORNA"));
    writer.setTitle(QFileInfo(fileName).completeBaseName());
    auto layoutFor = [](const PreparedPage &pg) { return pageLayout(pg.size); };
    const QList<PreparedPage> &list = pages;
    const PreparedPage empty;
    // The first page's layout has to be set before the painter begins, as beginning opens that
    // page. A report without pages takes the layout of a default page and paints nothing on it.
    writer.setPageLayout(layoutFor(list.isEmpty() ? empty : list.first()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(fileName);
        return false;
    }
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0) {
            // The layout comes before newPage because it applies to the page about to be opened;
            // pages of one report may differ in size.
            writer.setPageLayout(layoutFor(list[i]));
            writer.newPage();
        }
        paintPage(&painter, i, 600 / 25.4, 600 / 25.4);
    }
    // Ending the painter closes the document, so a failure at this point also counts as a failed
    // export.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(fileName);
        return false;
    }
    return true;
}

// Prints the range chosen on the printer, or the whole report when none is. When given, over is
// called after each page is painted, with the page's index from 0, to draw on top of it.
void PreparedReport::printOn(QPrinter *printer, const std::function<void(QPainter *, int)> &over) const
{
    if (pages.isEmpty())
        return;
    // The printer counts pages from 1 and uses 0 for no choice: 3 to 5 becomes the indexes 2 to 4.
    // The bounds then keep the range inside the report, with at least one page.
    int from = printer->fromPage() > 0 ? printer->fromPage() - 1 : 0;
    int to = printer->toPage() > 0 ? printer->toPage() - 1 : pageCount() - 1;
    from = qBound(0, from, pageCount() - 1);
    to = qBound(from, to, pageCount() - 1);
    // Puts the origin at the corner of the paper instead of the printable area, which would shift
    // every item by the printer's margins.
    printer->setFullPage(true);
    auto layoutFor = [](const PreparedPage &pg) { return pageLayout(pg.size); };
    printer->setPageLayout(layoutFor(pages[from]));
    QPainter painter;
    if (!painter.begin(printer))
        return;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer->setPageLayout(layoutFor(pages[i]));
            printer->newPage();
        }
        paintPage(&painter, i);
        if (over)
            over(&painter, i);
    }
    painter.end();
}

// ---- Prepared report files -------------------------------------------------------------------
//
// A QDataStream (Qt 6.0 encoding, big-endian) holding:
//   quint32 magic 0x56505245 ("VPRE"), quint16 version (1),
//   qint32 page count, then per page: QSizeF size (mm), qint32 item count, then per item:
//     qint8 kind, QRectF rect, QStringList lines, QString font (QFont::toString()), QColor color,
//     qint32 alignment, double lineHeight, ascent, padding,
//     frame: bool left, top, right, bottom, double width, QColor color,
//     QColor fill, double lineWidth, QColor lineColor, QPointF from, to,
//     QImage image, bool keepAspect, QString modules, bool showText, QVariant value,
//     qint32 bandType;
//   qint32 outline entry count, then per entry: QString text, qint32 level, qint32 page, double y.
// Counts are checked against what remains of the file, so a damaged file is refused rather
// than read as a huge report.

namespace
{
constexpr quint32 kPreparedMagic = 0x56505245;
// load accepts this exact number only, so any change to the fields or their order needs a new one;
// otherwise older files would be read askew.
constexpr quint16 kPreparedVersion = 1;

// The file holds no field names: readItem must take the same fields in the same order and types.
// Enumerations are written as integers of a fixed size, so their size in memory does not matter.
void writeItem(QDataStream &out, const ReportPageItem &it)
{
    out << qint8(it.kind) << it.rect << it.lines << it.font.toString() << it.color << qint32(it.align)
        << it.lineHeight << it.ascent << it.padding;
    out << it.frame.left << it.frame.top << it.frame.right << it.frame.bottom << it.frame.width
        << it.frame.color;
    out << it.fill << it.lineWidth << it.lineColor << it.from << it.to << it.image << it.keepAspect
        << it.modules << it.showText << it.value << qint32(it.bandType);
}

bool readItem(QDataStream &in, ReportPageItem &it)
{
    qint8 kind = 0;
    QString font;
    qint32 align = 0, band = -1;
    in >> kind >> it.rect >> it.lines >> font >> it.color >> align >> it.lineHeight >> it.ascent >>
        it.padding;
    in >> it.frame.left >> it.frame.top >> it.frame.right >> it.frame.bottom >> it.frame.width >>
        it.frame.color;
    in >> it.fill >> it.lineWidth >> it.lineColor >> it.from >> it.to >> it.image >> it.keepAspect >>
        it.modules >> it.showText >> it.value >> band;
    // One check is enough for all the reads, as the stream keeps its first error. The kind is
    // tested before it is cast, which relies on Text being the first value and Barcode the last.
    if (in.status() != QDataStream::Ok || kind < ReportPageItem::Text || kind > ReportPageItem::Barcode)
        return false;
    it.kind = ReportPageItem::Kind(kind);
    it.font.fromString(font);
    it.align = Qt::Alignment(align);
    it.bandType = band;
    return true;
}
} // namespace

// QSaveFile writes aside and replaces the target only at commit, so a failure at any step leaves
// an existing file as it was.
bool PreparedReport::save(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        QDataStream out(&file);
        // Fixes the encoding of Qt's own types (fonts aside, which are texts), so that a program
        // built with a later Qt writes and reads the same bytes. load sets the same version.
        out.setVersion(QDataStream::Qt_6_0);
        out << kPreparedMagic << kPreparedVersion << qint32(pages.size());
        for (const PreparedPage &pg : pages) {
            out << pg.size << qint32(pg.items.size());
            for (const ReportPageItem &it : pg.items)
                writeItem(out, it);
        }
        out << qint32(outline.size());
        for (const ReportOutlineEntry &e : outline)
            out << e.text << qint32(e.level) << qint32(e.page) << e.y;
        if (out.status() == QDataStream::Ok && file.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(fileName);
    return false;
}

bool PreparedReport::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Impossible de lire le fichier « %1 ».").arg(fileName);
        return false;
    }
    // One message serves every kind of damage, from a wrong magic to an outline entry that points
    // nowhere.
    const QString refused =
        QStringLiteral("Le fichier « %1 » n'est pas un état préparé lisible.").arg(fileName);
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 pageCount = -1;
    in >> magic >> version >> pageCount;
    // Every page and item takes more than one byte of the file.
    auto sane = [&file](qint32 n) { return n >= 0 && n <= file.size() - file.pos(); };
    // Filled apart and copied over this report only once everything has been read, so a refused
    // file leaves the report as it was.
    PreparedReport read;
    // The page count is checked before the loop uses it: with 40 bytes left, a count of 1000000 is
    // refused at once.
    bool ok = in.status() == QDataStream::Ok && magic == kPreparedMagic && version == kPreparedVersion &&
              sane(pageCount);
    for (qint32 p = 0; ok && p < pageCount; ++p) {
        PreparedPage pg;
        qint32 items = -1;
        in >> pg.size >> items;
        ok = in.status() == QDataStream::Ok && sane(items) && pg.size.width() > 0 && pg.size.height() > 0;
        for (qint32 i = 0; ok && i < items; ++i) {
            ReportPageItem it;
            ok = readItem(in, it);
            pg.items.append(it);
        }
        read.pages.append(pg);
    }
    qint32 entries = -1;
    if (ok) {
        in >> entries;
        ok = in.status() == QDataStream::Ok && sane(entries);
    }
    for (qint32 i = 0; ok && i < entries; ++i) {
        ReportOutlineEntry e;
        qint32 level = 0, page = 0;
        in >> e.text >> level >> page >> e.y;
        e.level = level;
        e.page = page;
        // An outline entry must point at a page that was read: with 3 pages, 0 to 2 are accepted.
        ok = in.status() == QDataStream::Ok && page >= 0 && page < read.pages.size();
        read.outline.append(e);
    }
    // A file with no pages is refused too, even when it is otherwise well formed.
    if (!ok || read.pages.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    *this = read;
    return true;
}
