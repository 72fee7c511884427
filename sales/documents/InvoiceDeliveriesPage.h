#pragma once

#include "documents/editor/PageOnDemand.h"

class QPushButton;
class TConvertBL;
class TFF;

// The "Livraisons" page of an invoice: the customer's delivery notes still to invoice
// (TConvertBL) and the three ways of invoicing them. Each invoice line refers to its note
// line, so the note counts what was invoiced. Its controls are made when it is first shown or
// opened.
class TInvoiceDeliveriesPage : public TPageOnDemand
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

protected:
    void BuildPage() override;

private:
    TFF *m_editor;
};
