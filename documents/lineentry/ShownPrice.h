#pragma once

#include "platform/data/Field.h"

#include <QString>

class QLineEdit;

// The unit price edit of an entry row, or another value of a line shown rounded (a discount).
// A price is shown with the company's price decimals ("3,45"), while the value behind it may
// hold more (a price typed including tax, kept without tax: 3,4545...). As long as the operator
// leaves the text as it was shown, the line takes that exact value, so confirming an untouched
// line changes nothing; a value typed over is read as typed.
class TShownPrice
{
public:
    explicit TShownPrice(QLineEdit *Edit = nullptr) : m_edit(Edit) {}
    void Attach(QLineEdit *Edit) { m_edit = Edit; }

    // Shows Value in the edit with the decimals of Kind, as the line's cell shows it, and keeps
    // it behind the text.
    void Show(double Value, TNumberKind Kind = nkPrice);
    // The text is still the one Show left.
    bool Untouched() const;
    // The value kept while the text is untouched, else Typed (what the caller read from the edit).
    double Value(double Typed) const { return Untouched() ? m_value : Typed; }

private:
    QLineEdit *m_edit = nullptr; // an edit of the same window as its owner
    QString m_text;
    double m_value = 0;
};
