#pragma once

#include "platform/report/PreparedReport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

// Exports of a prepared report to the files other programs open: a PDF document, a
// spreadsheet, a web page, a word-processor document, a dBase table, a text for a dot-matrix
// printer, or one picture per page. Every writer works from the filled pages, so that what is
// exported is what the preview shows.
namespace ReportExport
{

enum class Format { Pdf, Spreadsheet, Biff, Html, Rtf, Text, Dbf, Bmp, Jpeg, Gif, Tiff };

struct FormatInfo {
    Format format;
    QString caption;   // the preview's menu item
    QString extension; // with its dot
    QString filter;    // file dialog filter
    bool image = false;
};

// Every format, in the order the preview offers them.
const QList<FormatInfo> &formats();
const FormatInfo &info(Format format);

// Writes the report to fileName in the format. Pictures go one file per page: the name itself
// for a single page, the name followed by "-2", "-3"... before the extension for the next ones.
// A French message comes back on failure; no half-written file is left under the name.
bool write(const PreparedReport &report, Format format, const QString &fileName, QString *error = nullptr);
// The files write() makes for that name.
QStringList filesWritten(const PreparedReport &report, Format format, const QString &fileName);

// The pages read as a table, which the spreadsheet, the web page, the word-processor
// document, the text and the dBase table share: a column wherever texts begin at the same
// distance from the paper's left edge, a row wherever texts begin at the same height.
struct GridCell {
    QString text;
    QVariant value; // number or date when the text showed one alone
    bool bold = false;
    double size = 10; // points
    Qt::Alignment align = Qt::AlignLeft;
    const ReportPageItem *image = nullptr; // a picture standing in the cell
};

struct GridRow {
    int page = 0;
    double top = 0;        // mm
    bool data = false;     // printed by a data band
    QList<GridCell> cells; // one per column
};

struct Grid {
    QList<double> columnLeft;  // mm
    QList<double> columnWidth; // mm
    QList<GridRow> rows;       // pages one after the other
};

Grid grid(const PreparedReport &report);

// ---- A dot-matrix printer --------------------------------------------------------------------

// Prints the report's text straight on the dot-matrix printer of the print queue Printer: the
// pages as the text export writes them, in the printer's own characters (code page 850), sent
// raw through the workstation's print system ("lp"), so that the printer prints in its own
// font at its own speed. False with a French message when the queue did not take it.
bool printRaw(const PreparedReport &report, const QString &printer, QString *error = nullptr);

// ---- Sending by mail ---------------------------------------------------------------------

struct Mail {
    QString address; // may be empty: the mail program asks
    QString subject;
    QString body;
    Format format = Format::Pdf;
};

// A mail address as the mail program may be given it: one address, no blank, nothing that
// could read as an option of the program.
bool isMailAddress(const QString &address);

// Writes the report as an attachment in a folder of its own (the mail program reads it after
// this call returns) and opens a new message of the desktop's mail program with it: through
// "xdg-email" when the desktop has it, otherwise through a mailto: address. The report's
// texts reach the program as arguments, never through a shell. False with a French message
// when nothing could be opened.
bool sendByMail(const PreparedReport &report, const Mail &mail, const QString &baseName,
                QString *error = nullptr, QStringList *attachments = nullptr);

// How the desktop and the print system are reached; tests replace them. Each returns true when the desktop
// took it.
extern std::function<bool(const QString &program, const QStringList &arguments)> StartProgram;
extern std::function<bool(const QUrl &url)> OpenUrl;

} // namespace ReportExport
