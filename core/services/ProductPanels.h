#pragma once

#include <QtPlugin>

class QWidget;
class TDataSet;

// What the product card asks of the windows it embeds in its pages, which the form-class
// registry creates: the lot dialog (TFLots) on the "Lots" page and the recipe editor
// (TFNomenclatures) on the "Nomenclatures" page; and the opening-stock dialog
// (TInitialStore) it opens modally. A window that does not implement its interface is shown
// as it is and asked nothing.

class IEmbeddedLotPanel
{
public:
    virtual ~IEmbeddedLotPanel() = default;
    // Shown inside the card: no title band, no "Sélectionner ce lot" button and no
    // "Sélectionner le lot créé/ modifié  après sa validation" box.
    virtual void EmbedInProductCard() = 0;
    // The lots of the product, every nature, on the "Lots disponibles" page.
    virtual void ShowProductLots(int Produit) = 0;
};
#define IEmbeddedLotPanel_iid "vorna.IEmbeddedLotPanel/1"
Q_DECLARE_INTERFACE(IEmbeddedLotPanel, IEmbeddedLotPanel_iid)

class IEmbeddedRecipeEditor
{
public:
    virtual ~IEmbeddedRecipeEditor() = default;
    // The card's product list, whose current product the editor follows.
    virtual void InitProducts(TDataSet *Produits) = 0;
    // The recipes of the product.
    virtual void OpenFormulas(int Produit) = 0;
};
#define IEmbeddedRecipeEditor_iid "vorna.IEmbeddedRecipeEditor/1"
Q_DECLARE_INTERFACE(IEmbeddedRecipeEditor, IEmbeddedRecipeEditor_iid)

// TInitialStore, registered by stock: the opening stock of the card's current product,
// shown modally over its opening-stock rows.
class IInitialStock
{
public:
    static constexpr const char *ServiceName = "TInitialStore";
    virtual ~IInitialStock() = default;
    virtual void EditInitialStock(TDataSet *StockInitial, TDataSet *Produits, QWidget *Parent) = 0;
};
