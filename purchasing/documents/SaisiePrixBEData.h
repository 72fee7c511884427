#pragma once

#include "core/datamodule/DataFrame.h"

#include <QVariant>

class TDataSource;
class TSQLQuery;
class TSimpleDataSet;
class TqoDataSet;

// The sale price a price mode gives: empty values when the tariff has no price.
struct TSalePrice {
    QVariant HT, TTC, Marge;
};
// Mode 0 a price with taxes, 1 without, 2 to 5 a margin in percent over the average cost,
// the last purchase price, the larger of both, or the reference price. The margin is over
// the price paid on the document (PUHT), none when that is 0. Factor rounds the price
// excluding taxes.
TSalePrice SalePriceOf(int Mode, const QVariant &Valeur, double TVA, double TIC, double CMUP, double PrixRef,
                       double Prix, double PUHT, int Factor);
QString SalePriceModeLabel(int Mode);

// The sale prices of every product of a purchase document in every tariff; each row changed
// is written to the product's price of that tariff at once.
class TSaisiePrixBEData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TSaisiePrixBEData(QObject *parent = nullptr);

    TSimpleDataSet *Prix = nullptr;
    TDataSource *dsPrix = nullptr;
    TSQLQuery *QPProduits = nullptr;
    TqoDataSet *PrixProduits = nullptr;

    // The document's products, on their first tariff.
    void Open(const QVariant &Document);
    // After a row of Prix was posted: its value becomes the product's price in the tariff,
    // an emptied value removes that price. A refusal is raised; the row keeps what was typed.
    void WritePrice();
    // MAJ: the list read again, on the product's first row.
    void Refresh(int Product);

private:
    void PrixCalcFields(TDataSet *D);
    bool m_indexed = false;
};
