#pragma once

#include <QObject>

class QBoxLayout;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TProGrid;
class TSalesEditor;
class TqoDataSet;
class TDataSource;

// What the line entry of the delivery-note and invoice editors offers around the product
// search: the search index ("Réf.", "Réf. d'origine", "Code à barres"), the product
// window's tariff list (F3) with "Appliquer ce prix", a new product card (F2) and the
// product filter of the navigator.
class TLineEntryTools : public QObject
{
    Q_OBJECT
public:
    // Tools: the line tool bar where the index menu's button goes.
    TLineEntryTools(TSalesEditor *Editor, QBoxLayout *Tools);

    QTabWidget *ProductPages = nullptr; // "Produits", "Liste des prix (F3)"
    TProGrid *PricesGrid = nullptr;
    TqoDataSet *Prix = nullptr; // the tariffs of the current product: LIBELLE, HT, TTC
    TDataSource *dsPrix = nullptr;
    QPushButton *Appliquer = nullptr;  // "Appliquer ce prix"
    QPushButton *NewProduct = nullptr; // "Nouveau produit (F2)"
    QToolButton *btnRecherche = nullptr;
    QMenu *IndexMenu = nullptr;

    enum Index { ByRef = 0, ByOriginalRef = 1, ByBarcode = 2 };
    // The product search by reference, original reference or barcode; kept per editor.
    void ChangeIndex(int Tag);
    int CurrentIndex() const { return m_index; }
    // The price of the chosen tariff row into the price edit.
    void AppliquerPrix();
    // Re-reads the tariff list of the current product.
    void OpenPrix();
    // F3: the product window between the product list and the tariff list.
    void TogglePrices();
    // F2: the product card on a new product.
    void NouveauProduit();
    // The navigator's filter: the product filter dialog, applied to the product list.
    void FilterProducts();
    // The price may not be typed: the price edit is read only (prices come from the orders),
    // or the customer is sold at his special prices.
    bool PriceLocked() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void applyIndex(int Tag);
    bool pricesAllowed() const;
    QString optionsKey() const;

    TSalesEditor *m_editor;
    int m_index = ByRef;
};
