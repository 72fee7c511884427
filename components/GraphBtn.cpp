/*
 * Implements a number entry box on QLineEdit. The text is the only store of the number: Value
 * parses it and setValue writes a clamped number back, both through one locale so that they agree
 * on the decimal sign. Typed characters are filtered before QLineEdit gets them, and Paste and Cut
 * stand in for the built-in commands in shortcuts and menu alike. Bounds apply when a value is set
 * or the focus leaves, not during typing.
 */
#include "components/GraphBtn.h"
#include "platform/Guard.h"

#include "components/qoHooks.h"
#include "platform/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>

#include <cmath>

namespace
{

// Without this option 1234 could be written with a thousands separator, a character the key filter
// may refuse.
QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QChar decimalSeparator()
{
    return numberLocale().decimalPoint().at(0);
}

} // namespace

TIntEditor::TIntEditor(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Dropped text would get in without passing the checks on keys and pasting.
    setAcceptDrops(false);
}

double TIntEditor::Value() const
{
    const QString t = text();
    // Tested before trimming: a text of blanks is not empty and ends in the exception.
    if (t.isEmpty())
        return m_minValue;
    bool ok = false;
    const double v = numberLocale().toDouble(t.trimmed(), &ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' n'est pas une valeur à virgule flottante correcte").arg(t));
    return v;
}

double TIntEditor::Clamp(double x) const
{
    // Equal bounds other than 0 switch the limits off: with both at 5, 12 stays 12.
    if (m_minValue == m_maxValue && m_minValue != 0)
        return x;
    // Written as a negation so that NaN, which fails every comparison, also becomes MinValue.
    if (!(x >= m_minValue))
        return m_minValue;
    if (m_maxValue != 0 && x > m_maxValue)
        return m_maxValue;
    return x;
}

void TIntEditor::setValue(double x)
{
    // Clamping comes before the zero test: with MinValue 0 and DisplayZero off, -3 becomes 0 and
    // empties the box.
    const double v = Clamp(x);
    if (!m_displayZero && v == 0)
        setText(QString());
    else
        setText(numberLocale().toString(v, 'g', 15));
}

int TIntEditor::AsInteger() const
{
    // With MinValue 5 an empty box gives 0 here but 5 from IntValue.
    if (text().trimmed().isEmpty())
        return 0;
    return IntValue();
}

int TIntEditor::IntValue() const
{
    const double v = Value();
    if (v != std::trunc(v))
        return 0;
    return int(v);
}

void TIntEditor::setPassWordChar(QChar c)
{
    m_passwordChar = c;
    setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

bool TIntEditor::IsValidChar(QChar key) const
{
    const ushort u = key.unicode();
    // With editing off, printable characters and Backspace (8) are refused.
    if (!m_editorEnabled)
        return u < 32 && u != 13 && u != 8;
    if (u < 32)
        return u != 13;
    // Judges a character alone, not its place: "1-2" can be typed, and Value throws on it.
    return key == QLatin1Char('-') || (key >= QLatin1Char('0') && key <= QLatin1Char('9')) ||
           key == decimalSeparator();
}

void TIntEditor::UpClick()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // setValue clamps, so stepping stops at the bounds; an empty box steps from MinValue.
    setValue(Value() + m_increment);
}

void TIntEditor::DownClick()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    setValue(Value() - m_increment);
}

void TIntEditor::Paste()
{
    if (!m_editorEnabled || isReadOnly())
        return;
    const QString t = QApplication::clipboard()->text().trimmed();
    bool ok = false;
    // Only whole numbers in int range are pasted: "12" goes in, "4.5" is dropped silently.
    t.toInt(&ok);
    if (ok)
        insert(t);
}

void TIntEditor::Cut()
{
    if (!m_editorEnabled || isReadOnly())
        return;
    QLineEdit::cut();
}

void TIntEditor::keyPressEvent(QKeyEvent *e)
{
    // Caught first, since QLineEdit would otherwise run its own paste and cut.
    if (e->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        Cut();
        return;
    }
    if (m_incrementUpDown && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        // The step calls Value, which can throw, and Qt does not support exceptions leaving an
        // event handler.
        Guarded([&] { e->key() == Qt::Key_Up ? UpClick() : DownClick(); });
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter is for the form, never for the edit.
        e->ignore();
        return;
    }
    const QString t = e->text();
    // Ctrl and Alt combinations skip the filter so that shortcuts still reach QLineEdit.
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = t.at(0);
        // A point, from the numeric pad or the keyboard, is the decimal separator the operator
        // means: dropped, "4.50" became 450.
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && c != decimalSeparator()) {
            if (m_editorEnabled && !isReadOnly())
                insert(QString(decimalSeparator()));
            e->accept();
            return;
        }
        const bool character = c.isPrint() || c.unicode() == 8;
        if (character && !IsValidChar(c)) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TIntEditor::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // A pressed left button means the focus came by a click, which should place the cursor.
    if (m_autoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TIntEditor::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Guarded([&] {
        const double v = Value();
        // Text within bounds stays as typed: "4,50" is not rewritten as "4,5".
        if (Clamp(v) != v)
            setValue(v);
    });
}

void TIntEditor::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            // The built-in slot has to be cut off first, or both it and the replacement would run.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            a->setEnabled(m_editorEnabled && !isReadOnly());
            connect(a, &QAction::triggered, this, &TIntEditor::Paste);
        } else if (a->objectName() == QLatin1String("edit-cut")) {
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            a->setEnabled(m_editorEnabled && !isReadOnly() && hasSelectedText());
            connect(a, &QAction::triggered, this, &TIntEditor::Cut);
        }
    }
    // popup returns at once, so the menu must outlive this method and delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}
