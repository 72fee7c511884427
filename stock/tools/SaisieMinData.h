#pragma once

#include "core/datamodule/DataFrame.h"

class TDataSource;
class TSimpleDataSet;
class TSQLQuery;
class TqoDataSet;

// Named grids of minimum stocks per product, applied to a selection of products.
class TSaisieMinData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TSaisieMinData(QObject *parent = nullptr);
    static constexpr int EntryLine = 2147483647;

    // The grids (on the last) and the products that may be listed.
    void Open();
    // The rows of the current grid (the entry line with them).
    void OpenDetails();
    // Quantity for Produit (0: the product list's current row on the entry line, else the
    // current row's product): replaces the product's row or adds one; a negative quantity
    // writes nothing. Raised when no grid exists.
    bool EnterQuantity(double Quantity);
    bool OnEntryLine() const;

    TSQLQuery *QParents = nullptr;
    TqoDataSet *Parents = nullptr;
    TDataSource *dsParents = nullptr;
    TSQLQuery *QDetails = nullptr;
    TqoDataSet *Details = nullptr;
    TDataSource *dsDetails = nullptr;
    TSimpleDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    int Line = -1; // the grid whose rows are open
};
