#pragma once

#include "sales/documents/Facture_Data.h"
#include "sales/documents/DocumentPages.h"
#include "sales/documents/SalesEditor.h"

// The invoice editor, never opened by itself: product invoices (TFactureF) and service
// invoices (TFacturePrestationF) name their family.
class TFF : public TSalesEditor, public TDocumentPages
{
    Q_OBJECT
public:
    TFactureDM *Data = nullptr;

    bool ConfirmBL(int LotNumber, int Pas, int Depot, int LineBC, int Document)
    {
        return ConfirmLine(Pas, LotNumber, Depot, LineBC, Document);
    }
    void PostBL(int Numero) { Data->PostBL(Numero); }
    bool IsPrestation() const { return Data->Family == 11; }

    class TInvoiceDeliveriesPage *Livraisons = nullptr; // "Livraisons"
    class TPendingOrdersPage *Commandes = nullptr;      // "Commandes"
    class QComboBox *eSUPP = nullptr;                   // "bis", "ter" of a new invoice
    class QLabel *RetenueGarantie = nullptr;            // "Ret. de garantie"
    class QToolButton *btnEdit = nullptr;               // renumbering, the administrator's
    class QPushButton *ModifierClient = nullptr;        // "Modifier le client"

    // F9: asks the retention rate of the saved invoice and stores it.
    void AffecterRetenueGarantie();
    // Asks the saved invoice's new number (the administrator's renumbering).
    void Renumber();
    // "Modifier le client": the customer of the invoice shown may be typed again; the folder
    // refuses the change of an invoice that has payments or moved lines.
    void ModifierLeClient();

protected:
    TFF(const TSalesEditorElements &Elements, int Family, QWidget *parent);
    void PrepareData() override;
    void DocumentShown(bool Ready) override;
    // An invoice counts in its customer's account: only "Modifier le client" changes it.
    bool CustomerKeptByLines() const override { return true; }
    void LineEditorsShown(bool NewRow, bool Cleared) override;
    void CompleteTypedLine(TSalesDocumentData::TTypedLine &Line) override;
    bool FormKey(QKeyEvent *Event) override;

private:
    void showRetention();
};

class TFactureF : public TFF
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    explicit TFactureF(QWidget *parent = nullptr) : TFF(Elements, 10, parent) {}
};

class TFacturePrestationF : public TFF
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    explicit TFacturePrestationF(QWidget *parent = nullptr) : TFF(Elements, 11, parent) {}
};
