#pragma once

#include "purchasing/documents/TDM_BE.h"
#include "purchasing/documents/PurchaseFrame.h"

class TClientDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// What the order's entry edits hold when a line is confirmed.
struct TBCFLineEntry {
    bool SearchEmpty = false; // both product searches are empty
    double Qte = 0, Prix = 0, Remise = 0;
    bool TTC = false;          // prices typed with their taxes
    int Number = 0;            // the number shown for a new order
    TLineAnswers Answers = {}; // the zero price, once asked
};

// The data of supplier orders: headers, lines and the products offered. Totals, the fiscal
// year, the delivered quantities and the delivered state are the database's.
class TDM_BCF : public TPurchaseFrame
{
    Q_OBJECT
public:
    explicit TDM_BCF(QObject *parent = nullptr);
    ~TDM_BCF() override;

    TSQLQuery *QBC = nullptr;
    TqoDataSet *BC = nullptr;
    TDataSource *dsBC = nullptr;
    TSQLQuery *QDBCF = nullptr;
    TqoDataSet *DBCF = nullptr;
    TDataSource *dsDBCF = nullptr;
    TSQLQuery *QProduits = nullptr;
    TqoDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TClientDataSet *Criteria = nullptr;

    int NextBCF();
    // The key of a new order: the largest plus one, -2147483647 for the first ever; -1, 0
    // and 1 are kept for the program's own markers.
    static int NextCode();
    void PostBCF(int Number);
    void OpenDetails(const QVariant &Order);
    // The orders of the open fiscal year (LocateQueries/BCF.sql), by number, on the last one.
    void OpenOrders();
    // The orders of the criteria as they stand, on the last one.
    void FindOrders();

    // Writes the line being entered. Declined (back to the price) when the quantity is not
    // above 0; a zero price asks (ZeroPrice); a negative price or discount is refused on its
    // edit; raises when no order could be saved.
    TLineOutcome ConfirmBC(const TBCFLineEntry &Entry);
    // "Annuler cette commande" / "Reprendre cette commande": 0 <-> 1, a delivered order becomes
    // cancelled.
    void ToggleCanceled();
    // Deletes every line of the order, the placeholder spared; raises the French refusal
    // when some were delivered. The caller then deletes the header.
    void DeleteLines();
    // Fills an empty order through the database's BCF_A_COMMANDER with what the family and
    // supplier given lack.
    void CreateAutomatically(int Famille, int Fournisseur);

private:
    void BCBeforePost(TDataSet *D);
    void BCCalcFields(TDataSet *D);
    void DBCFBeforePost(TDataSet *D);
    void DBCFCalcFields(TDataSet *D);
    void ProduitsCalcFields(TDataSet *D);
    bool m_indexDefined = false;
    // the listed orders' suppliers and authors, read by key as their rows are painted
    TKeyedTexts m_suppliers{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"};
    TKeyedTexts m_users{"SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=?"};
};
