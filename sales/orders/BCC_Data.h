#pragma once

#include "sales/documents/SalesDocumentData.h"

// The data frame of the customer-order editor: orders (BCC / DETAILSBCC) share one number
// series per fiscal year whatever their prefix; the database counts what was delivered of
// each line (LIV) and keeps the totals and the state (ETAT 0 open, 1 cancelled, 2 delivered).
class TDataBC : public TSalesDocumentData
{
    Q_OBJECT
public:
    static const TSalesDocumentKind Order;
    explicit TDataBC(QObject *parent = nullptr);

    TSQLQuery *QBC = nullptr;
    TqoDataSet *BC = nullptr;
    TDataSource *dsBC = nullptr;
    TqoDataSet *DetailsBC = nullptr;
    TDataSource *dsDetailsBC = nullptr;

    int CanCde() const { return CanDocument(); }
    int NextBCC() const { return NextDocumentNumber(0); }
    void PostBCC(int Numero) { PostHeader(Numero); }
    // Re-reads the totals; true when the projected balance passes the customer's limit (the
    // editor warns).
    bool CalcBC();
    // "Annuler cette commande" / "Reprendre cette commande": 0 becomes 1, 1 and 2 become 0
    // and 1.
    void ToggleCancel();
    // "Annuler tout": every open order of the list is cancelled; returns how many.
    int CancelAll();
    // Copies the lines of order Origine into the order just saved. A refusal removes that
    // new order (it was made for the copy) and raises the server's text.
    void Duplicate(int Origine);

    // "Modifier le lot": the product of the current line, re-read; one not managed by lot is
    // refused in French.
    int LotProductOfLine();
    // Gives the current line the lot chosen and stores it.
    void SetLineLot(int Lot);
    // True when a product typed on the new-line row asks for its lot: the company lets
    // orders choose lots (TYPEGEST bit 24) and the product is managed by lot.
    bool AsksLot(int Product);

    int PaymentDocumentKind() const override { return 1; }

protected:
    void NewHeader(TDataSet *D) override;
    void CheckHeader(TDataSet *D) override;
    void MoreHeaderFields(TDataSet *D) override;
};

// What an order and a quote header need before they are stored: a customer (the French
// refusal otherwise), their author when new, and no blank header or footer kept.
void CheckOrderHeader(TDataSet *D);
// The page header and footer of an order or a quote as their templates print them: the
// plain text of ENTETE and BASDEPAGE ("ENTETE_TEXTE", "BASDEPAGE_TEXTE", calculated).
void AddPrintedPageTexts(TDataSet *Header);
void ShowPrintedPageTexts(TDataSet *D);
