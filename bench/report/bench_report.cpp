// A 500-line invoice filled from memory and written to PDF by the report engine, beside the
// bare cost of painting the same 500 lines of text straight onto a QPdfWriter.

#include "platform/report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

constexpr int kLines = 500;
constexpr int kRuns = 5;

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
    footer.objects << cell(QStringLiteral("pg"), 120, 70, QStringLiteral("Page [Page#] / [TotalPages#]"),
                           Qt::AlignRight);
    p.bands << title << cols << data << summary << footer;
    return t;
}

double bareCost(const QString &file, const ReportRowsSource &rows)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9);
    p.setFont(f);
    const double mm = 600 / 25.4;
    double y = 40;
    ReportRowsSource &src = const_cast<ReportRowsSource &>(rows);
    for (src.first(); !src.eof(); src.next()) {
        if (y + 5 > 280) {
            writer.newPage();
            y = 20;
        }
        const double q = src.value(2).toDouble(), pu = src.value(3).toDouble();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    ReportRowsSource rows(
        {QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("QTE"), QStringLiteral("PUHT")});
    for (int i = 1; i <= kLines; ++i)
        rows.addRow({QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Article de démonstration numéro %1").arg(i), 1 + i % 7,
                     10.0 + (i % 97) * 1.25});

    Report report;
    report.setTemplate(invoiceTemplate());
    report.setDataSource(QStringLiteral("Lignes"), &rows);
    report.setVariable(QStringLiteral("Numero"), 2024001);

    double bestReport = 1e9, bestPreview = 1e9, bestBare = 1e9;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!report.exportToPdf(dir.filePath(QStringLiteral("report.pdf")), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        bestReport = qMin(bestReport, t.nsecsElapsed() / 1e6);
        pages = report.pageCount();

        // A preview: the same filling, then the first page drawn on screen.
        t.restart();
        report.prepare();
        const QImage first = report.prepared().pageImage(0, 96);
        bestPreview = qMin(bestPreview, t.nsecsElapsed() / 1e6);
        Q_UNUSED(first);

        bestBare = qMin(bestBare, bareCost(dir.filePath(QStringLiteral("bare.pdf")), rows));
    }
    std::printf("report: %d lines, %d pages (two passes for TotalPages#), best of %d runs\n", kLines, pages,
                kRuns);
    std::printf("  engine, filled and written to PDF : %8.1f ms\n", bestReport);
    std::printf("  engine, filled and first page shown: %8.1f ms\n", bestPreview);
    std::printf("  bare QPdfWriter, same 500 lines    : %8.1f ms\n", bestBare);
    std::printf("  ratio engine/bare                  : %8.2f\n", bestReport / bestBare);
    std::printf("  budget 1000 ms                     : %s\n",
                bestReport < 1000 && bestPreview < 1000 ? "met" : "NOT MET");
    return 0;
}
