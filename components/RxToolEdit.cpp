/*
 * Implements the form edits that pass the focus along a line of fields, and the date and number
 * edits built on them. The base class offers the arrow keys to the neighbouring control first and
 * gives them to QLineEdit when no move happens. Date and number edits hold their value as text:
 * reading parses what is shown, setting rewrites it in one form, and losing the focus runs the
 * typed text through both, so a valid entry comes out normalised.
 */
#include "components/RxToolEdit.h"

#include "components/DateEditGuard.h"
#include "components/qoHooks.h"
#include "components/qoSharedDraw.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Focuses Control when it is visible and enabled.
bool moveFocusTo(QWidget *control)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    control->setFocus(Qt::TabFocusReason);
    // The focus may be refused or passed elsewhere, so the result is checked; on false the caller
    // leaves the arrow key to QLineEdit.
    return control->window()->focusWidget() == control;
}

QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QIcon arrowIcon()
{
    QImage img = LoadResourcePicture(QStringLiteral("DOWNELT"));
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

// ---- TCustomComboEdit ----------------------------------------------------------------------

TCustomComboEdit::TCustomComboEdit(QWidget *parent) : QLineEdit(parent) {}

bool TCustomComboEdit::EofLine() const
{
    return hasFocus() && !hasSelectedText() && cursorPosition() == text().length();
}

bool TCustomComboEdit::BofLine() const
{
    return hasFocus() && !hasSelectedText() && cursorPosition() == 0;
}

void TCustomComboEdit::keyPressEvent(QKeyEvent *e)
{
    // An empty edit is at both ends at once, so either arrow can leave it. With text selected
    // neither test holds, and the arrow goes to QLineEdit.
    if (e->key() == Qt::Key_Left && BofLine() && m_previous && moveFocusTo(m_previous)) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Right && EofLine() && m_next && moveFocusTo(m_next)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

QAction *TCustomComboEdit::addButton(const QIcon &icon, const QString &hint)
{
    QAction *a = addAction(icon, QLineEdit::TrailingPosition);
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, &TCustomComboEdit::buttonClick);
    return a;
}

TComboEdit::TComboEdit(QWidget *parent) : TCustomComboEdit(parent)
{
    addButton(arrowIcon(), QString());
}

// ---- TDateEdit -----------------------------------------------------------------------------

TDateEdit::TDateEdit(QWidget *parent) : TCustomComboEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]{0,10}")), this));
    setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    QImage cal(16, 16, QImage::Format_ARGB32);
    cal.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixmap is made from it.
        QPainter p(&cal);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 13, 12);
        p.fillRect(2, 3, 12, 3, QColor(0xC0, 0x28, 0x2D));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.fillRect(3 + 3 * c, 7 + 2 * r, 2, 1, QColor(0x60, 0x60, 0x60));
    }
    addButton(QIcon(QPixmap::fromImage(cal)), QStringLiteral("Calendrier"));
    connect(this, &TCustomComboEdit::buttonClick, this, &TDateEdit::popupCalendar);
}

QDate TDateEdit::Date() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return QDate();
    // Four-digit years are tried before the short form. 1/2/2026 matches the second pattern and
    // 01022026 the third.
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(t, QStringLiteral("d/M/yy"));
        // Qt reads a two-digit year as 19yy. Years below 1950 move up a century: 1/2/26 gives
        // 1926, then 2026, while 1/2/50 stays 1950.
        if (d.isValid() && d.year() < 1950)
            d = d.addYears(100);
    }
    return d;
}

// A null date passes through, and a null bound sets no limit on its side.
QDate TDateEdit::clampDate(const QDate &d) const
{
    if (!d.isValid())
        return d;
    if (m_minDate.isValid() && d < m_minDate)
        return m_minDate;
    if (m_maxDate.isValid() && d > m_maxDate)
        return m_maxDate;
    return d;
}

void TDateEdit::setDate(const QDate &date)
{
    const QDate d = clampDate(date);
    // Kept before the comparison below, so a date typed in full, whose text is already right,
    // still becomes the one restored after a bad entry.
    m_kept = d;
    const QString t = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    if (t == text())
        return;
    setText(t);
    emit dateChanged(d);
}

void TDateEdit::setMinDate(const QDate &d)
{
    m_minDate = d;
    if (Date().isValid())
        setDate(Date());
}

void TDateEdit::setMaxDate(const QDate &d)
{
    m_maxDate = d;
    if (Date().isValid())
        setDate(Date());
}

void TDateEdit::focusOutEvent(QFocusEvent *e)
{
    const QString typed = text().trimmed();
    // Opening a popup or switching to another window does not count as leaving the field, so no
    // refusal is raised then.
    const bool leaving = e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
    if (leaving && !typed.isEmpty() && !Date().isValid()) {
        // A date that does not exist (31/02/2026) is refused where it was typed: the date
        // shown before comes back, and the operator types it again.
        const QDate before = m_kept;
        setText(before.isValid() ? before.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        TCustomComboEdit::focusOutEvent(e);
        AskUser(ImpossibleDateText(typed), 0, 0x4);
        // The focus is still moving to another widget during this event, so taking it back waits
        // for the next turn of the event loop. Passing this as the context cancels the call if the
        // edit is destroyed first.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    if (!typed.isEmpty())
        setDate(Date());
    TCustomComboEdit::focusOutEvent(e);
}

// Builds the popup on the first call and reuses it. The bounds and the selected day are set again
// at each opening, bounds first because the calendar holds its selection within them.
void TDateEdit::popupCalendar()
{
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        auto *lay = new QVBoxLayout(m_popup);
        lay->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setLocale(QLocale(QLocale::French, QLocale::France));
        m_calendar->setFirstDayOfWeek(Qt::Saturday);
        m_calendar->setGridVisible(true);
        // The weekend falls on Thursday and Friday.
        QTextCharFormat plain, weekend;
        weekend.setForeground(QColor(0xC0, 0x28, 0x2D));
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            m_calendar->setWeekdayTextFormat(day, plain);
        for (Qt::DayOfWeek day : {Qt::Thursday, Qt::Friday})
            m_calendar->setWeekdayTextFormat(day, weekend);
        lay->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
            setDate(d);
            m_popup->hide();
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
            setDate(d);
            m_popup->hide();
            setFocus();
        });
    }
    m_calendar->setMinimumDate(m_minDate.isValid() ? m_minDate : QDate(1900, 1, 1));
    m_calendar->setMaximumDate(m_maxDate.isValid() ? m_maxDate : QDate(2999, 12, 31));
    m_calendar->setSelectedDate(Date().isValid() ? Date() : clampDate(QDate::currentDate()));
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

// ---- TRxCalcEdit ---------------------------------------------------------------------------

TRxCalcEdit::TRxCalcEdit(QWidget *parent) : TCustomComboEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setValue(0);
}

double TRxCalcEdit::Value() const
{
    QString t = text().trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x202F));
    t.remove(QChar(0xA0));
    if (t.isEmpty())
        return 0;
    bool ok = false;
    double v = numberLocale().toDouble(t, &ok);
    if (!ok) {
        // A number that the default locale rejects gets a second reading with a point: under a
        // French locale 1.5 fails above and passes here. Text that still is no number counts as 0.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toDouble(t, &ok);
    }
    return ok ? v : 0;
}

void TRxCalcEdit::setValue(double v)
{
    if (m_decimals <= 0)
        v = std::round(v);
    QString t = numberLocale().toString(v, 'f', std::max(m_decimals, 0));
    const QChar sep = numberLocale().decimalPoint().at(0);
    // Trailing zeros go only behind a separator: with two decimals 12,50 becomes 12,5 and 12,00
    // becomes 12, while 100 shown without decimals keeps its zeros.
    if (t.contains(sep)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(sep))
            t.chop(1);
    }
    setText(t);
}

void TRxCalcEdit::setDecimalPlaces(int d)
{
    const double v = Value();
    m_decimals = d;
    setValue(v);
}

void TRxCalcEdit::focusOutEvent(QFocusEvent *e)
{
    setValue(Value());
    TCustomComboEdit::focusOutEvent(e);
}

void TRxCalcEdit::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    // Either decimal key types the locale's separator, once, and only when decimals are allowed.
    // Letters and other signs are swallowed; Ctrl and Alt combinations skip this filter, so the
    // copy and paste keys still work.
    if (!t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = t.at(0);
        const QChar sep = numberLocale().decimalPoint().at(0);
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (m_decimals > 0 && !text().contains(sep))
                insert(QString(sep));
            e->accept();
            return;
        }
        if (!c.isDigit() && c != QLatin1Char('-')) {
            e->accept();
            return;
        }
    }
    TCustomComboEdit::keyPressEvent(e);
}
