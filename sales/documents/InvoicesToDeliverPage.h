#pragma once

#include <QWidget>

class QPushButton;
class TFacture_To_BL;
class TBLF;

// The "Factures" page of a delivery note: the customer's invoices issued before delivery
// with lines still to deliver, and the three ways of delivering them into the note. Each
// note line refers to its invoice line, so the invoice counts what was delivered.
class TInvoicesToDeliverPage : public QWidget
{
    Q_OBJECT
public:
    explicit TInvoicesToDeliverPage(TBLF *Editor);

    TFacture_To_BL *Factures = nullptr;
    QPushButton *LivrerSelection = nullptr;
    QPushButton *LivrerTout = nullptr;
    QPushButton *LivrerLigne = nullptr;

    void Open();
    // What: TFTrouveBL::TTake.
    void Deliver(int What);

private:
    TBLF *m_editor;
};
