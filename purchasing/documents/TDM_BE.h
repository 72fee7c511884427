#pragma once

#include "core/datamodule/KeyRead.h"
#include "documents/lineentry/LineOutcome.h"
#include "purchasing/documents/PurchaseFrame.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class TClientDataSet;
class TDataSet;
class TDataSource;
class TActionTransaction;
class TSQLQuery;
class TqoDataSet;

// What the entry edits over the current line hold when it is confirmed.
struct TBELineEntry {
    bool SearchEmpty = false; // both product searches are empty
    double Qte = 0, Prix = 0, Remise = 0, Autres = 0, TVA = 0;
    int Depot = 0;             // storage place, 0 the main stock
    bool TvaVisible = false;   // the operator may change the rate
    bool TTC = false;          // the price typed includes the taxes
    int Number = 0;            // the number typed for a new header
    bool LotsRequired = true;  // a lot-managed product is written only into chosen lots
    TLineAnswers Answers = {}; // the zero price, once asked
};

// How the costs of a receipt are spread over its lines: 0 by value, 1 by quantity, 2 by
// weight, 3 by volume.
QString AllocationKindLabel(int Kind);

// The data of goods receipts (nature 0) and purchase invoices (nature 4): header, lines,
// the products offered, the lots chosen for a new line and the edit lock. The database keeps
// totals, stock and average costs; the frame re-reads them after every line.
class TDM_BE : public TPurchaseFrame
{
    Q_OBJECT
public:
    explicit TDM_BE(QObject *parent = nullptr);
    ~TDM_BE() override;

    TSQLQuery *QBE = nullptr;
    TqoDataSet *BE = nullptr;
    TDataSource *dsBE = nullptr;
    TSQLQuery *QDetailsBE = nullptr;
    TqoDataSet *DetailsBE = nullptr;
    TDataSource *dsDetailsBE = nullptr;
    TSQLQuery *QProduits = nullptr;
    TqoDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TSQLQuery *QDepenses = nullptr;
    TqoDataSet *Depenses = nullptr;
    TDataSource *dsDepenses = nullptr;
    TSQLQuery *QChargesBEI = nullptr;
    TqoDataSet *ChargesBEI = nullptr;
    TDataSource *dsChargesBEI = nullptr;
    TClientDataSet *Ventilation = nullptr;
    TClientDataSet *SelectedLots = nullptr;
    TClientDataSet *Codes = nullptr;
    TClientDataSet *Criteria = nullptr;
    TDataSource *dsCodes = nullptr;

    // Restricts the lines shown to one product (0: every line).
    int FiltreProduit = 0;

    int NextBE(int Nature);
    void PostBE(int Number, int Nature);
    void PostDetailsBE();
    void DeleteLine();
    // Raises the lock refusal when the signed-in user may not change the current document.
    void CanBE();
    int EditLockReasonBE();
    double PrepareLots(TDataSet *Lots, int Produit, double Quantity);
    void OpenDetailsBE();
    void OpenCharges();
    // Spreads the receipt's expenses and charge invoices over its lines (CHARGES, per stock
    // unit) by value, quantity, weight or volume; a kind without base refuses before anything
    // is written.
    void Ventiler();
    void DefineIndex();
    // Opens the documents of one nature of the open fiscal year, on the last one.
    void OpenDocuments(int Nature);
    // "+/- Prix d'achat": every line's price raised (Rate above 0) or lowered by Rate percent.
    void ChangePurchasePrices(double Rate);
    // The documents of the criteria as they stand, on the last one.
    void FindDocuments(int Nature);

    // Confirms the entry row as the receipt and invoice editors do: writes a new line (one
    // per chosen lot) or the changes of the current line. A zero price asks (ZeroPrice); a
    // value refused names its edit; nothing saved without a header (declined, on the price).
    TLineOutcome ConfirmQX(const TBELineEntry &Entry, int Nature);
    // "Ajouter" of the order picker: each order line of Order with a quantity taken (LIV, at
    // most what is still to deliver) becomes a line carrying the order's key and line
    // number. Returns the lines written. All are written in one transaction, or none when the
    // database refuses one (the refusal is raised in French), and read back once.
    // A lot-managed product is received only into lots chosen for it: a line of it still
    // without a lot is refused in French, nothing written.
    int DeliverOrderLines(TDataSet *OrderLines, const QVariant &Order, int Nature, int Number);
    // Whether the lines of a document of this nature go into chosen lots: always those of a
    // receipt, an invoice's where the company lets invoices choose them.
    static bool LotsRequired(int Nature);
    // Goes to the first line taken from a picker (LIV above 0) whose product is lot-managed
    // and whose lot is not chosen yet; false, not moving, when there is none.
    static bool FindLineWithoutLot(TDataSet *Picked);
    // The line a picker's lot choice replaced takes nothing itself any more: its quantity went
    // to its lots.
    static void TakeNothingFrom(TDataSet *Picked);
    // "Valider la sélection" of the document-line picker: each line of Document with a
    // quantity taken becomes a line that names the document and line it comes from; the
    // quantity multiplier is the source's when UseMult, else 1. Returns the lines written, all
    // or none as for the orders.
    int TakeDocumentLines(TDataSet *SourceLines, const QVariant &Document, bool UseMult, int Nature,
                          int Number);
    // The header discount typed as an amount, spread over the lines as the same percentage
    // of each (an amount per unit where a line's discount is one). False when it changes
    // nothing: no total, or a value negative or not below the total.
    bool ApplyHeaderDiscount(double Value, int Number, int Nature);
    // The stamp duty of a document booked as a supplier debt (every invoice; a receipt only
    // when it is its own invoice). False when the document takes none.
    bool SetStamp(double Value, int Number, int Nature);

private:
    // ConfirmQX once the header is written: the checks of the entry, then the line written.
    // WithHeader: the transaction the header was just written in, if any.
    TLineOutcome writeEntry(const TBELineEntry &Entry, bool Placeholder, TActionTransaction *WithHeader);
    // Lines taken from orders or other documents, written in one go, then read back.
    void writeTakenLines(const QList<TLineValues> &Lines);
    // Refuses the picker's lines while one is of a lot-managed product without its lot.
    static void checkLotsChosen(TDataSet *Picked);
    void BEBeforePost(TDataSet *D);
    void BECalcFields(TDataSet *D);
    void DetailsBEBeforePost(TDataSet *D);
    void DetailsBECalcFields(TDataSet *D);
    void ProduitsCalcFields(TDataSet *D);
    void DepensesBeforePost(TDataSet *D);
    void ChargesBEIBeforePost(TDataSet *D);
    bool m_indexDefined = false;
    QHash<int, QString> m_userNames;                                     // the headers' authors, by user code
    TKeyedTexts m_suppliers{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"}; // the listed suppliers
};
