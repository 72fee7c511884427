#pragma once

#include <QString>

class QLineEdit;

// The unit price edit of an entry row. A price is shown with the company's price decimals
// ("3,45"), while the value behind it may hold more (a price typed including tax, kept without
// tax: 3,4545...). As long as the operator leaves the text as it was shown, the line takes that
// exact value, so confirming an untouched line changes nothing; a price typed over is read as
// typed.
class TShownPrice
{
public:
    explicit TShownPrice(QLineEdit *Edit = nullptr) : m_edit(Edit) {}
    void Attach(QLineEdit *Edit) { m_edit = Edit; }

    // Shows Value in the edit and keeps it behind the text.
    void Show(double Value);
    // The text is still the one Show left.
    bool Untouched() const;
    // The value kept while the text is untouched, else Typed (what the caller read from the edit).
    double Value(double Typed) const { return Untouched() ? m_value : Typed; }

private:
    QLineEdit *m_edit = nullptr; // an edit of the same window as its owner
    QString m_text;
    double m_value = 0;
};
