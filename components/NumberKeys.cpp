/*
 * Limits a text box to the characters of a number by filtering its key presses. Only single
 * characters are judged, not the number as a whole.
 */
#include "components/NumberKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

// Returns the character to type, or a null one to refuse it. Where the decimal sign is a comma,
// '.' becomes ','.
QChar NumberBoxChar(QChar C)
{
    const QString separator = QLocale().decimalPoint();
    const QChar decimal = separator.isEmpty() ? QLatin1Char(',') : separator.at(0);
    if (C.isDigit() || C == QLatin1Char('-') || C == decimal)
        return C;
    if (C == QLatin1Char('.') || C == QLatin1Char(','))
        return decimal;
    return QChar();
}

bool FilterNumberKey(QLineEdit *Edit, QKeyEvent *Event)
{
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = Event->text();
    // Keys without one printable character, such as Backspace, go on to the box.
    if (t.size() != 1 || !t.at(0).isPrint())
        return false;
    const QChar c = NumberBoxChar(t.at(0));
    if (c.isNull()) {
        Event->accept();
        return true;
    }
    // The event still carries the original character, so the replacement is inserted here and the
    // key consumed.
    if (c != t.at(0)) {
        if (!Edit->isReadOnly())
            Edit->insert(QString(c));
        Event->accept();
        return true;
    }
    return false;
}

namespace
{
// Watches the key presses of one number box.
struct TNumberKeys : QObject {
    using QObject::QObject;
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(Watched);
        return edit && Event->type() == QEvent::KeyPress &&
               FilterNumberKey(edit, static_cast<QKeyEvent *>(Event));
    }
};
} // namespace

void TypeNumbers(QLineEdit *Edit)
{
    // The box is the filter's parent and deletes it.
    Edit->installEventFilter(new TNumberKeys(Edit));
}
