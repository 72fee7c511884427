#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/datamodule/DataFrame.h"

#include <QWidget>

class QLineEdit;
class TRowDropDown;
class TGridRowEditor;
class QPushButton;
class TDataSet;
class TDataSource;
class TLineEntryOverlay;
class TProGrid;
class TRxCalcEdit;
class TSimpleDataSet;
class TSQLQuery;
class TqoDataLink;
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

// "Grilles des stocks min."
class TSaisieMinF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TSaisieMinF(QWidget *parent = nullptr);
    void RefreshData() override;
    // "Appliquer ces valeurs": the selection dialog over the grids.
    void Apply();

    TSaisieMinData *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    TProGrid *Grids = nullptr, *GProduits = nullptr;
    TGridRowEditor *GridNames = nullptr; // the label typed over the current grid
    QLineEdit *rxRef = nullptr, *rxRef_O = nullptr, *rxD = nullptr, *qoCB = nullptr;
    TRowDropDown *VueProduit = nullptr; // the products dropping down under the entry row
    TRxCalcEdit *QteEdit = nullptr;
    QPushButton *ApplyButton = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void place();
    TLineEntryOverlay *m_overlay = nullptr; // the entry edits over the current row
    QLineEdit *m_searchedIn = nullptr;      // the search the entry line's product was found by
    bool m_productsNext = false;            // a grid named: the keys go on to its products
};
