/*
 * Declares the sales editor for delivery notes, with its data frame, pages and helpers as public
 * pointers that start out null. Confirming a line goes to the base editor, and posting a note goes
 * to the data frame.
 */
#pragma once

#include "sales/documents/BL_Data.h"
#include "sales/documents/SalesEditor.h"

class TPendingOrdersPage;

// The delivery-note editor ("Bon de livraison").
class TBLF : public TSalesEditor
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    explicit TBLF(QWidget *parent = nullptr);

    // The same object as Frame(), under its own type.
    TBLDM *Data = nullptr;
    TPendingOrdersPage *Commandes = nullptr;          // "Commandes en instance"
    class TInvoicesToDeliverPage *Factures = nullptr; // "Factures"
    // FormKey uses it without a test, so it must be set before F10 can reach the editor.
    class TDocumentHeaderWidgets *HeaderWidgets = nullptr;
    class TLineEntryTools *EntryTools = nullptr;
    class TDocumentPaymentsPage *Payments = nullptr; // "Règlements"
    class TInstalmentsPage *Echeances = nullptr;     // "Echéances"
    class TKitPage *Kit = nullptr;                   // "Nomenclature"
    class TDocumentListCriteria *ListCriteria = nullptr;
    class TAssociatedDocuments *Associated = nullptr; // "Documents associés"

    bool ConfirmBL(int LotNumber, int Pas, int Depot, int LineBC, int Document)
    {
        // The order of arguments differs: ConfirmLine takes Pas first and the lot second.
        return ConfirmLine(Pas, LotNumber, Depot, LineBC, Document);
    }
    void PostBL(int Numero) { Data->PostBL(Numero); }

protected:
    void DocumentShown(bool Ready) override;
    void LineEditorsShown(bool NewRow, bool Cleared) override;
    bool FormKey(QKeyEvent *Event) override;
};
