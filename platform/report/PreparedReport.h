#pragma once

#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPainter;
class QPrinter;

// One drawn thing of a filled page, placed in millimetres from the paper's top-left corner.
// Texts are already broken into lines, so that every device draws the same lines.
struct ReportPageItem {
    enum Kind { Text, Line, Rectangle, Image, Barcode };
    Kind kind = Text;
    QRectF rect; // mm

    QStringList lines;
    QFont font; // point size: the printed size
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm
    double padding = 0;    // mm, left and right

    ReportFrame frame;
    QColor fill;
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    QPointF from, to; // lines, mm

    QImage image;
    bool keepAspect = true;

    QString modules; // barcodes: '1' bar, '0' space
    bool showText = true;

    // Texts made of one [expression] alone keep its value (numbers, dates), so that a
    // spreadsheet gets numbers it can add up rather than their printed form.
    QVariant value;
    int bandType = -1; // the ReportBandType of the band that printed it
};

// A heading of the preview's outline: a group header's text and where it printed.
struct ReportOutlineEntry {
    QString text;
    int level = 0; // 0: the outermost group
    int page = 0;  // 0-based
    double y = 0;  // mm from the paper's top
};

struct PreparedPage {
    QSizeF size = QSizeF(210, 297); // mm, orientation applied
    QList<ReportPageItem> items;

    // Every text of the page, top to bottom (tests, searches).
    QStringList texts() const;
};

// The filled report: pages ready to draw on any device.
class PreparedReport
{
public:
    QList<PreparedPage> pages;
    QList<ReportOutlineEntry> outline; // in print order

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }

    // Draws one page with its top-left corner at the painter's origin, at the device's
    // resolution (or the one given, in pixels per millimetre).
    void paintPage(QPainter *painter, int page) const;
    void paintPage(QPainter *painter, int page, double pxPerMmX, double pxPerMmY) const;

    // Renders a page into an image at the given resolution (dots per inch), white paper.
    QImage pageImage(int page, double dpi = 96) const;

    // Writes every page to a PDF file; a French message on failure.
    bool exportToPdf(const QString &fileName, QString *error = nullptr) const;

    // Paints every page (or the printer's page range) on a printer already set up; each
    // page takes its own size. `over` draws on each page after it (the preview's marks).
    void printOn(QPrinter *printer, const std::function<void(QPainter *, int page)> &over = {}) const;

    // A prepared report kept in a file of its own, to be shown again later without the data
    // it was filled from (see PreparedReport.cpp for the layout). A French message on failure;
    // a failed load leaves this report as it was.
    bool save(const QString &fileName, QString *error = nullptr) const;
    bool load(const QString &fileName, QString *error = nullptr);
};

// Text measurement shared by the filling and the designer: millimetres at a fixed high
// resolution so that the lines found are the lines drawn.
namespace ReportTextMetrics
{
QFont font(const ReportObject &object);
double lineHeight(const QFont &font);                     // mm
double ascent(const QFont &font);                         // mm
double textWidth(const QFont &font, const QString &text); // mm
// Breaks the text into the lines that fit the width (word wrap), or at its line breaks only.
QStringList breakLines(const QFont &font, const QString &text, double width, bool wordWrap);
inline constexpr double Padding = 0.5;    // mm, left and right of a text
inline constexpr double PaddingTop = 0.3; // mm, above and below
} // namespace ReportTextMetrics
