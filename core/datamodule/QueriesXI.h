#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QLineEdit;
class TqoHeader;
class TqoPanel;
class TqoButton;
class TGMCheckBox;
class TRxCalcEdit;

// The designed input box of the number, amount-or-percentage and note questions.
class TxiQuery : public QDialog
{
    Q_OBJECT
public:
    explicit TxiQuery(QWidget *owner = nullptr);

    TqoHeader *Header;
    TqoPanel *Panel2;
    QLabel *_Caption;
    TRxCalcEdit *eCalc;
    QLineEdit *eEdit;
    QPlainTextEdit *eMemo;
    TqoPanel *Panel3;
    TqoButton *OkBtn;
    TqoButton *CancelBtn;
    TGMCheckBox *Percent;

protected:
    void reject() override { done(2); }
};

// True on OK with Value set to the edited text (the memo's with Multiline).
bool AskNote(const QString &Prompt, QString &Value, bool Multiline);
// True on OK with Value set to the calculator's value; without Decimals no decimal places.
// Title names the dialog in its band and window title (the program's title when empty).
bool AskNumber(const QString &Prompt, double &Value, bool Decimals, const QString &Title = QString());
// As AskNumber; a ticked "Pourcentage" returns the value negated.
bool AskAmountOrPercent(const QString &Prompt, double &Value, bool Decimals, bool ShowPercent);
