/*
 * Lets the operator format text in a memo bound to a database field, with one floating toolbar
 * shared by all editors. An editor that gets the focus creates the toolbar if needed, makes itself
 * its Editor and shows it; SelectionChange then copies the format at the caret into the buttons. A
 * toolbar handler first calls PrepareEdit, which puts the dataset in edit mode, then changes the
 * document or the field. The text goes through RichTextToStorage and RichTextFromStorage, which
 * keep unformatted text plain and still read RTF.
 */
#include "components/qoRich.h"
#include "platform/Guard.h"

#include "components/ColorPicker.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "components/qoHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

// The one toolbar for all editors. Being a QPointer, it turns null when the toolbar is destroyed,
// for instance along with the editor that is its parent, and the next editor to get the focus
// creates a new one.
QPointer<TRichControl> RichControl;

// ---- stored form -----------------------------------------------------------------------------

bool IsRtfText(const QString &text)
{
    // Leading white space is passed over; a text that is empty or blank leaves nothing to compare
    // and is not RTF.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i, 5) == QLatin1String("{\\rtf");
}

namespace
{

// Characters 0x80..0x9F of the Windows code page old RTF texts were written in.
QChar cp1252(int b)
{
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Only this block differs from Latin-1; other bytes are their own character code. Byte 0x93 is
    // entry 19 and gives U+201C.
    if (b >= 0x80 && b < 0xA0)
        return QChar(high[b - 0x80]);
    return QChar(b & 0xFF);
}

// Names of groups that hold tables, settings, pictures or field instructions instead of running
// text. RtfToPlainText drops such a group up to its closing brace.
bool isSkippedDestination(const QString &word)
{
    static const QStringList skipped = {QStringLiteral("fonttbl"),
                                        QStringLiteral("colortbl"),
                                        QStringLiteral("stylesheet"),
                                        QStringLiteral("info"),
                                        QStringLiteral("pict"),
                                        QStringLiteral("object"),
                                        QStringLiteral("header"),
                                        QStringLiteral("footer"),
                                        QStringLiteral("headerl"),
                                        QStringLiteral("headerr"),
                                        QStringLiteral("footerl"),
                                        QStringLiteral("footerr"),
                                        QStringLiteral("listtable"),
                                        QStringLiteral("listoverridetable"),
                                        QStringLiteral("rsidtbl"),
                                        QStringLiteral("generator"),
                                        QStringLiteral("xmlnstbl"),
                                        QStringLiteral("themedata"),
                                        QStringLiteral("datastore"),
                                        QStringLiteral("latentstyles"),
                                        QStringLiteral("filetbl"),
                                        QStringLiteral("revtbl"),
                                        QStringLiteral("pgdsctbl"),
                                        QStringLiteral("fldinst"),
                                        QStringLiteral("colorschememapping")};
    return skipped.contains(word);
}

} // namespace

// Reads the RTF once from left to right. Braces save and restore the state, plain characters are
// copied, and a backslash starts either a symbol or a word with an optional number. Formatting is
// lost; paragraphs, tabs, typographic characters and Unicode characters remain. Each branch leaves
// i on the last character it used, because the loop then adds one.
QString RtfToPlainText(const QString &rtf)
{
    struct State {
        bool skip = false;
        int uc = 1;
    };
    QVector<State> stack;
    State st;
    QString out;
    int pendingSkip = 0; // characters standing in for the last \uN
    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            stack.push_back(st);
            pendingSkip = 0;
            continue;
        }
        if (c == QLatin1Char('}')) {
            // A closing brace too many is ignored and the current state stays.
            if (!stack.isEmpty()) {
                st = stack.back();
                stack.pop_back();
            }
            pendingSkip = 0;
            continue;
        }
        // Raw line breaks only wrap the RTF source; real paragraph ends come from \par.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!st.skip)
                out += c;
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n)
            break;
        const QChar s = rtf.at(i + 1);
        // An escaped backslash or brace is ordinary text and counts as one substitute character
        // when some are still due.
        if (s == QLatin1Char('\\') || s == QLatin1Char('{') || s == QLatin1Char('}')) {
            if (pendingSkip > 0)
                --pendingSkip;
            else if (!st.skip)
                out += s;
            ++i;
            continue;
        }
        if (s == QLatin1Char('\'')) {
            bool ok = false;
            // Two hexadecimal digits give one byte: \'e9 is 0xE9, the letter é. Adding 3 puts i on
            // the second digit. Digits that cannot be read add nothing, and the whole sequence
            // counts as one substitute character.
            const int b = rtf.mid(i + 2, 2).toInt(&ok, 16);
            i += 3;
            if (pendingSkip > 0)
                --pendingSkip;
            else if (ok && !st.skip)
                out += cp1252(b);
            continue;
        }
        if (s == QLatin1Char('*')) {
            // This symbol marks a group that a reader may ignore if it does not know it, so the
            // rest of the group is dropped.
            st.skip = true;
            ++i;
            continue;
        }
        if (s == QLatin1Char('~')) {
            if (!st.skip)
                out += QChar(0xA0);
            ++i;
            continue;
        }
        if (!s.isLetter()) {
            ++i; // \- \_ \| \: and the like
            continue;
        }
        int j = i + 1;
        while (j < n && rtf.at(j).isLetter())
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        int k = j;
        // The number is optional and may be negative; without digits the word stands alone and
        // hasParam stays false.
        if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
            ++k;
            while (k < n && rtf.at(k).isDigit())
                ++k;
        }
        bool hasParam = k > j;
        const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
        // One space after a control word belongs to the word. In \tab followed by two spaces, only
        // the second space reaches the text.
        if (k < n && rtf.at(k) == QLatin1Char(' '))
            ++k;
        i = k - 1;
        // A new control word ends the wait for substitutes, so that too short a substitute does
        // not swallow later text.
        pendingSkip = 0;
        if (isSkippedDestination(word)) {
            st.skip = true;
            continue;
        }
        // Inside a dropped group the words have no effect either, but they still had to be read to
        // find where they end.
        if (st.skip)
            continue;
        // Tables become lines of text: a cell ends in a tab and a row in a line break.
        if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect") ||
            word == QLatin1String("row"))
            out += QLatin1Char('\n');
        else if (word == QLatin1String("tab") || word == QLatin1String("cell"))
            out += QLatin1Char('\t');
        else if (word == QLatin1String("uc"))
            st.uc = param;
        else if (word == QLatin1String("u") && hasParam) {
            // RTF writes the code as a signed 16-bit number, so codes above 32767 appear negative:
            // -3913 + 65536 = 61623. A character beyond 16 bits arrives as two such words, whose
            // halves join in the string.
            out += QChar(char16_t(param < 0 ? param + 65536 : param));
            pendingSkip = st.uc;
        } else if (word == QLatin1String("emdash"))
            out += QChar(0x2014);
        else if (word == QLatin1String("endash"))
            out += QChar(0x2013);
        else if (word == QLatin1String("bullet"))
            out += QChar(0x2022);
        else if (word == QLatin1String("lquote"))
            out += QChar(0x2018);
        else if (word == QLatin1String("rquote"))
            out += QChar(0x2019);
        else if (word == QLatin1String("ldblquote"))
            out += QChar(0x201C);
        else if (word == QLatin1String("rdblquote"))
            out += QChar(0x201D);
    }
    // The last paragraph of an RTF text usually ends in \par too, which would show as empty lines
    // at the end.
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

// Decides between plain text and HTML by building an unformatted copy of the same text and
// comparing the HTML of both: if they match, there is no formatting to keep. An empty document
// gives an empty string.
QString RichTextToStorage(const QTextDocument *document)
{
    if (document->isEmpty())
        return QString();
    // A text without formatting is kept as it stands.
    QTextDocument plain;
    // The copy needs the same defaults, since toHtml writes the default font into its output; with
    // another font each plain text would look formatted.
    plain.setDefaultFont(document->defaultFont());
    plain.setDefaultTextOption(document->defaultTextOption());
    plain.setPlainText(document->toPlainText());
    const QString html = document->toHtml();
    if (plain.toHtml() == html)
        return document->toPlainText();
    // Formatted: the body of the HTML, which Qt reads back as rich text.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>\\n?(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = body.match(html);
    // Only the contents of the body are stored, so the default font in the body tag does not use
    // up room in the field. If the pattern finds nothing, the whole HTML is kept.
    return m.hasMatch() ? m.captured(1) : html;
}

// RTF is tested first and is shown as bare text, so once such a record is edited and stored it is
// no longer RTF. HTML goes in as rich text and anything else unchanged.
void RichTextFromStorage(QTextDocument *document, const QString &stored)
{
    if (IsRtfText(stored))
        document->setPlainText(RtfToPlainText(stored));
    else if (Qt::mightBeRichText(stored))
        document->setHtml(stored);
    else
        document->setPlainText(stored);
}

// ---- TqoRich -------------------------------------------------------------------------------

TqoRich::TqoRich(QWidget *parent) : TExDBMemo(parent)
{
    setAcceptRichText(true);
    // Both signals are needed: the caret can move without a selection, and a selection can change
    // by itself. SelectionChange returns at once when the toolbar is not serving this editor.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { SelectionChange(); });
}

TqoRich::~TqoRich()
{
    if (RichControl)
        delete RichControl.data();
}

void TqoRich::setShowSave(bool v)
{
    if (m_showSave == v)
        return;
    m_showSave = v;
    // The toolbar is touched only while it serves this editor; otherwise focusInEvent applies the
    // setting when the editor next gets it.
    if (RichControl && RichControl->Editor == this)
        RichControl->Enregistrer->setVisible(v);
}

void TqoRich::setShowCancel(bool v)
{
    if (m_showCancel == v)
        return;
    m_showCancel = v;
    if (RichControl && RichControl->Editor == this)
        RichControl->CancelBtn->setVisible(v);
}

void TqoRich::showFieldText(const QString &text)
{
    if (m_plainText) {
        TExDBMemo::showFieldText(text);
        return;
    }
    // The same stored text is not shown again (the caret stays where it is).
    if (!document()->isEmpty() && RichTextToStorage(document()) == text)
        return;
    RichTextFromStorage(document(), text);
}

// Gives the text to store and refuses one that does not fit a string field. The stored length
// includes the markup: with a field of 100, 80 characters that take 180 with their formatting
// raise the first message, which blames the formatting, while 120 bare characters raise the
// second. A size of 0 or another field type sets no limit here.
QString TqoRich::memoText() const
{
    const QString text = m_plainText ? toPlainText() : RichTextToStorage(document());
    TField *f = const_cast<TqoRich *>(this)->Field();
    if (f && f->DataType() == ftString && f->Size() > 0 && text.size() > f->Size()) {
        if (toPlainText().size() <= f->Size())
            throw Exception(
                QStringLiteral("Le texte mis en forme est trop long pour le champ « %1 » (%2 caractères "
                               "au plus, mise en forme comprise).\rRetirez une partie de la mise "
                               "en forme (\"Effacer toute mise en forme\") ou du texte.")
                    .arg(f->DisplayLabel())
                    .arg(f->Size()));
        throw Exception(QStringLiteral("Le texte est trop long pour le champ « %1 » (%2 caractères au plus).")
                            .arg(f->DisplayLabel())
                            .arg(f->Size()));
    }
    return text;
}

bool TqoRich::CanFocus() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

bool TqoRich::HasSelection() const
{
    return textCursor().hasSelection();
}

// Each toolbar action that changes the text starts here. It returns true only if the dataset is
// open and agrees to be edited, and it puts the selection back, since entering edit mode may
// change the caret or reload the text.
bool TqoRich::PrepareEdit()
{
    TDataSet *ds = DataLink()->DataSet();
    // While the editor and toolbar are being brought into line, UPdating is set and no edit may
    // start.
    if (!DataSource() || !ds || !ds->Active() || UPdating)
        return false;
    if (!CanFocus()) {
        if (RichControl)
            RichControl->hide();
        return false;
    }
    const int start = SelStart(), length = SelLength();
    const QTextCursor c = textCursor();
    // A selection made from right to left has its caret before its anchor; the direction is kept
    // so that extending it with the keyboard goes on from the same end.
    const bool backwards = c.hasSelection() && c.position() < c.anchor();
    if (!DataLink()->Edit())
        return false;
    updateReadOnly();
    QTextCursor r = textCursor();
    // The character count includes the final paragraph mark, so the last valid position is one
    // less: 5 letters count as 6 and end at position 5.
    const int end = qMin(start + length, document()->characterCount() - 1);
    r.setPosition(backwards ? end : start);
    r.setPosition(backwards ? start : end, QTextCursor::KeepAnchor);
    setTextCursor(r);
    return true;
}

// Reports the format of the selection, or the editor's default font and text colour when nothing
// is selected. False means there is no open dataset and the argument is unchanged.
bool TqoRich::CurrentAttributes(QTextCharFormat &attributes) const
{
    TDataSet *ds = const_cast<TqoRich *>(this)->DataLink()->DataSet();
    if (!ds || !ds->Active())
        return false;
    if (HasSelection()) {
        attributes = currentCharFormat();
        // A format lists only what differs from the default font, so missing family and size are
        // filled in for the toolbar to show and compare.
        if (!attributes.hasProperty(QTextFormat::FontFamilies))
            attributes.setFontFamilies(QStringList{document()->defaultFont().family()});
        if (!attributes.hasProperty(QTextFormat::FontPointSize))
            attributes.setFontPointSize(document()->defaultFont().pointSizeF());
    } else {
        attributes = QTextCharFormat();
        attributes.setFont(document()->defaultFont());
        attributes.setForeground(palette().color(QPalette::Text));
    }
    return true;
}

void TqoRich::SelectionChange()
{
    TDataSet *ds = DataLink()->DataSet();
    if (!DataSource() || !ds || !ds->Active() || !RichControl || RichControl->Editor != this)
        return;
    TRichControl *rc = RichControl;
    // Filling the size and font boxes fires their change signals; with UPdating set,
    // FontSizeChange and FontNameChange return at once. Without it, merely moving through the text
    // would format it.
    UPdating = true;
    QTextCharFormat a;
    if (CurrentAttributes(a)) {
        const QTextBlockFormat p = textCursor().blockFormat();
        TRichControl::SetMark(rc->BoldButton, a.fontWeight() >= QFont::Bold);
        TRichControl::SetMark(rc->ItalicButton, a.fontItalic());
        // Text without a colour of its own has no brush and is shown in the palette's text colour.
        rc->ColorBtn1->setActiveColor(a.foreground().style() == Qt::NoBrush ? palette().color(QPalette::Text)
                                                                            : a.foreground().color());
        TRichControl::SetMark(rc->UnderlineButton, a.fontUnderline());
        TRichControl::SetMark(rc->BulletsButton, textCursor().currentList() != nullptr);
        // The box holds whole points, so a size of 8.25 is shown as 8.
        rc->FontSize->setValue(qRound(a.fontPointSize() > 0 ? a.fontPointSize() : font().pointSizeF()));
        const QStringList fam = a.fontFamilies().toStringList();
        rc->FontName->setCurrentText(fam.isEmpty() ? font().family() : fam.first());
        // The three marks exclude one another, so they are cleared before one is set. Justified
        // text matches neither test below and is marked as left.
        TRichControl::SetMark(rc->LeftAlign, false);
        TRichControl::SetMark(rc->CenterAlign, false);
        TRichControl::SetMark(rc->RightAlign, false);
        const Qt::Alignment al = p.alignment() & Qt::AlignHorizontal_Mask;
        if (al & Qt::AlignHCenter)
            TRichControl::SetMark(rc->CenterAlign, true);
        else if (al & Qt::AlignRight)
            TRichControl::SetMark(rc->RightAlign, true);
        else
            TRichControl::SetMark(rc->LeftAlign, true);
    }
    UPdating = false;
    // Runs after UPdating is lowered, so the handler may itself start an edit; what it throws goes
    // to the guard.
    if (OnSelectionChange)
        Guarded([this] { OnSelectionChange(this); });
}

void TqoRich::focusInEvent(QFocusEvent *e)
{
    TExDBMemo::focusInEvent(e);
    UPdating = true;
    if (!RichControl) {
        RichControl = new TRichControl(this);
        RichControl->GetFontNames();
    }
    TRichControl *rc = RichControl;
    rc->Header->setCaption(!m_title.isEmpty() ? m_title : QApplication::applicationDisplayName());
    // Editor must be set before SelectionChange runs, which does nothing for a toolbar that
    // belongs to another editor.
    rc->Editor = this;
    UPdating = false;
    SelectionChange();
    rc->Enregistrer->setVisible(m_showSave);
    rc->CancelBtn->setVisible(m_showCancel);
    // Only a hidden toolbar is placed; one already on the screen stays where it is.
    if (!rc->isVisible()) {
        const QPoint p = mapToGlobal(QPoint(0, 0));
        int left = p.x();
        const QScreen *s = screen();
        const int desktopRight = s ? s->geometry().x() + s->geometry().width() : left + rc->width();
        // Keeps the toolbar inside the right edge of the screen: 323 wide on a screen ending at
        // 1920, a left of 1700 becomes 1597.
        if (left + rc->width() > desktopRight)
            left = desktopRight - rc->width();
        rc->move(left, p.y() + 25);
        rc->show();
    }
}

void TqoRich::focusOutEvent(QFocusEvent *e)
{
    TExDBMemo::focusOutEvent(e);
    if (!RichControl)
        return;
    // Working in the toolbar itself keeps it open for this editor.
    const QWidget *now = QApplication::focusWidget();
    if ((now && RichControl->isAncestorOf(now)) || QApplication::activeWindow() == RichControl.data())
        return;
    // Another editor may have taken the toolbar over already, in which case it must stay open.
    // Clearing Editor makes the toolbar's handlers return without acting.
    if (RichControl->Editor == this) {
        RichControl->Editor = nullptr;
        RichControl->hide();
    }
}

// ---- TRichControl --------------------------------------------------------------------------

namespace
{

// The small pictures of the toolbar's buttons, drawn once.
QImage toolPicture(const QString &kind)
{
    // The background is transparent so that the button's own face shows through; an unknown kind
    // gives an empty picture.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    QPen pen(ink, 1.2);
    p.setPen(pen);
    auto letter = [&](const QString &s, bool bold, bool italic, bool underline) {
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(13);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, s);
    };
    // Each pair is the start and end of one text line, drawn 3 pixels apart from row 3 on. The
    // added half puts the line on the middle of a pixel row, which keeps it crisp when smoothed.
    auto lines = [&](const QList<QPair<int, int>> &spans) {
        int y = 3;
        for (const auto &s : spans) {
            p.drawLine(QPointF(s.first, y + 0.5), QPointF(s.second, y + 0.5));
            y += 3;
        }
    };
    if (kind == QLatin1String("cut")) {
        p.drawLine(QPointF(5, 10), QPointF(11, 1));
        p.drawLine(QPointF(11, 10), QPointF(5, 1));
        p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
    } else if (kind == QLatin1String("copy")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 8, 10));
        p.drawRect(QRectF(5.5, 4.5, 8, 10));
    } else if (kind == QLatin1String("paste")) {
        p.setBrush(QColor(200, 160, 90));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 6.5, 8, 8));
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
    } else if (kind == QLatin1String("undo")) {
        QPainterPath path;
        path.moveTo(4, 6);
        path.cubicTo(8, 1, 15, 4, 13, 10);
        path.cubicTo(12, 13, 9, 14, 6, 14);
        p.drawPath(path);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(1, 7), QPointF(6, 3), QPointF(7, 9)}));
    } else if (kind == QLatin1String("bold")) {
        letter(QStringLiteral("G"), true, false, false);
    } else if (kind == QLatin1String("italic")) {
        letter(QStringLiteral("I"), false, true, false);
    } else if (kind == QLatin1String("underline")) {
        letter(QStringLiteral("S"), false, false, true);
    } else if (kind == QLatin1String("plain")) {
        letter(QStringLiteral("A"), false, false, false);
        p.setPen(QPen(QColor(200, 30, 30), 1.5));
        p.drawLine(2, 14, 14, 2);
    } else if (kind == QLatin1String("left")) {
        lines({{1, 14}, {1, 10}, {1, 14}, {1, 8}});
    } else if (kind == QLatin1String("center")) {
        lines({{1, 14}, {4, 11}, {1, 14}, {5, 10}});
    } else if (kind == QLatin1String("right")) {
        lines({{1, 14}, {5, 14}, {1, 14}, {7, 14}});
    } else if (kind == QLatin1String("bullets")) {
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(2.5, 3.5 + 4.5 * i), 1.2, 1.2);
            p.drawLine(QPointF(6, 3.5 + 4.5 * i), QPointF(14, 3.5 + 4.5 * i));
        }
    } else if (kind == QLatin1String("clear")) {
        p.setBrush(QColor(240, 150, 150));
        p.drawPolygon(
            QPolygonF({QPointF(2, 10), QPointF(9, 3), QPointF(14, 8), QPointF(8, 14), QPointF(5, 14)}));
        p.drawLine(QPointF(5, 7), QPointF(11, 12));
    } else if (kind == QLatin1String("save")) {
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    } else if (kind == QLatin1String("cancel")) {
        p.setPen(QPen(QColor(200, 30, 30), 2.2));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
    }
    return img;
}

TqoButton *toolButton(QWidget *parent, int x, int y, int w, int h, const QString &hint,
                      const QString &picture, bool flat = true)
{
    auto *b = new TqoButton(parent);
    b->setGeometry(x, y, w, h);
    b->setToolTip(hint);
    // Keeps the button out of the tab order, so the Tab key does not stop on it.
    b->setTabStop(false);
    b->setPicture(toolPicture(picture));
    b->setSpacing(4);
    // A flat button has no face or border of its own until the mouse is over it or presses it. Its
    // border colour doubles as the on or off mark, see SetMark.
    if (flat) {
        b->setColorFace(clNone);
        b->setColorGrad(clNone);
        b->setColorBorder(clNone);
        b->setColorText(clBlack);
        b->setOverColorFace(fromTColor(15790320));
        b->setOverColorGrad(fromTColor(10921638));
        b->setOverColorBorder(fromTColor(7697781));
        b->setDownColorFace(fromTColor(13290186));
        b->setDownColorGrad(fromTColor(14342874));
        b->setDownColorBorder(fromTColor(5131854));
        b->setDisabledColorFace(clNone);
        b->setDisabledColorGrad(clNone);
        b->setDisabledColorBorder(clNone);
        b->setDisabledColorText(clGray);
        b->setColorFocusRect(fromTColor(4227327));
        b->setColorScheme(csCustom);
    } else {
        b->setColorScheme(csNeoDesert);
    }
    return b;
}

void separator(QWidget *parent, int x, int y, int h)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(x, y, 2, h);
}

} // namespace

// Builds the toolbar at fixed positions as a borderless tool window whose Qt parent is the first
// editor to need it. Other editors use the same window later by changing Editor.
TRichControl::TRichControl(TqoRich *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Showing the toolbar leaves the editor's window active, so the operator can go on typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Mise en forme"));
    QFont f = QApplication::font();
    f.setPointSize(8);
    setFont(f);
    resize(323, 107);

    Header = new TqoHeader(this);
    Header->setGeometry(0, 0, 323, 37);
    Header->setOuterBorders(bkLeft | bkTop | bkRight);
    Header->setColorFace(clWhite);
    Header->setColorGrad(clWhite);
    Header->setColorLight(clGreen);
    Header->setColorDark(clGreen);
    Header->setColorScheme(csCustom);
    Header->setAlignment(taCenter);
    QFont hf = f;
    hf.setBold(true);
    Header->setFont(hf);

    CutButton = toolButton(this, 3, 45, 23, 22, QStringLiteral("Couper"), QStringLiteral("cut"));
    CopyButton = toolButton(this, 27, 45, 23, 22, QStringLiteral("Copier"), QStringLiteral("copy"));
    PasteButton = toolButton(this, 51, 45, 23, 22, QStringLiteral("Coller"), QStringLiteral("paste"));
    UndoButton = toolButton(this, 76, 45, 23, 22, QStringLiteral("Annuler les modifications récentes"),
                            QStringLiteral("undo"));
    FontName = new QComboBox(this);
    FontName->setGeometry(101, 46, 160, 21);
    FontName->setEditable(true);
    FontName->setMaxVisibleItems(10);
    FontName->setFrame(false);
    FontName->setToolTip(QStringLiteral("Font Name|Select font name"));
    FontSize = new QSpinBox(this);
    FontSize->setGeometry(264, 45, 50, 21);
    FontSize->setRange(1, 1638);
    FontSize->setToolTip(QStringLiteral("Font Size|Select font size"));

    BoldButton = toolButton(this, 7, 73, 23, 22, QStringLiteral("Gras"), QStringLiteral("bold"));
    ItalicButton = toolButton(this, 31, 73, 23, 22, QStringLiteral("Italique"), QStringLiteral("italic"));
    UnderlineButton =
        toolButton(this, 55, 73, 23, 22, QStringLiteral("Souligné"), QStringLiteral("underline"));
    PlainTextBtn = toolButton(this, 79, 73, 23, 22, QStringLiteral("Effacer toute mise en forme"),
                              QStringLiteral("plain"));
    LeftAlign = toolButton(this, 104, 73, 23, 22, QStringLiteral("Aligner le texte à gauche"),
                           QStringLiteral("left"));
    // The Tag numbers are read by AlignC: 0 left, 1 right, 2 centre.
    LeftAlign->setProperty("Tag", 0);
    CenterAlign = toolButton(this, 128, 73, 25, 22, QStringLiteral("Centrer"), QStringLiteral("center"));
    CenterAlign->setProperty("Tag", 2);
    RightAlign = toolButton(this, 154, 73, 23, 22, QStringLiteral("Aligner le texte à droite"),
                            QStringLiteral("right"));
    RightAlign->setProperty("Tag", 1);
    BulletsButton = toolButton(this, 179, 73, 23, 22, QStringLiteral("Puces"), QStringLiteral("bullets"));
    ColorBtn1 = new TColorBtn(this);
    ColorBtn1->setGeometry(204, 73, 34, 22);
    ColorBtn1->setActiveColor(clBlack);
    ColorBtn1->setTargetColor(clBlack);
    ColorBtn1->setAutomaticColor(clBlack);
    ColorBtn1->setIsAutomatic(true);
    ColorBtn1->setAutoBtnCaption(QStringLiteral("Automatique"));
    ColorBtn1->setOtherBtnCaption(QStringLiteral("&Autres couleurs ..."));
    ColorBtn1->setRegKey(QStringLiteral("Tarvisk"));
    ColorBtn1->setDDArrowWidth(12);
    ColorBtn1->setToolTip(QStringLiteral("Couleur de la police"));
    ClearBtn = toolButton(this, 243, 73, 23, 22, QStringLiteral("Effacer tout le texte"),
                          QStringLiteral("clear"), false);
    Enregistrer = toolButton(this, 266, 73, 23, 22, QString(), QStringLiteral("save"));
    Enregistrer->setColorFocusRect(clNone);
    // Save and cancel start hidden; focusInEvent shows them according to the settings of the
    // editor.
    Enregistrer->hide();
    CancelBtn = toolButton(this, 290, 73, 23, 22, QStringLiteral("Annuler toutes les modifications"),
                           QStringLiteral("cancel"));
    CancelBtn->setColorFocusRect(clNone);
    CancelBtn->hide();
    // Gives the buttons that MarkOn reads a defined state before the first click.
    for (TqoButton *b :
         {BoldButton, ItalicButton, UnderlineButton, BulletsButton, LeftAlign, CenterAlign, RightAlign})
        SetMark(b, false);
    separator(this, 99, 46, 20);
    separator(this, 261, 46, 20);
    separator(this, 102, 75, 18);
    separator(this, 177, 75, 18);
    separator(this, 240, 73, 22);

    // Connected after the controls are set up, so that steps such as setRange raising the size
    // from 0 to 1 run no handler. GuardSlot wraps each handler, since an exception must not escape
    // into Qt's event loop.
    connect(CutButton, &TqoButton::clicked, this, GuardSlot([this] { CutButtonClick(); }));
    connect(CopyButton, &TqoButton::clicked, this, GuardSlot([this] { CopyButtonClick(); }));
    connect(PasteButton, &TqoButton::clicked, this, GuardSlot([this] { PasteButtonClick(); }));
    connect(UndoButton, &TqoButton::clicked, this, GuardSlot([this] { UndoButtonClick(); }));
    connect(FontName, &QComboBox::currentTextChanged, this, GuardSlot([this] { FontNameChange(); }));
    connect(FontSize, &QSpinBox::valueChanged, this, GuardSlot([this] { FontSizeChange(); }));
    connect(BoldButton, &TqoButton::clicked, this, GuardSlot([this] { BoldButtonClick(); }));
    connect(ItalicButton, &TqoButton::clicked, this, GuardSlot([this] { ItalicButtonClick(); }));
    connect(UnderlineButton, &TqoButton::clicked, this, GuardSlot([this] { UnderlineButtonClick(); }));
    connect(PlainTextBtn, &TqoButton::clicked, this, GuardSlot([this] { PlainTextBtnClick(); }));
    // One handler serves the three buttons and is told which one was clicked.
    for (TqoButton *b : {LeftAlign, CenterAlign, RightAlign})
        connect(b, &TqoButton::clicked, this, GuardSlot([this, b] { AlignC(b); }));
    connect(BulletsButton, &TqoButton::clicked, this, GuardSlot([this] { BulletsButtonClick(); }));
    connect(ColorBtn1, &TColorBtn::clicked, this, GuardSlot([this] { ColorBtn1Click(); }));
    connect(ClearBtn, &TqoButton::clicked, this, GuardSlot([this] { ClearBtnClick(); }));
    connect(Enregistrer, &TqoButton::clicked, this, GuardSlot([this] { EnregistrerClick(); }));
    connect(CancelBtn, &TqoButton::clicked, this, GuardSlot([this] { CancelBtnClick(); }));
}

// The state of a toggle button is kept in its border colour alone: black means on. Changing that
// colour elsewhere would also change what the next click does.
bool TRichControl::MarkOn(const TqoButton *b)
{
    return b->ColorBorder().isValid() && b->ColorBorder() == clBlack;
}

void TRichControl::SetMark(TqoButton *b, bool on)
{
    b->setColorBorder(on ? clBlack : clNone);
}

// Tests whether there is a record to work on without putting it in edit mode, for copy and undo. A
// new record being inserted counts even if the dataset has no rows yet. If the editor can no
// longer take the focus, the toolbar hides itself.
bool TRichControl::DataOK()
{
    if (!Editor)
        return false;
    if (!Editor->CanFocus()) {
        hide();
        return false;
    }
    TDataSet *ds = Editor->DataLink()->DataSet();
    return ds && ds->Active() && (ds->State() == dsInsert || ds->RecordCount() > 0);
}

void TRichControl::GetFontNames()
{
    QStringList names = QFontDatabase::families();
    names.sort();
    // Emptying and filling the list changes the current text, which would otherwise run
    // FontNameChange for each change.
    FontName->blockSignals(true);
    FontName->clear();
    FontName->addItems(names);
    FontName->blockSignals(false);
}

void TRichControl::CutButtonClick()
{
    // PrepareEdit stands last because it has an effect: without a selection, the dataset is not
    // put in edit mode for nothing.
    if (Editor && Editor->HasSelection() && Editor->PrepareEdit()) {
        Editor->UPdating = true;
        Editor->cut();
        Editor->UPdating = false;
    }
}

void TRichControl::CopyButtonClick()
{
    if (Editor && Editor->HasSelection() && DataOK()) {
        // The click may have moved the focus to the toolbar; it goes back to the editor so that
        // typing can continue.
        Editor->setFocus(Qt::OtherFocusReason);
        Editor->copy();
    }
}

void TRichControl::PasteButtonClick()
{
    if (Editor && Editor->HasSelection() && Editor->PrepareEdit()) {
        Editor->UPdating = true;
        Editor->paste();
        Editor->UPdating = false;
    }
}

void TRichControl::UndoButtonClick()
{
    // A true result also means that Editor is set, so the lines below use it without a test.
    if (!DataOK())
        return;
    Editor->setFocus(Qt::OtherFocusReason);
    if (Editor->document()->isUndoAvailable())
        Editor->undo();
}

void TRichControl::FontNameChange()
{
    if (!Editor || Editor->UPdating || !Editor->HasSelection() || !Editor->PrepareEdit())
        return;
    const QString name = FontName->currentText();
    QTextCharFormat a;
    if (name.isEmpty() || !Editor->CurrentAttributes(a))
        return;
    const QStringList fam = a.fontFamilies().toStringList();
    // The family is already the one in force, so no second identical change is written.
    if (!fam.isEmpty() && fam.first() == name)
        return;
    Editor->UPdating = true;
    // The format holds the family alone; merging changes that and leaves size, weight and colour
    // of the selection as they are.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    Editor->mergeCurrentCharFormat(f);
    Editor->UPdating = false;
}

void TRichControl::FontSizeChange()
{
    if (!Editor || Editor->UPdating || !Editor->HasSelection() || !Editor->PrepareEdit())
        return;
    const int v = FontSize->value();
    QTextCharFormat a;
    // Compared after rounding, as the box shows it: text of 8.25 points shown as 8 is not
    // rewritten to exactly 8.
    if (!Editor->CurrentAttributes(a) || qRound(a.fontPointSize()) == v)
        return;
    Editor->UPdating = true;
    QTextCharFormat f;
    f.setFontPointSize(v);
    Editor->mergeCurrentCharFormat(f);
    Editor->UPdating = false;
}

// Common path of bold, italic and underline. The mark tells the present state and the click asks
// for the opposite; apply puts the one property into an empty format, which is merged into the
// selection, and the mark is then set to match. Nothing happens without a selection.
void TRichControl::styleClick(TqoButton *mark, const std::function<void(QTextCharFormat &, bool on)> &apply)
{
    if (!Editor || !Editor->HasSelection() || !Editor->PrepareEdit())
        return;
    const bool on = !MarkOn(mark);
    Editor->UPdating = true;
    QTextCharFormat f;
    apply(f, on);
    Editor->mergeCurrentCharFormat(f);
    SetMark(mark, on);
    Editor->UPdating = false;
}

void TRichControl::BoldButtonClick()
{
    // Switching off writes the normal weight explicitly, because a merge only changes properties
    // present in the new format.
    styleClick(BoldButton,
               [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void TRichControl::ItalicButtonClick()
{
    styleClick(ItalicButton, [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
}

void TRichControl::UnderlineButtonClick()
{
    styleClick(UnderlineButton, [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
}

void TRichControl::PlainTextBtnClick()
{
    // Needs no selection, since it removes the formatting of the whole text.
    if (!Editor || !Editor->PrepareEdit())
        return;
    TField *f = Editor->Field();
    if (!f)
        return;
    const QString t = Editor->toPlainText();
    Editor->UPdating = true;
    // The field takes the bare text, which the editor then shows without formatting.
    f->setAsString(t);
    Editor->UPdating = false;
    Editor->DataLink()->Reset();
}

// Aligns the paragraph at the caret, or the selected ones, so no selection is required. A button
// with no Tag would count as left.
void TRichControl::AlignC(TqoButton *Sender)
{
    if (!Editor || !Editor->PrepareEdit())
        return;
    const int tag = Sender->property("Tag").toInt();
    Editor->setAlignment(tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

void TRichControl::BulletsButtonClick()
{
    if (!Editor || !Editor->PrepareEdit())
        return;
    QTextCursor c = Editor->textCursor();
    // The mark decides whether the paragraph enters a list or leaves one, so it has to agree with
    // the caret's position; SelectionChange sees to that.
    if (!MarkOn(BulletsButton)) {
        c.createList(QTextListFormat::ListDisc);
        SetMark(BulletsButton, true);
    } else {
        if (QTextList *l = c.currentList())
            l->remove(c.block());
        // Read after the removal, so that it no longer ties the paragraph to the list. Qt leaves
        // the list's indent on a removed paragraph, and setting it to 0 brings the text back to
        // the margin.
        QTextBlockFormat bf = c.blockFormat();
        bf.setIndent(0);
        c.setBlockFormat(bf);
        SetMark(BulletsButton, false);
    }
}

void TRichControl::ColorBtn1Click()
{
    if (!Editor || !Editor->HasSelection())
        return;
    // Taken before PrepareEdit, which resets the selection and so can run SelectionChange; that
    // would replace the chosen colour on the button with the colour of the text.
    const QColor c = ColorBtn1->ActiveColor();
    if (!Editor->PrepareEdit())
        return;
    QTextCharFormat a;
    if (!Editor->CurrentAttributes(a) || a.foreground().color() == c)
        return;
    QTextCharFormat f;
    f.setForeground(c);
    Editor->mergeCurrentCharFormat(f);
}

void TRichControl::ClearBtnClick()
{
    if (!Editor || !Editor->PrepareEdit())
        return;
    // The field is cleared, not the document; Reset then lets the editor show the empty field.
    if (TField *f = Editor->Field()) {
        f->Clear();
        Editor->DataLink()->Reset();
    }
}

// Common end of save and cancel: it posts or cancels the record if one is being edited, then calls
// the editor's handler. Without a handler, or if the editor can still take the focus after it, the
// toolbar stays open; otherwise it is hidden. If Post throws, the exception leaves before the
// handler runs and the toolbar also stays.
void TRichControl::finishEdit(bool save)
{
    if (!Editor)
        return;
    // A local copy, because storing the record or running the handler can move the focus, and
    // focusOutEvent then clears Editor.
    TqoRich *ed = Editor;
    if (ed->CanFocus()) {
        TDataSet *ds = ed->DataLink()->DataSet();
        // In a dataset that is only being browsed there is nothing to post or cancel, but the
        // handler below still runs.
        if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            if (save)
                ds->Post();
            else
                ds->Cancel();
        }
        const TNotifyEvent &event = save ? ed->OnSave : ed->OnCancel;
        if (!event)
            return;
        event(ed);
        if (ed->CanFocus())
            return;
    }
    hide();
}

void TRichControl::EnregistrerClick()
{
    finishEdit(true);
}

void TRichControl::CancelBtnClick()
{
    finishEdit(false);
}
