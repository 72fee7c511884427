#pragma once

#include "sales/documents/BL_Data.h"
#include "sales/documents/DocumentPages.h"
#include "sales/documents/SalesEditor.h"

class TNoteLots;
class TPendingOrdersPage;

// The delivery-note editor ("Bon de livraison").
class TBLF : public TSalesEditor, public TDocumentPages
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    explicit TBLF(QWidget *parent = nullptr);

    TBLDM *Data = nullptr;
    TPendingOrdersPage *Commandes = nullptr;          // "Commandes en instance"
    class TInvoicesToDeliverPage *Factures = nullptr; // "Factures"
    TNoteLots *Lots = nullptr;                        // "Déstocker depuis", the lot edit

    bool ConfirmBL(int LotNumber, int Pas, int Depot, int LineBC, int Document)
    {
        return ConfirmLine(Pas, LotNumber, Depot, LineBC, Document);
    }
    void PostBL(int Numero) { Data->PostBL(Numero); }

protected:
    void DocumentShown(bool Ready) override;
    void CustomerChosen(int Client) override;
    void LineEditorsShown(bool NewRow, bool Cleared) override;
    void ProductChosen() override;
    void ClearLine(QWidget *Edit) override;
    void CompleteTypedLine(TSalesDocumentData::TTypedLine &Line) override;
    bool FormKey(QKeyEvent *Event) override;

private:
    // Where W stands in the order the header is typed (-1: not a header control).
    int headerPlace(QWidget *W) const;
};
