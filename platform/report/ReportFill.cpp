/*
 * Turns a report template and its bound data into finished pages in one pass. fillBlock walks a
 * master band's rows and sends the bands through layout, which evaluates texts and events and
 * measures, then place, which shifts the items to the cursor m_y and moves it down. When a band
 * does not fit, newPage closes the page with its footers, opens the next with its headers and
 * carries over a block that must stay together. The engine's page, line and frozen row are shared
 * state: they must be right before a band is laid out, and totals are accumulated after it is
 * printed.
 */
#include "platform/report/ReportFill.h"

#include "platform/Exceptions.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace
{

// Slack for comparing positions, which are sums of doubles: a band ending at 277.0000001 still
// fits a bottom of 277.
constexpr double kEps = 0.001;

// The values a spreadsheet keeps as numbers or dates; any other prints as its text.
bool isCellValue(const QVariant &v)
{
    // A null QVariant can still carry a numeric type, so null is ruled out before the type is
    // looked at.
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// One master band with what surrounds it on the page.
struct DataBlock {
    // Points into the template's band list, as the lists below do, so the template must not change
    // while it is being filled.
    const ReportBand *master = nullptr;
    QList<const ReportBand *> headers; // outer first
    QList<const ReportBand *> footers; // footers[i] closes headers[i] (null when none)
    QList<const ReportBand *> details;
};

// One instance serves one run. The cursor fields describe the last page of m_out; items can still
// be moved off that page while a block is kept together, but earlier pages are final.
class Filler
{
public:
    Filler(ReportEngine &engine, const QString &templateFolder) : m_e(engine), m_folder(templateFolder) {}

    PreparedReport run();

private:
    // Layout of one band at the current data: items relative to the band's origin.
    double layout(const ReportBand &band, QList<ReportPageItem> *items);
    QList<ReportObject> autoObjects(const ReportBand &band) const;
    QImage picture(const ReportObject &o, const ReportBand &band);

    // Placement
    void place(const QList<ReportPageItem> &items, double height, double x = 0);
    void printBand(const ReportBand &band);
    void printColumnBand(const ReportBand &band);
    void flushColumns();
    void startPage(bool first);
    void endPage();
    void newPage();
    // Asked before a page break: breaking with nothing printed below the headers would leave an
    // empty page and gain no room.
    bool atTop() const { return m_y <= m_contentTop + kEps; }
    void beginKeep(const void *owner);
    void endKeep(const void *owner);

    void fillBlock(const DataBlock &block);
    void printDetail(const ReportBand &detail, const ReportBand &master);
    QList<DataBlock> blocks(const ReportPage &page) const;
    const ReportBand *bandOf(ReportBandType type) const;

    ReportEngine &m_e;
    QString m_folder;
    PreparedReport m_out;
    // The template page being filled; it can spread over several pages of m_out.
    const ReportPage *m_page = nullptr;
    // Next free position from the top of the paper. While a row of columns is open it stays at the
    // row's top, and flushColumns moves it down.
    double m_y = 0;
    // Where the body starts, below the headers.
    double m_contentTop = 0;
    // Lowest position for the body, with the footers' drawn heights already taken off.
    double m_bottom = 0;
    // True until endPage first runs for the current template page; it decides whether
    // printOnFirstPage matters.
    bool m_firstPage = true;

    // Where the kept block began: its page, the index of its first item there and the cursor at
    // that moment. A null owner means that no block is being kept.
    struct Keep {
        const void *owner = nullptr;
        int page = -1;
        int item = 0;
        double y = 0;
    } m_keep;

    // Records side by side (data bands with columns)
    const ReportBand *m_colBand = nullptr;
    // The next free column, counted from 0.
    int m_colIndex = 0;
    double m_rowTop = 0;
    // Tallest cell of the open row so far; m_y moves by this much when the row closes.
    double m_rowHeight = 0;

    // Keyed by resolved path, so a logo repeated on many rows or pages is read from disk once.
    QHash<QString, QImage> m_images;

    // Where the last band went: its page and its first item there (for the outline).
    int m_placedPage = -1;
    int m_placedItem = 0;
    int m_placedCount = 0;
    // Outline entries waiting for their page to be known for sure: a block kept together may
    // still move them to the next one.
    struct PendingHeading {
        int entry;
        // Index among the items of the entry's page; newPage compares it with m_keep.item to tell
        // whether the heading belongs to the block that moves.
        int item;
    };
    QList<PendingHeading> m_headings;
    void addHeading(int level);
};

const ReportBand *Filler::bandOf(ReportBandType type) const
{
    for (const ReportBand &b : m_page->bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Group headers wait in pendingHeaders until a master band claims them; details and footers then
// attach to the master last seen.
QList<DataBlock> Filler::blocks(const ReportPage &page) const
{
    QList<DataBlock> out;
    QList<const ReportBand *> pendingHeaders;
    DataBlock *cur = nullptr;
    for (const ReportBand &b : page.bands) {
        switch (b.type) {
        case ReportBandType::GroupHeader:
            pendingHeaders << &b;
            // A header ends the block before it, so a detail or footer standing between this
            // header and its master band joins no block.
            cur = nullptr;
            break;
        case ReportBandType::MasterData: {
            DataBlock blk;
            blk.master = &b;
            blk.headers = pendingHeaders;
            // One empty slot per header keeps both lists the same length, because closeGroups
            // indexes them by the same level.
            for (int i = 0; i < blk.headers.size(); ++i)
                blk.footers << nullptr;
            pendingHeaders.clear();
            out << blk;
            // Points into out, whose next append may move the elements; it stays valid because
            // each append sets it again.
            cur = &out.last();
            break;
        }
        case ReportBandType::DetailData:
            if (cur)
                cur->details << &b;
            break;
        case ReportBandType::GroupFooter:
            if (cur) {
                int slot = -1;
                // A footer that names its header takes that header's slot, even one already
                // filled.
                if (!b.groupHeader.isEmpty()) {
                    for (int i = 0; i < cur->headers.size(); ++i)
                        if (cur->headers[i]->name.compare(b.groupHeader, Qt::CaseInsensitive) == 0)
                            slot = i;
                } else {
                    // Footers are written innermost first.
                    for (int i = int(cur->headers.size()) - 1; i >= 0; --i) {
                        // With two headers, the first unnamed footer takes slot 1 (the inner
                        // group) and the second slot 0; a third finds no free slot and is dropped.
                        if (!cur->footers[i]) {
                            slot = i;
                            break;
                        }
                    }
                }
                if (slot >= 0)
                    cur->footers[slot] = &b;
            }
            break;
        default:
            break;
        }
    }
    return out;
}

// Makes one text object per dataset field, sharing the printable width equally: 190 for 5 fields
// gives 38 each, the third starting at 76. Data bands get an expression on the field, other bands
// its label. Without a data source or fields the band gets no objects.
QList<ReportObject> Filler::autoObjects(const ReportBand &band) const
{
    QString dataset = band.dataset;
    // A band without a dataset, such as a column header, borrows that of the first data band with
    // automatic columns, so titles and cells share the same fields and widths.
    if (dataset.isEmpty()) {
        for (const ReportBand &b : m_page->bands) {
            if (b.isData() && b.autoColumns && !b.dataset.isEmpty()) {
                dataset = b.dataset;
                break;
            }
        }
    }
    ReportDataSource *src = m_e.report()->dataSource(dataset);
    if (!src)
        return {};
    // The band's first text gives the look of every cell.
    ReportObject proto;
    // Look used when the band holds no text object to copy.
    proto.fontSize = 9;
    proto.frame.setAll(true);
    for (const ReportObject &o : band.objects) {
        if (o.type == ReportObjectType::Text) {
            proto = o;
            break;
        }
    }
    const QStringList fields = src->fieldNames();
    QList<ReportObject> out;
    if (fields.isEmpty())
        return out;
    const double width = m_page->printableWidth() / fields.size();
    for (int i = 0; i < fields.size(); ++i) {
        ReportObject o = proto;
        o.name = QStringLiteral("%1_%2").arg(band.name).arg(i + 1);
        o.rect = QRectF(i * width, proto.rect.top(), width,
                        proto.rect.height() > 0 ? proto.rect.height() : band.height);
        // The model's event code would otherwise run again for each generated column.
        o.onBeforePrint.clear();
        if (band.isData()) {
            o.text = QStringLiteral("[%1.\"%2\"]").arg(dataset, fields[i]);
        } else {
            o.text = src->displayLabel(i);
            // The label goes through expand like any other text, where brackets mark an
            // expression, so "Amount [EUR]" becomes "Amount (EUR)".
            o.text.replace(QLatin1Char('['), QStringLiteral("("))
                .replace(QLatin1Char(']'), QStringLiteral(")"));
        }
        out << o;
    }
    return out;
}

// A source with a bracket is evaluated first; bytes are then decoded directly and anything else is
// taken as a file path. An empty path or an unreadable file gives a null image.
QImage Filler::picture(const ReportObject &o, const ReportBand &band)
{
    QVariant v = o.picture.contains(QLatin1Char('[')) ? m_e.expandValue(o.picture, &band, m_page)
                                                      : QVariant(o.picture);
    // Bytes come from the data and can differ from row to row, so they bypass the path cache.
    if (v.typeId() == QMetaType::QByteArray) {
        QImage img;
        img.loadFromData(v.toByteArray());
        return img;
    }
    QString path = v.toString().trimmed();
    if (path.isEmpty())
        return QImage();
    if (QFileInfo(path).isRelative() && !m_folder.isEmpty())
        path = QDir(m_folder).filePath(path);
    auto it = m_images.constFind(path);
    if (it != m_images.constEnd())
        return *it;
    QImage img(path);
    // A failed load is stored as a null image too, so the file is not tried again on later rows.
    m_images.insert(path, img);
    return img;
}

// Evaluates the band for the current row, page and line and returns its height, or -1 when its
// event hides it. It moves neither m_y nor the output, so printBand can break the page and lay the
// band out again; the band's events then run a second time.
double Filler::layout(const ReportBand &band, QList<ReportPageItem> *items)
{
    double height = band.height;
    if (!band.onBeforePrint.isEmpty() || m_e.report()->OnBeforePrint) {
        ReportObjectState st;
        st.name = st.bandName = band.name;
        st.isBand = true;
        st.height = band.height;
        m_e.beforePrint(band.onBeforePrint, st);
        // Not 0, because a band of zero height is still placed with its items.
        if (!st.visible)
            return -1;
        height = st.height;
    }
    const QList<ReportObject> objects = band.autoColumns ? autoObjects(band) : band.objects;
    const bool events = bool(m_e.report()->OnBeforePrint);
    for (const ReportObject &o : objects) {
        if (!o.visible)
            continue;
        ReportPageItem it;
        it.rect = o.rect;
        it.frame = o.frame;
        it.fill = o.fill;
        it.lineWidth = o.lineWidth;
        it.lineColor = o.lineColor;
        it.color = o.textColor;
        it.bandType = int(band.type);
        QString text;
        QVariant alone;
        ReportBarcodeType barType = o.barType;
        try {
            // Barcode data is expanded with a default format, so a number format set on the object
            // cannot alter the encoded characters.
            if (o.type == ReportObjectType::Text || o.type == ReportObjectType::Barcode)
                text = m_e.expand(o.text, o.type == ReportObjectType::Text ? o.format : ReportFormat(), &band,
                                  m_page, o.type == ReportObjectType::Text ? &alone : nullptr);
            if (!o.onBeforePrint.isEmpty() || events) {
                ReportObjectState st;
                st.name = o.name;
                st.bandName = band.name;
                st.text = text;
                st.barType = barType;
                st.height = o.rect.height();
                m_e.beforePrint(o.onBeforePrint, st);
                if (!st.visible)
                    continue;
                if (st.text != text)
                    alone = QVariant(); // the event wrote its own text: the printed one counts
                text = st.text;
                barType = st.barType;
            }
        } catch (const Exception &e) {
            // The object's name goes in front of the message, so the failing object can be found
            // in the template.
            throw Exception(QStringLiteral("%1 : %2").arg(o.name, e.Message));
        }
        switch (o.type) {
        case ReportObjectType::Text: {
            it.kind = ReportPageItem::Text;
            it.font = ReportTextMetrics::font(o);
            it.align = o.align;
            it.padding = ReportTextMetrics::Padding;
            it.lineHeight = ReportTextMetrics::lineHeight(it.font);
            it.ascent = ReportTextMetrics::ascent(it.font);
            it.lines = text.isEmpty() ? QStringList()
                                      : ReportTextMetrics::breakLines(
                                            it.font, text, o.rect.width() - 2 * it.padding, o.wordWrap);
            if (isCellValue(alone))
                it.value = alone;
            if (o.stretch) {
                const double need = it.lines.size() * it.lineHeight + 2 * ReportTextMetrics::PaddingTop;
                if (need > it.rect.height())
                    it.rect.setHeight(need);
            }
            break;
        }
        case ReportObjectType::Barcode: {
            it.kind = ReportPageItem::Barcode;
            it.font = ReportTextMetrics::font(o);
            it.lineHeight = ReportTextMetrics::lineHeight(it.font);
            it.ascent = ReportTextMetrics::ascent(it.font);
            it.showText = o.showText;
            if (!text.trimmed().isEmpty()) {
                const ReportBarcodeSymbol sym = ReportBarcode::encode(barType, text.trimmed());
                if (sym.valid) {
                    it.modules = sym.modules;
                    it.lines = QStringList{sym.text};
                } else {
                    // Data that cannot be encoded leaves the item without modules, and the
                    // encoder's message takes the place of the text.
                    it.lines = QStringList{sym.error};
                }
            }
            break;
        }
        case ReportObjectType::Picture:
            it.kind = ReportPageItem::Image;
            it.keepAspect = o.keepAspect;
            it.image = picture(o, band);
            break;
        case ReportObjectType::Line:
            it.kind = ReportPageItem::Line;
            // The line is the diagonal of its rectangle, so a rectangle of zero height gives a
            // horizontal line.
            it.from = o.rect.topLeft();
            it.to = o.rect.bottomRight();
            break;
        case ReportObjectType::Rectangle:
            it.kind = ReportPageItem::Rectangle;
            break;
        }
        // Only stretching objects can make the band taller: one at top 2 that grew to 14 ends at
        // 16, so a band 12 high becomes 16. The other objects keep their drawn positions.
        if (o.stretch)
            height = qMax(height, it.rect.bottom());
        items->append(it);
    }
    return height;
}

// Does not check for room: callers break the page first. It notes which items it added, so that
// addHeading can read them back.
void Filler::place(const QList<ReportPageItem> &items, double height, double x)
{
    PreparedPage &pg = m_out.pages.last();
    m_placedPage = int(m_out.pages.size()) - 1;
    m_placedItem = int(pg.items.size());
    m_placedCount = int(items.size());
    const QPointF off(m_page->marginLeft + x, m_y);
    for (ReportPageItem it : items) {
        it.rect.translate(off);
        it.from += off;
        it.to += off;
        pg.items.append(it);
    }
    m_y += height;
}

// Measures the band before deciding on a break, since stretching and events can change its height.
// A band taller than the whole body is still placed once the cursor is at the top.
void Filler::printBand(const ReportBand &band)
{
    // With a row still open, m_y would be at that row's top and this band would print over its
    // cells.
    flushColumns();
    // Set before layout, because the band's texts may show the page number.
    m_e.page = int(m_out.pages.size());
    if (band.startNewPage && !atTop())
        newPage();
    QList<ReportPageItem> items;
    double h = layout(band, &items);
    if (h < 0)
        return;
    if (m_y + h > m_bottom + kEps && !atTop()) {
        newPage();
        // Page-dependent texts see the new page.
        items.clear();
        h = layout(band, &items);
        if (h < 0)
            return;
    }
    place(items, h);
}

// The first cell of a row picks the page and sets the row's top; later cells join it without
// another test for room. A hidden band takes no column.
void Filler::printColumnBand(const ReportBand &band)
{
    // A band laid out on the same columns goes on along the row the band before it began: the
    // labels after the blank ones a used sheet still has take the next places, not a row of
    // their own.
    if (m_colBand &&
        (m_colBand->columns != band.columns || qAbs(m_colBand->columnGap - band.columnGap) > kEps))
        flushColumns();
    m_e.page = int(m_out.pages.size());
    QList<ReportPageItem> items;
    const double h = layout(band, &items);
    if (h < 0)
        return;
    // Step from one column to the next, gap included. For a width of 190, a gap of 5 and 3 columns
    // it is 195 / 3 = 65: cells start at 0, 65 and 130, with 60 usable in each.
    const double colWidth = (m_page->printableWidth() + band.columnGap) / band.columns;
    if (m_colIndex == 0) {
        if (band.startNewPage && !atTop())
            newPage();
        if (m_y + h > m_bottom + kEps && !atTop())
            newPage();
        m_colBand = &band;
        m_rowTop = m_y;
        m_rowHeight = 0;
    }
    const double y = m_y;
    // place reads m_y, so it is set to the row's top for this call; the height of 0 keeps the
    // cursor from advancing before the row closes.
    m_y = m_rowTop;
    place(items, 0, m_colIndex * colWidth);
    m_y = y;
    m_rowHeight = qMax(m_rowHeight, h);
    if (++m_colIndex >= band.columns)
        flushColumns();
}

// Closes the open row and moves below its tallest cell: cells of 30, 42 and 30 from a top of 100
// put m_y at 142. It does nothing when no row is open, so callers need not check.
void Filler::flushColumns()
{
    if (!m_colBand)
        return;
    m_y = m_rowTop + m_rowHeight;
    m_colBand = nullptr;
    m_colIndex = 0;
    m_rowHeight = 0;
}

// Adds a page and prints title, page header and column header downwards. What remains between
// m_contentTop and m_bottom is the body.
void Filler::startPage(bool first)
{
    PreparedPage pg;
    pg.size = m_page->size();
    m_out.pages.append(pg);
    m_e.page = int(m_out.pages.size());
    m_y = m_page->marginTop;
    const double pageBottom = m_page->size().height() - m_page->marginBottom;
    m_bottom = pageBottom;
    m_contentTop = m_y;
    QList<ReportPageItem> items;
    if (first) {
        if (const ReportBand *title = bandOf(ReportBandType::ReportTitle)) {
            const double h = layout(*title, &items);
            if (h >= 0)
                place(items, h);
            items.clear();
        }
    }
    const ReportBand *header = bandOf(ReportBandType::PageHeader);
    if (header && (!m_firstPage || header->printOnFirstPage)) {
        const double h = layout(*header, &items);
        if (h >= 0)
            place(items, h);
        items.clear();
    }
    if (const ReportBand *colHeader = bandOf(ReportBandType::ColumnHeader)) {
        const double h = layout(*colHeader, &items);
        if (h >= 0)
            place(items, h);
        items.clear();
    }
    // Taken again after the headers, so that atTop means no body content yet.
    m_contentTop = m_y;
    // The footers are laid out in endPage, once the page's totals are known, so room is held back
    // by drawn height. A page bottom of 287 with footers of 10 and 6 ends the body at 271.
    if (const ReportBand *footer = bandOf(ReportBandType::PageFooter))
        if (!m_firstPage || footer->printOnFirstPage)
            m_bottom -= footer->height;
    if (const ReportBand *colFooter = bandOf(ReportBandType::ColumnFooter))
        m_bottom -= colFooter->height;
}

// The column footer follows the last content directly, while the page footer is pinned to the
// bottom margin.
void Filler::endPage()
{
    flushColumns();
    m_e.page = int(m_out.pages.size());
    QList<ReportPageItem> items;
    if (const ReportBand *colFooter = bandOf(ReportBandType::ColumnFooter)) {
        const double h = layout(*colFooter, &items);
        if (h >= 0)
            place(items, h);
        items.clear();
        // Cleared after printing, so the band's totals cover one page.
        m_e.resetAggregates(*colFooter);
    }
    if (const ReportBand *footer = bandOf(ReportBandType::PageFooter)) {
        if (!m_firstPage || footer->printOnFirstPage) {
            const double h = layout(*footer, &items);
            if (h >= 0) {
                // On a page 297 high with a margin of 10, a footer of 12 starts at 275.
                m_y = m_page->size().height() - m_page->marginBottom - h;
                place(items, h);
            }
        }
        // Runs even when the footer is left off the first page, so that page's amounts do not
        // enter the next page's totals.
        m_e.resetAggregates(*footer);
    }
    m_firstPage = false;
}

// The kept items are lifted off before endPage prints the footers and put back after startPage has
// printed the headers, so both pages are built around the right content.
void Filler::newPage()
{
    // A block kept together that began lower on this page moves whole to the next one.
    QList<ReportPageItem> moved;
    double movedHeight = 0;
    // A block that already starts at the top is left to split across pages: moving it would gain
    // no room.
    const bool moving =
        m_keep.owner && m_keep.page == m_out.pages.size() - 1 && m_keep.y > m_contentTop + kEps;
    if (moving) {
        // Comes before movedHeight is measured, as the height of an open row is not in m_y yet.
        flushColumns();
        QList<ReportPageItem> &items = m_out.pages.last().items;
        moved = items.mid(m_keep.item);
        items.remove(m_keep.item, items.size() - m_keep.item);
        movedHeight = m_y - m_keep.y;
        m_y = m_keep.y;
    }
    endPage();
    startPage(false);
    if (moving) {
        // If the block began at 200, had reached 250 and the new body starts at 30, dy is -170: an
        // item at 210 lands at 40 and the cursor ends at 30 + 50 = 80.
        const double dy = m_y - m_keep.y;
        const int base = int(m_out.pages.last().items.size());
        // Headings of the moved block follow it, with their item's new place.
        for (PendingHeading &h : m_headings) {
            ReportOutlineEntry &e = m_out.outline[h.entry];
            if (e.page == m_keep.page && h.item >= m_keep.item) {
                e.page = int(m_out.pages.size()) - 1;
                e.y += dy;
                // With m_keep.item 40 and 5 header items on the new page, a heading at item 42
                // becomes 5 + 42 - 40 = 7.
                h.item = base + h.item - m_keep.item;
            }
        }
        // The block now starts at the top of this page, so a further overflow no longer moves it.
        m_keep.page = int(m_out.pages.size()) - 1;
        m_keep.item = base;
        m_keep.y = m_y;
        for (ReportPageItem it : moved) {
            it.rect.translate(0, dy);
            it.from.ry() += dy;
            it.to.ry() += dy;
            m_out.pages.last().items.append(it);
        }
        m_y += movedHeight;
    }
}

// Builds an outline entry from the band just placed, joining its texts in item order and taking
// the first item's top as position. A band without text gives no entry.
void Filler::addHeading(int level)
{
    if (m_placedPage < 0 || m_placedCount == 0)
        return;
    const PreparedPage &pg = m_out.pages[m_placedPage];
    QStringList texts;
    double y = -1;
    for (int i = m_placedItem; i < m_placedItem + m_placedCount && i < pg.items.size(); ++i) {
        const ReportPageItem &it = pg.items[i];
        if (y < 0)
            y = it.rect.top();
        if (it.kind == ReportPageItem::Text && !it.lines.isEmpty())
            texts << it.lines.join(QLatin1Char(' ')).simplified();
    }
    texts.removeAll(QString());
    if (texts.isEmpty())
        return;
    m_out.outline.append({texts.join(QLatin1Char(' ')), level, m_placedPage, y});
    m_headings.append({int(m_out.outline.size()) - 1, m_placedItem});
}

void Filler::beginKeep(const void *owner)
{
    if (m_keep.owner)
        return; // the outermost block decides
    // The cursor must be below any open row before it is recorded as the block's start.
    flushColumns();
    m_keep.owner = owner;
    m_keep.page = int(m_out.pages.size()) - 1;
    m_keep.item = int(m_out.pages.last().items.size());
    m_keep.y = m_y;
}

// A nested block is not the owner, so its call changes nothing and the outer block stays kept
// until its own end.
void Filler::endKeep(const void *owner)
{
    if (m_keep.owner == owner)
        m_keep = Keep();
}

// Scans the whole detail dataset for each master row and prints the rows that match; without links
// they all do. The scan leaves the detail's cursor at the end while master fields are still being
// read, so the two bands need separate datasets.
void Filler::printDetail(const ReportBand &detail, const ReportBand &master)
{
    ReportDataSource *src = m_e.report()->dataSource(detail.dataset);
    if (!src)
        return;
    ReportDataSource *masterSrc = m_e.report()->dataSource(master.dataset);
    // "DETAIL=MASTER;..." keeps the rows whose fields equal the master row's.
    QList<QPair<int, int>> links;
    if (masterSrc) {
        for (const QString &pair : detail.linkFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split(QLatin1Char('='));
            // A piece not of the form A=B is skipped, whereas an unknown field name throws.
            if (kv.size() != 2)
                continue;
            const int d = src->fieldIndex(kv[0].trimmed());
            const int m = masterSrc->fieldIndex(kv[1].trimmed());
            if (d < 0 || m < 0)
                throw Exception(
                    QStringLiteral("Liaison incorrecte de la bande %1 : %2").arg(detail.name, pair));
            links << qMakePair(d, m);
        }
    }
    int printed = 0;
    m_e.unfreeze(src);
    for (src->first(); !src->eof(); src->next()) {
        bool keep = true;
        for (const auto &l : std::as_const(links)) {
            // Compared as text, so the number 5 matches the text "5", and null matches an empty
            // text.
            if (ReportFormatter::valueToText(src->value(l.first)) !=
                ReportFormatter::valueToText(masterSrc->value(l.second))) {
                keep = false;
                break;
            }
        }
        if (!keep)
            continue;
        // Counts printed rows, so rows filtered out leave no gap in the numbering.
        m_e.line = ++printed;
        if (detail.columns > 1)
            printColumnBand(detail);
        else
            printBand(detail);
        m_e.accumulate(detail);
    }
    if (printed == 0 && detail.printIfEmpty)
        printBand(detail);
    flushColumns();
}

// Compares each row's group keys with those of the row before, closes ended groups from the inside
// out, opens new ones from the outside in, then prints the row. Equal keys form one group only
// when their rows are adjacent, so the dataset must come sorted by the group conditions.
void Filler::fillBlock(const DataBlock &blk)
{
    const ReportBand &master = *blk.master;
    ReportDataSource *src = master.dataset.isEmpty() ? nullptr : m_e.report()->dataSource(master.dataset);
    const int levels = int(blk.headers.size());
    QList<int> conditions;
    // A header without a condition gets -1 and thus a constant key: its group opens on the first
    // row and again only when an outer level changes.
    for (const ReportBand *h : blk.headers)
        conditions << (h->condition.trimmed().isEmpty() ? -1 : m_e.compile(h->condition, h, m_page));

    // A record side by side with others is one cell, placed whole where it fits: keeping it
    // together would close the row before each one.
    const bool keep = master.keepTogether && master.columns <= 1;
    auto printMaster = [&](int lineNo) {
        m_e.line = lineNo;
        if (keep)
            beginKeep(&master);
        if (master.columns > 1)
            printColumnBand(master);
        else
            printBand(master);
        // Added once placed: a row pushed to the next page counts there.
        m_e.accumulate(master);
        for (const ReportBand *d : blk.details)
            printDetail(*d, master);
        if (keep)
            endKeep(&master);
    };
    // Each footer prints before endKeep, so it stays with its group, and its totals are cleared
    // after printing.
    auto closeGroups = [&](int downTo) {
        for (int lvl = levels - 1; lvl >= downTo; --lvl) {
            if (const ReportBand *f = blk.footers[lvl]) {
                m_e.line = 0;
                printBand(*f);
                m_e.resetAggregates(*f);
            }
            endKeep(blk.headers[lvl]);
        }
    };

    if (!src) {
        // A band without dataset prints rowCount times (once when asked to print anyway).
        const int times = master.rowCount > 0 ? master.rowCount : (master.printIfEmpty ? 1 : 0);
        for (int i = 1; i <= times; ++i)
            printMaster(i);
        // With several columns the row is left open, so that a following block on the same columns
        // can go on filling it.
        if (master.columns <= 1)
            flushColumns();
        return;
    }
    // An earlier block on this dataset leaves it frozen on its last row; live rows are needed
    // again.
    m_e.unfreeze(src);
    src->first();
    if (src->eof()) {
        // An empty dataset prints no group headers or footers, at most the master band itself.
        if (master.printIfEmpty)
            printBand(master);
        return;
    }
    QStringList previous;
    ReportEngine::Snapshot previousRow;
    int row = 0;
    int lineInGroup = 0;
    for (; !src->eof(); src->next()) {
        QStringList keys;
        for (int c : std::as_const(conditions))
            keys << (c < 0 ? QString() : ReportFormatter::valueToText(m_e.value(c)));
        // Outermost level whose key differs; levels means none. From (France, Paris) to (France,
        // Lyon) it is 1, and only the inner group restarts; from (France, Lyon) to (Spain, Lyon)
        // it is 0, and both do.
        int change = levels;
        for (int lvl = 0; lvl < levels; ++lvl) {
            if (row == 0 || keys[lvl] != previous[lvl]) {
                change = lvl;
                break;
            }
        }
        if (change < levels)
            lineInGroup = 0; // Line# counts the rows of each group
        if (row > 0 && change < levels) {
            // The footers speak of the group that ends: its last row.
            m_e.freeze(src, previousRow);
            closeGroups(change);
            m_e.unfreeze(src);
        }
        for (int lvl = change; lvl < levels; ++lvl) {
            const ReportBand *h = blk.headers[lvl];
            // atTop and beginKeep read m_y, which must be past any open row by then.
            flushColumns();
            if (h->startNewPage && !atTop())
                newPage();
            if (h->keepTogether)
                beginKeep(h);
            m_e.line = 0;
            // A hidden header is not placed; the zero count stops addHeading from taking the texts
            // of the band printed before it.
            m_placedCount = 0;
            printBand(*h);
            addHeading(lvl);
        }
        previous = keys;
        ++row;
        printMaster(++lineInGroup);
        // Kept because the cursor will already be on the next row when a group's footers print.
        previousRow = ReportEngine::snapshot(src);
    }
    if (master.columns <= 1)
        flushColumns();
    // Past the end the last row stays readable, for the footers and the summary.
    m_e.freeze(src, previousRow);
    closeGroups(0);
}

// Template pages fill the same output one after another: page numbers run on across them, while
// printOnFirstPage starts afresh with each.
PreparedReport Filler::run()
{
    const ReportTemplate &t = m_e.tpl();
    for (const ReportPage &page : t.pages) {
        m_page = &page;
        m_firstPage = true;
        m_keep = Keep();
        startPage(true);
        for (const DataBlock &blk : blocks(page))
            fillBlock(blk);
        flushColumns();
        // Printed after the last groups have closed and before endPage, so it can still break to a
        // new page.
        if (const ReportBand *summary = bandOf(ReportBandType::Summary)) {
            m_e.line = 0;
            printBand(*summary);
        }
        endPage();
    }
    return m_out;
}

} // namespace

// The engine is worked on in place and keeps the page, line and frozen rows it ends with.
PreparedReport fillReport(ReportEngine &engine, const QString &templateFolder)
{
    Filler f(engine, templateFolder);
    return f.run();
}
