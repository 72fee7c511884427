#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QAction;
class QCalendarWidget;

// The single-line edits of the document forms. Right at the end of the text moves the
// focus to NextControl, Left at its beginning to PreviousControl, so that a line of
// fields is entered from left to right without the mouse.
class TCustomComboEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCustomComboEdit(QWidget *parent = nullptr);

    QWidget *NextControl() const { return m_next; }
    void setNextControl(QWidget *w) { m_next = w; }
    QWidget *PreviousControl() const { return m_previous; }
    void setPreviousControl(QWidget *w) { m_previous = w; }

    // The caret stands at the end (beginning) of the text, nothing is selected and the
    // field has the focus.
    bool EofLine() const;
    bool BofLine() const;

signals:
    // The edit's button was clicked.
    void buttonClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Adds the button at the right end of the edit.
    QAction *addButton(const QIcon &icon, const QString &hint);

private:
    QPointer<QWidget> m_next;
    QPointer<QWidget> m_previous;
};

// An edit with a button at its right end.
class TComboEdit : public TCustomComboEdit
{
    Q_OBJECT
public:
    explicit TComboEdit(QWidget *parent = nullptr);
};

// A date typed as dd/mm/yyyy or picked from a calendar, kept within MinDate..MaxDate;
// an empty edit holds no date.
class TDateEdit : public TCustomComboEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // The date shown; a null date when the edit is empty or its text is no date.
    QDate Date() const;
    // Shows Date moved into MinDate..MaxDate; a null date empties the edit.
    void setDate(const QDate &date);
    QDate MinDate() const { return m_minDate; }
    void setMinDate(const QDate &d);
    QDate MaxDate() const { return m_maxDate; }
    void setMaxDate(const QDate &d);
    QDate clampDate(const QDate &d) const;
    // Opens the calendar below the edit.
    void popupCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

signals:
    void dateChanged(const QDate &date);

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    QDate m_minDate, m_maxDate;
    // The last date the edit showed: a date typed that does not exist gives it back.
    QDate m_kept;
    QCalendarWidget *m_calendar = nullptr;
    QWidget *m_popup = nullptr;
};

// A number edit right-aligned with a given number of decimal places.
class TRxCalcEdit : public TCustomComboEdit
{
    Q_OBJECT
public:
    explicit TRxCalcEdit(QWidget *parent = nullptr);

    double Value() const;
    void setValue(double v);
    int DecimalPlaces() const { return m_decimals; }
    void setDecimalPlaces(int d);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int m_decimals = 2;
};
