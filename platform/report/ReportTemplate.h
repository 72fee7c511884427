#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The in-memory form of a ".fr3" template. Every length is in millimetres; an object's
// rectangle is relative to the top-left corner of its band.

enum class ReportBandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    ColumnFooter,
    Summary,
    PageFooter,
};

enum class ReportObjectType { Text, Picture, Line, Rectangle, Barcode };

enum class ReportBarcodeType { Code128, Ean8, Ean13, Auto };

struct ReportFrame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
};

// How the values of a text's [expressions] are written.
struct ReportFormat {
    enum Kind { None, Number, Date, Text };
    Kind kind = None;
    // Number: "#,##0.00" style (',' groups thousands, '.' marks the decimals);
    // Date: "dd/mm/yyyy hh:nn:ss" style; Text: a QString::arg pattern such as "N° %1".
    QString pattern;
};

struct ReportObject {
    ReportObjectType type = ReportObjectType::Text;
    QString name;
    QRectF rect; // mm, relative to the band
    bool visible = true;

    // Text (and the caption of a barcode)
    QString text;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool stretch = false; // grows downward, and its band with it, to show every line
    ReportFormat format;
    QColor textColor = Qt::black;

    // Every kind
    ReportFrame frame;
    QColor fill;            // invalid: transparent
    double lineWidth = 0.2; // mm, for lines and rectangles
    QColor lineColor = Qt::black;

    // Picture: a file (relative to the template's folder) or an [expression] giving a
    // file name or the bytes of a blob field.
    QString picture;
    bool keepAspect = true;

    // Barcode: its value is `text` expanded like a text object.
    ReportBarcodeType barType = ReportBarcodeType::Code128;
    bool showText = true;

    QString onBeforePrint; // name of a script function called with the object's state
};

struct ReportBand {
    ReportBandType type = ReportBandType::MasterData;
    QString name;
    double height = 10;  // mm
    QString dataset;     // data bands: the dataset's user name
    QString condition;   // group headers: the expression whose change starts a new group
    QString groupHeader; // group footers: the header they close (default: paired by position)
    QString linkFields;  // detail bands: "DETAILFIELD=MASTERFIELD;..." keeps the master's rows
    bool keepTogether = false;
    bool startNewPage = false;
    bool printIfEmpty = false;
    bool printOnFirstPage = true; // page header and footer
    bool autoColumns = false;     // column header / data bands: one cell per field of `dataset`
    int columns = 1;              // data bands: records side by side
    double columnGap = 0;
    int rowCount = 0; // data band without dataset: printed that many times
    QString onBeforePrint;
    QList<ReportObject> objects;

    bool isData() const { return type == ReportBandType::MasterData || type == ReportBandType::DetailData; }
    int indexOfObject(const QString &objectName) const;
};

struct ReportPage {
    QString name = QStringLiteral("Page1");
    QString paper = QStringLiteral("A4"); // A4, A5, A3, Letter, or Custom
    double paperWidth = 210;              // portrait dimensions
    double paperHeight = 297;
    bool landscape = false;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    QList<ReportBand> bands;

    QSizeF size() const; // with the orientation applied
    double printableWidth() const { return size().width() - marginLeft - marginRight; }
    void setPaper(const QString &paperName); // known names set the dimensions
    int indexOfBand(const QString &bandName) const;
};

struct ReportVariable {
    QString name;
    QString expression; // evaluated when the variable is read, unless the program set a value
};

class ReportTemplate
{
public:
    QString name;
    QString script;          // JavaScript run once before the report is filled
    QString onGetValue;      // script function asked for names nothing else knows
    bool doublePass = false; // forced; a template that shows [TotalPages#] gets two passes anyway
    QList<ReportVariable> variables;
    QList<ReportPage> pages;

    // Reading refuses a file that is not one of our templates with a French message.
    bool load(const QString &fileName, QString *error = nullptr);
    bool save(const QString &fileName, QString *error = nullptr) const;
    // From the template's text (decoded already); a refusal in French, with the line.
    bool fromXml(const QString &xml, QString *error = nullptr);
    QByteArray toXml() const;

    // A4 portrait page with nothing on it.
    static ReportTemplate blank();

    // Every object name of the template; a new object gets the first free "<prefix>N".
    QString uniqueObjectName(const QString &prefix) const;
    QString uniqueBandName(const QString &prefix) const;
};

QString reportBandTypeName(ReportBandType type); // XML name, e.g. "masterData"
bool reportBandTypeFromName(const QString &name, ReportBandType *type);
QString reportBandTypeCaption(ReportBandType type); // French caption for the designer
QString reportObjectTypeName(ReportObjectType type);
QString reportBarcodeTypeName(ReportBarcodeType type);
ReportBarcodeType reportBarcodeTypeFromName(const QString &name);
