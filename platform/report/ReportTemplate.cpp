/*
 * Turns a report template into XML and back, along with the small lookups the template types need.
 * Reading goes from load through fromXml, which walks pages, bands and objects and hands each
 * object element to readObject; writing goes from save through toXml, which hands each object to
 * writeObject. The same words must be known on both sides, so the name functions come in pairs.
 * Writers leave out many values equal to the default that the reader supplies, so a default
 * changed on one side changes the meaning of files already saved. A template being read is built
 * apart and replaces the current one only once the whole text has parsed.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/Exceptions.h"
#include "platform/UserFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// The parser's own words are English: what it met, in French, and where.
QString XmlErrorInFrench(const QXmlStreamReader &Xml)
{
    // Each row pairs a piece of the parser's English message with the French phrase shown in its
    // place.
    struct Known {
        const char *english; // a part of the parser's message
        const char *french;
    };
    // The first part found wins: the more particular messages come first.
    static const Known known[] = {
        {"Premature end of document", "le fichier s'arrête avant la fin du modèle (il est coupé)"},
        {"Opening and ending tag mismatch", "une balise fermante ne correspond pas à la balise ouverte"},
        {"Extra content at end of document", "du texte suit la fin du modèle"},
        {"Start tag expected", "une balise ouvrante était attendue"},
        {"XML declaration not at start of document", "la déclaration XML n'est pas au début du fichier"},
        {"Invalid XML character", "un caractère interdit dans un fichier XML"},
        {"incorrectly encoded content", "un texte mal encodé"},
        {"Invalid character reference", "une référence de caractère invalide"},
        {"Recursive entity", "une entité qui se contient elle-même"},
        {"not declared", "un nom (entité ou préfixe) qui n'est pas déclaré"},
        {"unparsed entity", "une entité non analysable"},
        {"external entity", "une entité externe"},
        {"Invalid entity value", "une valeur d'entité invalide"},
        {"redefined", "un attribut donné deux fois"},
        {"not allowed in content", "la suite « ]]> » dans le texte"},
        {"ncoding", "un encodage inconnu ou non pris en charge"},
        {"XML version", "une version de XML non prise en charge"},
        {"Standalone", "une déclaration XML invalide"},
        {"XML declaration", "une déclaration XML invalide"},
        {"processing instruction", "une instruction de traitement invalide"},
        {"Expected character data", "du texte était attendu"},
        {"Expected", "un caractère inattendu"},
        {"Unexpected", "un caractère inattendu"},
        {"Invalid document", "un document XML invalide"},
    };
    // Stays empty until a row matches, which is how the fallback below knows that no phrase was
    // found.
    QString what;
    const QString english = Xml.errorString();
    // The test ignores case, so order matters: "Start tag expected" also contains "Expected", and
    // "XML declaration not at start of document" also contains "XML declaration". Moved below
    // those shorter rows, the particular phrases would never be reached.
    for (const Known &k : known)
        if (english.contains(QLatin1String(k.english), Qt::CaseInsensitive)) {
            // The phrases hold accented letters, so they are decoded as UTF-8, unlike the plain
            // ASCII search words.
            what = QString::fromUtf8(k.french);
            break;
        }
    // A message that matches no row, such as one reworded by another Qt, is still explained from
    // the parser's error code; codes without a phrase of their own count as XML that is not well
    // formed.
    if (what.isEmpty())
        what = Xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                   ? QStringLiteral("le fichier s'arrête avant la fin du modèle (il est coupé)")
               : Xml.error() == QXmlStreamReader::UnexpectedElementError
                   ? QStringLiteral("un élément inattendu")
                   : QStringLiteral("le texte n'est pas du XML bien formé");
    // The line is where the parser stopped, which can lie after the real mistake: a tag left open
    // is noticed only at the next closing tag that does not fit.
    return QStringLiteral("%1 (ligne %2)").arg(what).arg(Xml.lineNumber());
}

// One row per band type: the word stored in template files, then the French caption for display.
// The stored word must stay stable for saved templates to load; the caption can change freely.
struct BandTypeName {
    ReportBandType type;
    const char *name;
    const char *caption;
};

// The three band lookups below all search this table. A band type without a row here would be
// written with an empty type attribute, and fromXml refuses a template whose band type it does not
// know.
const BandTypeName kBandTypes[] = {
    {ReportBandType::ReportTitle, "reportTitle", "Titre de l'état"},
    {ReportBandType::PageHeader, "pageHeader", "En-tête de page"},
    {ReportBandType::ColumnHeader, "columnHeader", "En-tête de colonnes"},
    {ReportBandType::GroupHeader, "groupHeader", "En-tête de groupe"},
    {ReportBandType::MasterData, "masterData", "Données principales"},
    {ReportBandType::DetailData, "detailData", "Données de détail"},
    {ReportBandType::GroupFooter, "groupFooter", "Pied de groupe"},
    {ReportBandType::ColumnFooter, "columnFooter", "Pied de colonnes"},
    {ReportBandType::Summary, "summary", "Récapitulatif"},
    {ReportBandType::PageFooter, "pageFooter", "Pied de page"},
};

// Ten significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3, and
// 215.9 stays 215.9. The decimal sign is a point whatever the user's locale, as readDouble
// expects.
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// A missing, empty or unreadable number gives def without reporting an error. The text must use a
// decimal point: "12.5" reads as 12.5, while "12,5" falls back to def.
double readDouble(const QXmlStreamAttributes &a, const char *name, double def)
{
    const QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty())
        return def;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : def;
}

// Only a missing or empty attribute gives def. Once a value is there, whatever is not true, 1 or
// yes in some letter case counts as false, even when def is true: visible="on" hides the object.
bool readBool(const QXmlStreamAttributes &a, const char *name, bool def)
{
    const QString v = a.value(QLatin1String(name)).toString().toLower();
    if (v.isEmpty())
        return def;
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
}

// Here an attribute that is present but empty wins over def, unlike in readDouble and readBool:
// font="" gives an empty family, not the default one.
QString readString(const QXmlStreamAttributes &a, const char *name, const QString &def = QString())
{
    return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
}

// The flags are tested in turn and the first match names the alignment; with none of the three set
// the answer is left, the same default as in readAlign.
QString alignName(Qt::Alignment al)
{
    if (al & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (al & Qt::AlignRight)
        return QStringLiteral("right");
    if (al & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

QString valignName(Qt::Alignment al)
{
    if (al & Qt::AlignVCenter)
        return QStringLiteral("center");
    if (al & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("top");
}

// The result holds exactly one horizontal and one vertical flag. Missing or unknown words become
// left and top, so an object without these attributes still gets a complete alignment.
Qt::Alignment readAlign(const QXmlStreamAttributes &a)
{
    Qt::Alignment al;
    const QString h = readString(a, "halign", QStringLiteral("left")).toLower();
    if (h == QLatin1String("center"))
        al |= Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        al |= Qt::AlignRight;
    else if (h == QLatin1String("justify"))
        al |= Qt::AlignJustify;
    else
        al |= Qt::AlignLeft;
    const QString v = readString(a, "valign", QStringLiteral("top")).toLower();
    if (v == QLatin1String("center"))
        al |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        al |= Qt::AlignBottom;
    else
        al |= Qt::AlignTop;
    return al;
}

// Gives the form that readFrame takes apart: "all" for four sides, otherwise the sides joined by
// commas, so left and bottom give "left,bottom".
QString frameText(const ReportFrame &f)
{
    if (f.left && f.top && f.right && f.bottom)
        return QStringLiteral("all");
    QStringList sides;
    if (f.left)
        sides << QStringLiteral("left");
    if (f.top)
        sides << QStringLiteral("top");
    if (f.right)
        sides << QStringLiteral("right");
    if (f.bottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(','));
}

// Sides are only switched on here, never off, so the frame passed in should start with none set.
// Width and colour keep the values they came with when their attributes are missing.
void readFrame(const QXmlStreamAttributes &a, ReportFrame *f)
{
    const QString sides = readString(a, "frame").toLower();
    if (sides == QLatin1String("all")) {
        f->setAll(true);
    } else {
        const QStringList parts = sides.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Blanks around a side and words that name no side are tolerated: "left, bottom, middle"
        // sets left and bottom.
        for (const QString &p : parts) {
            const QString s = p.trimmed();
            if (s == QLatin1String("left"))
                f->left = true;
            else if (s == QLatin1String("top"))
                f->top = true;
            else if (s == QLatin1String("right"))
                f->right = true;
            else if (s == QLatin1String("bottom"))
                f->bottom = true;
        }
    }
    f->width = readDouble(a, "frameWidth", f->width);
    const QString c = readString(a, "frameColor");
    if (!c.isEmpty())
        f->color = QColor(c);
}

// None has no word of its own: writeObject leaves the attribute out for it, and formatKindFromName
// turns the missing word back into None.
const char *formatKindName(ReportFormat::Kind k)
{
    switch (k) {
    case ReportFormat::Number:
        return "number";
    case ReportFormat::Date:
        return "date";
    case ReportFormat::Text:
        return "text";
    case ReportFormat::None:
        break;
    }
    return "";
}

// An unknown word gives None, so the object loads without a format instead of making the template
// fail.
ReportFormat::Kind formatKindFromName(const QString &n)
{
    const QString l = n.toLower();
    if (l == QLatin1String("number"))
        return ReportFormat::Number;
    if (l == QLatin1String("date"))
        return ReportFormat::Date;
    if (l == QLatin1String("text"))
        return ReportFormat::Text;
    return ReportFormat::None;
}

// Element names must match exactly, letter case included, unlike the words inside attributes. On
// false, *t is left unset and the caller must skip the element. The words are those
// reportObjectTypeName writes.
bool objectTypeFromElement(QStringView n, ReportObjectType *t)
{
    if (n == QLatin1String("text"))
        *t = ReportObjectType::Text;
    else if (n == QLatin1String("picture"))
        *t = ReportObjectType::Picture;
    else if (n == QLatin1String("line"))
        *t = ReportObjectType::Line;
    else if (n == QLatin1String("rectangle"))
        *t = ReportObjectType::Rectangle;
    else if (n == QLatin1String("barcode"))
        *t = ReportObjectType::Barcode;
    else
        return false;
    return true;
}

// Expects the reader on the object's start tag. Each attribute is looked up whatever the object
// type, and a missing one leaves the default, so an attribute that does not suit the type does no
// harm. Attributes are taken first because reading the text moves the reader on.
ReportObject readObject(QXmlStreamReader &xml, ReportObjectType type)
{
    ReportObject o;
    o.type = type;
    const QXmlStreamAttributes a = xml.attributes();
    o.name = readString(a, "name");
    o.rect = QRectF(readDouble(a, "left", 0), readDouble(a, "top", 0), readDouble(a, "width", 0),
                    readDouble(a, "height", 0));
    o.visible = readBool(a, "visible", true);
    o.fontFamily = readString(a, "font", o.fontFamily);
    o.fontSize = readDouble(a, "size", o.fontSize);
    const QString style = readString(a, "style").toLower();
    // The style is searched for words rather than split, so "bold,italic" and "bold italic" both
    // set the two flags.
    o.bold = style.contains(QLatin1String("bold"));
    o.italic = style.contains(QLatin1String("italic"));
    o.underline = style.contains(QLatin1String("underline"));
    o.align = readAlign(a);
    o.wordWrap = readBool(a, "wordWrap", true);
    o.stretch = readBool(a, "stretch", false);
    o.format.kind = formatKindFromName(readString(a, "format"));
    o.format.pattern = readString(a, "formatPattern");
    // The colour is replaced only when one is given; building a QColor from an empty name would
    // put an invalid colour over the default. The frame, fill and line colours follow the same
    // rule.
    const QString color = readString(a, "color");
    if (!color.isEmpty())
        o.textColor = QColor(color);
    readFrame(a, &o.frame);
    const QString fill = readString(a, "fill");
    if (!fill.isEmpty())
        o.fill = QColor(fill);
    o.lineWidth = readDouble(a, "lineWidth", o.lineWidth);
    const QString lineColor = readString(a, "lineColor");
    if (!lineColor.isEmpty())
        o.lineColor = QColor(lineColor);
    o.picture = readString(a, "source");
    o.keepAspect = readBool(a, "keepAspect", true);
    o.barType = reportBarcodeTypeFromName(readString(a, "barType", QStringLiteral("code128")));
    o.showText = readBool(a, "showText", true);
    o.onBeforePrint = readString(a, "onBeforePrint");
    // The element's own text is the object's text, kept as written (line breaks included).
    o.text = xml.readElementText(QXmlStreamReader::SkipChildElements);
    // Reading the text has moved the reader to the object's end tag, which is where the band's
    // loop in fromXml needs it to find the next object. Elements nested inside the object are
    // dropped with their text.
    return o;
}

// Writes only the attributes that matter to the object's type, mostly leaving out those that
// readObject would fill in by itself. All attributes must come before the text, since the XML
// writer can add none once the element has content.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(reportObjectTypeName(o.type));
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("left"), num(o.rect.left()));
    w.writeAttribute(QStringLiteral("top"), num(o.rect.top()));
    w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
    w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
    if (!o.visible)
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
    // A barcode carries text too, so it shares the font, style, colour and element text with text
    // objects.
    const bool hasText = o.type == ReportObjectType::Text || o.type == ReportObjectType::Barcode;
    if (hasText) {
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
        QStringList style;
        if (o.bold)
            style << QStringLiteral("bold");
        if (o.italic)
            style << QStringLiteral("italic");
        if (o.underline)
            style << QStringLiteral("underline");
        if (!style.isEmpty())
            w.writeAttribute(QStringLiteral("style"), style.join(QLatin1Char(',')));
        // Black is left out of the file, which holds only while black is also the colour a new
        // ReportObject starts with. The same goes for the frame and line colours below.
        if (o.textColor != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("color"), o.textColor.name());
    }
    if (o.type == ReportObjectType::Text) {
        w.writeAttribute(QStringLiteral("halign"), alignName(o.align));
        w.writeAttribute(QStringLiteral("valign"), valignName(o.align));
        if (!o.wordWrap)
            w.writeAttribute(QStringLiteral("wordWrap"), QStringLiteral("false"));
        if (o.stretch)
            w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("true"));
        // The pattern travels with its kind: an object whose kind is None is saved without its
        // pattern.
        if (o.format.kind != ReportFormat::None) {
            w.writeAttribute(QStringLiteral("format"), QLatin1String(formatKindName(o.format.kind)));
            w.writeAttribute(QStringLiteral("formatPattern"), o.format.pattern);
        }
    }
    // Width and colour are written only when at least one side is drawn; a frame without sides
    // comes back with the default ones.
    if (o.frame.any()) {
        w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
        w.writeAttribute(QStringLiteral("frameWidth"), num(o.frame.width));
        if (o.frame.color != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("frameColor"), o.frame.color.name());
    }
    // An invalid colour means no fill, and nothing is written. The form with alpha keeps
    // transparency: a half transparent white is saved as #80ffffff, where the plain form would
    // give #ffffff.
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name(QColor::HexArgb));
    if (o.type == ReportObjectType::Line || o.type == ReportObjectType::Rectangle) {
        w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
        if (o.lineColor != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("lineColor"), o.lineColor.name());
    }
    if (o.type == ReportObjectType::Picture) {
        w.writeAttribute(QStringLiteral("source"), o.picture);
        if (!o.keepAspect)
            w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("false"));
    }
    if (o.type == ReportObjectType::Barcode) {
        w.writeAttribute(QStringLiteral("barType"), reportBarcodeTypeName(o.barType));
        if (!o.showText)
            w.writeAttribute(QStringLiteral("showText"), QStringLiteral("false"));
    }
    if (!o.onBeforePrint.isEmpty())
        w.writeAttribute(QStringLiteral("onBeforePrint"), o.onBeforePrint);
    // Special characters such as < and & are escaped here, and the parser restores them on
    // reading.
    if (hasText && !o.text.isEmpty())
        w.writeCharacters(o.text);
    w.writeEndElement();
}

} // namespace

// Gives the word for the file, or an empty string for a type the table does not hold.
QString reportBandTypeName(ReportBandType type)
{
    for (const BandTypeName &b : kBandTypes)
        if (b.type == type)
            return QLatin1String(b.name);
    return QString();
}

// Letter case is ignored, so "PageHeader" is found as well as "pageHeader". When the name is
// unknown, *type keeps its former value and the result must be checked, as fromXml does.
bool reportBandTypeFromName(const QString &name, ReportBandType *type)
{
    for (const BandTypeName &b : kBandTypes) {
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            *type = b.type;
            return true;
        }
    }
    return false;
}

// The caption is decoded as UTF-8 because of its accents; it is for display and cannot be turned
// back into a type here.
QString reportBandTypeCaption(ReportBandType type)
{
    for (const BandTypeName &b : kBandTypes)
        if (b.type == type)
            return QString::fromUtf8(b.caption);
    return QString();
}

// The word becomes the element's name in the file, so each one needs its counterpart in
// objectTypeFromElement, or the objects of that type would be skipped on loading.
QString reportObjectTypeName(ReportObjectType type)
{
    switch (type) {
    case ReportObjectType::Text:
        return QStringLiteral("text");
    case ReportObjectType::Picture:
        return QStringLiteral("picture");
    case ReportObjectType::Line:
        return QStringLiteral("line");
    case ReportObjectType::Rectangle:
        return QStringLiteral("rectangle");
    case ReportObjectType::Barcode:
        return QStringLiteral("barcode");
    }
    return QString();
}

// Code 128 serves as the fallback in both directions: it is the name given for a value outside the
// other cases, and the type given for a name not known.
QString reportBarcodeTypeName(ReportBarcodeType type)
{
    switch (type) {
    case ReportBarcodeType::Ean8:
        return QStringLiteral("ean8");
    case ReportBarcodeType::Ean13:
        return QStringLiteral("ean13");
    case ReportBarcodeType::Auto:
        return QStringLiteral("auto");
    case ReportBarcodeType::Code128:
        break;
    }
    return QStringLiteral("code128");
}

// An unknown or empty name gives Code 128 without an error, so a caller cannot tell a misspelt
// name from a real "code128".
ReportBarcodeType reportBarcodeTypeFromName(const QString &name)
{
    const QString l = name.toLower();
    if (l == QLatin1String("ean8"))
        return ReportBarcodeType::Ean8;
    if (l == QLatin1String("ean13"))
        return ReportBarcodeType::Ean13;
    if (l == QLatin1String("auto"))
        return ReportBarcodeType::Auto;
    return ReportBarcodeType::Code128;
}

// Returns the first match, ignoring letter case, or -1. Only this band is searched, and an empty
// name finds the first unnamed object.
int ReportBand::indexOfObject(const QString &objectName) const
{
    for (int i = 0; i < objects.size(); ++i)
        if (objects[i].name.compare(objectName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The paper's width and height are kept as for an upright sheet and swapped only here: A4 in
// landscape is stored as 210 by 297 and gives 297 by 210. Layout code should use this size, not
// the two fields.
QSizeF ReportPage::size() const
{
    return landscape ? QSizeF(paperHeight, paperWidth) : QSizeF(paperWidth, paperHeight);
}

// A known name sets both the name and the size in millimetres. An unknown one is kept as the
// page's paper name while the size stays as it was, so a custom format can bring its own measures.
void ReportPage::setPaper(const QString &paperName)
{
    struct Paper {
        const char *name;
        double w, h;
    };
    static const Paper papers[] = {
        {"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"Letter", 215.9, 279.4}, {"A6", 105, 148}};
    paper = paperName;
    for (const Paper &p : papers) {
        if (paperName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            // Takes the table's spelling, so "a4" is stored as "A4".
            paper = QLatin1String(p.name);
            paperWidth = p.w;
            paperHeight = p.h;
            return;
        }
    }
}

int ReportPage::indexOfBand(const QString &bandName) const
{
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].name.compare(bandName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Starts with one default page, as fromXml does for a file without pages, so code that looks at
// the first page finds one.
ReportTemplate ReportTemplate::blank()
{
    ReportTemplate t;
    t.pages.append(ReportPage());
    return t;
}

// Collects the names of all objects on all pages, in lower case because lookups ignore case, then
// takes the lowest free number. With Text1, text2 and Text4 in use, the prefix "Text" gives Text3:
// gaps are filled again.
QString ReportTemplate::uniqueObjectName(const QString &prefix) const
{
    QSet<QString> used;
    for (const ReportPage &p : pages)
        for (const ReportBand &b : p.bands)
            for (const ReportObject &o : b.objects)
                used.insert(o.name.toLower());
    for (int i = 1;; ++i) {
        const QString n = prefix + QString::number(i);
        if (!used.contains(n.toLower()))
            return n;
    }
}

// Works like uniqueObjectName but looks at band names only, so a band and an object may end up
// with the same name.
QString ReportTemplate::uniqueBandName(const QString &prefix) const
{
    QSet<QString> used;
    for (const ReportPage &p : pages)
        for (const ReportBand &b : p.bands)
            used.insert(b.name.toLower());
    for (int i = 1;; ++i) {
        const QString n = prefix + QString::number(i);
        if (!used.contains(n.toLower()))
            return n;
    }
}

// On failure the template keeps its former content, since fromXml changes it only on success. The
// message is in French and ready to show; error may be null.
bool ReportTemplate::load(const QString &fileName, QString *error)
{
    // Far above any real template (pictures included): a bigger file would be read whole
    // before being found wrong.
    constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    QString text;
    try {
        text = ReadUserText(fileName, MaxBytes);
    } catch (const Exception &e) {
        // Passing both values to a single arg call fills the two places at once, so a file name
        // that itself contains "%2" is not filled in by mistake.
        if (error)
            *error = QStringLiteral("Impossible d'ouvrir le modèle d'impression « %1 » : %2")
                         .arg(QFileInfo(fileName).fileName(), e.Message);
        return false;
    }
    QString why;
    if (!fromXml(text, &why)) {
        if (error)
            *error = QStringLiteral("Le modèle d'impression « %1 » est illisible : %2")
                         .arg(QFileInfo(fileName).fileName(), why);
        return false;
    }
    // A template without a name takes that of its file, losing only the last extension:
    // "facture.v2.xml" gives "facture.v2".
    if (name.isEmpty())
        name = QFileInfo(fileName).completeBaseName();
    return true;
}

bool ReportTemplate::save(const QString &fileName, QString *error) const
{
    // Written through a temporary file so that a failed save never leaves half a template.
    QSaveFile f(fileName);
    // The order counts: the target file is replaced only by commit, reached only after a
    // successful open and write. If an earlier step fails, the temporary file is dropped and the
    // former template stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'enregistrer le modèle d'impression « %1 » : %2")
                         .arg(QFileInfo(fileName).fileName(), f.errorString());
        return false;
    }
    return true;
}

// Walks the XML once, in the order it comes. Unknown elements are skipped and odd attribute values
// fall back to defaults, but a wrong root, an unknown band type or malformed XML makes the whole
// reading fail.
bool ReportTemplate::fromXml(const QString &data, QString *error)
{
    // Everything is read into this copy, so an error halfway leaves the caller's template
    // untouched.
    ReportTemplate t;
    // The text is decoded already: an encoding its declaration names is not applied again.
    QXmlStreamReader xml(data);
    // An empty text or one broken before its first tag also ends here, and so gets this message
    // rather than the parser's.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        if (error)
            *error = QStringLiteral("ce n'est pas un modèle d'impression");
        return false;
    }
    {
        const QXmlStreamAttributes a = xml.attributes();
        t.name = readString(a, "name");
        t.onGetValue = readString(a, "onGetValue");
        t.doublePass = readBool(a, "doublePass", false);
    }
    // Each branch must consume its element up to the end tag. The loop stops at the first end tag
    // it meets, so an element left half read would end it early and lose what follows.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("variables")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("variable")) {
                    ReportVariable v;
                    v.name = readString(xml.attributes(), "name");
                    v.expression = readString(xml.attributes(), "expression");
                    // A variable without a name is dropped without an error.
                    if (!v.name.isEmpty())
                        t.variables.append(v);
                }
                // Needed for a known variable too: only its attributes were read, and the reader
                // still has to pass its end tag.
                xml.skipCurrentElement();
            }
        } else if (xml.name() == QLatin1String("script")) {
            // A child element inside the script is a parse error, caught by the check at the end;
            // toXml writes the script as CDATA, so its < signs are not taken for tags.
            t.script = xml.readElementText();
        } else if (xml.name() == QLatin1String("page")) {
            ReportPage p;
            const QXmlStreamAttributes a = xml.attributes();
            p.name = readString(a, "name", p.name);
            // The paper comes first because it supplies the size that the two attributes may then
            // override: paper="A5" with width="150" gives 150 by 210, keeping the A5 height.
            p.setPaper(readString(a, "paper", QStringLiteral("A4")));
            p.paperWidth = readDouble(a, "width", p.paperWidth);
            p.paperHeight = readDouble(a, "height", p.paperHeight);
            p.landscape =
                readString(a, "orientation").compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
            p.marginLeft = readDouble(a, "marginLeft", p.marginLeft);
            p.marginTop = readDouble(a, "marginTop", p.marginTop);
            p.marginRight = readDouble(a, "marginRight", p.marginRight);
            p.marginBottom = readDouble(a, "marginBottom", p.marginBottom);
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("band")) {
                    xml.skipCurrentElement();
                    continue;
                }
                ReportBand b;
                const QXmlStreamAttributes ba = xml.attributes();
                const QString typeName = readString(ba, "type");
                // Unlike an unknown element, an unknown band type refuses the whole template,
                // instead of loading it with a band silently missing.
                if (!reportBandTypeFromName(typeName, &b.type)) {
                    if (error)
                        *error = QStringLiteral("type de bande inconnu « %1 » (ligne %2)")
                                     .arg(typeName)
                                     .arg(xml.lineNumber());
                    return false;
                }
                b.name = readString(ba, "name");
                b.height = readDouble(ba, "height", b.height);
                b.dataset = readString(ba, "dataset");
                b.condition = readString(ba, "condition");
                b.groupHeader = readString(ba, "groupHeader");
                b.linkFields = readString(ba, "linkFields");
                b.keepTogether = readBool(ba, "keepTogether", false);
                b.startNewPage = readBool(ba, "startNewPage", false);
                b.printIfEmpty = readBool(ba, "printIfEmpty", false);
                b.printOnFirstPage = readBool(ba, "printOnFirstPage", true);
                b.autoColumns = readBool(ba, "autoColumns", false);
                // Counts are read as numbers with decimals, cut to whole ones and then bounded:
                // columns="2.9" gives 2, and "0" or "-3" gives 1, so later divisions by the column
                // count cannot meet zero. The row count is held at 0 or more in the same way.
                b.columns = qMax(1, int(readDouble(ba, "columns", 1)));
                b.columnGap = readDouble(ba, "columnGap", 0);
                b.rowCount = qMax(0, int(readDouble(ba, "rowCount", 0)));
                b.onBeforePrint = readString(ba, "onBeforePrint");
                while (xml.readNextStartElement()) {
                    ReportObjectType ot;
                    if (objectTypeFromElement(xml.name(), &ot))
                        b.objects.append(readObject(xml, ot));
                    else
                        xml.skipCurrentElement();
                }
                p.bands.append(b);
            }
            t.pages.append(p);
        } else {
            xml.skipCurrentElement();
        }
    }
    // A parse error makes each of the nested loops stop as if its element had ended, so it shows
    // only here. Without this test a file cut short would load as a shorter template.
    if (xml.hasError()) {
        if (error)
            *error = XmlErrorInFrench(xml);
        return false;
    }
    // Keeps the rule that a loaded template has at least one page.
    if (t.pages.isEmpty())
        t.pages.append(ReportPage());
    *this = t;
    return true;
}

// Builds the text that fromXml reads, in UTF-8. Optional values are written only when they differ
// from what fromXml assumes, which keeps files short; a new field needs a line here and one there,
// with the same default.
QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), name);
    if (!onGetValue.isEmpty())
        w.writeAttribute(QStringLiteral("onGetValue"), onGetValue);
    if (doublePass)
        w.writeAttribute(QStringLiteral("doublePass"), QStringLiteral("true"));
    if (!variables.isEmpty()) {
        w.writeStartElement(QStringLiteral("variables"));
        for (const ReportVariable &v : variables) {
            w.writeStartElement(QStringLiteral("variable"));
            w.writeAttribute(QStringLiteral("name"), v.name);
            w.writeAttribute(QStringLiteral("expression"), v.expression);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!script.isEmpty()) {
        w.writeStartElement(QStringLiteral("script"));
        // CDATA keeps the script readable in the file, with < and & as typed. Qt splits a "]]>"
        // found in the script over two sections, and reading joins them again.
        w.writeCDATA(script);
        w.writeEndElement();
    }
    for (const ReportPage &p : pages) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("name"), p.name);
        // The size is written along with the paper's name, so a page whose measures differ from
        // the named format, or whose format is not in setPaper's table, comes back as it was.
        w.writeAttribute(QStringLiteral("paper"), p.paper);
        w.writeAttribute(QStringLiteral("width"), num(p.paperWidth));
        w.writeAttribute(QStringLiteral("height"), num(p.paperHeight));
        // Width and height above stay those of the upright sheet; the orientation alone says that
        // the page is turned. Writing the swapped size would turn the page twice.
        w.writeAttribute(QStringLiteral("orientation"),
                         p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("marginLeft"), num(p.marginLeft));
        w.writeAttribute(QStringLiteral("marginTop"), num(p.marginTop));
        w.writeAttribute(QStringLiteral("marginRight"), num(p.marginRight));
        w.writeAttribute(QStringLiteral("marginBottom"), num(p.marginBottom));
        for (const ReportBand &b : p.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("type"), reportBandTypeName(b.type));
            w.writeAttribute(QStringLiteral("name"), b.name);
            w.writeAttribute(QStringLiteral("height"), num(b.height));
            if (!b.dataset.isEmpty())
                w.writeAttribute(QStringLiteral("dataset"), b.dataset);
            if (!b.condition.isEmpty())
                w.writeAttribute(QStringLiteral("condition"), b.condition);
            if (!b.groupHeader.isEmpty())
                w.writeAttribute(QStringLiteral("groupHeader"), b.groupHeader);
            if (!b.linkFields.isEmpty())
                w.writeAttribute(QStringLiteral("linkFields"), b.linkFields);
            if (b.keepTogether)
                w.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("true"));
            if (b.startNewPage)
                w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("true"));
            if (b.printIfEmpty)
                w.writeAttribute(QStringLiteral("printIfEmpty"), QStringLiteral("true"));
            // The reverse of its neighbours: the default is true, so only false is written.
            if (!b.printOnFirstPage)
                w.writeAttribute(QStringLiteral("printOnFirstPage"), QStringLiteral("false"));
            if (b.autoColumns)
                w.writeAttribute(QStringLiteral("autoColumns"), QStringLiteral("true"));
            // The gap means something only between columns, so a band with a single column loses
            // it on saving and reads back 0.
            if (b.columns > 1) {
                w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
                w.writeAttribute(QStringLiteral("columnGap"), num(b.columnGap));
            }
            if (b.rowCount > 0)
                w.writeAttribute(QStringLiteral("rowCount"), QString::number(b.rowCount));
            if (!b.onBeforePrint.isEmpty())
                w.writeAttribute(QStringLiteral("onBeforePrint"), b.onBeforePrint);
            // Objects are written in list order and appended in file order on reading, so their
            // order in the band survives a save.
            for (const ReportObject &o : b.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}
