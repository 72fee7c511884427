/*
 * Lays a prepared report out again as a table of rows and columns and writes it in file formats
 * that need one, prints it raw, or hands it to a mail program. The table comes from grid, which
 * the spreadsheet, web page, RTF, text and dBase writers call before turning its cells into bytes.
 * PDF and pictures do not use it: they are made from the report's own pages. The function write
 * picks the writer for a format, and sendByMail goes through it. Failures come back as false, with
 * a French message put in the caller's string if there is one.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/ReportTemplate.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace ReportExport
{

// Empty by default. When set, it is called in place of QProcess by both printRaw and sendByMail,
// with the program and its arguments, and its result decides whether the start succeeded.
std::function<bool(const QString &, const QStringList &)> StartProgram;
// Empty by default, in which case QDesktopServices opens the mailto address. When set, it takes
// over that step in sendByMail.
std::function<bool(const QUrl &)> OpenUrl;

namespace
{

QString cannotWrite(const QString &fileName)
{
    return QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(fileName));
}

// Returns false in every case, so that a caller can store the message and leave in one statement.
// A null error pointer is accepted and the message is then dropped.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Writes the whole file beside its name and puts it in place only once complete.
bool saveFile(const QString &fileName, const QByteArray &data, QString *error)
{
    // When any of the three steps below fails, the QSaveFile is destroyed without a commit, and a
    // file already there under that name keeps its content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(error, cannotWrite(fileName));
    return true;
}

// Only the rows of these two bands count as data. Titles, headers, footers and totals do not,
// which is how dbf tells records from the lines around them.
bool isDataBand(int bandType)
{
    return bandType == int(ReportBandType::MasterData) || bandType == int(ReportBandType::DetailData);
}

// An invalid QVariant, which grid stores for text it could not read as a value, is neither a
// number nor a date, so writers treat the cell as text.
bool isNumber(const QVariant &v)
{
    return v.isValid() && !v.isNull() && v.typeId() != QMetaType::QDate && v.typeId() != QMetaType::QDateTime;
}

bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A plain date becomes midnight of that day. The spreadsheet writers test for midnight to choose
// between the date format and the date-and-time format.
QDateTime dateTimeOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

// Shortest text that reads back as the same number.
QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

// ---- The grid ----------------------------------------------------------------------------

// A text printed the French way by the template itself ("1 234,50", "05/03/2024") read
// back as the number or the date it shows, so that the spreadsheet can count with it. A
// text with a leading zero ("0012") is a code, not a number.
QVariant valueOfText(const QString &text)
{
    // Accepts 0, a run of digits without leading zero, or groups of three set apart by a plain,
    // no-break or narrow no-break space, then an optional comma part. "0,50" and "1 234,50" match;
    // "0012", "12 34" and "1.5" do not and stay text.
    static const QRegularExpression number(
        QStringLiteral("^-?(?:0|[1-9]\\d{0,2}(?:[ \\x{00A0}\\x{202F}]\\d{3})+|[1-9]\\d*)(?:,\\d+)?$"));
    static const QRegularExpression date(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (number.match(text).hasMatch()) {
        QString plain = text;
        plain.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = plain.toDouble(&ok);
        if (ok)
            return v;
    }
    if (date.match(text).hasMatch()) {
        // The pattern checks only the digits' places. "31/02/2024" passes it but is no real day,
        // so the QDate is invalid and the cell stays text.
        const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return d;
    }
    return QVariant();
}

constexpr double kColumnTolerance = 1.0; // mm
// Measured from the top of the row's first item, not from the item before, so a staircase of
// slightly lower items cannot stretch one row without end.
constexpr double kRowTolerance = 0.8;    // mm

} // namespace

// Rebuilds a table from items placed freely on pages, in three passes: collect the items that show
// something, derive columns shared by all pages from their left edges, then sort the items by
// page, top and left and drop each into a row and column. Image cells point at items inside the
// report, so the report must outlive the grid and stay unchanged meanwhile. A report with nothing
// to show gives a grid without rows or columns.
Grid grid(const PreparedReport &report)
{
    struct Placed {
        int page;
        const ReportPageItem *item;
    };
    QList<Placed> placed;
    for (int p = 0; p < report.pages.size(); ++p) {
        for (const ReportPageItem &it : report.pages[p].items) {
            // Blank texts and null pictures are left out here, so they create no column or row of
            // their own.
            const bool text = (it.kind == ReportPageItem::Text || it.kind == ReportPageItem::Barcode) &&
                              !it.lines.join(QString()).trimmed().isEmpty();
            const bool picture = it.kind == ReportPageItem::Image && !it.image.isNull();
            if (text || picture)
                placed.append({p, &it});
        }
    }
    Grid g;
    if (placed.isEmpty())
        return g;

    QList<double> lefts;
    for (const Placed &pl : std::as_const(placed))
        lefts << pl.item->rect.left();
    // The loop below compares each edge only with the last column opened, which works because the
    // edges come in ascending order.
    std::sort(lefts.begin(), lefts.end());
    for (double l : std::as_const(lefts))
        if (g.columnLeft.isEmpty() || l - g.columnLeft.last() > kColumnTolerance)
            g.columnLeft << l;
    // Gives the last column that starts at most 1 mm to the right of the edge. With columns at 10
    // and 50, an item at 49.5 goes to the second, since 50 is not above 50.5. Needs at least one
    // column, which the early return on an empty list guarantees.
    auto columnOf = [&g](double left) {
        int c = 0;
        while (c + 1 < g.columnLeft.size() && g.columnLeft[c + 1] <= left + kColumnTolerance)
            ++c;
        return c;
    };
    QList<double> rightmost(g.columnLeft.size(), 0);
    for (const Placed &pl : std::as_const(placed)) {
        const int c = columnOf(pl.item->rect.left());
        rightmost[c] = qMax(rightmost[c], pl.item->rect.right());
    }
    for (int c = 0; c < g.columnLeft.size(); ++c) {
        // A column reaches to the start of the next one, whatever the width of its items. The last
        // has no neighbour and ends at its furthest right edge instead.
        const double next = c + 1 < g.columnLeft.size() ? g.columnLeft[c + 1] : rightmost[c];
        // The minimum of 5 mm keeps narrow columns visible and rules out zero or negative widths.
        g.columnWidth << qMax(5.0, next - g.columnLeft[c]);
    }

    // The row building below relies on this order: it looks only at the last row made, and texts
    // sharing a cell are joined in the order they arrive.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (qAbs(a.item->rect.top() - b.item->rect.top()) > 0.001)
            return a.item->rect.top() < b.item->rect.top();
        return a.item->rect.left() < b.item->rect.left();
    });
    for (const Placed &pl : std::as_const(placed)) {
        const ReportPageItem &it = *pl.item;
        // A new page opens a new row even when the item stands at the same height as the previous
        // one. Otherwise a drop of more than 0.8 mm below the row's first item does.
        if (g.rows.isEmpty() || g.rows.last().page != pl.page ||
            it.rect.top() - g.rows.last().top > kRowTolerance) {
            GridRow row;
            row.page = pl.page;
            row.top = it.rect.top();
            // Each row gets one cell per column, empty ones included, so writers may index the
            // cells with any column number of the grid.
            row.cells.resize(g.columnLeft.size());
            g.rows << row;
        }
        GridRow &row = g.rows.last();
        // One item from a data band is enough to mark the whole row as data, and later items do
        // not undo it.
        row.data = row.data || isDataBand(it.bandType);
        GridCell &cell = row.cells[columnOf(it.rect.left())];
        if (it.kind == ReportPageItem::Image) {
            // The first picture in a cell wins, and a cell that already has text takes none.
            if (!cell.image && cell.text.isEmpty())
                cell.image = &it;
            continue;
        }
        // The item's lines become one, with runs of white space reduced to a single blank, so cell
        // text holds no line break.
        const QString text = it.lines.join(QLatin1Char(' ')).simplified();
        if (cell.text.isEmpty() && !cell.image) {
            cell.text = text;
            // The value carried by the item comes first; reading the printed text back is the
            // fallback. An item with its own value thus keeps digits that its display format
            // rounds away.
            cell.value = it.value.isValid() ? it.value : valueOfText(text);
            cell.bold = it.font.bold();
            // pointSizeF is negative for a font sized in pixels; 10 points then stands in, the
            // size the web page also has as its default.
            cell.size = it.font.pointSizeF() > 0 ? it.font.pointSizeF() : 10;
            cell.align = it.align & Qt::AlignHorizontal_Mask;
        } else {
            // Two texts in one place read as one, and no longer as a number.
            cell.text += QLatin1Char(' ') + text;
            // Without this, a cell showing "12 35" from two items would still be written as the
            // number 12, and the second text would be lost from the sheets.
            cell.value = QVariant();
        }
    }
    return g;
}

namespace
{

// ---- Spreadsheet (Office Open XML workbook) ----------------------------------------------

QString xml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // XML has no place for the other control characters.
            if (ch.unicode() >= 0x20 || ch == QLatin1Char('\t') || ch == QLatin1Char('\n'))
                out += ch;
        }
    }
    return out;
}

// Letters in base 26 without a zero, hence the n - 1 at each step. Column 0 gives A and 25 gives
// Z; for 27, n is 28, which yields B and then, with n = 1, A, so the name is AB.
QString columnName(int c)
{
    QString s;
    for (int n = c + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return s;
}

// Days since 30 December 1899, the spreadsheets' day 0.
double spreadsheetDate(const QDateTime &dt)
{
    // The fraction is the part of the day gone by: 1 January 2000 at noon gives 36526.5. The time
    // zone plays no part, as only the shown date and time are read.
    return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Builds the one worksheet. Dates and finite numbers are stored as values with a style number, the
// rest as text inside the cell, so that no shared string table is needed. Only cells with text are
// written: a cell holding just a picture is left out. The s numbers index the cellXfs list in
// kStyles and must follow its order.
QByteArray sheetXml(const Grid &g)
{
    QString s =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    // The cols element is written only when there are columns, since the format does not allow an
    // empty one.
    if (!g.columnLeft.isEmpty()) {
        s += QLatin1String("<cols>");
        for (int c = 0; c < g.columnWidth.size(); ++c)
            // A character of the default font is about 2 mm wide.
            s += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                     .arg(c + 1)
                     .arg(numberText(qMax(2.0, std::round(g.columnWidth[c] / 2.0 * 10) / 10)));
        s += QLatin1String("</cols>");
    }
    s += QLatin1String("<sheetData>");
    for (int r = 0; r < g.rows.size(); ++r) {
        s += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        const GridRow &row = g.rows[r];
        for (int c = 0; c < row.cells.size(); ++c) {
            const GridCell &cell = row.cells[c];
            if (cell.text.isEmpty())
                continue;
            const QString ref = columnName(c) + QString::number(r + 1);
            if (isDate(cell.value)) {
                const QDateTime dt = dateTimeOf(cell.value);
                // Style 1 shows the day only, style 2 the time as well; midnight is taken as
                // having no time.
                s += QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>")
                         .arg(ref)
                         .arg(dt.time() == QTime(0, 0) ? 1 : 2)
                         .arg(numberText(spreadsheetDate(dt)));
            } else if (isNumber(cell.value) && std::isfinite(cell.value.toDouble())) {
                s += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>")
                         .arg(ref, cell.bold ? QStringLiteral(" s=\"3\"") : QString(),
                              numberText(cell.value.toDouble()));
            } else {
                // Texts keep the side they print on; numbers go right anyway.
                const int side = cell.align & Qt::AlignRight ? 4 : cell.align & Qt::AlignHCenter ? 6 : 0;
                // Bold is one above its plain neighbour for the right and centred styles: right 4
                // or 5, centred 6 or 7. Text on the left uses 0, or 3 in bold.
                const int style = side == 0 ? (cell.bold ? 3 : 0) : side + (cell.bold ? 1 : 0);
                // The three texts go in through a single arg call, which replaces them in one
                // pass. With chained calls, a cell text holding "%2" would itself be filled in.
                s +=
                    QStringLiteral(
                        "<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
                        .arg(ref, style ? QStringLiteral(" s=\"%1\"").arg(style) : QString(), xml(cell.text));
            }
        }
        s += QLatin1String("</row>");
    }
    s += QLatin1String("</sheetData></worksheet>");
    return s.toUtf8();
}

// The part names must match the paths in the list of writeSpreadsheet. A second sheet would need
// an Override here, a relationship in kWorkbookRels and a sheet element in workbookXml.
const char *const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

// Leads a reader from the package to its main part, the workbook.
const char *const kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

// rId1 is the identifier that workbookXml gives its sheet, so the two must change together.
// Targets are relative to the xl folder.
const char *const kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// Styles: 0 plain, 1 date, 2 date and time, 3 bold, 4 set right, 5 bold set right, 6 centred,
// 7 bold centred.
const char *const kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
    "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"8\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"right\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
    "applyAlignment=\"1\">"
    "<alignment horizontal=\"right\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"center\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
    "applyAlignment=\"1\">"
    "<alignment horizontal=\"center\"/></xf>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// The name is escaped because characters such as & are legal in a file name and would break the
// attribute.
QByteArray workbookXml(const QString &sheetName)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
        .arg(xml(sheetName))
        .toUtf8();
}

// A sheet name: at most 31 characters, none of : \ / ? * [ ].
QString sheetName(const QString &fileName)
{
    // completeBaseName drops only the last suffix: "etat.2024.xlsx" gives "etat.2024".
    QString name = QFileInfo(fileName).completeBaseName();
    name.remove(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]")));
    // Cut first and trimmed after, so that a cut falling just behind a blank leaves none at the
    // end. If nothing remains, the name is "Etat".
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Etat") : name;
}

// Packs six parts into a zip archive with libzip. All of them are built in memory before the
// archive is opened.
bool writeSpreadsheet(const PreparedReport &report, const QString &fileName, QString *error)
{
    // A missing folder is reported here, before the report is laid out into a sheet.
    if (!QFileInfo(fileName).absoluteDir().exists())
        return fail(error, cannotWrite(fileName));
    const QList<QPair<const char *, QByteArray>> parts = {
        {"[Content_Types].xml", QByteArray(kContentTypes)},
        {"_rels/.rels", QByteArray(kRootRels)},
        {"xl/workbook.xml", workbookXml(sheetName(fileName))},
        {"xl/_rels/workbook.xml.rels", QByteArray(kWorkbookRels)},
        {"xl/styles.xml", QByteArray(kStyles)},
        {"xl/worksheets/sheet1.xml", sheetXml(grid(report))},
    };
    int code = 0;
    // libzip writes beside the file and renames it on close: nothing half written stays.
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return fail(error, cannotWrite(fileName));
    for (const auto &part : parts) {
        // The last argument, 0, leaves the bytes owned by the list of parts. libzip reads them
        // only at zip_close, so that list has to stay alive until then.
        zip_source_t *src =
            zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        // On success the archive takes over the source; on failure it is still ours, hence the
        // zip_source_free before the archive is dropped.
        if (!src || zip_file_add(z, part.first, src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(z);
            return fail(error, cannotWrite(fileName));
        }
    }
    // The file is really written here, so a full disk or a refused folder may show up only now.
    // After a failed close the archive still exists and must be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return fail(error, cannotWrite(fileName));
    }
    return true;
}

// ---- Spreadsheet of the older kind (BIFF8 workbook in a compound file) ---------------------

class Biff
{
public:
    QByteArray data;
    // Puts the type and the length of the body, 16 bits each, before the body. The length must
    // therefore fit in 16 bits, which callers ensure by keeping their texts short.
    void record(quint16 type, const QByteArray &body)
    {
        u16(data, type);
        u16(data, quint16(body.size()));
        data += body;
    }
    static void u8(QByteArray &b, int v) { b += char(v & 0xFF); }
    // Numbers go out lowest byte first, by shifts, so the result does not depend on the byte order
    // of the machine.
    static void u16(QByteArray &b, quint32 v)
    {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    }
    static void u32(QByteArray &b, quint32 v)
    {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    }
    static void f64(QByteArray &b, double v)
    {
        // Copies the bits of the double without converting the value, then writes the lower half
        // first.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(b, quint32(bits & 0xFFFFFFFF));
        u32(b, quint32(bits >> 32));
    }
    // A string in UTF-16, its length on 8 or 16 bits.
    static void text(QByteArray &b, const QString &s, bool shortLength)
    {
        // With the 8-bit length a text may have at most 255 units. It is used for the font name
        // and for the sheet name, which sheetName cuts to 31.
        if (shortLength)
            u8(b, int(s.size()));
        else
            u16(b, quint16(s.size()));
        // The flag 1 announces two bytes per character, in line with the loop below.
        u8(b, 1);
        for (const QChar ch : s)
            u16(b, ch.unicode());
    }
};

// Writes the workbook stream: a general part with fonts, cell formats and the sheet's name, then
// the sheet with its column widths and cells. The order matters, as cells refer to formats, and
// formats to fonts, by their position in the stream. The result is not yet a file: compoundFile
// wraps it.
QByteArray biffWorkbook(const Grid &g, const QString &sheet)
{
    Biff w;
    QByteArray b;
    auto bof = [&w](quint16 kind) {
        QByteArray body;
        Biff::u16(body, 0x0600);
        Biff::u16(body, kind);
        Biff::u16(body, 0x0DBB);
        Biff::u16(body, 0x07CC);
        Biff::u32(body, 0);
        Biff::u32(body, 0x06);
        w.record(0x0809, body);
    };
    bof(0x0005);
    b.clear();
    Biff::u16(b, 1200); // UTF-16
    w.record(0x0042, b);
    b.clear();
    for (quint32 v : {0u, 0u, 0x3000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 0x0258u})
        Biff::u16(b, v);
    w.record(0x003D, b);
    // Fonts 0 to 3 and 5 (there is no font 4): the last one bold.
    for (int f = 0; f < 5; ++f) {
        b.clear();
        Biff::u16(b, 200);
        Biff::u16(b, 0);
        Biff::u16(b, 0x7FFF);
        Biff::u16(b, f == 4 ? 700 : 400);
        Biff::u16(b, 0);
        Biff::u32(b, 0);
        Biff::text(b, QStringLiteral("Arial"), true);
        w.record(0x0031, b);
    }
    // 15 style formats, then the cells' own: 15 plain, 16 date, 17 bold, 18 date and time.
    auto xf = [&w](quint16 font, quint16 format, bool style) {
        QByteArray x;
        Biff::u16(x, font);
        Biff::u16(x, format);
        Biff::u16(x, style ? 0xFFF5 : 0x0001);
        Biff::u8(x, 0x20);
        Biff::u8(x, 0);
        Biff::u8(x, 0);
        Biff::u8(x, style ? 0 : 0xF8);
        Biff::u32(x, 0);
        Biff::u32(x, 0);
        Biff::u16(x, 0x20C0);
        w.record(0x00E0, x);
    };
    // These 15 take the numbers 0 to 14, so the four cell formats that follow start at 15. Adding
    // or removing one here would shift the numbers used in the cells.
    for (int i = 0; i < 15; ++i)
        xf(0, 0, true);
    xf(0, 0, false);
    xf(0, 14, false);
    xf(5, 0, false);
    xf(0, 22, false);
    b.clear();
    Biff::u16(b, 0x8000);
    Biff::u8(b, 0);
    Biff::u8(b, 0xFF);
    w.record(0x0293, b);
    // Four bytes on from here, past the record's type and length, lies the field with the sheet's
    // position. It is remembered because the position is not known yet.
    const int sheetOffsetAt = int(w.data.size()) + 4;
    b.clear();
    Biff::u32(b, 0); // the sheet's place, known below
    Biff::u16(b, 0);
    Biff::text(b, sheet, true);
    w.record(0x0085, b);
    w.record(0x000A, QByteArray());

    // The general part is complete, so the current size is where the sheet begins. The four
    // placeholder bytes are overwritten in place, which leaves all sizes as they were.
    const quint32 sheetStart = quint32(w.data.size());
    for (int i = 0; i < 4; ++i)
        w.data[sheetOffsetAt + i] = char((sheetStart >> (8 * i)) & 0xFF);
    bof(0x0010);
    // Row and column numbers are written on 16 bits here. Rows past 65535 and columns past 255 are
    // left out of the sheet.
    const int rows = qMin(int(g.rows.size()), 65535);
    const int cols = qMin(int(g.columnLeft.size()), 255);
    b.clear();
    Biff::u32(b, 0);
    Biff::u32(b, quint32(rows));
    Biff::u16(b, 0);
    Biff::u16(b, quint16(cols));
    Biff::u16(b, 0);
    w.record(0x0200, b);
    for (int c = 0; c < cols; ++c) {
        b.clear();
        Biff::u16(b, quint16(c));
        Biff::u16(b, quint16(c));
        // Widths count in 1/256 of a character, at about 2 mm each: 25 mm gives 12.5 characters,
        // written as 3200. The bounds of 2 and 200 characters keep the product within 16 bits.
        Biff::u16(b, quint16(qBound(2.0, g.columnWidth[c] / 2.0, 200.0) * 256));
        Biff::u16(b, 15);
        Biff::u16(b, 0);
        Biff::u16(b, 0);
        w.record(0x007D, b);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const GridCell &cell = g.rows[r].cells[c];
            if (cell.text.isEmpty())
                continue;
            b.clear();
            Biff::u16(b, quint16(r));
            Biff::u16(b, quint16(c));
            if (isDate(cell.value)) {
                const QDateTime dt = dateTimeOf(cell.value);
                // 16 and 18 are the formats for a date and for a date with time, counted from the
                // list above. Bold applies only to numbers and texts, with 17 in place of 15.
                Biff::u16(b, dt.time() == QTime(0, 0) ? 16 : 18);
                Biff::f64(b, spreadsheetDate(dt));
                w.record(0x0203, b);
            } else if (isNumber(cell.value) && std::isfinite(cell.value.toDouble())) {
                Biff::u16(b, cell.bold ? 17 : 15);
                Biff::f64(b, cell.value.toDouble());
                w.record(0x0203, b);
            } else {
                Biff::u16(b, cell.bold ? 17 : 15);
                // 4000 characters take 8000 bytes; with 3 for length and flag and 6 for row,
                // column and format, the record holds 8009.
                Biff::text(b, cell.text.left(4000), false); // a record holds 8224 bytes at most
                w.record(0x0204, b);
            }
        }
    }
    b.clear();
    for (quint32 v : {0x06B6u, 0u, 0u, 64u, 0u, 0u, 0u})
        Biff::u16(b, v);
    Biff::u32(b, 0);
    w.record(0x023E, b);
    w.record(0x000A, QByteArray());
    return w.data;
}

// The compound file around the workbook: 512-byte sectors, the stream first (long enough not
// to go to the small-stream area), then the directory, then the allocation table.
QByteArray compoundFile(QByteArray stream)
{
    constexpr quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF, FatSector = 0xFFFFFFFD, NoStream = 0xFFFFFFFF;
    // Streams under 4096 bytes would belong in the small-stream area, which is not written here. A
    // shorter workbook is padded with zeros and declared as 4096 bytes long.
    const quint32 streamSize = quint32(qMax<qsizetype>(stream.size(), 4096));
    stream.resize(((streamSize + 511) / 512) * 512, '\0');
    const quint32 dataSectors = quint32(stream.size() / 512);
    // Each sector of the allocation table describes 128 sectors, and the table must cover the
    // data, the one directory sector and itself. Its own size is thus part of the condition, and
    // it grows until it fits: 200 data sectors need 2, since 128 is less than 202 and 256 is not
    // less than 203.
    quint32 fatSectors = 1;
    while (fatSectors * 128 < dataSectors + 1 + fatSectors)
        ++fatSectors;
    // Sector numbers start after the 512-byte header: data from 0, then the directory, then the
    // allocation table.
    const quint32 dirSector = dataSectors;
    QByteArray h;
    h += QByteArray::fromHex("D0CF11E0A1B11AE1");
    h += QByteArray(16, '\0');
    Biff::u16(h, 0x003E);
    Biff::u16(h, 0x0003);
    Biff::u16(h, 0xFFFE);
    Biff::u16(h, 9);
    Biff::u16(h, 6);
    h += QByteArray(6, '\0');
    Biff::u32(h, 0);
    Biff::u32(h, fatSectors);
    Biff::u32(h, dirSector);
    Biff::u32(h, 0);
    Biff::u32(h, 4096);
    Biff::u32(h, End);
    Biff::u32(h, 0);
    Biff::u32(h, End);
    Biff::u32(h, 0);
    // The header ends with 109 places for the sectors of the allocation table, which follow the
    // directory directly. The unused places are marked free, and the header comes to exactly 512
    // bytes.
    for (quint32 i = 0; i < 109; ++i)
        Biff::u32(h, i < fatSectors ? dirSector + 1 + i : Free);

    QByteArray dir;
    // Appends one directory entry of 128 bytes, so the four calls below fill exactly one sector.
    auto entry = [&dir](const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (const QChar ch : name)
            Biff::u16(e, ch.unicode());
        e.resize(64, '\0');
        // The name's length is in bytes and counts a closing zero: the 10 characters of "Root
        // Entry" give 22. An unused entry has 0.
        Biff::u16(e, name.isEmpty() ? 0 : quint32(name.size() + 1) * 2);
        Biff::u8(e, type);
        Biff::u8(e, 1);
        Biff::u32(e, 0xFFFFFFFF);
        Biff::u32(e, 0xFFFFFFFF);
        Biff::u32(e, child);
        e += QByteArray(16 + 4 + 16, '\0');
        Biff::u32(e, start);
        Biff::u32(e, size);
        Biff::u32(e, 0);
        dir += e;
    };
    // The root's child is entry 1, the workbook, so these two calls must stay in this order. The
    // two empty entries only fill up the sector.
    entry(QStringLiteral("Root Entry"), 5, 1, End, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    QByteArray fat;
    // Each sector names the one after it and the last one ends the chain. This works because the
    // stream lies in one unbroken run from sector 0.
    for (quint32 s = 0; s < dataSectors; ++s)
        Biff::u32(fat, s + 1 < dataSectors ? s + 1 : End);
    Biff::u32(fat, End); // the directory
    for (quint32 i = 0; i < fatSectors; ++i)
        Biff::u32(fat, FatSector);
    // The filling of 0xFF bytes reads as free sectors, four bytes at a time.
    fat.resize(fatSectors * 512, char(0xFF));
    return h + stream + dir + fat;
}

// ---- Web page ----------------------------------------------------------------------------

QString alignClass(Qt::Alignment a)
{
    // The result starts with a blank so that it can be put directly behind the tag name.
    // Left-aligned cells get no class, as that is how a page shows them anyway.
    if (a & Qt::AlignRight)
        return QStringLiteral(" class=\"d\"");
    if (a & Qt::AlignHCenter)
        return QStringLiteral(" class=\"c\"");
    return QString();
}

QString mm(double v)
{
    return numberText(std::round(v * 10) / 10) + QStringLiteral("mm");
}

// Writes one table for each page that has rows, all with the same column widths, so the columns
// line up from page to page. Pictures are embedded in the page itself as PNG data, which keeps the
// export to a single file.
QByteArray html(const PreparedReport &report, const QString &title)
{
    const Grid g = grid(report);
    QString s =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>\nbody{font-family:Arial,Helvetica,sans-serif;font-size:10pt}\n"
            "table{border-collapse:collapse;table-layout:fixed;margin-bottom:8mm}\n"
            "td{padding:0.5mm 1mm;vertical-align:top;overflow:visible;white-space:nowrap}\n"
            "td.d{text-align:right}\ntd.c{text-align:center}\n"
            ".page{page-break-after:always}\n</style>\n</head>\n<body>\n")
            .arg(title.toHtmlEscaped());
    int page = -1;
    QString cols = QStringLiteral("<colgroup>");
    for (double w : std::as_const(g.columnWidth))
        cols += QStringLiteral("<col style=\"width:%1\">").arg(mm(w));
    cols += QLatin1String("</colgroup>\n");
    for (const GridRow &row : g.rows) {
        // Rows come in page order, so a change of number closes the running table and opens the
        // next. The -1 at the start means that no table is open yet, and the same test after the
        // loop closes the last one.
        if (row.page != page) {
            if (page >= 0)
                s += QLatin1String("</table>\n");
            page = row.page;
            s += QStringLiteral("<table class=\"page\" id=\"page%1\">\n").arg(page + 1) + cols;
        }
        s += QLatin1String("<tr>");
        // Empty cells are written as well; leaving one out would move the cells after it to the
        // left.
        for (const GridCell &cell : row.cells) {
            s += QStringLiteral("<td%1>").arg(alignClass(cell.align));
            if (cell.image) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                cell.image->image.save(&buffer, "PNG");
                s += QStringLiteral(
                         "<img alt=\"\" style=\"width:%1;height:%2\" src=\"data:image/png;base64,%3\">")
                         .arg(mm(cell.image->rect.width()), mm(cell.image->rect.height()),
                              QString::fromLatin1(png.toBase64()));
            } else if (!cell.text.isEmpty()) {
                QString text = cell.text.toHtmlEscaped();
                if (cell.bold)
                    text = QStringLiteral("<b>%1</b>").arg(text);
                // The size is written only when it differs from the 10 points set for the whole
                // body.
                if (qAbs(cell.size - 10) > 0.1)
                    text = QStringLiteral("<span style=\"font-size:%1pt\">%2</span>")
                               .arg(numberText(cell.size), text);
                s += text;
            }
            s += QLatin1String("</td>");
        }
        s += QLatin1String("</tr>\n");
    }
    if (page >= 0)
        s += QLatin1String("</table>\n");
    s += QLatin1String("</body>\n</html>\n");
    return s.toUtf8();
}

// ---- Word-processor document (RTF) -------------------------------------------------------

int twips(double millimetres)
{
    // 1440 to the inch of 25.4 mm: the 210 mm of an A4 page give 11906.
    return int(std::lround(millimetres * 1440 / 25.4));
}

QString rtfText(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + ch;
        else if (u == '\n')
            out += QLatin1String("\\line ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u)); // RTF's numbers are signed 16 bits
    }
    return out;
}

// Writes the grid as table rows, grouped in one section per page. The left edge of the first
// column serves as the margin on all four sides. Pictures are not written: a cell with only a
// picture comes out empty.
QByteArray rtf(const PreparedReport &report)
{
    const Grid g = grid(report);
    const double left = g.columnLeft.isEmpty() ? 10 : g.columnLeft.first();
    QString s = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n");
    int page = -1;
    for (const GridRow &row : g.rows) {
        if (row.page != page) {
            // The row's page number is its index in report.pages, so the original paper size can
            // be looked up here.
            const QSizeF size = report.pages[row.page].size;
            const QString orientation =
                size.width() > size.height() ? QStringLiteral("\\lndscpsxn") : QString();
            if (page < 0)
                s += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3\n")
                         .arg(twips(size.width()))
                         .arg(twips(size.height()))
                         .arg(twips(left));
            else
                s += QStringLiteral("\\sect\\sectd");
            // Each page is a section of its own size, so that a landscape page stays one.
            s += QStringLiteral("\\pgwsxn%1\\pghsxn%2%3\n")
                     .arg(twips(size.width()))
                     .arg(twips(size.height()))
                     .arg(orientation);
            page = row.page;
        }
        s += QLatin1String("\\trowd\\trgaph57\\trleft0");
        double right = 0;
        for (double w : std::as_const(g.columnWidth)) {
            // RTF wants each cell's right edge from the start of the row, not its width. Widths of
            // 30 and 20 mm give 1701 and 2835. Rounding the running sum keeps rounding errors from
            // adding up along the row.
            right += w;
            s += QStringLiteral("\\cellx%1").arg(twips(right));
        }
        s += QLatin1Char('\n');
        // Each cell is written, even an empty one, because the number of \cell marks has to match
        // the \cellx edges above.
        for (const GridCell &cell : row.cells) {
            const QString align = cell.align & Qt::AlignRight     ? QStringLiteral("\\qr")
                                  : cell.align & Qt::AlignHCenter ? QStringLiteral("\\qc")
                                                                  : QStringLiteral("\\ql");
            s += QStringLiteral("\\pard\\intbl%1{\\fs%2%3 %4}\\cell\n")
                     .arg(align)
                     .arg(int(std::lround(cell.size * 2)))
                     .arg(cell.bold ? QStringLiteral("\\b") : QString(), rtfText(cell.text));
        }
        s += QLatin1String("\\row\n");
    }
    s += QLatin1String("\\pard\\par}\n");
    return s.toLatin1(); // every character above 127 is written as \u
}

// ---- Text for a dot-matrix printer -------------------------------------------------------

QString textLines(const PreparedReport &report)
{
    const Grid g = grid(report);
    constexpr double kMmPerChar = 2.54; // 10 characters to the inch
    const double origin = g.columnLeft.isEmpty() ? 0 : g.columnLeft.first();
    QString s;
    int page = -1;
    for (const GridRow &row : g.rows) {
        if (row.page != page) {
            // The form feed stands between two pages; there is none before the first.
            if (page >= 0)
                s += QLatin1Char('\f');
            page = row.page;
        }
        QString line;
        for (int c = 0; c < row.cells.size(); ++c) {
            const QString text = row.cells[c].text;
            if (text.isEmpty())
                continue;
            // Positions count from the first column, so the left margin is dropped. With that
            // column at 10 mm, one at 60 mm starts at 50 / 2.54, rounded to 20.
            int at = int(std::lround((g.columnLeft[c] - origin) / kMmPerChar));
            const int width = qMax(1, int(g.columnWidth[c] / kMmPerChar));
            // Blanks in front push the text to the column's right side. A 30 mm column has 11
            // characters, so "1 234,50", 8 long, moves 3 to the right. A text longer than the
            // column is not cut.
            if (row.cells[c].align & Qt::AlignRight)
                at += qMax(0, width - int(text.size()));
            // When an earlier text has run up to this place or over it, the new one moves right to
            // leave a single blank between them. Nothing is overwritten.
            if (!line.isEmpty() && at <= line.size())
                at = int(line.size()) + 1;
            line = line.leftJustified(at, QLatin1Char(' ')) + text;
        }
        s += line + QStringLiteral("\r\n");
    }
    return s;
}

QByteArray plainText(const PreparedReport &report)
{
    return textLines(report).toUtf8();
}

// A dot-matrix printer reads one byte a character in its own table, the multilingual code page
// 850 of western Europe, the accented capitals included; a blank of any width is a blank, and a
// character it has not, "?".
QByteArray codePage850(const QString &text)
{
    static const ushort upper[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
        0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
        0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
        0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
        0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
        0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
        0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
        0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Everything below 128 passes unchanged, including the line ends and form feeds that
        // textLines put in for the printer.
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        // Tested before the table, so that a no-break space becomes an ordinary blank rather than
        // the table's own entry for it.
        if (u == 0x00A0 || u == 0x202F || u == 0x2009 || u == 0x2007) {
            out += ' ';
            continue;
        }
        // The euro sign is not in the table and would become "?"; it is spelled out instead.
        if (u == 0x20AC) {
            out += "EUR";
            continue;
        }
        // An entry's place in the table gives its byte: the third one, 0x00E9, is found at index 2
        // and written as 0x82.
        const ushort *at = std::find(std::begin(upper), std::end(upper), u);
        out += at == std::end(upper) ? '?' : char(0x80 + (at - std::begin(upper)));
    }
    return out;
}

// ---- dBase III table ---------------------------------------------------------------------

// dBase files hold one byte per character, in the Windows code page of western Europe.
QByteArray windows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == 0x20AC)
            out += char(0x80);
        else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            out += char(u);
        else
            out += '?';
    }
    return out;
}

// A field name: upper-case letters, digits and "_", at most 10, beginning with a letter.
QString fieldName(const QString &caption)
{
    QString name;
    // Decomposition splits an accented letter into the letter and its accent, and the accent is
    // then dropped by the test below. "Désignation" becomes "DESIGNATION", cut to "DESIGNATIO" at
    // the end.
    for (const QChar ch : caption.normalized(QString::NormalizationForm_D).toUpper()) {
        if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch.isDigit() || ch == QLatin1Char('_'))
            name += ch;
        else if (ch == QLatin1Char(' ') && !name.isEmpty() && !name.endsWith(QLatin1Char('_')))
            name += QLatin1Char('_');
    }
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    // A name may not begin with a digit or an underscore: "2024" becomes "F2024".
    if (!name.isEmpty() && !name.at(0).isLetter())
        name.prepend(QLatin1Char('F'));
    return name.left(10);
}

int decimalsOf(double v)
{
    for (int d = 0; d < 6; ++d) {
        const double scaled = v * std::pow(10.0, d);
        if (qAbs(scaled - std::round(scaled)) < 1e-6 * qMax(1.0, qAbs(scaled)))
            return d;
    }
    return 6;
}

// Describes one column of the table file. It keeps the grid column it came from, because empty
// columns are skipped and the two numberings drift apart.
struct DbfField {
    QString name;
    char type = 'C';
    int width = 1;
    int decimals = 0;
    int column = 0;
};

// Works in two passes: the first goes through every cell of a column to find its type, width and
// name, the second writes header and records from these. The widths must be known first, since
// dBase records all have the same fixed length.
QByteArray dbf(const PreparedReport &report)
{
    const Grid g = grid(report);
    // The data rows; a report without data band gives all its rows.
    QList<const GridRow *> rows;
    for (const GridRow &r : g.rows)
        if (r.data)
            rows << &r;
    const bool dataOnly = !rows.isEmpty();
    if (!dataOnly)
        for (const GridRow &r : g.rows)
            rows << &r;
    // The captions: the texts of the row just above the first data row.
    QList<QString> captions(g.columnLeft.size());
    if (dataOnly) {
        int first = 0;
        // The loop is sure to stop, because dataOnly means that at least one row is marked as
        // data.
        while (!g.rows[first].data)
            ++first;
        // When the data starts on the very first row there are no captions, and the fields get
        // numbered names further down.
        if (first > 0)
            for (int c = 0; c < captions.size(); ++c)
                captions[c] = g.rows[first - 1].cells[c].text;
    }
    QList<DbfField> fields;
    QStringList used;
    for (int c = 0; c < g.columnLeft.size(); ++c) {
        bool any = false, numbers = true, dates = true;
        int width = 1, decimals = 0, digits = 1;
        for (const GridRow *r : std::as_const(rows)) {
            const GridCell &cell = r->cells[c];
            if (cell.text.isEmpty())
                continue;
            any = true;
            width = qMax(width, int(windows1252(cell.text).size()));
            if (isNumber(cell.value)) {
                const double v = cell.value.toDouble();
                decimals = qMax(decimals, decimalsOf(v));
                // Counts the digits before the decimal point, plus one for a minus sign. This is
                // kept apart from the decimals because the longest whole part and the longest
                // fraction may come from different rows.
                digits =
                    qMax(digits, int(QString::number(qint64(std::trunc(qAbs(v)))).size()) + (v < 0 ? 1 : 0));
            } else {
                numbers = false;
            }
            if (!isDate(cell.value))
                dates = false;
        }
        // A column without text in any of the rows kept, for instance one used only by titles,
        // makes no field.
        if (!any)
            continue;
        DbfField f;
        f.column = c;
        if (numbers) {
            f.type = 'N';
            f.decimals = decimals;
            // Whole digits, decimals and the point. A column with -12.5 and 1234 has 4 digits and
            // 1 decimal, so a width of 6: "1234.0" and " -12.5".
            f.width = qMin(20, digits + (decimals > 0 ? decimals + 1 : 0));
        } else if (dates) {
            f.type = 'D';
            f.width = 8;
        } else {
            // One cell that is neither number nor date makes the whole column text, as wide as its
            // longest cell up to 254 bytes.
            f.width = qMin(254, width);
        }
        QString name = fieldName(captions[c]);
        if (name.isEmpty())
            name = QStringLiteral("CHAMP%1").arg(fields.size() + 1);
        // Names must differ within the table. The base is shortened so that the suffix fits in 10
        // characters: a second "DESIGNATIO" becomes "DESIGNATI2".
        for (int n = 2; used.contains(name); ++n) {
            const QString suffix = QString::number(n);
            name = name.left(10 - int(suffix.size())) + suffix;
        }
        used << name;
        f.name = name;
        fields << f;
    }

    // Starts at 1 for the deletion mark in front of each record.
    int recordLength = 1;
    for (const DbfField &f : std::as_const(fields))
        recordLength += f.width;
    // 32 bytes of general header, 32 for each field and the closing byte. Readers use it to find
    // the first record, so it must match what is appended below.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    const QDate today = QDate::currentDate();
    out[0] = 0x03; // dBase III, no memo
    // The year is counted from 1900 in a single byte: 2024 is written as 124.
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    auto put32 = [&out](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&out](int at, quint16 v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char(v >> 8);
    };
    put32(4, quint32(rows.size()));
    put16(8, quint16(headerLength));
    put16(10, quint16(recordLength));
    out[29] = 0x03; // Windows ANSI
    for (const DbfField &f : std::as_const(fields)) {
        QByteArray d(32, '\0');
        const QByteArray name = f.name.toLatin1();
        // The field has 11 bytes for the name; at most 10 are copied, so that a zero always ends
        // it.
        for (int i = 0; i < name.size() && i < 10; ++i)
            d[i] = name[i];
        d[11] = f.type;
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        out += d;
    }
    out += char(0x0D);
    for (const GridRow *r : std::as_const(rows)) {
        // A blank marks a record that is not deleted.
        out += ' ';
        for (const DbfField &f : std::as_const(fields)) {
            const GridCell &cell = r->cells[f.column];
            QByteArray v;
            if (f.type == 'N') {
                // An empty cell stays blank instead of becoming 0, so missing and zero remain
                // distinct.
                if (!cell.text.isEmpty())
                    v = QByteArray::number(cell.value.toDouble(), 'f', f.decimals);
                // Padding and cutting to the exact width, here and for text below, keeps records
                // aligned; one byte too many would shift all fields after it.
                v = v.rightJustified(f.width, ' ', true);
            } else if (f.type == 'D') {
                v = cell.text.isEmpty()
                        ? QByteArray(8, ' ')
                        : dateTimeOf(cell.value).date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
            } else {
                v = windows1252(cell.text).leftJustified(f.width, ' ', true);
            }
            out += v;
        }
    }
    out += char(0x1A);
    return out;
}

// ---- GIF pictures ------------------------------------------------------------------------

// One frame, the picture's own colours (256 at most), LZW-compressed as GIF wants it.
QByteArray gif(const QImage &source)
{
    QImage img = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> palette = img.colorTable();
    // The format states the palette's size only as a power of two, so the table is padded up to
    // it. 5 colours need 3 bits and a table of 8.
    int bits = 1;
    while ((1 << bits) < palette.size())
        ++bits;
    palette.resize(1 << bits);
    QByteArray out("GIF89a");
    auto put16 = [&out](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    put16(img.width());
    put16(img.height());
    out += char(0x80 | ((bits - 1) << 4) | (bits - 1));
    out += char(0);
    out += char(0);
    for (QRgb c : std::as_const(palette)) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    out += char(0x2C);
    put16(0);
    put16(0);
    put16(img.width());
    put16(img.height());
    out += char(0);

    // The smallest code size allowed is 2, even for a picture of two colours. Then clear is 4, end
    // is 5, the first free code is 6 and codes start 3 bits wide.
    const int minCode = qMax(2, bits);
    out += char(minCode);
    const int clear = 1 << minCode;
    const int end = clear + 1;
    QByteArray data;
    quint32 acc = 0;
    int accBits = 0;
    int codeSize = minCode + 1;
    // Packs codes of changing width into bytes, lowest bits first. At most 7 bits are left over
    // from the previous call and a code has at most 12, so 32 bits are enough.
    auto put = [&](int code) {
        acc |= quint32(code) << accBits;
        accBits += codeSize;
        while (accBits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            accBits -= 8;
        }
    };
    // Maps a known sequence followed by one more pixel to the code of the longer sequence. A pixel
    // fits in 8 bits, so prefix and pixel share a key without clashing.
    QHash<quint32, int> table;
    int next = end + 1;
    put(clear);
    int prefix = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar *line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            const int k = line[x];
            if (prefix < 0) {
                prefix = k;
                continue;
            }
            const quint32 key = (quint32(prefix) << 8) | quint32(k);
            const auto it = table.constFind(key);
            // The sequence is already known, so nothing is written yet and the search goes on with
            // a longer one.
            if (it != table.constEnd()) {
                prefix = *it;
                continue;
            }
            put(prefix);
            table.insert(key, next);
            // Codes widen as soon as one that needs more bits has been given out. Starting from 3
            // bits, codes 6 and 7 still fit, and giving out 8 raises the width to 4.
            if (next >= (1 << codeSize))
                ++codeSize;
            ++next;
            // Codes may not exceed 12 bits. The clear code tells the reader to forget its table,
            // and ours starts anew with the same initial values.
            if (next >= 4095) {
                put(clear);
                table.clear();
                next = end + 1;
                codeSize = minCode + 1;
            }
            prefix = k;
        }
    }
    if (prefix >= 0)
        put(prefix);
    put(end);
    // Writes the bits left in the accumulator, with zeros above them.
    if (accBits > 0)
        data += char(acc & 0xFF);
    // The data goes out in blocks of at most 255 bytes, each behind its length in one byte; a
    // length of 0 closes the series.
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    out += char(0x3B);
    return out;
}

constexpr double kImageDpi = 150;

// The first page keeps the chosen name and the others get their number before the suffix:
// "etat.jpg", then "etat-2.jpg". writeImages and filesWritten both use this, so the list of files
// agrees with those written.
QString pageFileName(const QString &fileName, int page)
{
    if (page == 0)
        return fileName;
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix();
    QString base = fileName;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral("-%1").arg(page + 1) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Writes one file per page, each put in place as soon as it is complete. If a later page fails,
// those before it remain.
bool writeImages(const PreparedReport &report, Format format, const QString &fileName, QString *error)
{
    if (report.pages.isEmpty())
        return fail(error, QStringLiteral("L'état n'a aucune page à exporter."));
    for (int p = 0; p < report.pages.size(); ++p) {
        const QString name = pageFileName(fileName, p);
        const QImage page = report.pageImage(p, kImageDpi);
        QByteArray bytes;
        if (format == Format::Gif) {
            bytes = gif(page);
        } else {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format == Format::Bmp    ? QByteArray("bmp")
                                         : format == Format::Jpeg ? QByteArray("jpeg")
                                                                  : QByteArray("tiff"));
            if (format == Format::Jpeg)
                writer.setQuality(95);
            if (!writer.write(page))
                return fail(error, cannotWrite(name) + QLatin1Char('\r') + writer.errorString());
        }
        if (!saveFile(name, bytes, error))
            return false;
    }
    return true;
}

} // namespace

const QList<FormatInfo> &formats()
{
    static const QList<FormatInfo> list = {
        {Format::Pdf, QStringLiteral("Document PDF"), QStringLiteral(".pdf"),
         QStringLiteral("Documents PDF (*.pdf)")},
        {Format::Spreadsheet, QStringLiteral("Tableur (Excel)"), QStringLiteral(".xlsx"),
         QStringLiteral("Classeurs Excel (*.xlsx)")},
        {Format::Biff, QStringLiteral("Tableur (Excel 97-2003)"), QStringLiteral(".xls"),
         QStringLiteral("Classeurs Excel 97-2003 (*.xls)")},
        {Format::Html, QStringLiteral("Page Web (HTML)"), QStringLiteral(".html"),
         QStringLiteral("Pages Web (*.html *.htm)")},
        {Format::Rtf, QStringLiteral("Document RTF"), QStringLiteral(".rtf"),
         QStringLiteral("Documents RTF (*.rtf)")},
        {Format::Dbf, QStringLiteral("Table dBase (DBF)"), QStringLiteral(".dbf"),
         QStringLiteral("Tables dBase (*.dbf)")},
        {Format::Text, QStringLiteral("Texte (imprimante matricielle)"), QStringLiteral(".txt"),
         QStringLiteral("Fichiers texte (*.txt)")},
        {Format::Bmp, QStringLiteral("Image BMP"), QStringLiteral(".bmp"),
         QStringLiteral("Images BMP (*.bmp)"), true},
        {Format::Jpeg, QStringLiteral("Image JPEG"), QStringLiteral(".jpg"),
         QStringLiteral("Images JPEG (*.jpg *.jpeg)"), true},
        {Format::Gif, QStringLiteral("Image GIF"), QStringLiteral(".gif"),
         QStringLiteral("Images GIF (*.gif)"), true},
        {Format::Tiff, QStringLiteral("Image TIFF"), QStringLiteral(".tif"),
         QStringLiteral("Images TIFF (*.tif *.tiff)"), true},
    };
    return list;
}

// The reference stays valid for the whole run, because the list in formats is static. A format
// that is not in the list gets the first entry, PDF.
const FormatInfo &info(Format format)
{
    for (const FormatInfo &i : formats())
        if (i.format == format)
            return i;
    return formats().first();
}

QStringList filesWritten(const PreparedReport &report, Format format, const QString &fileName)
{
    if (!info(format).image)
        return {fileName};
    QStringList out;
    // Counts at least one page, so the result is never empty, even for a report without pages.
    for (int p = 0; p < qMax(1, report.pageCount()); ++p)
        out << pageFileName(fileName, p);
    return out;
}

bool write(const PreparedReport &report, Format format, const QString &fileName, QString *error)
{
    switch (format) {
    case Format::Pdf:
        return report.exportToPdf(fileName, error);
    case Format::Spreadsheet:
        return writeSpreadsheet(report, fileName, error);
    case Format::Biff: {
        const QByteArray workbook = biffWorkbook(grid(report), sheetName(fileName));
        // The header lists 109 sectors of the allocation table, enough for about 7 MB; more
        // would need the table's own extension, which this writer does not make.
        if (workbook.size() > 100 * 128 * 512)
            return fail(error, QStringLiteral("L'état est trop grand pour un classeur Excel 97-2003 : "
                                              "exportez-le en classeur Excel (.xlsx)."));
        return saveFile(fileName, compoundFile(workbook), error);
    }
    case Format::Html:
        return saveFile(fileName, html(report, QFileInfo(fileName).completeBaseName()), error);
    case Format::Rtf:
        return saveFile(fileName, rtf(report), error);
    case Format::Text:
        return saveFile(fileName, plainText(report), error);
    case Format::Dbf:
        return saveFile(fileName, dbf(report), error);
    case Format::Bmp:
    case Format::Jpeg:
    case Format::Gif:
    case Format::Tiff:
        return writeImages(report, format, fileName, error);
    }
    return fail(error, cannotWrite(fileName));
}

// ---- Dot-matrix printer -----------------------------------------------------------------

bool printRaw(const PreparedReport &report, const QString &printer, QString *error)
{
    if (printer.trimmed().isEmpty())
        return fail(error, QStringLiteral("Choisissez l'imprimante matricielle."));
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    // A missing lp command matters only when the program is really started from here; with
    // StartProgram set, the bare name "lp" is passed on.
    if (lp.isEmpty() && !StartProgram)
        return fail(error, QStringLiteral("L'impression directe demande le système d'impression du poste "
                                          "(la commande « lp ») : il n'est pas installé."));
    // The folder is deleted with its content when this function returns, so whatever StartProgram
    // runs must have read the file before it comes back.
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("vorna-matricielle-XXXXXX")));
    if (!dir.isValid())
        return fail(error, QStringLiteral("Impossible de préparer l'impression : %1").arg(dir.errorString()));
    const QString file = dir.filePath(QStringLiteral("etat.txt"));
    if (!saveFile(file, codePage850(textLines(report)), error))
        return false;
    // The queue passes the bytes as they are, without a driver of its own in between; the
    // spooler has its own copy of the file once the command returns.
    const QStringList args{QStringLiteral("-d"), printer, QStringLiteral("-o"), QStringLiteral("raw"),
                           QStringLiteral("--"), file};
    bool sent = false;
    if (StartProgram) {
        sent = StartProgram(lp.isEmpty() ? QStringLiteral("lp") : lp, args);
    } else {
        QProcess p;
        p.start(lp, args);
        // Waits up to 30 seconds. A timeout, a crash or an exit code other than 0 each count as
        // not sent, and what lp wrote to its error output goes into the message.
        sent = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!sent)
            return fail(error, QStringLiteral("L'imprimante « %1 » n'a pas reçu l'état.\r%2")
                                   .arg(printer, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    }
    if (!sent)
        return fail(error, QStringLiteral("L'imprimante « %1 » n'a pas reçu l'état.").arg(printer));
    return true;
}

// ---- Mail --------------------------------------------------------------------------------

bool isMailAddress(const QString &address)
{
    // The address must begin with something other than a dot or a hyphen, so that xdg-email cannot
    // take it for an option. Each part of the domain begins and ends with a letter or digit; a
    // domain without a dot is accepted.
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~][A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]*"
        "@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return re.match(address).hasMatch();
}

namespace
{

// A file name from a report's name: no folder, nothing a file system refuses.
QString attachmentName(const QString &baseName)
{
    QString name = baseName;
    name.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")));
    name = name.trimmed();
    // A leading dot would hide the file on Unix, and a leading hyphen looks like an option to many
    // programs.
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Etat") : name;
}

} // namespace

// Writes the report to a temporary folder, then opens a mail program with the message prepared,
// first through xdg-email and otherwise through a mailto address. True means that a program was
// started, not that a message was sent. An empty address is allowed and leaves the recipient to
// the user.
bool sendByMail(const PreparedReport &report, const Mail &mail, const QString &baseName, QString *error,
                QStringList *attachments)
{
    const QString address = mail.address.trimmed();
    if (!address.isEmpty() && !isMailAddress(address))
        return fail(error, QStringLiteral("« %1 » n'est pas une adresse électronique valable.").arg(address));
    // The mail program reads the file after we are gone: the folder is left behind.
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("vorna-courrier-XXXXXX")));
    if (!dir.isValid())
        return fail(error,
                    QStringLiteral("Impossible de préparer la pièce jointe : %1").arg(dir.errorString()));
    dir.setAutoRemove(false);
    const QString file = dir.filePath(attachmentName(baseName) + info(mail.format).extension);
    if (!write(report, mail.format, file, error))
        return false;
    const QStringList files = filesWritten(report, mail.format, file);
    // Set before any program is started, so the caller has the files even if none could be opened.
    if (attachments)
        *attachments = files;

    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    bool started = false;
    if (!xdgEmail.isEmpty()) {
        QStringList args{QStringLiteral("--utf8")};
        if (!mail.subject.isEmpty())
            args << QStringLiteral("--subject") << mail.subject;
        if (!mail.body.isEmpty())
            args << QStringLiteral("--body") << mail.body;
        for (const QString &f : files)
            args << QStringLiteral("--attach") << f;
        if (!address.isEmpty())
            args << address;
        // The program is started detached: its later exit code is not known here, and only a
        // failure to start leads to the mailto address below.
        started = StartProgram ? StartProgram(xdgEmail, args) : QProcess::startDetached(xdgEmail, args);
    }
    if (!started) {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address);
        QUrlQuery query;
        // addQueryItem expects values already percent-encoded, which is why each is encoded first:
        // "A & B" goes in as "A%20%26%20B" and cannot be read as the start of another item.
        if (!mail.subject.isEmpty())
            query.addQueryItem(QStringLiteral("subject"),
                               QString::fromLatin1(QUrl::toPercentEncoding(mail.subject)));
        if (!mail.body.isEmpty())
            query.addQueryItem(QStringLiteral("body"),
                               QString::fromLatin1(QUrl::toPercentEncoding(mail.body)));
        // Not every mail program takes attachments this way; those that do attach the file.
        for (const QString &f : files)
            query.addQueryItem(QStringLiteral("attach"), QString::fromLatin1(QUrl::toPercentEncoding(f)));
        url.setQuery(query);
        started = OpenUrl ? OpenUrl(url) : QDesktopServices::openUrl(url);
    }
    // The files are still in place at this point, so the message names the first one for the user
    // to attach by hand.
    if (!started)
        return fail(error,
                    QStringLiteral("Aucun programme de messagerie n'a pu être ouvert.\rLe fichier à joindre "
                                   "est « %1 ».")
                        .arg(QDir::toNativeSeparators(files.value(0))));
    return true;
}

} // namespace ReportExport
