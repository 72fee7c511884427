// A 500-line invoice on the large folder: its lines read by the program's query dataset and
// written to PDF (and previewed) by the report engine, beside the bare cost of the same
// SELECT through Qt Sql, prepared once, and the same 500 lines painted straight onto a
// QPdfWriter. Medians of the runs, with the minimum and the maximum.

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchStats.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

// Each run of main times three stages in turn: readLines fills a ReportRowsSource that Report
// exports to PDF; a second read feeds the same Report, which prepares its pages and renders the
// first; then a plain QSqlQuery fills a third source that bareCost paints by hand. The three
// sources share the column order REF, D, QTE, PUHT: the template finds the columns by name,
// bareCost by index.
constexpr int kLines = 500;
constexpr int kRuns = 7;
// 500 lines of 50 documents, with the product's reference and label.
const char *const kLinesSql = "SELECT P.REF, P.D, L.QTE, L.PUHT FROM DETAILBL L JOIN PRODUITS P ON P.CODE = "
                              "L.PRODUIT WHERE L.BL BETWEEN :FIRST AND :LAST ORDER BY L.BL, L.NAUTO";

// Builds one text box at the top of its band, with a thin rule below. Header and data cells pass
// the same x and w so that their columns line up: 0+25, 25+85, 110+20, 130+30 and 160+30, ending
// at 190, the width of the title.
ReportObject cell(const QString &name, double x, double w, const QString &text,
                  Qt::Alignment h = Qt::AlignLeft)
{
    ReportObject o;
    o.name = name;
    o.rect = QRectF(x, 0, w, 5);
    o.text = text;
    o.fontSize = 9;
    o.align = h | Qt::AlignVCenter;
    o.frame.bottom = true;
    o.frame.width = 0.1;
    return o;
}

// Builds five bands as locals and appends them to the first page of a blank template at the end.
// Text in square brackets is an expression for the engine: Numero is the variable main sets, and
// Lignes must match both the data band's dataset and the name given to setDataSource.
ReportTemplate invoiceTemplate()
{
    ReportTemplate t = ReportTemplate::blank();
    ReportPage &p = t.pages.first();
    ReportBand title;
    title.type = ReportBandType::ReportTitle;
    title.name = QStringLiteral("Titre");
    title.height = 20;
    ReportObject head = cell(QStringLiteral("Entete"), 0, 190,
                             QStringLiteral("Facture N° [Numero] du [FormatDateTime('dd/mm/yyyy', Date)]"));
    head.fontSize = 14;
    head.bold = true;
    head.rect.setHeight(10);
    title.objects << head;
    ReportBand cols;
    cols.type = ReportBandType::ColumnHeader;
    cols.name = QStringLiteral("Colonnes");
    cols.height = 6;
    cols.objects << cell(QStringLiteral("h1"), 0, 25, QStringLiteral("Réf."))
                 << cell(QStringLiteral("h2"), 25, 85, QStringLiteral("Désignation"))
                 << cell(QStringLiteral("h3"), 110, 20, QStringLiteral("Qté"), Qt::AlignRight)
                 << cell(QStringLiteral("h4"), 130, 30, QStringLiteral("P.U. HT"), Qt::AlignRight)
                 << cell(QStringLiteral("h5"), 160, 30, QStringLiteral("Montant HT"), Qt::AlignRight);
    ReportBand data;
    data.type = ReportBandType::MasterData;
    data.name = QStringLiteral("Lignes1");
    data.dataset = QStringLiteral("Lignes");
    data.height = 5;
    // cell() sets no number format, so price and amount are built apart, given theirs, and join
    // the row in column order.
    ReportObject price =
        cell(QStringLiteral("c4"), 130, 30, QStringLiteral("[Lignes.\"PUHT\"]"), Qt::AlignRight);
    price.format = {ReportFormat::Number, QStringLiteral("#,##0.00")};
    ReportObject amount = cell(QStringLiteral("c5"), 160, 30,
                               QStringLiteral("[Lignes.\"QTE\" * Lignes.\"PUHT\"]"), Qt::AlignRight);
    amount.format = {ReportFormat::Number, QStringLiteral("#,##0.00")};
    data.objects << cell(QStringLiteral("c1"), 0, 25, QStringLiteral("[Lignes.\"REF\"]"))
                 << cell(QStringLiteral("c2"), 25, 85, QStringLiteral("[Lignes.\"D\"]"))
                 << cell(QStringLiteral("c3"), 110, 20, QStringLiteral("[Lignes.\"QTE\"]"), Qt::AlignRight)
                 << price << amount;
    ReportBand summary;
    summary.type = ReportBandType::Summary;
    summary.name = QStringLiteral("Total");
    summary.height = 8;
    ReportObject total =
        cell(QStringLiteral("t"), 100, 90,
             QStringLiteral("Total HT : [SUM(Lignes.\"QTE\" * Lignes.\"PUHT\")]"), Qt::AlignRight);
    total.format = {ReportFormat::Number, QStringLiteral("#,##0.00")};
    total.bold = true;
    summary.objects << total;
    ReportBand footer;
    footer.type = ReportBandType::PageFooter;
    footer.name = QStringLiteral("Pied");
    footer.height = 6;
    // The page total is known only once every page is laid out, hence the two passes named in the
    // printed result.
    footer.objects << cell(QStringLiteral("pg"), 120, 70, QStringLiteral("Page [Page#] / [TotalPages#]"),
                           Qt::AlignRight);
    p.bands << title << cols << data << summary << footer;
    return t;
}

// Paints rows already in memory, so reading them is not in the returned milliseconds. It draws
// five texts per row and no title, frames, totals or page numbers.
double bareCost(const QString &file, const ReportRowsSource &rows)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the origin is the corner of the sheet, so the x values carry a 10 mm margin:
    // 10, 35, 120, 140 and 170 are the template's 0, 25, 110, 130 and 160 plus 10.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9);
    p.setFont(f);
    // Device units per millimetre, about 23.62; the 600 must stay equal to the resolution set
    // above.
    const double mm = 600 / 25.4;
    double y = 40;
    // Walking the rows moves the source's cursor, which a const reference does not allow. The cast
    // is valid because main passes an object that is not itself const.
    ReportRowsSource &src = const_cast<ReportRowsSource &>(rows);
    for (src.first(); !src.eof(); src.next()) {
        // A row that would pass 280 mm starts a new page. The first page holds 48 rows (tops at 40
        // to 275) and the later ones 52 (20 to 275), so 500 rows take 10 pages.
        if (y + 5 > 280) {
            writer.newPage();
            y = 20;
        }
        const double q = src.value(2).toDouble(), pu = src.value(3).toDouble();
        // drawText at a point puts the baseline there, so the text sits 4 mm down in its 5 mm row.
        p.drawText(QPointF(10 * mm, (y + 4) * mm), src.value(0).toString());
        p.drawText(QPointF(35 * mm, (y + 4) * mm), src.value(1).toString());
        p.drawText(QPointF(120 * mm, (y + 4) * mm), QString::number(q));
        p.drawText(QPointF(140 * mm, (y + 4) * mm), QString::number(pu, 'f', 2));
        p.drawText(QPointF(170 * mm, (y + 4) * mm), QString::number(q * pu, 'f', 2));
        y += 5;
    }
    p.end();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when QApplication is built, so this must come first. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // Even reading, the engine writes into the file it opens (its transaction counters): a copy.
    const QString path = BenchFolder::copyTo(dir.path());
    if (path.isEmpty())
        return 1;
    QSqlDatabase db = BenchFolder::open(path, QStringLiteral("FBConnection"));
    // Counts on ten lines per document: 500 / 10 = 50 documents, 50001 to 50050, both ends
    // included by BETWEEN.
    const int firstDoc = 50001, lastDoc = firstDoc + kLines / 10 - 1;

    // The program's way: the query dataset reads the lines, the engine fills from them.
    const auto readLines = [&](ReportRowsSource &rows) {
        // A new query on each call, so the report and preview times include setting it up, while
        // the bare query is prepared once before the runs.
        TSQLQuery q;
        q.setSQL(QString::fromLatin1(kLinesSql));
        q.setPacketRecords(-1);
        q.ParamByName(QStringLiteral("FIRST"))->setAsInteger(firstDoc);
        q.ParamByName(QStringLiteral("LAST"))->setAsInteger(lastDoc);
        q.Open();
        const QList<TField *> &f = q.Fields();
        for (q.First(); !q.Eof(); q.Next())
            rows.addRow({f[0]->AsString(), f[1]->AsString(), f[2]->AsFloat(), f[3]->AsFloat()});
        return q.RecordCount();
    };
    QSqlQuery bare(db);
    bare.setForwardOnly(true);
    // The named parameters become positional ones, filled in the order of the text: FIRST, then
    // LAST.
    bare.prepare(QString::fromLatin1(kLinesSql)
                     .replace(QStringLiteral(":FIRST"), QStringLiteral("?"))
                     .replace(QStringLiteral(":LAST"), QStringLiteral("?")));

    QList<double> reportRuns, previewRuns, bareRuns;
    int pages = 0, lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        ReportRowsSource rows(
            {QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("QTE"), QStringLiteral("PUHT")});
        lines = readLines(rows);
        Report report;
        report.setTemplate(invoiceTemplate());
        report.setDataSource(QStringLiteral("Lignes"), &rows);
        report.setVariable(QStringLiteral("Numero"), 2024001);
        QString error;
        if (!report.exportToPdf(dir.filePath(QStringLiteral("report.pdf")), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        reportRuns << t.nsecsElapsed() / 1e6;
        pages = report.pageCount();

        // A preview: the lines read again, the same filling, then the first page drawn on screen.
        t.restart();
        ReportRowsSource again(
            {QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("QTE"), QStringLiteral("PUHT")});
        readLines(again);
        // The report keeps its template and variable from the export; only its rows are replaced,
        // so building the template is not in the preview time.
        report.setDataSource(QStringLiteral("Lignes"), &again);
        report.prepare();
        const QImage first = report.prepared().pageImage(0, 96);
        previewRuns << t.nsecsElapsed() / 1e6;
        Q_UNUSED(first);

        // Bare: the same SELECT, prepared once, and the lines painted onto a QPdfWriter.
        t.restart();
        ReportRowsSource plain(
            {QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("QTE"), QStringLiteral("PUHT")});
        // exec() resets the bind position, so each run fills the placeholders from the first one
        // again.
        bare.addBindValue(firstDoc);
        bare.addBindValue(lastDoc);
        bare.exec();
        while (bare.next())
            plain.addRow({bare.value(0), bare.value(1), bare.value(2), bare.value(3)});
        const double read = t.nsecsElapsed() / 1e6;
        // bareCost has its own timer, so the two parts are added: 12 ms of reading and 30 ms of
        // painting count as 42.
        bareRuns << read + bareCost(dir.filePath(QStringLiteral("bare.pdf")), plain);
    }
    const BenchStats::Stats r = BenchStats::of(reportRuns), p = BenchStats::of(previewRuns),
                            b = BenchStats::of(bareRuns);
    std::printf("report: %d lines read by the query, %d pages (two passes for TotalPages#), %d runs\n", lines,
                pages, kRuns);
    std::printf("  query + engine, written to PDF     : median %7.1f ms (min %7.1f, max %7.1f)\n", r.median,
                r.min, r.max);
    std::printf("  query + engine, first page shown   : median %7.1f ms (min %7.1f, max %7.1f)\n", p.median,
                p.min, p.max);
    std::printf("  bare SELECT + QPdfWriter, 500 lines: median %7.1f ms (min %7.1f, max %7.1f)\n", b.median,
                b.min, b.max);
    std::printf("  ratio engine/bare (medians)        : %8.2f\n", r.median / b.median);
    // Both medians must be under 1000; exactly 1000 is NOT MET. The verdict is only printed: the
    // exit code stays 0.
    std::printf("  budget 1000 ms                     : %s\n",
                r.median < 1000 && p.median < 1000 ? "met" : "NOT MET");
    return 0;
}
