#pragma once

#include "sales/documents/ConversionDialog.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QSpinBox;
class TDataSet;

// What the operator chose to turn a quote into a customer order.
struct TQuoteConversion {
    int Prefix = 0;             // the order's numbering prefix
    bool Forced = false;        // "Forcer le numéro :"
    int Numero = 1;             // the forced number
    bool OnWorkingDate = false; // the order is dated on the working date, not the quote's
    bool Reservation = false;   // "Réservation"
};

// Makes the customer order of the current quote of Quote: its header and the copy of the
// quote's lines (DEVIS_TO_BC) are one transaction, so a refusal leaves no order behind.
// Returns the order's CODE. A quote converted already, a forced number taken, a prospect
// are refused with their French texts; a number taken meanwhile by another order is
// replaced by the next one, a few times, before the server's refusal is shown.
int ConvertQuote(TDataSet *Quote, const TQuoteConversion &Request);

// "Conversion d'un devis en bon de commande".
class TCreateBCC : public QDialog, public IConversionDialog
{
    Q_OBJECT
    Q_INTERFACES(IConversionDialog)
public:
    explicit TCreateBCC(QWidget *parent = nullptr);
    void SetSource(TDataSet *Source, int Tag) override;
    void ConvertBtnClick();

    QRadioButton *cbAuto = nullptr;
    QRadioButton *Forcer = nullptr;
    QSpinBox *eNumero = nullptr;
    QCheckBox *DateIsDifferent = nullptr; // "_DateIsDifferent"
    QCheckBox *cbReservation = nullptr;
    int Converted = 0; // the order's CODE once converted

private:
    TDataSet *m_quote = nullptr;
};
