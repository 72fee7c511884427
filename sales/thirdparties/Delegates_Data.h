#pragma once

#include "core/datamodule/DataFrame.h"

class TDataSet;
class TDataSource;
class TqoDataSet;
class TSQLQuery;

// Delegates (kind 0) or depots (kind 2): the list, a delegate's commission tiers and
// minimum loads.
class TData_DELEGUE : public TDataFrame
{
    Q_OBJECT
public:
    TData_DELEGUE(int Kind, QObject *parent);
    int Tag() const { return m_kind; }

    TSQLQuery *QDELEGUES = nullptr;
    TqoDataSet *DELEGUES = nullptr, *Paliers = nullptr, *ChargementMin = nullptr, *Produits = nullptr;
    TDataSource *dsDELEGUES = nullptr, *dsPaliers = nullptr, *dsChargementMin = nullptr,
                *dsProduits = nullptr;

    void OpenDELEGUES();
    void OpenDotation();
    void DELEGUESBeforePost(TDataSet *DataSet);
    // Records the minimum-load entry: the picked product (0: none) on the entry line, or
    // the current line. False when nothing could be recorded.
    bool ConfirmChargement(int Product, double Quantity, bool SearchEmpty);

private:
    int m_kind;
};
