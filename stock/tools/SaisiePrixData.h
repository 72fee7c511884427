#pragma once

#include "core/datamodule/DataFrame.h"

#include <QVariant>

class TDataSet;
class TDataSource;
class TSimpleDataSet;
class TSQLQuery;
class TqoDataSet;

// Every product's sale price in every price category, read a screen at a time; a posted row
// writes the product's price row of that category (PRIXPRODUITS), or deletes it when the value
// was cleared.
class TSaisiePrixData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TSaisiePrixData(QObject *parent = nullptr);

    // The price before and with VAT of a value typed as a price (natures 0, 1) or as a margin
    // over a cost (2 average cost, 3 last purchase price, 4 the larger, 5 reference price).
    struct Prices {
        QVariant HT, TTC; // null when the value is empty or the nature unknown
    };
    static Prices Compute(int Nature, const QVariant &Valeur, double Tva, double Tic, double Cmup,
                          double PrixRef, double Prix, int PriceFactor);
    static QString NatureText(int Nature);

    // The list of one category (0: all of them).
    void OpenPrix(int Tarif = 0);
    // Reopens the list on the first row of Produit.
    void MAJ(int Produit);
    // Posts the current row and writes (or deletes) its price row; a refusal is raised with
    // the row left as typed.
    void PostPrice();
    // The list on Produit, the product of a barcode typed in the search; Made: a product just
    // made for that barcode, the list read again first. False when the list does not show it.
    bool GoToProduct(int Produit, bool Made = false);
    void OpenCB();

    TSimpleDataSet *Prix = nullptr;
    TDataSource *dsPrix = nullptr;
    TSQLQuery *QPrixProduits = nullptr;
    TqoDataSet *PrixProduits = nullptr;
    TSQLQuery *QCB = nullptr;
    TqoDataSet *CB = nullptr;
    TDataSource *dsCB = nullptr;
    int Tarif = 0;

private:
    void calcFields(TDataSet *D);
    int m_cbProduct = -1;
    int m_factor = 100; // the company's price decimals, read when the list opens
};
