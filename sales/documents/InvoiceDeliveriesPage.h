#pragma once

#include <QWidget>

class QPushButton;
class TConvertBL;
class TFF;

// The "Livraisons" page of an invoice: the customer's delivery notes still to invoice
// (TConvertBL) and the three ways of invoicing them. Each invoice line refers to its note
// line, so the note counts what was invoiced.
class TInvoiceDeliveriesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TInvoiceDeliveriesPage(TFF *Editor);

    TConvertBL *Convert = nullptr;
    QPushButton *FacturerSelection = nullptr;
    QPushButton *FacturerTout = nullptr;
    QPushButton *FacturerLigne = nullptr;

    // Shows the notes of the invoice's customer (the invoice is saved first).
    void Open();
    enum TWhat { Selection, CurrentLine, WholeNote };
    void Invoice(TWhat What);

private:
    TFF *m_editor;
};
