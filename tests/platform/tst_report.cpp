// The report engine: templates, expressions, filling, output.

#include "platform/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>

namespace
{

// Expected texts spell the thousands separator with this no-break space: 1234.5 must read 1,
// U+00A0, 234,50. An ordinary space in its place would fail the comparison.
const QString kNbsp = QString(QChar(0x00A0));

// Builds a text object from its place and its text. The rectangle is in millimetres, with x and y
// measured from the corner of the band that holds it. What is not set here keeps the default of
// ReportObject, so a test sets only what it examines.
ReportObject textObject(const QString &name, double x, double y, double w, double h, const QString &text)
{
    ReportObject o;
    o.name = name;
    o.rect = QRectF(x, y, w, h);
    o.text = text;
    return o;
}

// An empty dataset suits bands that do not walk rows, such as titles, footers and summaries. A
// data band passes the name under which its source was given to setDataSource, or sets rowCount
// instead, as outputRefusals does.
ReportBand makeBand(ReportBandType type, const QString &name, double height,
                    const QString &dataset = QString())
{
    ReportBand b;
    b.type = type;
    b.name = name;
    b.height = height;
    b.dataset = dataset;
    return b;
}

// Lines of sales in categories, already sorted as a report query would return them.
ReportRowsSource *salesSource()
{
    // The caller owns the source and must keep it alive while the report uses it. The tests hold
    // it in a unique_ptr declared before the Report, so the report is destroyed first.
    auto *s = new ReportRowsSource(
        {QStringLiteral("CATEGORIE"), QStringLiteral("PRODUIT"), QStringLiteral("MONTANT")});
    // The two Boissons add up to 5.5 and the three Desserts to 13, 18.5 in all.
    // groupsAndAggregates compares its output with these sums and with this order, so a change to
    // a row here changes the texts expected there.
    s->addRow({QStringLiteral("Boissons"), QStringLiteral("Café"), 2.5});
    s->addRow({QStringLiteral("Boissons"), QStringLiteral("Thé"), 3.0});
    s->addRow({QStringLiteral("Desserts"), QStringLiteral("Tarte"), 4.5});
    s->addRow({QStringLiteral("Desserts"), QStringLiteral("Glace"), 3.5});
    s->addRow({QStringLiteral("Desserts"), QStringLiteral("Crêpe"), 5.0});
    return s;
}

QString sourceFile(const QString &relative)
{
    // Finds a file of the program by its relative path. The copy under VORNA_BIN_DIR wins when it
    // exists; otherwise the path is taken under resources/files of VORNA_SOURCE_DIR, without
    // checking that the file is there, so the caller's load reports a missing one.
    const QString bin = qEnvironmentVariable("VORNA_BIN_DIR");
    const QString inBin = QDir(bin).filePath(relative);
    // The variable is tested as well as the file, because a QDir made from an empty path is the
    // working folder, where a file of the same relative name could be picked up by chance.
    if (!bin.isEmpty() && QFile::exists(inBin))
        return inBin;
    return QDir(qEnvironmentVariable("VORNA_SOURCE_DIR"))
        .filePath(QStringLiteral("resources/files/") + relative);
}

QString pdfText(const QString &pdf, int page = 0)
{
    // Page 0 reads the whole document; a positive page limits the tool to that page by passing it
    // as both first and last. The result is an empty string when pdftotext cannot be started,
    // needs more than 30 seconds or ends with an error.
    QProcess p;
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The dash given as output name sends the text to standard output, where it is collected
    // below, instead of to a file beside the PDF.
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A bill of three lines: a caption row, one row per line (product, quantity, unit price, their
// product, the day) and the total, each amount a text of its own as an invoice prints them.
ReportRowsSource *billLines()
{
    // The caller owns the source. The amounts are 2 × 1.5 = 3.00, 3 × 2.25 = 6.75 and 4 × 0.95 =
    // 3.80, together 13.55, which the export tests look for. The day advances by one per row, and
    // the last name carries the characters that markup has to escape.
    auto *s = new ReportRowsSource(
        {QStringLiteral("PRODUIT"), QStringLiteral("QTE"), QStringLiteral("PRIX"), QStringLiteral("JOUR")});
    s->addRow({QStringLiteral("Café"), 2, 1.5, QDate(2024, 3, 5)});
    s->addRow({QStringLiteral("Thé à la menthe"), 3, 2.25, QDate(2024, 3, 6)});
    s->addRow({QStringLiteral("Croissant & <beurre>"), 4, 0.95, QDate(2024, 3, 7)});
    return s;
}

void billTemplate(Report &r, ReportDataSource *lines)
{
    // Replaces the bands of the report's first page with the bill, over the source registered here
    // as L. In the table exports this gives the title in row 1, the captions in row 2, the three
    // lines in rows 3 to 5 and the total in row 6, the addresses that spreadsheetExport checks.
    r.setDataSource(QStringLiteral("L"), lines);
    ReportPage &p = r.reportTemplate().pages.first();
    p.bands.clear();
    ReportBand title = makeBand(ReportBandType::ReportTitle, QStringLiteral("Titre"), 10);
    ReportObject t = textObject(QStringLiteral("T"), 0, 0, 120, 8, QStringLiteral("Facture n° 12"));
    t.bold = true;
    t.fontSize = 14;
    title.objects << t;
    ReportBand head = makeBand(ReportBandType::ColumnHeader, QStringLiteral("Entete"), 6);
    const QStringList captions = {QStringLiteral("Produit"), QStringLiteral("Qté"), QStringLiteral("Prix"),
                                  QStringLiteral("Montant"), QStringLiteral("Date")};
    // Captions, line values and the total share these left edges, in millimetres, so that an
    // export that builds a grid puts them in one column: what stands at 105 becomes column D,
    // caption, amounts and total alike.
    const QList<double> x = {0, 60, 80, 105, 135};
    // Each caption takes the left edge of the same index, so both lists must keep the same length;
    // a sixth caption without a sixth edge would read past the end of x.
    for (int i = 0; i < captions.size(); ++i) {
        ReportObject o = textObject(QStringLiteral("C%1").arg(i), x[i], 0, 25, 6, captions[i]);
        o.bold = true;
        head.objects << o;
    }
    ReportBand data = makeBand(ReportBandType::MasterData, QStringLiteral("Lignes"), 6, QStringLiteral("L"));
    data.objects << textObject(QStringLiteral("P"), x[0], 0, 58, 6, QStringLiteral("[L.\"PRODUIT\"]"))
                 << textObject(QStringLiteral("Q"), x[1], 0, 18, 6, QStringLiteral("[L.\"QTE\"]"))
                 << textObject(QStringLiteral("U"), x[2], 0, 23, 6, QStringLiteral("[L.\"PRIX\"]"))
                 << textObject(QStringLiteral("M"), x[3], 0, 28, 6,
                               QStringLiteral("[L.\"QTE\" * L.\"PRIX\"]"))
                 << textObject(QStringLiteral("D"), x[4], 0, 30, 6, QStringLiteral("[L.\"JOUR\"]"));
    // Index 3 is the amount, M, by the order of insertion above; an object added before it would
    // move the format and the alignment to the wrong text. The pattern makes 2 × 1.5 print as
    // 3,00, the text that textExports searches for.
    data.objects[3].format = {ReportFormat::Number, QStringLiteral("#,##0.00")};
    data.objects[3].align = Qt::AlignRight | Qt::AlignTop;
    ReportBand total = makeBand(ReportBandType::Summary, QStringLiteral("Total"), 6);
    // The sum repeats the expression of the amount instead of naming the object M, so it is worked
    // out from the rows: 3 + 6.75 + 3.8 = 13.55. It carries no format of its own.
    total.objects << textObject(QStringLiteral("TL"), x[0], 0, 40, 6, QStringLiteral("Total"))
                  << textObject(QStringLiteral("TM"), x[3], 0, 28, 6,
                                QStringLiteral("[SUM(L.\"QTE\" * L.\"PRIX\")]"));
    // Bold and right alignment together give this caption a cell style apart from the bold title,
    // which spreadsheetExport checks in A6 through its boldRight column.
    total.objects[0].bold = true;
    total.objects[0].align = Qt::AlignRight | Qt::AlignTop;
    p.bands << title << head << data << total;
}

// The texts of a page, an RTF document or a text file, as a reader sees them.
QString readableText(ReportExport::Format format, const QString &file)
{
    // Undoes only as much of each format as the bill's exports need: HTML loses its style block
    // and tags and gets three entities decoded, RTF loses its control words and groups, plain text
    // passes as it is. Runs of white space end as one space, so an expected text must not depend
    // on spacing or line ends. A file that cannot be opened gives an empty string.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString s = QString::fromUtf8(f.readAll());
    if (format == ReportExport::Format::Html) {
        // The style block goes first and with its content, since removing the tags alone would
        // leave its rules in the text. The option lets the dot cross line ends, as the block may
        // span several lines.
        s.remove(QRegularExpression(QStringLiteral("<style>.*</style>"),
                                    QRegularExpression::DotMatchesEverythingOption));
        // A tag becomes a space rather than nothing, so that neighbouring cells stay apart: two
        // cells holding 2 and 3,00 read as 2 3,00 and not as 23,00.
        s.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
        // Entities are decoded after the tags are gone, or the <beurre> of the bill would be taken
        // for a tag and lost. The ampersand comes last: decoded first, it would turn &amp;lt; into
        // &lt; and then into a bare bracket that the page never showed.
        s.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    } else if (format == ReportExport::Format::Rtf) {
        QString out;
        static const QRegularExpression unicode(QStringLiteral("\\\\u(-?\\d+)\\?"));
        // A control word is a backslash, letters and an optional number; one space after it
        // belongs to the word and is not text. In "\b Total" the match takes the space too and
        // leaves Total.
        static const QRegularExpression word(QStringLiteral("\\\\[a-z]+-?\\d* ?"));
        for (int i = 0; i < s.size();) {
            const QStringView rest = QStringView(s).mid(i);
            if (rest.startsWith(QLatin1Char('\\'))) {
                // A backslash before a backslash or a brace stands for that character itself. It
                // is handled first, so that an escaped brace reaches the text instead of being
                // dropped as a group mark further down.
                if (rest.size() > 1 && QStringLiteral("\\{}").contains(rest[1])) {
                    out += rest[1];
                    i += 2;
                    continue;
                }
                // The match is anchored at the current index; unanchored, it would skip ahead to a
                // later Unicode character and lose the text in between.
                const auto u = unicode.match(s, i, QRegularExpression::NormalMatch,
                                             QRegularExpression::AnchorAtOffsetMatchOption);
                if (u.hasMatch()) {
                    // Code units above 32767 are written as negative numbers. The cast brings them
                    // back into range: -4000 becomes 65536 - 4000 = 61536.
                    out += QChar(ushort(u.captured(1).toShort()));
                    i += int(u.capturedLength());
                    continue;
                }
                const auto w = word.match(s, i, QRegularExpression::NormalMatch,
                                          QRegularExpression::AnchorAtOffsetMatchOption);
                if (w.hasMatch()) {
                    // The space keeps apart texts that only a control word separates, such as two
                    // paragraphs or two cells; simplified removes the surplus at the end.
                    out += QLatin1Char(' ');
                    i += int(w.capturedLength());
                    continue;
                }
            }
            // Braces that reach this point are not escaped and only open or close a group, so they
            // are dropped. Everything else is text, one character at a time.
            if (rest[0] != QLatin1Char('{') && rest[0] != QLatin1Char('}'))
                out += rest[0];
            ++i;
        }
        s = out;
    }
    return s.simplified();
}

// What readDbf got out of a file: the name and type letter of each field in file order, and for
// each record its values in that same order. valid is set last, so it has to be tested before the
// rest is relied on; fields can already be filled while it is still false.
struct DbfTable {
    QList<QPair<QString, char>> fields;
    QList<QStringList> records;
    bool valid = false;
};

// A dBase III file read back: field names and types, and each record's values, trimmed.
DbfTable readDbf(const QString &file)
{
    DbfTable t;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QByteArray b = f.readAll();
    // The size is tested before any byte is read by index: 32 bytes of header and the byte that
    // closes the field list are the least a table can have. The first byte must announce dBase
    // III.
    if (b.size() < 33 || b[0] != 0x03)
        return t;
    // The numbers are stored low byte first. The cast to uchar stops bytes from 0x80 up from
    // becoming negative: 0x2C followed by 0x01 gives 44 + 256 = 300.
    auto u16 = [&b](int at) { return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8; };
    // The record count takes four bytes, joined from two halves. The shift binds tighter than the
    // bitwise or, so only the upper half is moved.
    const int count = u16(4) | u16(6) << 16;
    const int headerLength = u16(8);
    const int recordLength = u16(10);
    QList<int> widths;
    // One description of 32 bytes per field follows the header, up to the single byte that closes
    // the list, hence the - 1. The five fields of the bill give a header of 32 + 5 × 32 + 1 = 193
    // bytes, and the loop stops at 32, 64, 96, 128 and 160.
    for (int at = 32; at < headerLength - 1; at += 32) {
        // Names are padded with zero bytes to 11 characters. Passing the data as a C string ends
        // the name at the first zero, so QTE compares equal to QTE without its padding.
        t.fields.append({QString::fromLatin1(b.mid(at, 11).constData()), b[at + 11]});
        widths << uchar(b[at + 16]);
    }
    // The closing byte must stand where the header length says, and the file must be exactly
    // header, records and one final byte long. A file cut short or with something added is refused
    // here, before any record is read.
    if (b[headerLength - 1] != 0x0D || b.size() != headerLength + count * recordLength + 1)
        return t;
    for (int r = 0; r < count; ++r) {
        // The + 1 steps over the mark that dBase keeps at the start of each record to tell whether
        // it is deleted; the first field begins after it.
        int at = headerLength + r * recordLength + 1;
        QStringList values;
        for (int w : std::as_const(widths)) {
            values << QString::fromLatin1(b.mid(at, w)).trimmed(); // Latin-1 is what cp1252 is here
            at += w;
        }
        t.records << values;
    }
    t.valid = true;
    return t;
}

int darkPixels(const QImage &image)
{
    // A pixel counts when its grey value lies in the darker half, below 128 of 255. imageExports
    // compares these counts for formats that alter the colours, where comparing pixel by pixel
    // would fail although the picture is right.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

// Screens of the engine's output for a person to look at, when asked for.
void saveScreen(const QImage &image, const QString &name)
{
    // Nothing is written unless VORNA_SCREENS_DIR is set, so an ordinary run leaves no pictures
    // behind.
    const QString dir = qEnvironmentVariable("VORNA_SCREENS_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

// An exported file kept for a person (or another program) to open, when asked for.
void keepExport(const QString &file)
{
    const QString dir = qEnvironmentVariable("VORNA_SCREENS_DIR");
    if (!dir.isEmpty()) {
        const QString copy = QDir(dir).filePath(QFileInfo(file).fileName());
        // QFile::copy refuses to overwrite, so the copy of an earlier run is removed first;
        // otherwise the old file would stay and be taken for the new one.
        QFile::remove(copy);
        QFile::copy(file, copy);
    }
}

} // namespace

// Each test builds its own Report, so they can run alone and in any order. What they share is
// m_lines and state of the whole process: the global function registry, the StartProgram and
// OpenUrl hooks, the environment. A test that changes one of those puts it back. A slot whose name
// ends in _data fills the rows for the test named before that ending.
class TestReport : public QObject
{
    Q_OBJECT

private:
    // Holds one row, added in initTestCase, that the expression and text tests compute with: QTE 2
    // times PRIX 12.5 is the 25 expected there, and the six letters of Dupont doubled are the 12.
    // Adding a row would make the band of eventsAndUnknownNames print twice.
    ReportRowsSource m_lines{{QStringLiteral("REF"), QStringLiteral("QTE"), QStringLiteral("PRIX"),
                              QStringLiteral("DATEOP"), QStringLiteral("NOM")}};

    void bindLines(Report &r)
    {
        // Prepares a report for the tests that evaluate expressions: the shared row as Lignes, one
        // variable and two functions. The functions go into the report's own registry, so they
        // vanish with the report and the global registry stays as it was.
        r.setDataSource(QStringLiteral("Lignes"), &m_lines);
        r.setVariable(QStringLiteral("Titre"), QStringLiteral("Factures"));
        r.localFunctions().add(QStringLiteral("Double"), QStringLiteral("Tests"),
                               QStringLiteral("function Double(I: Integer): Integer"),
                               QStringLiteral("Le double"),
                               [](const QVariantList &a) { return QVariant(a.value(0).toInt() * 2); });
        // Declared without parameters, so that an expression can use the bare name without
        // parentheses.
        r.localFunctions().add(QStringLiteral("SoftwareVersion"), QStringLiteral("Tests"),
                               QStringLiteral("function SoftwareVersion: String"),
                               QStringLiteral("La version"),
                               [](const QVariantList &) { return QVariant(QStringLiteral("VORNA")); });
        // These expressions are evaluated outside a run, when no band moves the source. The cursor
        // is therefore put on the row here, also after an earlier test has walked the shared
        // source to its end.
        m_lines.first();
    }

private slots:
    void initTestCase()
    {
        m_lines.addRow({QStringLiteral("A1"), 2, 12.5, QDate(2024, 3, 5), QStringLiteral("Dupont")});
    }

    void templateRoundTrip()
    {
        // Fills a template with many kinds of settings, saves it, loads it into another and
        // compares twice, first the XML as a whole and then chosen fields. The second comparison
        // is needed because a property that toXml left out would be missing from both sides of the
        // first and go unnoticed.
        ReportTemplate t;
        t.name = QStringLiteral("Facture");
        // The script holds a line break, quotes, an ampersand and something that looks like a tag,
        // so it comes back unchanged only if the file escapes them properly.
        t.script =
            QStringLiteral("function f(o) { if (o.text == '') o.visible = false; }\n// <pas> & \"xml\"");
        t.onGetValue = QStringLiteral("valeur");
        t.variables.append({QStringLiteral("Titre"), QStringLiteral("'Facture'")});
        ReportPage p;
        p.setPaper(QStringLiteral("A5"));
        p.landscape = true;
        p.marginLeft = 12.5;
        ReportBand g = makeBand(ReportBandType::GroupHeader, QStringLiteral("Groupe1"), 8);
        g.condition = QStringLiteral("Lignes.\"FAMILLE\"");
        g.keepTogether = true;
        g.startNewPage = true;
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Donnees1"), 6, QStringLiteral("Lignes"));
        m.columns = 3;
        m.columnGap = 2;
        m.printIfEmpty = true;
        ReportObject o = textObject(QStringLiteral("Memo1"), 1, 2, 30.5, 5,
                                    QStringLiteral("Ligne 1\nLigne 2 [Lignes.\"PRIX\"] <&>"));
        o.fontFamily = QStringLiteral("DejaVu Sans");
        o.fontSize = 11;
        o.bold = o.italic = true;
        o.align = Qt::AlignRight | Qt::AlignVCenter;
        o.wordWrap = false;
        o.stretch = true;
        o.format = {ReportFormat::Number, QStringLiteral("#,##0.00")};
        o.frame.left = o.frame.bottom = true;
        o.frame.width = 0.5;
        // Eight hexadecimal digits give the opacity before the colour in Qt, so this is an opaque
        // light grey, and both parts have to survive the file.
        o.fill = QColor(QStringLiteral("#ffeeeeee"));
        o.onBeforePrint = QStringLiteral("f");
        m.objects << o;
        ReportObject bc;
        bc.type = ReportObjectType::Barcode;
        bc.name = QStringLiteral("Code1");
        bc.rect = QRectF(40, 0, 40, 15);
        bc.text = QStringLiteral("[Lignes.\"CODE\"]");
        bc.barType = ReportBarcodeType::Ean13;
        bc.showText = false;
        m.objects << bc;
        ReportObject pic;
        pic.type = ReportObjectType::Picture;
        pic.name = QStringLiteral("Logo");
        pic.rect = QRectF(0, 0, 20, 20);
        pic.picture = QStringLiteral("[Entreprise.\"Logo\"]");
        pic.keepAspect = false;
        m.objects << pic;
        ReportBand d =
            makeBand(ReportBandType::DetailData, QStringLiteral("Detail1"), 5, QStringLiteral("Kits"));
        d.linkFields = QStringLiteral("LIGNE=NL");
        ReportObject line;
        line.type = ReportObjectType::Line;
        line.name = QStringLiteral("Trait");
        // A horizontal line is a rectangle without height: 100 mm long, 4 mm below the top of its
        // band. Its thickness comes from lineWidth.
        line.rect = QRectF(0, 4, 100, 0);
        line.lineWidth = 0.3;
        d.objects << line;
        ReportBand f = makeBand(ReportBandType::PageFooter, QStringLiteral("Pied"), 7);
        f.printOnFirstPage = false;
        // The checks below address the bands by this order: 0 is the group header, 1 the master
        // data, 2 the detail, 3 the page footer.
        p.bands << g << m << d << f;
        t.pages << p;

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Facture.fr3"));
        QString error;
        QVERIFY2(t.save(file, &error), qPrintable(error));
        ReportTemplate back;
        QVERIFY2(back.load(file, &error), qPrintable(error));
        // What was written reads back the same, and writes the same bytes again.
        QCOMPARE(back.toXml(), t.toXml());
        QCOMPARE(back.script, t.script);
        QCOMPARE(back.onGetValue, t.onGetValue);
        QCOMPARE(back.variables.size(), 1);
        const ReportPage &bp = back.pages.first();
        QCOMPARE(bp.paper, QStringLiteral("A5"));
        QVERIFY(bp.landscape);
        // A5 is 148 × 210 mm upright. The paper keeps its name and the landscape flag swaps the
        // sides, so width comes out as 210.
        QCOMPARE(bp.size(), QSizeF(210, 148));
        QCOMPARE(bp.bands.size(), 4);
        QCOMPARE(bp.bands[0].condition, g.condition);
        QVERIFY(bp.bands[0].keepTogether && bp.bands[0].startNewPage);
        QCOMPARE(bp.bands[1].columns, 3);
        const ReportObject &bo = bp.bands[1].objects[0];
        QCOMPARE(bo.text, o.text);
        QCOMPARE(bo.rect, o.rect);
        QCOMPARE(bo.align, o.align);
        // Underline, like the top frame further down, was not set on the object written, so a
        // reader that switched every flag on would fail here.
        QVERIFY(bo.bold && bo.italic && !bo.underline && !bo.wordWrap && bo.stretch);
        QCOMPARE(bo.format.kind, ReportFormat::Number);
        QVERIFY(bo.frame.left && bo.frame.bottom && !bo.frame.top);
        QCOMPARE(bo.fill, o.fill);
        QCOMPARE(bp.bands[1].objects[1].barType, ReportBarcodeType::Ean13);
        QVERIFY(!bp.bands[1].objects[1].showText);
        QCOMPARE(bp.bands[2].linkFields, d.linkFields);
        QVERIFY(!bp.bands[3].printOnFirstPage);
    }

    // A template written by another program: UTF-8 with or without its mark, UTF-16 with its
    // mark, whatever encoding its declaration names.
    void templateEncodings_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::newRow("UTF-8") << int(QStringConverter::Utf8) << false;
        QTest::newRow("UTF-8 with its mark") << int(QStringConverter::Utf8) << true;
        QTest::newRow("UTF-16 LE with its mark") << int(QStringConverter::Utf16LE) << true;
        QTest::newRow("UTF-16 BE with its mark") << int(QStringConverter::Utf16BE) << true;
    }
    void templateEncodings()
    {
        // Writes a template in the row's encoding and loads it like any other file. What comes
        // back must give the same name and the same XML as the template in memory, whatever bytes
        // carried it.
        QFETCH(int, encoding);
        QFETCH(bool, mark);
        ReportTemplate t = ReportTemplate::blank();
        t.name = QStringLiteral("Reçu à l'été");
        ReportBand b = makeBand(ReportBandType::ReportTitle, QStringLiteral("Titre"), 10);
        ReportObject o;
        o.name = QStringLiteral("Texte1");
        // The accents lie outside ASCII and the euro sign outside Latin-1 as well, so a file read
        // in the wrong encoding shows in the comparison of the XML.
        o.text = QStringLiteral("Total dû : 12,50 €");
        b.objects << o;
        t.pages.first().bands << b;
        // The mark, when asked for, is written ahead of the first text encoded. The whole template
        // is therefore encoded in a single call below.
        QStringEncoder e(QStringConverter::Encoding(encoding),
                         mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Ticket.fr3"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the bytes change. Any encoding named inside the XML stays as toXml wrote it, so for
        // UTF-16 it no longer fits the file and the loader has to go by the mark.
        f.write(e(QString::fromUtf8(t.toXml())));
        f.close();
        ReportTemplate back;
        QString error;
        QVERIFY2(back.load(file, &error), qPrintable(error));
        QCOMPARE(back.name, t.name);
        QCOMPARE(back.toXml(), t.toXml());
    }

    void templateRefusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 binaire") << QStringLiteral("pas un modèle");
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><TfrxReport/>")
                                    << QStringLiteral("pas un modèle");
        QTest::newRow("unknown band") << QByteArray("<report><page><band type=\"bizarre\"/></page></report>")
                                      << QStringLiteral("type de bande inconnu « bizarre »");
        // The parser's refusals in French, with the line where it stopped.
        QTest::newRow("cut short")
            << QByteArray("<report>\n<page><band type=\"summary\"><text name=\"a\">x")
            << QStringLiteral("le fichier s'arrête avant la fin du modèle (il est coupé) (ligne 2)");
        QTest::newRow("tags crossed")
            << QByteArray("<report>\n<page>\n</report>")
            << QStringLiteral("une balise fermante ne correspond pas à la balise ouverte "
                              "(ligne 3)");

        // The encoder writes no mark unless told to, so nothing in these bytes says that they are
        // UTF-16, and the loader is expected to refuse them.
        QStringEncoder bare(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 without its mark")
            << QByteArray(bare(QStringLiteral("<report/>"))) << QStringLiteral("n'est pas un fichier texte");
    }
    void templateRefusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Faux.fr3"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        Report r;
        // A copy taken before the load, since the template in the report is the very object that a
        // load would change.
        const ReportTemplate before = r.reportTemplate();
        QString error;
        QVERIFY(!r.loadFromFile(file, &error));
        // The message must name the file as well as the reason, so that a user who opened several
        // knows which one is meant.
        QVERIFY2(error.contains(QStringLiteral("Faux.fr3")) && error.contains(message), qPrintable(error));
        // Words from the XML parser's own English messages. A reason that was passed on
        // untranslated would contain one of them.
        for (const char *english : {"Premature", "mismatch", "Extra content", "Start tag", "Unexpected"})
            QVERIFY2(!error.contains(QLatin1String(english)), qPrintable(error));
        // A refused file leaves the report as it was.
        QCOMPARE(r.reportTemplate().toXml(), before.toXml());
        // The same error variable is used again, so the check also shows that a new failure
        // replaces the text of the earlier one.
        QVERIFY(!r.loadFromFile(dir.filePath(QStringLiteral("Absent.fr3")), &error));
        QVERIFY(error.startsWith(QStringLiteral("Impossible d'ouvrir")));
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field") << "Lignes.\"REF\""
                               << "A1";
        // Angle brackets around a field are just another way of writing it: 2 × 12.5 = 25. Rows
        // further down use the same characters for comparisons, and the two uses must not be
        // confused.
        QTest::newRow("field in angle brackets") << "<Lignes.\"QTE\"> * Lignes.\"PRIX\""
                                                 << "25";
        QTest::newRow("letter case of names") << "lignes.\"qte\" + 1"
                                              << "3";
        QTest::newRow("variable") << "Titre"
                                  << "Factures";
        QTest::newRow("variable any case") << "TITRE + ' 2024'"
                                           << "Factures 2024";
        // A quote doubled inside a Pascal string stands for one quote, so the result has five
        // characters.
        QTest::newRow("pascal string") << "'l''été'"
                                       << "l'été";
        // A single equals sign compares, as in Pascal, where JavaScript would assign. Truth values
        // print as Vrai and Faux.
        QTest::newRow("equal") << "Lignes.\"QTE\" = 2"
                               << "Vrai";
        QTest::newRow("different") << "Lignes.\"QTE\" <> 2"
                                   << "Faux";
        QTest::newRow("and not") << "(Lignes.\"QTE\" = 2) and not (Lignes.\"PRIX\" < 10)"
                                 << "Vrai";
        QTest::newRow("or") << "(Lignes.\"QTE\" > 5) or (Lignes.\"REF\" = 'A1')"
                            << "Vrai";
        QTest::newRow("mod") << "7 mod 4"
                             << "3";
        QTest::newRow("IIF") << "IIF(Lignes.\"QTE\" > 1, 'plusieurs', 'un')"
                             << "plusieurs";
        QTest::newRow("function any case") << "uppercase(Lignes.\"NOM\")"
                                           << "DUPONT";
        // Copy counts characters from 1: the fourth letter of Bonjour is j, and four letters from
        // there give jour.
        QTest::newRow("Copy") << "Copy('Bonjour', 4, 4)"
                              << "jour";
        QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', 1234.5)"
                                     << QStringLiteral("1") + kNbsp + "234,50";
        QTest::newRow("FormatDateTime") << "FormatDateTime('dd/mm/yyyy', Lignes.\"DATEOP\")"
                                        << "05/03/2024";
        QTest::newRow("program function") << "Double(21)"
                                          << "42";
        QTest::newRow("function without parentheses") << "SoftwareVersion"
                                                      << "VORNA";
        QTest::newRow("nested calls") << "Double(Length(Lignes.\"NOM\"))"
                                      << "12";
        // JavaScript's own objects can be reached from an expression as well: the larger of 3 and
        // 2 × 5 is 10.
        QTest::newRow("javascript") << "Math.max(3, Lignes.\"QTE\" * 5)"
                                    << "10";
        // No page is being filled here, so the counter reads 0 instead of raising an error.
        QTest::newRow("page number outside a run") << "Page#"
                                                   << "0";
        // A dataset that was never registered yields an empty value. A wrong field in a registered
        // one is an error, as the first row of expressionErrors_data shows.
        QTest::newRow("unbound dataset prints empty") << "Absent.\"X\""
                                                      << "";
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        Report r;
        bindLines(r);
        // The result goes through valueToText, the form a template would print, so one text column
        // serves numbers, truth values and strings alike.
        QCOMPARE(ReportFormatter::valueToText(r.evaluate(expression)), expected);
    }

    void expressionErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << "Lignes.\"NOPE\""
                                       << "Champ inconnu : Lignes.\"NOPE\"";
        QTest::newRow("unknown name") << "Inconnu + 1"
                                      << "Variable inconnue : Inconnu";
        QTest::newRow("syntax") << "Lignes.\"QTE\" * * 2"
                                << "Expression incorrecte";
        QTest::newRow("open string") << "'abc"
                                     << "Texte non terminé";
        // Echec is registered by the test and always throws. Its message has to come out of
        // evaluate, so that a failure inside a program function can be shown to the user.
        QTest::newRow("failing function") << "Echec(1)"
                                          << "base fermée";
    }
    void expressionErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        Report r;
        bindLines(r);
        // The return type of the function is spelled out because a lambda that only throws would
        // be deduced as returning nothing and would not fit the registry.
        r.localFunctions().add(
            QStringLiteral("Echec"), QStringLiteral("Tests"), QString(), QString(),
            [](const QVariantList &) -> QVariant { throw Exception(QStringLiteral("base fermée")); });
        try {
            r.evaluate(expression);
            // Reached only if evaluate accepted the expression. QFAIL records the failure and
            // leaves the test.
            QFAIL("no error");
        } catch (const Exception &e) {
            QVERIFY2(e.Message.contains(message), qPrintable(e.Message));
        }
    }

    void texts_data()
    {
        // kind is a ReportFormat::Kind passed as a number. Rows with 0 and an empty pattern show
        // the default form of a value: 12.5 prints as 12,5 and a date as 05/03/2024.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("literal and fields") << "N° [Lignes.\"REF\"] du [Lignes.\"DATEOP\"]" << 0 << ""
                                            << "N° A1 du 05/03/2024";
        // The format applies to the value in brackets alone; the words around it are copied as
        // they stand.
        QTest::newRow("number format")
            << "Prix : [Lignes.\"PRIX\"]" << int(ReportFormat::Number) << "#,##0.00"
            << "Prix : 12,50";
        QTest::newRow("long date") << "[Lignes.\"DATEOP\"]" << int(ReportFormat::Date) << "dddd d mmmm yyyy"
                                   << "mardi 5 mars 2024";
        // For a text format the pattern is a sentence in which %1 marks the place of the value.
        QTest::newRow("text pattern") << "[Lignes.\"REF\"]" << int(ReportFormat::Text) << "Réf. %1"
                                      << "Réf. A1";
        QTest::newRow("computed")
            << "[Lignes.\"QTE\"] x [Lignes.\"PRIX\"] = [Lignes.\"QTE\" * Lignes.\"PRIX\"]" << 0 << ""
            << "2 x 12,5 = 25";
        QTest::newRow("no bracket") << "Sans expression" << 0 << ""
                                    << "Sans expression";
        // A bracket that is never closed is ordinary text, and so are empty brackets in the next
        // row; neither raises an error.
        QTest::newRow("lone bracket") << "Crochet [ seul" << 0 << ""
                                      << "Crochet [ seul";
        QTest::newRow("empty brackets") << "Vide []" << 0 << ""
                                        << "Vide []";
        // The inner brackets belong to a string of the expression, so the expression ends at the
        // last closing bracket and not at the first. The result, which has brackets itself, is not
        // expanded a second time.
        QTest::newRow("nested brackets") << "[IIF(Lignes.\"QTE\" > 1, '[plusieurs]', 'un')]" << 0 << ""
                                         << "[plusieurs]";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        Report r;
        bindLines(r);
        QCOMPARE(r.expandText(text, ReportFormat{ReportFormat::Kind(kind), pattern}), expected);
    }

    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands") << 1234.5 << "#,##0.00" << QStringLiteral("1") + kNbsp + "234,50";
        QTest::newRow("negative") << -1234.5 << "#,##0.00" << QStringLiteral("-1") + kNbsp + "234,50";
        // Each # after the decimal point allows a digit without requiring it, so all three
        // decimals of 1234567.891 appear, and the grouping is applied twice.
        QTest::newRow("millions") << 1234567.891 << "#,##0.###"
                                  << QStringLiteral("1") + kNbsp + "234" + kNbsp + "567,891";
        // As a double, 2.675 lies slightly below its decimal form, so rounding the stored value
        // strictly would give 2,67. The formatter has to round the number as it is written.
        QTest::newRow("half up") << 2.675 << "0.00"
                                 << "2,68";
        // Halves move away from zero on the negative side too: -2.5 becomes -3, not -2.
        QTest::newRow("negative half away from zero") << -2.5 << "0"
                                                      << "-3";
        // The value rounds to zero at two decimals, and the sign must go with it; a printed -0,00
        // would puzzle the reader.
        QTest::newRow("no minus on zero") << -0.001 << "0.00"
                                          << "0,00";
        QTest::newRow("optional decimals") << 3.1 << "0.##"
                                           << "3,1";
        QTest::newRow("leading zeros") << 42.0 << "0000"
                                       << "0042";
        QTest::newRow("suffix") << 5.0 << "0.00 DA"
                                << "5,00 DA";
        QTest::newRow("quoted prefix") << 12.3 << "\"Total : \"0.0"
                                       << "Total : 12,3";
        // Semicolons separate the forms for positive, negative and zero values. The negative form
        // receives the number without its sign, so its brackets take the place of the minus.
        QTest::newRow("negative section") << -5.0 << "0.00;(0.00)"
                                          << "(5,00)";
        QTest::newRow("zero section") << 0.0 << "0.00;-0.00;Néant"
                                      << "Néant";
        QTest::newRow("no grouping below 1000") << 999.0 << "#,##0"
                                                << "999";
    }
    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(ReportFormatter::formatNumber(value, pattern), expected);
    }

    // A printed line multiplies out: quantity × the unit price as written gives the amount as
    // written, to the cent, with the fewest decimals that do it (two at least, eight at most).
    void unitPrices_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // 3,80 including 10 % VAT: 3,4545… without; 10 × 3,45 would print 34,50.
        QTest::newRow("three decimals") << 3.80 / 1.1 << 10.0 << 34.55 << "3,455";
        QTest::newRow("two suffice") << 3.80 / 1.1 << 1.0 << 3.45 << "3,45";
        QTest::newRow("whole price") << 4.0 << 6.0 << 24.0 << "4,00";
        // 13.90 / 1.1 is 12.636363…. With four decimals, 12,6364 × 1000 would print 12636,40; with
        // five, 12,63636 × 1000 is 12636,36, the amount asked for, and the search stops there.
        QTest::newRow("large quantity") << 13.90 / 1.1 << 1000.0 << 12636.36 << QStringLiteral("12,63636");
        QTest::newRow("thousands") << 1234.5 << 2.0 << 2469.0 << QStringLiteral("1") + kNbsp + "234,50";
        QTest::newRow("refund") << -3.80 / 1.1 << 10.0 << -34.55 << "-3,455";
        // A third taken three times never makes 5, so no number of decimals fits, and the price is
        // written with the limit of eight.
        QTest::newRow("no price does it") << 1.0 / 3.0 << 3.0 << 5.0 << "0,33333333";
    }
    void unitPrices()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(ReportFormatter::formatPrice(price, quantity, amount), expected);
        // The same through the templates' function.
        Report r;
        // Seventeen significant digits carry a double through text without loss, so the function
        // receives the same values as the direct call above. With fewer, a price such as 3.4545…
        // could round differently.
        QCOMPARE(r.evaluate(QStringLiteral("FormatPrice(%1, %2, %3)")
                                .arg(price, 0, 'g', 17)
                                .arg(quantity, 0, 'g', 17)
                                .arg(amount, 0, 'g', 17))
                     .toString(),
                 expected);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "dd/mm/yyyy"
                               << "05/03/2024";
        QTest::newRow("compact") << "d/m/yy"
                                 << "5/3/24";
        QTest::newRow("long") << "dddd d mmmm yyyy"
                              << "mardi 5 mars 2024";
        QTest::newRow("minutes with n") << "hh:nn"
                                        << "14:07";
        // The letters mm mean the month, but after the hours they mean minutes. This pattern uses
        // both in one text: 03 first, 07 later.
        QTest::newRow("minutes after hours") << "dd/mm/yyyy hh:mm:ss"
                                             << "05/03/2024 14:07:09";
        QTest::newRow("quoted text") << "'le' d mmmm"
                                     << "le 5 mars";
    }
    void dateFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // A fixed moment, Tuesday 5 March 2024 at 14:07:09. Its day, month, minute and second have
        // a single digit, so padded and unpadded forms can be told apart.
        QCOMPARE(ReportFormatter::formatDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), pattern),
                 expected);
    }

    void functionRegistry()
    {
        // The global registry serves all reports of the process, so what is added here is removed
        // again at the end and does not show up in later tests.
        ReportFunctions &g = ReportFunctions::global();
        g.add(QStringLiteral("AddZero"), QStringLiteral("ctQolma"),
              QStringLiteral("function AddZero(n, i: Integer): String"),
              QStringLiteral("Complète par des \"0\""), [](const QVariantList &a) {
                  // The second argument is the width to fill with zeros: 42 at width 5 gives
                  // 00042. An argument left out reads as 0, because value() returns an empty
                  // variant for it.
                  return QVariant(
                      QStringLiteral("%1").arg(a.value(0).toInt(), a.value(1).toInt(), 10, QLatin1Char('0')));
              });
        g.add(QStringLiteral("SuffixeFacture"), QStringLiteral("ctQolma"),
              QStringLiteral("function SuffixeFacture(F: Extended): String"), QStringLiteral("Sans routine"),
              nullptr);
        // Names are looked up without regard to case: the function is added as AddZero, found as
        // ADDZERO and called as addzero.
        QVERIFY(g.find(QStringLiteral("ADDZERO")));
        QVERIFY(g.categories().contains(QStringLiteral("ctQolma")));
        QVERIFY(g.categories().contains(ReportFunctions::standardCategory()));
        // A hint joins name and description with an equals sign, so whoever lists the hints can
        // split each at the first one.
        QCOMPARE(g.hints(QStringLiteral("ctQolma")).first(),
                 QStringLiteral("AddZero=Complète par des \"0\""));
        QCOMPARE(g.call(QStringLiteral("addzero"), {42, 5}).toString(), QStringLiteral("00042"));

        Report r;
        QCOMPARE(r.evaluate(QStringLiteral("AddZero(42, 5)")).toString(), QStringLiteral("00042"));
        // A declared function without routine gives no value rather than an error.
        QVERIFY(r.evaluate(QStringLiteral("SuffixeFacture(1)")).isNull());
        // A report's own function of the same name wins for that report only.
        r.localFunctions().add(QStringLiteral("addZero"), QStringLiteral("Tests"), QString(), QString(),
                               [](const QVariantList &) { return QVariant(QStringLiteral("local")); });
        // The local function was added as addZero, in another case than the call, and still hides
        // the global one; without it the result would be 01, as the other report shows next.
        QCOMPARE(r.evaluate(QStringLiteral("AddZero(1, 2)")).toString(), QStringLiteral("local"));
        Report other;
        QCOMPARE(other.evaluate(QStringLiteral("AddZero(1, 2)")).toString(), QStringLiteral("01"));
        // The template's script calls the program's functions too.
        other.reportTemplate().script =
            QStringLiteral("function code(n) { return ADDZERO(n, 3) + '/' + AddZero(n, 4); }");
        // The script writes the name in two different cases, and both reach the same function: 7
        // at width 3 and at width 4.
        QCOMPARE(other.evaluate(QStringLiteral("code(7)")).toString(), QStringLiteral("007/0007"));
        // "Date" stays the language's own in scripts while expressions reach the function.
        other.reportTemplate().script =
            QStringLiteral("function annee() { return new Date(2020, 0, 1).getFullYear(); }");
        // The script was replaced after an evaluation had already used the old one, so this also
        // shows that evaluate takes up the new script.
        QCOMPARE(other.evaluate(QStringLiteral("annee()")).toInt(), 2020);
        QCOMPARE(other.evaluate(QStringLiteral("Date")).toDate(), QDate::currentDate());
        g.remove(QStringLiteral("AddZero"));
        g.remove(QStringLiteral("SuffixeFacture"));
        QVERIFY(!g.find(QStringLiteral("AddZero")));
    }

    void eventsAndUnknownNames()
    {
        Report r;
        bindLines(r);
        ReportTemplate &t = r.reportTemplate();
        t.onGetValue = QStringLiteral("valeur");
        // valeur returns nothing for a name it does not know, and the question then goes on to the
        // program's OnGetValue. So Remise is answered by the script with 10, and Frais by the
        // program.
        t.script = QStringLiteral("var vus = 0;\n"
                                  "function valeur(nom) { if (nom == 'Remise') return 10; }\n"
                                  "function avantPrix(o) { vus++; o.text = o.text + ' €'; }\n"
                                  "function cacher(o) { o.visible = false; }\n"
                                  "function avantCode(o) { o.barType = 'ean13'; }");
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Donnees"), 20, QStringLiteral("Lignes"));
        ReportObject prix =
            textObject(QStringLiteral("Prix"), 0, 0, 40, 5, QStringLiteral("[Lignes.\"PRIX\"]"));
        prix.onBeforePrint = QStringLiteral("avantPrix");
        ReportObject cache = textObject(QStringLiteral("Cache"), 50, 0, 40, 5, QStringLiteral("caché"));
        cache.onBeforePrint = QStringLiteral("cacher");
        ReportObject remise =
            textObject(QStringLiteral("Remise"), 100, 0, 40, 5, QStringLiteral("Remise [Remise] [Frais]"));
        ReportObject code;
        code.type = ReportObjectType::Barcode;
        code.name = QStringLiteral("Code");
        code.rect = QRectF(0, 6, 40, 12);
        // Twelve digits, without the check digit. Weighted 1 and 3 in turn they give 17 + 3 × 22 =
        // 83, and 7 more are needed to reach a multiple of ten, hence the 7 at the end of the
        // number expected below.
        code.text = QStringLiteral("590123412345");
        code.onBeforePrint = QStringLiteral("avantCode");
        m.objects << prix << cache << remise << code;
        t.pages.first().bands << m;
        // The program answers what the script does not know, and sees every object.
        QStringList seen;
        // Returning true says that the value has been filled in; false leaves the name unknown.
        // The comparison ignores case, as expressions do.
        r.OnGetValue = [](const QString &name, QVariant *v) {
            if (name.compare(QStringLiteral("frais"), Qt::CaseInsensitive) != 0)
                return false;
            *v = QStringLiteral("port offert");
            return true;
        };
        // Bands pass through the same event, so they are left out by isBand. The list then holds
        // the objects in printing order, including Cache, which the script hides and which
        // therefore has no text on the page.
        r.OnBeforePrint = [&seen](ReportObjectState &s) {
            if (!s.isBand)
                seen << s.name;
        };
        const PreparedReport &p = r.prepare();
        const QStringList texts = p.pages.first().texts();
        QVERIFY2(texts.contains(QStringLiteral("12,5 €")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Remise 10 port offert")));
        QVERIFY(!texts.contains(QStringLiteral("caché")));
        QCOMPARE(seen, QStringList({QStringLiteral("Prix"), QStringLiteral("Cache"), QStringLiteral("Remise"),
                                    QStringLiteral("Code")}));
        // The script turned the barcode into an EAN-13, which adds its check digit.
        bool ean = false;
        // An EAN-13 symbol is 95 modules wide: 3 for each edge, 5 in the middle and 7 for each of
        // the twelve digits drawn as bars. Another kind of barcode would not have that width.
        for (const ReportPageItem &it : p.pages.first().items)
            if (it.kind == ReportPageItem::Barcode)
                ean = it.lines.value(0) == QStringLiteral("5901234123457") && it.modules.size() == 95;
        QVERIFY(ean);
        QCOMPARE(r.evaluate(QStringLiteral("vus")).toInt(), 0); // a new evaluation starts a new script
    }

    void groupsAndAggregates()
    {
        std::unique_ptr<ReportRowsSource> sales(salesSource());
        Report r;
        r.setDataSource(QStringLiteral("Ventes"), sales.get());
        ReportPage &p = r.reportTemplate().pages.first();
        // The group header names the expression whose change starts a new group; the data band and
        // the footer that follow it in the list belong to that group.
        ReportBand gh = makeBand(ReportBandType::GroupHeader, QStringLiteral("Groupe"), 6);
        gh.condition = QStringLiteral("Ventes.\"CATEGORIE\"");
        gh.objects << textObject(QStringLiteral("G"), 0, 0, 100, 6,
                                 QStringLiteral("Groupe : [Ventes.\"CATEGORIE\"]"));
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Donnees"), 5, QStringLiteral("Ventes"));
        m.objects << textObject(QStringLiteral("L"), 0, 0, 100, 5,
                                QStringLiteral("[Line#]. [Ventes.\"PRODUIT\"] [Ventes.\"MONTANT\"]"));
        ReportBand gf = makeBand(ReportBandType::GroupFooter, QStringLiteral("PiedGroupe"), 6);
        // COUNT takes the name of a band, while SUM and AVG take an expression. In a group footer
        // they cover that group alone: for Boissons 2.5 + 3 = 5.5 over 2 rows, 2.75 on average.
        // The category printed must be that of the group just ended, not of the next one.
        ReportObject total =
            textObject(QStringLiteral("T"), 0, 0, 150, 6,
                       QStringLiteral("Total [Ventes.\"CATEGORIE\"] : [SUM(<Ventes.\"MONTANT\">)] en "
                                      "[COUNT(Donnees)] lignes, moyenne [AVG(Ventes.\"MONTANT\")]"));
        gf.objects << total;
        ReportBand s = makeBand(ReportBandType::Summary, QStringLiteral("Recap"), 6);
        // In the summary the same functions cover the whole run, so the group totals must not have
        // cleared the grand total: 5.5 + 13 = 18.5. A plain field there still reads the last row,
        // hence Crêpe.
        s.objects << textObject(
            QStringLiteral("S"), 0, 0, 150, 6,
            QStringLiteral("Général : [SUM(Ventes.\"MONTANT\")] de [MIN(Ventes.\"MONTANT\")] à "
                           "[MAX(Ventes.\"MONTANT\")], dernier [Ventes.\"PRODUIT\"]"));
        p.bands << gh << m << gf << s;

        const QStringList texts = r.prepare().pages.first().texts();
        // The average of Desserts is 13 / 3, which has no end; printed without a pattern it stops
        // after six decimals.
        const QStringList expected = {
            QStringLiteral("Groupe : Boissons"),
            QStringLiteral("1. Café 2,5"),
            QStringLiteral("2. Thé 3"),
            QStringLiteral("Total Boissons : 5,5 en 2 lignes, moyenne 2,75"),
            QStringLiteral("Groupe : Desserts"),
            QStringLiteral("1. Tarte 4,5"),
            QStringLiteral("2. Glace 3,5"),
            QStringLiteral("3. Crêpe 5"),
            QStringLiteral("Total Desserts : 13 en 3 lignes, moyenne 4,333333"),
            QStringLiteral("Général : 18,5 de 2,5 à 5, dernier Crêpe"),
        };
        QCOMPARE(texts, expected);
        // Each group is a heading of the preview's outline.
        QCOMPARE(r.prepared().outline.size(), 2);
        QCOMPARE(r.prepared().outline[1].text, QStringLiteral("Groupe : Desserts"));
        QCOMPARE(r.prepared().outline[1].level, 0);
        // A second run starts its sums again.
        QCOMPARE(r.prepare().pages.first().texts(), expected);
    }

    void pageBreaksAndPageNumbers()
    {
        // A hundred numbered rows fill several pages. Each page is then checked for what stands at
        // its top and bottom, for the numbers it holds and for their sum.
        ReportRowsSource rows({QStringLiteral("N")});
        for (int i = 1; i <= 100; ++i)
            rows.addRow({i});
        Report r;
        r.setDataSource(QStringLiteral("Nombres"), &rows);
        ReportPage &p = r.reportTemplate().pages.first();
        p.setPaper(QStringLiteral("A6")); // 105 x 148 mm, 128 mm inside the margins
        ReportBand title = makeBand(ReportBandType::ReportTitle, QStringLiteral("Titre"), 10);
        title.objects << textObject(QStringLiteral("T"), 0, 0, 80, 8, QStringLiteral("Les nombres"));
        ReportBand header = makeBand(ReportBandType::PageHeader, QStringLiteral("Entete"), 6);
        header.objects << textObject(QStringLiteral("H"), 0, 0, 80, 6, QStringLiteral("En-tête [Page#]"));
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Donnees"), 5, QStringLiteral("Nombres"));
        m.objects << textObject(QStringLiteral("N"), 0, 0, 40, 5, QStringLiteral("Ligne [Nombres.\"N\"]"));
        ReportBand footer = makeBand(ReportBandType::PageFooter, QStringLiteral("Pied"), 6);
        // The number of pages is known only after the last one is filled, yet the footer of page 1
        // has to print it, so the engine must complete or repeat the earlier pages.
        footer.objects << textObject(QStringLiteral("P"), 0, 0, 80, 6,
                                     QStringLiteral("Page [Page#] sur [TotalPages#]"));
        ReportBand colFooter = makeBand(ReportBandType::ColumnFooter, QStringLiteral("Report"), 6);
        colFooter.objects << textObject(QStringLiteral("R"), 0, 0, 80, 6,
                                        QStringLiteral("Sous-total [SUM(Nombres.\"N\")]"));
        p.bands << title << header << m << colFooter << footer;

        const PreparedReport &prepared = r.prepare();
        // Page 1: 128 - 10 (title) - 6 (header) - 6 (column footer) - 6 (page footer) = 100 mm: 20 lines;
        // the next pages have 110 mm: 22 lines.
        QCOMPARE(prepared.pageCount(), 5);
        int total = 0;
        // Kept outside the page loop, so that the sequence is followed across the page breaks,
        // where a row could be lost or printed twice.
        int last = 0;
        for (int i = 0; i < prepared.pageCount(); ++i) {
            const QStringList texts = prepared.pages[i].texts();
            // The report title stands above the page header and only on the first page; from the
            // second page on the header comes first.
            QCOMPARE(texts.first(),
                     i == 0 ? QStringLiteral("Les nombres") : QStringLiteral("En-tête %1").arg(i + 1));
            QCOMPARE(texts.last(), QStringLiteral("Page %1 sur 5").arg(i + 1));
            // Adds up the numbers found on this page, to compare with its column footer: 210 for
            // the rows 1 to 20 of page 1, 693 for the rows 21 to 42 of page 2.
            int sum = 0;
            int lines = 0;
            for (const QString &t : texts) {
                if (!t.startsWith(QStringLiteral("Ligne ")))
                    continue;
                const int n = t.mid(6).toInt();
                QCOMPARE(n, last + 1); // nothing lost, nothing twice
                last = n;
                sum += n;
                ++lines;
            }
            // The three pages in the middle are full with 22 lines each, and the fifth takes the
            // remaining 100 - 20 - 66 = 14.
            QCOMPARE(lines, i == 0 ? 20 : i < 4 ? 22 : 100 - 20 - 3 * 22);
            // The column footer adds up its own page only.
            QVERIFY(texts.contains(QStringLiteral("Sous-total %1").arg(sum)));
            total += lines;
            // Nothing is drawn over the page footer.
            for (const ReportPageItem &it : prepared.pages[i].items)
                QVERIFY(it.rect.bottom() <= 148 - 10 + 0.01);
        }
        QCOMPARE(total, 100);
    }

    void bandOptions()
    {
        // keep together, start new page, print if empty, columns, details linked to their master
        ReportRowsSource orders({QStringLiteral("NUM"), QStringLiteral("CLIENT")});
        orders.addRow({1, QStringLiteral("Martin")});
        orders.addRow({2, QStringLiteral("Durand")});
        orders.addRow({3, QStringLiteral("Petit")});
        // The two lines of order 1 are not next to each other and order 2 has none. The detail
        // band must therefore search the whole source for each order; reading on from where the
        // last one stopped would miss Beurre.
        ReportRowsSource lines({QStringLiteral("COMMANDE"), QStringLiteral("ARTICLE")});
        lines.addRow({1, QStringLiteral("Pain")});
        lines.addRow({3, QStringLiteral("Lait")});
        lines.addRow({1, QStringLiteral("Beurre")});
        ReportRowsSource empty({QStringLiteral("X")});
        Report r;
        r.setDataSource(QStringLiteral("Commandes"), &orders);
        r.setDataSource(QStringLiteral("Lignes"), &lines);
        r.setDataSource(QStringLiteral("Vide"), &empty);
        ReportPage &p = r.reportTemplate().pages.first();
        p.setPaper(QStringLiteral("A6"));
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Cde"), 8, QStringLiteral("Commandes"));
        m.objects << textObject(QStringLiteral("C"), 0, 0, 80, 8,
                                QStringLiteral("Commande [Commandes.\"NUM\"] [Commandes.\"CLIENT\"]"));
        m.keepTogether = true;
        ReportBand d =
            makeBand(ReportBandType::DetailData, QStringLiteral("Art"), 5, QStringLiteral("Lignes"));
        // The field of the detail source stands on the left and the field of its master on the
        // right: COMMANDE of Lignes must equal NUM of Commandes.
        d.linkFields = QStringLiteral("COMMANDE=NUM");
        d.objects << textObject(QStringLiteral("A"), 5, 0, 60, 5, QStringLiteral("- [Lignes.\"ARTICLE\"]"));
        ReportBand none =
            makeBand(ReportBandType::DetailData, QStringLiteral("Rien"), 5, QStringLiteral("Vide"));
        // The source has no rows at all, yet with this option the band prints once under each
        // order, so (rien) appears three times.
        none.printIfEmpty = true;
        none.objects << textObject(QStringLiteral("R"), 5, 0, 60, 5, QStringLiteral("(rien)"));
        p.bands << m << d << none;
        // A second page: labels three by three, then a summary on a page of its own.
        ReportPage labels;
        labels.setPaper(QStringLiteral("A6"));
        ReportBand lab = makeBand(ReportBandType::MasterData, QStringLiteral("Etiquettes"), 10,
                                  QStringLiteral("Commandes"));
        // A6 leaves 105 - 20 = 85 mm between the margins, so each column is 85 / 3, about 28.33 mm
        // wide. The label of 25 mm fits into it, and the distance is checked below.
        lab.columns = 3;
        lab.objects << textObject(QStringLiteral("E"), 0, 0, 25, 10,
                                  QStringLiteral("Étiquette [Commandes.\"NUM\"]"));
        ReportBand sum = makeBand(ReportBandType::Summary, QStringLiteral("Fin"), 6);
        // The labels would leave room for the summary, so only this option sends it to another
        // page, the third of the document.
        sum.startNewPage = true;
        sum.objects << textObject(QStringLiteral("F"), 0, 0, 60, 6, QStringLiteral("Fin de la liste"));
        labels.bands << lab << sum;
        r.reportTemplate().pages << labels;

        const PreparedReport &prepared = r.prepare();
        QCOMPARE(prepared.pageCount(), 3);
        QCOMPARE(prepared.pages[0].texts(),
                 QStringList({"Commande 1 Martin", "- Pain", "- Beurre", "(rien)", "Commande 2 Durand",
                              "(rien)", "Commande 3 Petit", "- Lait", "(rien)"}));
        // The three labels stand on one row, one column apart.
        QList<QRectF> rects;
        for (const ReportPageItem &it : prepared.pages[1].items)
            rects << it.rect;
        QCOMPARE(rects.size(), 3);
        QCOMPARE(rects[0].top(), rects[2].top());
        QVERIFY(qAbs(rects[1].left() - rects[0].left() - 85.0 / 3) < 0.01);
        QCOMPARE(prepared.pages[2].texts(), QStringList({"Fin de la liste"}));

        // Kept together: an order whose lines do not fit moves whole to the next page.
        ReportRowsSource many({QStringLiteral("COMMANDE"), QStringLiteral("ARTICLE")});
        // Order 2 now needs 8 + 23 × 5 = 123 mm. That fits on an empty page of 128 mm but not
        // under order 1, where 120 mm are left. Once it is printed 5 mm remain, too little for the
        // 8 mm of order 3, which makes the third page.
        for (int i = 0; i < 23; ++i)
            many.addRow({2, QStringLiteral("Article %1").arg(i + 1)});
        // Giving the same name again puts the new source in place of the old one.
        r.setDataSource(QStringLiteral("Lignes"), &many);
        // The labels and their summary are taken away, so that the pages counted below are those
        // of the orders alone.
        r.reportTemplate().pages.removeLast();
        r.reportTemplate().pages.first().bands.removeLast(); // no "(rien)"
        const PreparedReport &kept = r.prepare();
        QCOMPARE(kept.pageCount(), 3);
        QCOMPARE(kept.pages[0].texts(), QStringList({"Commande 1 Martin"}));
        QCOMPARE(kept.pages[1].texts().first(), QStringLiteral("Commande 2 Durand"));
        QCOMPARE(kept.pages[1].texts().size(), 1 + 23);
        QCOMPARE(kept.pages[2].texts(), QStringList({"Commande 3 Petit"}));
        // Without the option, the order starts on the first page.
        r.reportTemplate().pages.first().bands.first().keepTogether = false;
        QCOMPARE(r.prepare().pages[0].texts().value(1), QStringLiteral("Commande 2 Durand"));
    }

    // A sheet of labels three by three: the blank places of a sheet already begun, then the labels
    // kept whole each, go on along the same rows.
    void labelsAfterBlankPlaces()
    {
        // Two blanks in rows of three leave one free place, which the first label has to take.
        ReportRowsSource blanks({QStringLiteral("LIBELLE")});
        for (int i = 0; i < 2; ++i)
            blanks.addRow({QStringLiteral("-")});
        ReportRowsSource labels({QStringLiteral("NOM")});
        for (const char *name : {"Pain", "Lait", "Beurre"})
            labels.addRow({QString::fromLatin1(name)});
        Report r;
        r.setDataSource(QStringLiteral("Vides"), &blanks);
        r.setDataSource(QStringLiteral("EP"), &labels);
        ReportPage &p = r.reportTemplate().pages.first();
        p.setPaper(QStringLiteral("A6"));
        ReportBand blank =
            makeBand(ReportBandType::MasterData, QStringLiteral("Vides1"), 10, QStringLiteral("Vides"));
        blank.columns = 3;
        blank.objects << textObject(QStringLiteral("V"), 0, 0, 25, 10, QStringLiteral("vide"));
        ReportBand label =
            makeBand(ReportBandType::MasterData, QStringLiteral("Etiquettes1"), 10, QStringLiteral("EP"));
        // The same number of columns and the same height as the blank band, so that its places
        // fall in line with the row already begun.
        label.columns = 3;
        // Keeping each label whole must not send the band to a fresh row: with the option set,
        // Pain still goes beside the blanks.
        label.keepTogether = true;
        label.objects << textObject(QStringLiteral("E"), 0, 0, 25, 10, QStringLiteral("[EP.\"NOM\"]"));
        p.bands << blank << label;
        const PreparedPage &page = r.prepare().pages.first();
        QCOMPARE(page.texts(), QStringList({"vide", "vide", "Pain", "Lait", "Beurre"}));
        QList<QRectF> rects;
        for (const ReportPageItem &it : page.items)
            rects << it.rect;
        const double column = 85.0 / 3;
        // Pain in the third place of the first row, Lait and Beurre at the start of the second.
        QCOMPARE(rects[2].top(), rects[0].top());
        QVERIFY(qAbs(rects[2].left() - rects[0].left() - 2 * column) < 0.01);
        // The second row starts exactly where the first ends, without a gap; on a printed sheet of
        // labels a gap would grow from row to row.
        QCOMPARE(rects[3].top(), rects[0].bottom());
        QCOMPARE(rects[3].left(), rects[0].left());
        QCOMPARE(rects[4].top(), rects[3].top());
        QVERIFY(qAbs(rects[4].left() - rects[3].left() - column) < 0.01);
    }

    void stretchedTextGrowsItsBand()
    {
        ReportRowsSource rows({QStringLiteral("TEXTE")});
        rows.addRow(
            {QStringLiteral("Un texte assez long pour tenir sur plusieurs lignes dans une colonne étroite")});
        rows.addRow({QStringLiteral("Court")});
        Report r;
        r.setDataSource(QStringLiteral("Notes"), &rows);
        ReportBand m = makeBand(ReportBandType::MasterData, QStringLiteral("D"), 6, QStringLiteral("Notes"));
        ReportObject o = textObject(QStringLiteral("T"), 0, 0, 30, 6, QStringLiteral("[Notes.\"TEXTE\"]"));
        // With stretch the 6 mm become a least height: the long text wraps at 30 mm and makes its
        // object and its band taller, while the short one keeps 6 mm.
        o.stretch = true;
        o.frame.setAll(true);
        m.objects << o;
        r.reportTemplate().pages.first().bands << m;
        const PreparedPage &page = r.prepare().pages.first();
        // Frame and text form one item, so two rows give two items, and their rectangles can be
        // compared directly.
        QCOMPARE(page.items.size(), 2);
        const ReportPageItem &longItem = page.items[0];
        QVERIFY(longItem.lines.size() >= 3);
        // The room for a line is the width of the object less the padding on both sides; the
        // hundredth of a millimetre allows for rounding.
        for (const QString &line : longItem.lines)
            QVERIFY(ReportTextMetrics::textWidth(longItem.font, line) <=
                    30 - 2 * ReportTextMetrics::Padding + 0.01);
        QVERIFY(longItem.rect.height() > 6);
        // The next row starts under the grown one.
        QCOMPARE(page.items[1].rect.top(), longItem.rect.bottom());
        QCOMPARE(page.items[1].rect.height(), 6.0);
    }

    void pdfExport()
    {
        std::unique_ptr<ReportRowsSource> sales(salesSource());
        Report r;
        QString error;
        QVERIFY2(r.loadFromFile(sourceFile(QStringLiteral("Reports/Liste.fr3")), &error), qPrintable(error));
        // The template knows its data by the name Documents and takes the captions from the field
        // names of whatever source is given under it, so it can list the sales without knowing
        // them.
        r.setDataSource(QStringLiteral("Documents"), sales.get());
        r.setVariable(QStringLiteral("Titre"), QStringLiteral("Ventes du jour"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ventes.pdf"));
        QVERIFY2(r.exportToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // No text at all is taken to mean that the tool is not there. The rest of the test is then
        // skipped, the two pictures included.
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        // Titles, the field names as column captions, every row, the summary, the page number.
        for (const QString &expected :
             {QStringLiteral("Ventes du jour"), QStringLiteral("CATEGORIE"), QStringLiteral("PRODUIT"),
              QStringLiteral("MONTANT"), QStringLiteral("Café"), QStringLiteral("Crêpe"),
              QStringLiteral("Desserts"), QStringLiteral("4,5"), QStringLiteral("Nombre de lignes : 5"),
              QStringLiteral("Page 1 / 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" absent de :\n") + text));
        QVERIFY(text.contains(QStringLiteral("Le ") +
                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        // Rows come in their order.
        QVERIFY(text.indexOf(QStringLiteral("Café")) < text.indexOf(QStringLiteral("Thé")));
        QVERIFY(text.indexOf(QStringLiteral("Glace")) < text.indexOf(QStringLiteral("Crêpe")));

        // The first page as a picture, to be looked at.
        QProcess ppm;
        // The same number for first and last page limits the tool to page 1. It appends the page
        // number to the name it is given, so page becomes page-1.png.
        ppm.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                   dir.filePath(QStringLiteral("page"))});
        QVERIFY(ppm.waitForFinished(30000));
        QImage png(dir.filePath(QStringLiteral("page-1.png")));
        QVERIFY(!png.isNull());
        // 210 mm at 60 dots per inch are 210 / 25.4 × 60 = 496.06 pixels. The tool may round that
        // either way, hence the tolerance of one.
        QVERIFY(qAbs(png.width() - 496) <= 1); // A4 at 60 dpi
        saveScreen(png, QStringLiteral("report-list-page1.png"));
        // Our own rendering of the same page is not blank either.
        const QImage own = r.prepared().pageImage(0, 60);
        // The engine rounds to the nearest pixel: 496.06 gives 496, and the height, 297 / 25.4 ×
        // 60 = 701.57, gives 702.
        QCOMPARE(own.size(), QSize(496, 702));
        int dark = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (qGray(own.pixel(x, y)) < 128)
                    ++dark;
        QVERIFY(dark > 500);
    }

    void genericListOverAModelAndAliases()
    {
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("REF"), QStringLiteral("D")});
        // Sixty rows are more than one page holds, so the repeated captions and the page count can
        // be checked. The model takes ownership of the items.
        for (int i = 1; i <= 60; ++i)
            model.appendRow({new QStandardItem(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))),
                             new QStandardItem(QStringLiteral("Produit %1").arg(i))});
        // The model, this source and the alias source are stacked, each given a pointer to the one
        // before. Declared in this order and ahead of the report, they are destroyed after
        // whatever reads from them.
        ReportModelSource products(&model);
        // The company row's aliases: renamed and hidden columns.
        ReportAliasSource aliased(&products, {QStringLiteral("D=Désignation"), QStringLiteral("-REF=Ref")});
        // "D=Désignation" shows the field D under another caption, and the leading minus in
        // "-REF=Ref" hides REF, whatever caption follows it. One field is left.
        QCOMPARE(aliased.fieldNames(), QStringList({QStringLiteral("Désignation")}));
        Report r;
        QString error;
        QVERIFY2(r.loadFromFile(sourceFile(QStringLiteral("Reports/Liste.fr3")), &error), qPrintable(error));
        r.setDataSource(QStringLiteral("Documents"), &aliased);
        const PreparedReport &p = r.prepare();
        QCOMPARE(p.pageCount(), 2);
        const QStringList first = p.pages[0].texts();
        // The variable Titre is not set here, unlike in pdfExport, so the title comes from the
        // template.
        QVERIFY(first.contains(QStringLiteral("Liste")));       // the template's own title
        QVERIFY(first.contains(QStringLiteral("Désignation"))); // the alias as caption
        QVERIFY(!first.contains(QStringLiteral("P001")));       // the hidden column
        QVERIFY(first.contains(QStringLiteral("Produit 1")));
        QVERIFY(first.contains(QStringLiteral("Page 1 / 2")));
        const QStringList second = p.pages[1].texts();
        QVERIFY(second.contains(QStringLiteral("Désignation"))); // captions again on each page
        QVERIFY(second.contains(QStringLiteral("Produit 60")));
        QVERIFY(second.contains(QStringLiteral("Nombre de lignes : 60")));
        QVERIFY(second.contains(QStringLiteral("Page 2 / 2")));
        // A disabled dataset is unknown to the template: the list prints empty.
        r.setDataSourceEnabled(QStringLiteral("Documents"), false);
        QVERIFY(r.prepare().pages[0].texts().contains(QStringLiteral("Nombre de lignes : 0")));
    }

    void sqlQuerySource()
    {
        TestFolder folder;
        if (!folder.isValid())
            QSKIP(qPrintable(folder.errorString()));
        QSqlDatabase db = folder.open();
        QSqlQuery q(db);
        // Has to come before exec, since Qt takes the setting into account when the query is
        // executed.
        q.setForwardOnly(true);
        // RDB$DATABASE is Firebird's system table of a single row, so each SELECT yields one row
        // without a table being created. The casts give both halves of the union the same column
        // type.
        QVERIFY2(
            q.exec(QStringLiteral("SELECT CAST('Pain' AS VARCHAR(20)) AS ARTICLE, 2 AS QTE FROM RDB$DATABASE "
                                  "UNION ALL SELECT CAST('Lait' AS VARCHAR(20)), 3 FROM RDB$DATABASE")),
            qPrintable(q.lastError().text()));
        // The query is moved into the source, which reads it from now on; q must not be used after
        // this line.
        ReportSqlSource rows(std::move(q));
        QCOMPARE(rows.fieldNames(), QStringList({QStringLiteral("ARTICLE"), QStringLiteral("QTE")}));
        Report r;
        r.setDataSource(QStringLiteral("Lignes"), &rows);
        ReportBand m = makeBand(ReportBandType::MasterData, QStringLiteral("D"), 5, QStringLiteral("Lignes"));
        m.objects << textObject(QStringLiteral("L"), 0, 0, 80, 5,
                                QStringLiteral("[Lignes.\"ARTICLE\"] x [Lignes.\"QTE\"]"));
        ReportBand s = makeBand(ReportBandType::Summary, QStringLiteral("S"), 5);
        s.objects << textObject(QStringLiteral("T"), 0, 0, 80, 5,
                                QStringLiteral("[SUM(Lignes.\"QTE\")] articles"));
        r.reportTemplate().pages.first().bands << m << s;
        // A forward-only query is read once and can be walked by both passes.
        r.reportTemplate().doublePass = true;
        // The second pass has to start its sum again: carried over from the first pass, the
        // quantities would add up to 10 instead of 2 + 3 = 5.
        QCOMPARE(r.prepare().pages.first().texts(), QStringList({"Pain x 2", "Lait x 3", "5 articles"}));
        QCOMPARE(rows.recordCount(), 2);
    }

    void previewButtonsFollowTheRights()
    {
        std::unique_ptr<ReportRowsSource> sales(salesSource());
        Report r;
        QString error;
        QVERIFY2(r.loadFromFile(sourceFile(QStringLiteral("Reports/Liste.fr3")), &error), qPrintable(error));
        r.setDataSource(QStringLiteral("Documents"), sales.get());
        // The preview shows pages that are already filled, so the run comes before the windows are
        // built.
        r.prepare();
        ReportPreviewOptions viewOnly;
        viewOnly.allowPrint = false;
        viewOnly.allowExport = false;
        viewOnly.allowEdit = false;
        ReportPreview preview(&r, viewOnly);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(!preview.printAction()->isVisible());
        QVERIFY(!preview.exportAction()->isVisible());
        QVERIFY(!preview.saveAction()->isVisible());
        QVERIFY(!preview.quickExportAction()->isVisible());
        QVERIFY(!preview.editAction()->isVisible());
        // Opening a file and searching in it need none of the three rights, so both stay available
        // when the rest is hidden.
        QVERIFY(preview.openAction()->isVisible() && preview.findAction()->isVisible());
        // The widget learns its page count by drawing the pages; updatePreview makes it do so now,
        // before the count is read.
        preview.previewWidget()->updatePreview();
        QCOMPARE(preview.previewWidget()->pageCount(), 1);
        // Options left at their defaults allow printing, exporting and editing. This window is not
        // shown, because the visibility of an action does not depend on it.
        ReportPreview full(&r, ReportPreviewOptions());
        QVERIFY(full.printAction()->isVisible() && full.exportAction()->isVisible() &&
                full.editAction()->isVisible());
        QTemporaryDir dir;
        QVERIFY(full.exportTo(dir.filePath(QStringLiteral("apercu.pdf")), &error));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("apercu.pdf"))).size() > 1000);
        // "Exporter en PDF" proposes the user's documents folder, not the working folder.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder is named by the platform even when it does not exist. The home
        // folder is then expected in its place.
        if (!QDir(documents).exists())
            documents = QDir::homePath();
        QCOMPARE(QFileInfo(full.suggestedExportFile()).absolutePath(), QDir(documents).absolutePath());
        // The proposed name is that of the template file, Liste.fr3, with the extension changed.
        QCOMPARE(QFileInfo(full.suggestedExportFile()).fileName(), QStringLiteral("Liste.pdf"));
    }

    // The spreadsheet a spreadsheet program opens: a workbook whose cells hold the numbers
    // and dates themselves, so that the amounts multiply and add up there as on paper.
    void spreadsheetExport_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        // These three columns are the style numbers the reader returns for a cell. The two formats
        // number their styles differently, so they come from the row. In the older format bold and
        // bold right have the same number, so alignment cannot be checked there.
        QTest::addColumn<int>("bold");
        QTest::addColumn<int>("boldRight");
        QTest::addColumn<int>("date");
        QTest::newRow("workbook") << int(ReportExport::Format::Spreadsheet) << "facture.xlsx" << 3 << 5 << 1;
        QTest::newRow("Excel 97-2003") << int(ReportExport::Format::Biff) << "facture.xls" << 17 << 17 << 16;
    }

    void spreadsheetExport()
    {
        QFETCH(int, format);
        QFETCH(QString, file);
        QFETCH(int, bold);
        QFETCH(int, boldRight);
        QFETCH(int, date);
        std::unique_ptr<ReportRowsSource> lines(billLines());
        Report r;
        billTemplate(r, lines.get());
        r.prepare();
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(file);
        QString error;
        QVERIFY2(ReportExport::write(r.prepared(), ReportExport::Format(format), xlsx, &error),
                 qPrintable(error));
        keepExport(xlsx);
        QHash<QString, int> styles;
        QStringList entries;
        // Both readers return the cells by address, such as D6, so one set of checks serves both
        // formats. The list of entries exists only for the workbook, which is a package of several
        // parts.
        const QHash<QString, QVariant> cells = format == int(ReportExport::Format::Biff)
                                                   ? WorkbookReader::legacyCells(xlsx, &styles)
                                                   : WorkbookReader::cells(xlsx, &styles, &entries);
        if (format == int(ReportExport::Format::Spreadsheet))
            for (const char *part :
                 {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                  "xl/styles.xml", "xl/worksheets/sheet1.xml"})
                QVERIFY2(entries.contains(QString::fromLatin1(part)), part);
        QCOMPARE(cells.value(QStringLiteral("A1")).toString(), QStringLiteral("Facture n° 12"));
        QCOMPARE(styles.value(QStringLiteral("A1")), bold);
        QCOMPARE(styles.value(QStringLiteral("A6")), boldRight); // bold, set right where the format can
        QCOMPARE(cells.value(QStringLiteral("B2")).toString(), QStringLiteral("Qté"));
        // Each line: quantity times price is the amount, all three numbers; the day a date.
        double total = 0;
        const QStringList products = {QStringLiteral("Café"), QStringLiteral("Thé à la menthe"),
                                      QStringLiteral("Croissant & <beurre>")};
        // The lines begin in row 3, under the title and the captions, so line i stands in row 3 +
        // i.
        for (int i = 0; i < products.size(); ++i) {
            const QString row = QString::number(3 + i);
            QCOMPARE(cells.value(QStringLiteral("A") + row).toString(), products[i]);
            const QVariant q = cells.value(QStringLiteral("B") + row),
                           p = cells.value(QStringLiteral("C") + row),
                           m = cells.value(QStringLiteral("D") + row);
            // The type is checked before the value, because a number stored as text would also
            // convert to a double and pass the multiplication below.
            QCOMPARE(q.typeId(), QMetaType::Double);
            QCOMPARE(m.typeId(), QMetaType::Double);
            QVERIFY(qFuzzyCompare(q.toDouble() * p.toDouble(), m.toDouble()));
            total += m.toDouble();
            QCOMPARE(styles.value(QStringLiteral("E") + row), date);
            // A spreadsheet keeps a date as the days counted from 30 December 1899; 5 March 2024
            // is day 45356.
            QCOMPARE(QDate(1899, 12, 30).addDays(qint64(cells.value(QStringLiteral("E") + row).toDouble())),
                     QDate(2024, 3, 5 + i));
        }
        QCOMPARE(cells.value(QStringLiteral("A6")).toString(), QStringLiteral("Total"));
        QVERIFY(qFuzzyCompare(cells.value(QStringLiteral("D6")).toDouble(), total));
        // The total was added up from the cells themselves, so it is compared with a fixed sum
        // too: 3.00 + 6.75 + 3.80. Without this, amounts that were all zero would agree with each
        // other and pass.
        QVERIFY(qFuzzyCompare(total, 13.55));

        // A folder that does not exist: refused, nothing written.
        QVERIFY(!ReportExport::write(r.prepared(), ReportExport::Format(format),
                                     dir.filePath(QStringLiteral("absent/") + file), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossible d'écrire le fichier")), qPrintable(error));
    }

    void textExports_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("web page") << int(ReportExport::Format::Html) << "facture.html";
        QTest::newRow("word processor") << int(ReportExport::Format::Rtf) << "facture.rtf";
        QTest::newRow("dot-matrix text") << int(ReportExport::Format::Text) << "facture.txt";
    }

    // The web page, the RTF document and the text read back: every text of the bill, its lines
    // in order, the accents and the characters each format must escape intact.
    void textExports()
    {
        QFETCH(int, format);
        QFETCH(QString, file);
        std::unique_ptr<ReportRowsSource> lines(billLines());
        Report r;
        billTemplate(r, lines.get());
        r.prepare();
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QString error;
        QVERIFY2(ReportExport::write(r.prepared(), ReportExport::Format(format), path, &error),
                 qPrintable(error));
        keepExport(path);
        const QString text = readableText(ReportExport::Format(format), path);
        // Each search begins behind the text found before, so the texts must come in this order.
        // Looking for each one anywhere would accept lines that were swapped or a total above
        // them.
        int at = 0;
        for (const QString &expected :
             {QStringLiteral("Facture n° 12"), QStringLiteral("Produit"), QStringLiteral("Montant"),
              QStringLiteral("Café"), QStringLiteral("3,00"), QStringLiteral("05/03/2024"),
              QStringLiteral("Thé à la menthe"), QStringLiteral("6,75"),
              QStringLiteral("Croissant & <beurre>"), QStringLiteral("3,80"), QStringLiteral("Total"),
              QStringLiteral("13,55")}) {
            const int found = int(text.indexOf(expected, at));
            QVERIFY2(found >= 0,
                     qPrintable(expected + QStringLiteral(" absent (ou pas à sa place) de :\n") + text));
            at = found + int(expected.size());
        }
        if (format == int(ReportExport::Format::Text)) {
            // The dot-matrix text keeps the columns: the quantity under its caption.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The file ends its lines with carriage return and line feed. Row 1 holds the captions
            // and row 2 the first line, whose first digit 2 is the quantity, as Café before it has
            // none.
            const QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
            QCOMPARE(rows.value(1).indexOf(QStringLiteral("Qté")), rows.value(2).indexOf(QLatin1Char('2')));
        }
    }

    void printedTextsAsCells_data()
    {
        // An empty variant as cell means that the text is not taken for a value and stays text.
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QVariant>("cell");
        QTest::newRow("amount with thousands") << QStringLiteral("1\u00A0234,50") << QVariant(1234.5);
        QTest::newRow("negative") << QStringLiteral("-3,25") << QVariant(-3.25);
        QTest::newRow("zero and decimals") << QStringLiteral("0,75") << QVariant(0.75);
        QTest::newRow("whole number") << QStringLiteral("42") << QVariant(42.0);
        QTest::newRow("date") << QStringLiteral("05/03/2024") << QVariant(QDate(2024, 3, 5));
        // Read as a number, 0012 would become 12 and the code would lose its zeros; 0,75 above may
        // start with a zero because a decimal comma follows.
        QTest::newRow("code with leading zeros") << QStringLiteral("0012") << QVariant();
        QTest::newRow("number and unit") << QStringLiteral("3,5 kg") << QVariant();
        // Thousands are groups of three digits, so 34 after the separator cannot be part of a
        // number.
        QTest::newRow("badly grouped") << QStringLiteral("12 34") << QVariant();
        // It has the shape of a date, but February has no 31st day, so it is not turned into one.
        QTest::newRow("day that does not exist") << QStringLiteral("31/02/2024") << QVariant();
    }

    // A template that formats its numbers itself prints texts: the table exports read back
    // those that show a number or a date alone, and leave codes and the rest as text.
    void printedTextsAsCells()
    {
        QFETCH(QString, printed);
        QFETCH(QVariant, cell);
        // The page is made by hand with a single item, without a template or a run. The item
        // carries only the printed text and no value, so whatever grid returns must have been read
        // from that text.
        PreparedReport report;
        report.pages.append(PreparedPage());
        ReportPageItem item;
        item.rect = QRectF(10, 10, 30, 5);
        item.lines = QStringList{printed};
        report.pages[0].items << item;
        const ReportExport::Grid g = ReportExport::grid(report);
        QCOMPARE(g.rows.size(), 1);
        QCOMPARE(g.rows[0].cells.value(0).value, cell);
    }

    // The dBase table: the data rows alone, fields named after the captions above them,
    // numbers in numeric fields that multiply out, the accents in the Windows code page.
    void dbfExport()
    {
        std::unique_ptr<ReportRowsSource> lines(billLines());
        Report r;
        billTemplate(r, lines.get());
        r.prepare();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("facture.dbf"));
        QString error;
        QVERIFY2(ReportExport::write(r.prepared(), ReportExport::Format::Dbf, path, &error),
                 qPrintable(error));
        keepExport(path);
        const DbfTable t = readDbf(path);
        // Checked before the fields and records, which mean nothing if the layout of the file was
        // wrong.
        QVERIFY(t.valid);
        // The captions become field names in capitals without accents, so Qté is QTE. The letters
        // are the dBase types: C for text, N for numbers, D for dates.
        const QList<QPair<QString, char>> fields = {{QStringLiteral("PRODUIT"), 'C'},
                                                    {QStringLiteral("QTE"), 'N'},
                                                    {QStringLiteral("PRIX"), 'N'},
                                                    {QStringLiteral("MONTANT"), 'N'},
                                                    {QStringLiteral("DATE"), 'D'}};
        QCOMPARE(t.fields, fields);
        QCOMPARE(t.records.size(), 3);
        // Values are stored in the form of the file format and not as printed: a point for the
        // decimals, and year, month and day without separators, so 05/03/2024 becomes 20240305.
        // readDbf has removed the padding.
        QCOMPARE(t.records[0], QStringList({"Café", "2", "1.50", "3.00", "20240305"}));
        QCOMPARE(t.records[2][0], QStringLiteral("Croissant & <beurre>"));
        for (const QStringList &rec : t.records)
            QVERIFY(qFuzzyCompare(rec[1].toDouble() * rec[2].toDouble(), rec[3].toDouble()));
    }

    void imageExports_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        // Where this is true, the picture read back must equal the page pixel for pixel. JPEG
        // compresses with loss and GIF has at most 256 colours, so for those two only the amount
        // of dark is compared.
        QTest::addColumn<bool>("lossless");
        QTest::newRow("BMP") << int(ReportExport::Format::Bmp) << "pages.bmp" << true;
        QTest::newRow("JPEG") << int(ReportExport::Format::Jpeg) << "pages.jpg" << false;
        QTest::newRow("GIF") << int(ReportExport::Format::Gif) << "pages.gif" << false;
        QTest::newRow("TIFF") << int(ReportExport::Format::Tiff) << "pages.tif" << true;
    }

    // One picture per page, named after the file with the page number from the second page
    // on, each read back as the page drawn at 150 dpi.
    void imageExports()
    {
        QFETCH(int, format);
        QFETCH(QString, file);
        QFETCH(bool, lossless);
        ReportRowsSource rows({QStringLiteral("N")});
        // Thirty rows of 8 mm on a page of 128 mm: 16 on the first page and 14 on the second,
        // enough to check how a second file is named.
        for (int i = 1; i <= 30; ++i)
            rows.addRow({i});
        Report r;
        r.setDataSource(QStringLiteral("Nombres"), &rows);
        ReportPage &p = r.reportTemplate().pages.first();
        p.setPaper(QStringLiteral("A6"));
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("D"), 8, QStringLiteral("Nombres"));
        ReportObject o =
            textObject(QStringLiteral("N"), 0, 0, 60, 8, QStringLiteral("Ligne [Nombres.\"N\"]"));
        // A large text in a frame puts plenty of dark pixels on each page, which the comparison of
        // the lossy formats needs.
        o.fontSize = 14;
        o.frame.setAll(true);
        m.objects << o;
        p.bands << m;
        QCOMPARE(r.prepare().pageCount(), 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QString error;
        QVERIFY2(ReportExport::write(r.prepared(), ReportExport::Format(format), path, &error),
                 qPrintable(error));
        const QStringList files =
            ReportExport::filesWritten(r.prepared(), ReportExport::Format(format), path);
        QCOMPARE(files.size(), 2);
        // The first page keeps the name that was asked for; the second gets its number before the
        // extension, as in pages-2.bmp.
        QCOMPARE(files[0], path);
        QCOMPARE(QFileInfo(files[1]).fileName(),
                 QFileInfo(file).completeBaseName() + QStringLiteral("-2.") + QFileInfo(file).suffix());
        for (int page = 0; page < 2; ++page) {
            const QImage read(files[page]);
            QVERIFY2(!read.isNull(), qPrintable(files[page]));
            // 150 dpi must be the resolution the export draws at, or the sizes compared next would
            // differ: an A6 page gives 620 × 874 pixels.
            const QImage drawn = r.prepared().pageImage(page, 150);
            QCOMPARE(read.size(), drawn.size()); // A6 at 150 dpi
            if (lossless) {
                // A file may be read back in another pixel format. Converting it makes equal
                // colours compare equal.
                QCOMPARE(read.convertToFormat(QImage::Format_RGB32), drawn);
            } else {
                const int expected = darkPixels(drawn);
                // A tolerance relative to the count means little for a nearly blank page, so a
                // fair number of dark pixels is required first.
                QVERIFY(expected > 1000);
                // The difference may reach a twentieth of the expected count; a missing row or a
                // page from the wrong place is not caught by pixel values here but by this amount.
                QVERIFY2(qAbs(darkPixels(read) - expected) < expected / 20,
                         qPrintable(QStringLiteral("%1 / %2").arg(darkPixels(read)).arg(expected)));
            }
        }
    }

    // Sending by mail: the report is written first, as a file the mail program can read, and
    // the desktop's mail program is given it with the address, the subject and the message as
    // they were typed. An address that could pass for something else is refused before
    // anything is written or started.
    void mailSendsTheExportedFile()
    {
        std::unique_ptr<ReportRowsSource> lines(billLines());
        Report r;
        billTemplate(r, lines.get());
        r.prepare();
        QString program;
        QStringList arguments;
        QUrl url;
        int started = 0;
        // The two hooks stand in for starting a program and for opening a link, so the test sends
        // no mail. Both capture locals by reference and outlive this function unless replaced,
        // which is why they are set to null at the end.
        ReportExport::StartProgram = [&](const QString &p, const QStringList &a) {
            program = p;
            arguments = a;
            ++started;
            return true;
        };
        ReportExport::OpenUrl = [&](const QUrl &u) {
            url = u;
            ++started;
            return true;
        };
        ReportExport::Mail mail;
        mail.address = QStringLiteral("compta@exemple.fr");
        // Quotes, a semicolon and a command in brackets would be acted on if the text went through
        // a shell, and the ampersand would cut the subject short in a link if it were not encoded.
        // The subject must arrive exactly like this.
        mail.subject = QStringLiteral("Facture n° 12 & \"relance\"; $(rm -rf ~)");
        mail.body = QStringLiteral("Bonjour,\nci-joint la facture.");
        mail.format = ReportExport::Format::Spreadsheet;
        QString error;
        QStringList attached;
        // The name proposed has a folder part, ../, that must not take effect: the file is called
        // Facture 12.xlsx, with the extension of the chosen format.
        QVERIFY2(
            ReportExport::sendByMail(r.prepared(), mail, QStringLiteral("../Facture 12"), &error, &attached),
            qPrintable(error));
        QCOMPARE(started, 1);
        QCOMPARE(attached.size(), 1);
        QCOMPARE(QFileInfo(attached[0]).fileName(), QStringLiteral("Facture 12.xlsx"));
        QVERIFY(WorkbookReader::cells(attached[0]).value(QStringLiteral("A3")).toString() ==
                QStringLiteral("Café"));
        // Either hook may have been used, depending on the desktop. program stays empty when the
        // mail went out as a link, and the same texts are then looked for in the link's query.
        if (!program.isEmpty()) {
            // Each text is one argument of its own, never a command line.
            QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--subject")) + 1), mail.subject);
            QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--body")) + 1), mail.body);
            QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--attach")) + 1), attached[0]);
            // The address comes after the options and their values.
            QCOMPARE(arguments.last(), mail.address);
        } else {
            QCOMPARE(url.scheme(), QStringLiteral("mailto"));
            QCOMPARE(url.path(), mail.address);
            const QUrlQuery query(url);
            QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), mail.subject);
            QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), mail.body);
            QCOMPARE(query.queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded), attached[0]);
        }
        // sendByMail leaves the file behind, since a mail program may read it later than the call.
        // Here nobody will, so the test removes the folder that holds it.
        QDir(QFileInfo(attached[0]).absolutePath()).removeRecursively();

        // A beginning that a program could read as an option, two addresses joined by a space or
        // by a semicolon, and a text without any address.
        for (const QString &bad : {QStringLiteral("-oProxyCommand=x@y.fr"), QStringLiteral("a@b.fr b@c.fr"),
                                   QStringLiteral("a@b.fr;c@d.fr"), QStringLiteral("pas une adresse")}) {
            mail.address = bad;
            attached.clear();
            QVERIFY2(
                !ReportExport::sendByMail(r.prepared(), mail, QStringLiteral("Facture"), &error, &attached),
                qPrintable(bad));
            QVERIFY2(error.contains(QStringLiteral("adresse électronique")), qPrintable(error));
            QVERIFY(attached.isEmpty());
        }
        // Still the one start from the mail that went out: none of the refused addresses reached a
        // hook.
        QCOMPARE(started, 1);

        // No mail program at all: said, with the file to attach by hand.
        ReportExport::StartProgram = [](const QString &, const QStringList &) { return false; };
        ReportExport::OpenUrl = [](const QUrl &) { return false; };
        // An empty address is not refused like the ones above. The call goes as far as the hooks
        // and fails because neither can start anything.
        mail.address.clear();
        QVERIFY(!ReportExport::sendByMail(r.prepared(), mail, QStringLiteral("Facture"), &error, &attached));
        QVERIFY2(error.startsWith(QStringLiteral("Aucun programme de messagerie")) &&
                     error.contains(QDir::toNativeSeparators(attached.value(0))),
                 qPrintable(error));
        // The file stays although the sending failed, because the message tells the user to attach
        // it.
        QVERIFY(QFileInfo(attached.value(0)).size() > 0);
        QDir(QFileInfo(attached[0]).absolutePath()).removeRecursively();
        ReportExport::StartProgram = nullptr;
        ReportExport::OpenUrl = nullptr;
    }

    // Straight to the dot-matrix printer: the print queue chosen gets the text raw, in the
    // printer's own characters (the accents of code page 850, one byte each), the queue's name as
    // one argument of its own; a queue that refuses it is said, and no queue chosen sends nothing.
    void dotMatrixPrintedRaw()
    {
        std::unique_ptr<ReportRowsSource> lines(billLines());
        Report r;
        billTemplate(r, lines.get());
        r.prepare();
        QStringList arguments;
        QByteArray sent;
        int started = 0;
        // Plays the part of the print command. The file to print is the last argument and is read
        // during the call, the one moment at which it has to exist. For any command other than lp
        // the hook reports a failure, and printRaw then fails too.
        ReportExport::StartProgram = [&](const QString &p, const QStringList &a) {
            arguments = a;
            ++started;
            QFile f(a.last());
            if (QFileInfo(p).fileName() != QLatin1String("lp") || !f.open(QIODevice::ReadOnly))
                return false;
            sent = f.readAll();
            return true;
        };
        // Clears the hook however the test ends. A failing check returns early, and the hook would
        // otherwise keep references to locals that are gone.
        const auto reset = qScopeGuard([] { ReportExport::StartProgram = nullptr; });
        QString error;
        const QString queue = QStringLiteral("Epson LX-350; $(rm -rf ~)");
        QVERIFY2(ReportExport::printRaw(r.prepared(), queue, &error), qPrintable(error));
        QCOMPARE(started, 1);
        // The option raw asks the print system to pass the bytes on unchanged, and the double dash
        // ends the options, so that a file name after it cannot be taken for one.
        QCOMPARE(arguments.mid(0, 5), (QStringList{QStringLiteral("-d"), queue, QStringLiteral("-o"),
                                                   QStringLiteral("raw"), QStringLiteral("--")}));
        // In code page 850 the byte 0x82 is é and 0x85 is à, so each accent takes a single byte.
        QVERIFY2(sent.contains("Caf\x82") && sent.contains("Th\x82 \x85 la menthe"), sent.constData());
        QVERIFY(sent.contains("13,55"));
        // In UTF-8 both é and à begin with the byte 0xC3, so its absence shows that the text was
        // converted.
        QVERIFY2(!sent.contains("\xC3"), "no UTF-8 reaches the printer");

        ReportExport::StartProgram = [&](const QString &, const QStringList &) { return false; };
        QVERIFY(!ReportExport::printRaw(r.prepared(), queue, &error));
        QCOMPARE(error, QStringLiteral("L'imprimante « %1 » n'a pas reçu l'état.").arg(queue));
        // A name made only of blanks counts as no queue chosen, and gets a message of its own.
        QVERIFY(!ReportExport::printRaw(r.prepared(), QStringLiteral("  "), &error));
        QCOMPARE(error, QStringLiteral("Choisissez l'imprimante matricielle."));
    }

    // A prepared report saved and opened again shows the same pages, values and outline
    // without its data; a file that is not one, or is cut short, is refused and changes nothing.
    void preparedReportFiles()
    {
        std::unique_ptr<ReportRowsSource> sales(salesSource());
        Report r;
        r.setDataSource(QStringLiteral("Ventes"), sales.get());
        ReportPage &p = r.reportTemplate().pages.first();
        ReportBand gh = makeBand(ReportBandType::GroupHeader, QStringLiteral("Groupe"), 6);
        gh.condition = QStringLiteral("Ventes.\"CATEGORIE\"");
        // Each category starts a page, which gives the two pages, two outline entries and
        // different page numbers that the file has to keep.
        gh.startNewPage = true;
        gh.objects << textObject(QStringLiteral("G"), 0, 0, 100, 6, QStringLiteral("[Ventes.\"CATEGORIE\"]"));
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Donnees"), 5, QStringLiteral("Ventes"));
        m.objects << textObject(QStringLiteral("P"), 0, 0, 50, 5, QStringLiteral("[Ventes.\"PRODUIT\"]"))
                  << textObject(QStringLiteral("M"), 60, 0, 30, 5, QStringLiteral("[Ventes.\"MONTANT\"]"));
        ReportObject logo;
        logo.type = ReportObjectType::Picture;
        logo.name = QStringLiteral("Logo");
        logo.rect = QRectF(100, 0, 5, 5);
        // The picture object is given no source; it reserves a place on the page, and the test
        // puts an image there after the run.
        m.objects << logo;
        p.bands << gh << m;
        // A copy, so that the image can be set below without touching the pages kept by the
        // report.
        PreparedReport original = r.prepare();
        QCOMPARE(original.pageCount(), 2);
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        // The logo is the last object of the data band, so the last item of the page is the logo
        // of its last row, Thé.
        original.pages[0].items.last().image = dot;

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ventes.etp"));
        QString error;
        QVERIFY2(original.save(file, &error), qPrintable(error));
        PreparedReport read;
        QVERIFY2(read.load(file, &error), qPrintable(error));
        QCOMPARE(read.pageCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(read.pages[i].texts(), original.pages[i].texts());
            QCOMPARE(read.pages[i].size, original.pages[i].size);
            // Comparing the drawn pages covers what texts() does not tell, such as places, fonts
            // and the red image.
            QCOMPARE(read.pageImage(i, 60), original.pageImage(i, 60));
        }
        // Item 0 is the group heading, 1 the product and 2 the amount of Café. The number itself
        // is stored, not just the text 2,5, so a report opened from a file can still be exported
        // with real numbers.
        QCOMPARE(read.pages[0].items[2].value, QVariant(2.5));
        QCOMPARE(read.pages[0].items[2].bandType, int(ReportBandType::MasterData));
        QCOMPARE(read.outline.size(), 2);
        QCOMPARE(read.outline[1].text, QStringLiteral("Desserts"));
        QCOMPARE(read.outline[1].page, 1);

        // Refusals leave the report read before as it was.
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // Three kinds of damage: the file cut in the middle, the right content behind a foreign
        // beginning, and an empty file. After each of them the two pages read before must still be
        // there.
        const QList<QByteArray> damaged = {bytes.left(bytes.size() / 2), QByteArray("%PDF-1.7 ") + bytes,
                                           QByteArray()};
        for (const QByteArray &bad : damaged) {
            QFile out(dir.filePath(QStringLiteral("abime.etp")));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bad);
            out.close();
            QVERIFY(!read.load(out.fileName(), &error));
            QVERIFY2(error.contains(QStringLiteral("n'est pas un état préparé")), qPrintable(error));
            QCOMPARE(read.pageCount(), 2);
        }
        QVERIFY(!read.load(dir.filePath(QStringLiteral("absent.etp")), &error));
    }

    // The preview's outline lists the groups with their pages; its search marks each place
    // of a text in turn, going round, and says when no page holds it; a prepared report opened
    // in it replaces the pages; the quick export writes a workbook beside the user's documents
    // and hands it to the desktop.
    void previewFindOutlineAndQuickExport()
    {
        QTemporaryDir home;
        // The home and configuration folders are moved into a temporary folder for this test, so
        // that the quick export does not write among the user's documents. The old values are kept
        // for the end.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // The folder has to exist, because the export goes to the home folder when there is no
        // documents folder.
        QDir(home.path()).mkdir(QStringLiteral("Documents"));

        std::unique_ptr<ReportRowsSource> sales(salesSource());
        Report r;
        // Only the name counts: the quick export makes Ventes.xlsx of it. The file does not have
        // to exist.
        r.setFileName(QStringLiteral("/nulle/part/Ventes.fr3"));
        r.setDataSource(QStringLiteral("Ventes"), sales.get());
        ReportPage &p = r.reportTemplate().pages.first();
        ReportBand gh = makeBand(ReportBandType::GroupHeader, QStringLiteral("Groupe"), 6);
        gh.condition = QStringLiteral("Ventes.\"CATEGORIE\"");
        gh.startNewPage = true;
        gh.objects << textObject(QStringLiteral("G"), 0, 0, 100, 6,
                                 QStringLiteral("Rayon [Ventes.\"CATEGORIE\"]"));
        ReportBand m =
            makeBand(ReportBandType::MasterData, QStringLiteral("Donnees"), 5, QStringLiteral("Ventes"));
        // Each product line contains thé, so a search for it has five places to stop: two on the
        // first page and three on the second.
        m.objects << textObject(QStringLiteral("P"), 0, 0, 50, 5,
                                QStringLiteral("[Ventes.\"PRODUIT\"] (thé ou café)"))
                  << textObject(QStringLiteral("M"), 60, 0, 30, 5, QStringLiteral("[Ventes.\"MONTANT\"]"));
        p.bands << gh << m;
        r.prepare();
        ReportPreview preview(&r, ReportPreviewOptions());
        preview.show();
        preview.activateWindow();
        // Key presses and the focus checked below need the window to be active, not merely shown.
        QVERIFY(QTest::qWaitForWindowActive(&preview));

        QTreeWidget *outline = preview.outlineTree();
        QVERIFY(preview.outlineAction()->isVisible() && outline->isVisible());
        QCOMPARE(outline->topLevelItemCount(), 2);
        QCOMPARE(outline->topLevelItem(1)->text(0), QStringLiteral("Rayon Desserts"));
        outline->setCurrentItem(outline->topLevelItem(1));
        // The preview widget counts pages from 1, while foundPage and the pages in the outline
        // count from 0. The second page is 2 here and 1 there.
        QCOMPARE(preview.previewWidget()->currentPage(), 2);
        preview.outlineAction()->trigger();
        QVERIFY(!outline->isVisible());

        // Ctrl+F opens the search; each Enter marks the next place, F3 too, round to the first.
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(preview.findEdit()->isVisible() && preview.findEdit()->hasFocus());
        // Typed in capitals, accent included, to show that the search ignores case.
        QTest::keyClicks(preview.findEdit(), QStringLiteral("THÉ"));
        QTest::keyClick(preview.findEdit(), Qt::Key_Return);
        QCOMPARE(preview.foundPage(), 0);
        QCOMPARE(preview.foundItem()->lines.join(QLatin1Char(' ')), QStringLiteral("Café (thé ou café)"));
        QTest::keyClick(preview.findEdit(), Qt::Key_Return);
        QCOMPARE(preview.foundItem()->lines.join(QLatin1Char(' ')), QStringLiteral("Thé (thé ou café)"));
        QTest::keyClick(preview.findEdit(), Qt::Key_F3);
        QCOMPARE(preview.foundPage(), 1);
        QCOMPARE(preview.previewWidget()->currentPage(), 2);
        QCOMPARE(preview.foundItem()->lines.join(QLatin1Char(' ')), QStringLiteral("Tarte (thé ou café)"));
        // After Tarte the three calls reach Glace, Crêpe and then Café, past the end and round to
        // the beginning. A stop is an object and not an occurrence: the line of Thé holds the word
        // twice and was a single stop.
        for (int i = 0; i < 3; ++i)
            QVERIFY(preview.findText(QStringLiteral("thé")));
        QCOMPARE(preview.foundPage(), 0); // round again
        QCOMPARE(preview.foundItem()->lines.join(QLatin1Char(' ')), QStringLiteral("Café (thé ou café)"));
        // The mark is drawn on the page.
        const QImage marked = preview.previewWidget()->grab().toImage();
        // Looks at every second pixel in both directions and stops at the first that is strong in
        // red and green and weak in blue, which is yellow.
        bool yellow = false;
        for (int y = 0; y < marked.height() && !yellow; y += 2)
            for (int x = 0; x < marked.width() && !yellow; x += 2) {
                const QColor c = marked.pixelColor(x, y);
                yellow = c.red() > 200 && c.green() > 200 && c.blue() < 160;
            }
        QVERIFY(yellow);
        QVERIFY(!preview.findText(QStringLiteral("chocolat")));
        // After a search without result there is no current place, and -1 says so, since 0 is the
        // first page.
        QCOMPARE(preview.foundPage(), -1);

        // Quick export: a workbook in the documents folder, under a name not yet taken.
        QUrl opened;
        ReportExport::OpenUrl = [&opened](const QUrl &u) {
            opened = u;
            return true;
        };
        QString error;
        const QString first = preview.quickExport(&error);
        // Ventes.xlsx exists by now, so the second export must take another name and leave the
        // first file alone.
        const QString second = preview.quickExport(&error);
        // Cleared before the checks, because a failing one returns at once and the hook refers to
        // a local variable.
        ReportExport::OpenUrl = nullptr;
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QFileInfo(first).absoluteFilePath(),
                 QDir(documents).filePath(QStringLiteral("Ventes.xlsx")));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Ventes (2).xlsx"));
        QCOMPARE(opened, QUrl::fromLocalFile(second));
        // Row 1 holds the heading of the first group, so the first product stands in A2.
        QCOMPARE(WorkbookReader::cells(first).value(QStringLiteral("A2")).toString(),
                 QStringLiteral("Café (thé ou café)"));

        // A prepared report opened in the preview replaces the pages, and designing is gone.
        QVERIFY(preview.savePrepared(home.filePath(QStringLiteral("ventes.etp")), &error));
        // One row in one category: this report has one page and one outline entry, so the two of
        // each seen after opening the file can only come from the file.
        ReportRowsSource other(
            {QStringLiteral("CATEGORIE"), QStringLiteral("PRODUIT"), QStringLiteral("MONTANT")});
        other.addRow({QStringLiteral("Vins"), QStringLiteral("Rouge"), 12});
        Report small;
        small.setDataSource(QStringLiteral("Ventes"), &other);
        small.setTemplate(r.reportTemplate());
        small.prepare();
        ReportPreview later(&small, ReportPreviewOptions());
        QCOMPARE(later.outlineTree()->topLevelItemCount(), 1);
        QVERIFY(later.openPrepared(home.filePath(QStringLiteral("ventes.etp")), &error));
        QCOMPARE(later.shownReport().pageCount(), 2);
        QCOMPARE(later.outlineTree()->topLevelItemCount(), 2);
        QVERIFY(!later.editAction()->isVisible());
        later.previewWidget()->updatePreview();
        QCOMPARE(later.previewWidget()->pageCount(), 2);

        qputenv("HOME", oldHome);
        // A variable that was empty or not set is removed instead of being set to an empty text,
        // so later tests find the environment as it was.
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    void outputRefusals()
    {
        Report r;
        ReportBand m = makeBand(ReportBandType::MasterData, QStringLiteral("D"), 5);
        // Without a dataset the band takes the number of its rows from here and prints once, so
        // the faulty expression is evaluated.
        m.rowCount = 1;
        m.objects << textObject(QStringLiteral("Faux"), 0, 0, 20, 5, QStringLiteral("[1 +]"));
        r.reportTemplate().pages.first().bands << m;
        QString error;
        QTemporaryDir dir;
        // A template error names the object and is reported, not printed.
        QVERIFY(!r.exportToPdf(dir.filePath(QStringLiteral("x.pdf")), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Faux : Expression incorrecte « 1 + »")), qPrintable(error));
        // The template error must come before the file is created, so no half-made PDF is left.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
        // The expression is replaced by a plain text, so the next failure can only come from the
        // folder that does not exist.
        r.reportTemplate().pages.first().bands.first().objects.first().text = QStringLiteral("Bon");
        QVERIFY(!r.exportToPdf(dir.filePath(QStringLiteral("absent/x.pdf")), &error));
        QVERIFY2(error.contains(QStringLiteral("Impossible d'écrire le fichier PDF")), qPrintable(error));
        // An unknown printer has to be reported by name; the report must not go to another printer
        // instead.
        QVERIFY(!r.print({QStringLiteral("Imprimante qui n'existe pas"), false, 1}, &error));
        QCOMPARE(error, QStringLiteral("L'imprimante « Imprimante qui n'existe pas » est introuvable."));
    }
};

// Unlike a test without windows, this one needs the full application object: the preview tests
// open widgets, and measuring and drawing text needs fonts.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
