/*
 * Converts between what an operator types and the numbers and dates of a document line, and ties
 * edits to lists and grids. Text becomes a double through TypedNumber() and goes back through
 * ShownNumber(); the refusal functions return a message, while LineEditValue() and
 * CheckLineQuantity() throw theirs, so their callers must be ready for an exception. Empty dates
 * travel as one reserved date inside the edit and as a null QVariant outside it. TypeInRows() and
 * LinkSearchEdits() only install handlers, which do their work later, on focus, row changes and
 * typing.
 */
#include "documents/lineentry/EntryEdits.h"

#include "components/NumberKeys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"

#include <QDateEdit>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>

QLineEdit *NumberEdit(QWidget *Parent, const QString &Name, int Width)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setFixedWidth(Width);
    e->setAlignment(Qt::AlignRight);
    TypeNumbers(e);
    return e;
}

// Strips the spaces that group thousands, then reads the rest as French: "1 234,5" becomes
// "1234,5" and gives 1234.5. Text with a point, such as "1234.5", is refused by the French locale
// and read by the fallback below.
double TypedNumber(const QLineEdit *Edit)
{
    QString t = Edit->text().trimmed();
    t.remove(QChar(0x202F)).remove(QChar(0xA0)).remove(QLatin1Char(' '));
    bool ok = false;
    const double v = QLocale(QLocale::French).toDouble(t, &ok);
    if (ok)
        return v;
    return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

double TypedNumber(const QString &Text, bool &Ok)
{
    QString t = Text.trimmed();
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Set before the empty test, so that an empty text counts as a valid 0 and only unreadable
    // text reports failure.
    Ok = true;
    if (t.isEmpty())
        return 0;
    return t.toDouble(&Ok);
}

double LineEditValue(const QLineEdit *Edit)
{
    bool ok = false;
    const double v = TypedNumber(Edit->text(), ok);
    if (!ok)
        throw Exception(QStringLiteral("« %1 » n'est pas une valeur numérique correcte.").arg(Edit->text()));
    return v;
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0,3. Either
// no-break space may group the thousands, depending on Qt's locale data, so both are removed.
QString ShownNumber(double Value)
{
    return QLocale(QLocale::French).toString(Value, 'g', 15).remove(QChar(0x202F)).remove(QChar(0xA0));
}

// Reads the formatted text back and keeps it only if it still stands for Value. If 3.456 came out
// as 3,46, the difference of 0.004 would exceed the tolerance and 3,456 would be shown instead.
// The tolerance is 1e-9 up to a magnitude of 1 and grows with the value beyond it: 0.002 for 2 000
// 000.
QString ShownNumber(double Value, TNumberKind Kind)
{
    const QString text = NumberText(Value, Kind, false);
    bool ok = false;
    const double shown = TypedNumber(text, ok);
    if (ok && std::abs(shown - Value) <= 1e-9 * qMax(1.0, std::abs(Value)))
        return text;
    return ShownNumber(Value);
}

namespace
{
// A whole number as the messages print it: 1 000 000.
QString WholeText(double Value)
{
    return QLocale(QLocale::French)
        .toString(Value, 'f', 0)
        .replace(QChar(0x202F), QLatin1Char(' '))
        .replace(QChar(0xA0), QLatin1Char(' '));
}

QString QuantityRefusal()
{
    return QStringLiteral("Quantité trop élevée : une ligne ne peut dépasser %1 unités.")
        .arg(WholeText(MaxLineQuantity));
}
} // namespace

// The limit itself is accepted, and a negative price is judged by its size. NaN fails the
// comparison and so is refused too.
QString LinePriceRefusal(double Price)
{
    if (std::abs(Price) <= MaxUnitPrice)
        return {};
    return QStringLiteral("Prix trop élevé : un prix unitaire ne peut dépasser %1.")
        .arg(WholeText(MaxUnitPrice));
}

QString LineQuantityRefusal(double Quantity)
{
    return std::abs(Quantity) <= MaxLineQuantity ? QString() : QuantityRefusal();
}

void CheckLineQuantity(double Quantity)
{
    if (const QString refusal = LineQuantityRefusal(Quantity); !refusal.isEmpty())
        throw Exception(refusal);
}

namespace
{
// Stands for "no date" throughout: it is the edit's minimum, which makes Qt show the special text,
// and OptionalDate() turns it into null. The three uses must stay on the same day.
const QDate EmptyDate(1900, 1, 1);

// An empty date shows nothing, and what is typed into nothing would be lost: the first digit
// starts from today's date, the day being typed over; Delete or Backspace over the whole date
// empties it again.
class TOptionalDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *Event) override
    {
        const bool empty = date() <= EmptyDate;
        const bool plain = !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (empty && plain && !Event->text().isEmpty() && Event->text().at(0).isDigit()) {
            // This branch does not return: the digit goes on to the base class below and replaces
            // the day selected here.
            setDate(QDate::currentDate());
            setCurrentSection(QDateTimeEdit::DaySection);
            setSelectedSection(QDateTimeEdit::DaySection);
        } else if (!empty && plain && (Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace) &&
                   lineEdit()->selectedText() == lineEdit()->text()) {
            setDate(EmptyDate);
            return;
        } else if (Event->text() == QLatin1String("/")) {
            // A full day or month has already moved on to the next part: the separator typed
            // after it must not skip one more.
            const int at = lineEdit()->selectionStart() >= 0 ? lineEdit()->selectionStart()
                                                             : lineEdit()->cursorPosition();
            // With "12/" typed and the month selected, the selection starts at 3 and the character
            // before it is the separator, so another "/" is swallowed.
            if (at > 0 && lineEdit()->text().at(at - 1) == QLatin1Char('/'))
                return;
        }
        QDateEdit::keyPressEvent(Event);
    }
};
} // namespace

// The special text is a single space because Qt switches the feature off for an empty string and
// would show the minimum date itself.
QDateEdit *OptionalDateEdit(QWidget *Parent, const QString &Name)
{
    auto *e = new TOptionalDateEdit(Parent);
    e->setObjectName(Name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setMinimumDate(EmptyDate);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(EmptyDate);
    return e;
}

QVariant OptionalDate(const QDateEdit *Edit)
{
    return Edit->date() <= EmptyDate ? QVariant() : QVariant(QDateTime(Edit->date(), QTime(0, 0)));
}

void ShowOptionalDate(QDateEdit *Edit, const QVariant &Value)
{
    Edit->setDate(Value.isNull() ? EmptyDate : Value.toDateTime().date());
}

#include "components/ProGrid.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"

#include <QEvent>

namespace
{
// Passes the grid's focus on to the row's landing editor; when the row has none, the focus stays
// in the grid.
class TRowFocus : public QObject
{
public:
    explicit TRowFocus(TGridRowEditor *Editor) : QObject(Editor), m_editor(Editor) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::FocusIn && Watched == m_editor->Grid())
            if (QWidget *e = m_editor->LandingEditor())
                FocusAndSelect(e);
        return QObject::eventFilter(Watched, Event);
    }

private:
    TGridRowEditor *m_editor;
};
} // namespace

void TypeInRows(TGridRowEditor *Editor)
{
    Editor->Grid()->installEventFilter(new TRowFocus(Editor));
    // a row that gets its editors while the grid has the focus (a new lot) is typed at once
    Editor->OnRowChanged = [Editor, before = Editor->OnRowChanged] {
        // The handler found at the time of the call runs first. One assigned later replaces this
        // one, so OnRowChanged has to be set before TypeInRows().
        if (before)
            before();
        if (Editor->Grid()->hasFocus())
            if (QWidget *e = Editor->LandingEditor())
                FocusAndSelect(e);
    };
}

void LinkSearchEdits(std::initializer_list<SearchEdit> Edits, TDataSet *List)
{
    LinkSearchEdits(QList<SearchEdit>(Edits), List);
}

void LinkSearchEdits(const QList<SearchEdit> &Edits, TDataSet *List)
{
    const QList<SearchEdit> all(Edits);
    for (const SearchEdit &typed : all) {
        // textEdited reports typing only, so the setText() calls below do not start searches of
        // their own. The lambda holds copies of the edit list, but List and the edits are plain
        // pointers and must live as long as the connections.
        QObject::connect(typed.Edit, &QLineEdit::textEdited, typed.Edit, GuardSlot([=](const QString &Text) {
                             const QString &by = typed.Field;
                             if (!List || !List->Active() || Text.isEmpty())
                                 return;
                             const QList<TIndexDef> &indexes = List->IndexDefs();
                             if (std::any_of(indexes.cbegin(), indexes.cend(), [&by](const TIndexDef &d) {
                                     return d.Name.compare(by, Qt::CaseInsensitive) == 0;
                                 }))
                                 List->setIndexName(by);
                             // Without a match the other edits keep the texts of the row found
                             // last.
                             if (!List->Locate(by, Text, loCaseInsensitive | loPartialKey))
                                 return;
                             for (const SearchEdit &other : all)
                                 if (other.Edit != typed.Edit)
                                     other.Edit->setText(List->FieldByName(other.Field)->AsString());
                         }));
    }
}
