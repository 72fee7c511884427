#pragma once

#include "sales/documents/ConversionDialog.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class TDataSet;

// What the operator chose to turn a delivery note into an invoice.
struct TConversionRequest {
    int Family = 10;         // 10 product invoice, 11 service invoice
    bool Forced = false;     // "Forcer le numéro :"
    int Numero = 1;          // the forced number
    int ComplementIndex = 0; // 0 none, 1 "bis", 2 "ter"
    bool UseMultipliers = false;
    bool OnWorkingDate = false; // the invoice is dated on the working date, not the note's
};

// Turns the current delivery note of Note into a new invoice, or groups it into the
// existing invoice of the forced number and complement; returns the invoice's CODE, 0 when
// the operator declined the grouping. The new invoice and the copy of the note's lines are
// one transaction: a refusal leaves no invoice behind and raises the server's text (or its
// French translation when it is a known one).
int ConvertDeliveryNote(TDataSet *Note, const TConversionRequest &Request);

// Opens the editor Class on the document Code a conversion made; Hidden is shown when the
// editor's list filters leave it out.
void ShowConvertedDocument(const QString &Class, int Code, const QString &Hidden);

// "Conversion d'un bon de livraison en facture".
class TCreateFactureF : public QDialog, public IConversionDialog
{
    Q_OBJECT
    Q_INTERFACES(IConversionDialog)
public:
    explicit TCreateFactureF(QWidget *parent = nullptr);
    void SetSource(TDataSet *Source, int Tag) override;
    void ConvertBtnClick();

    QRadioButton *Auto = nullptr;
    QRadioButton *Force = nullptr;
    QSpinBox *Numero = nullptr;
    QComboBox *C_CB = nullptr;
    QCheckBox *UseMult = nullptr;
    QCheckBox *BLToFacture = nullptr;
    int Converted = 0; // the invoice's CODE once converted

private:
    TDataSet *m_note = nullptr;
    int m_tag = 0;
};
