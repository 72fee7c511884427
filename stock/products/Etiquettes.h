#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/datamodule/ShownBarcodes.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QSpinBox;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TExDBEdit;
class TGridRowEditor;
class TProGrid;
class TRecherche;
class TSimpleDataSet;
class TqoDBLookupEdit;
class TqoDataLink;

// "Edition des étiquettes": the operator types how many labels to print for each product
// (or each lot of a product) and prints them through a template of "Reports/Etiquettes",
// which reads the labels as "EP" and the blank labels to skip as "Vides".
class TFEtiquettes : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TFEtiquettes(QWidget *parent = nullptr);
    ~TFEtiquettes() override;

    TSimpleDataSet *Prix = nullptr; // one row per product or lot
    TDataSource *dsPrix = nullptr;
    TClientDataSet *Price = nullptr; // the tariff printed
    TDataSource *dsPrice = nullptr;
    TClientDataSet *EP = nullptr;    // one row per label, made at print time
    TClientDataSet *Vides = nullptr; // one row per blank label
    TClientDataSet *PX = nullptr;    // typed quantities kept across a refresh
    TqoDataLink *Navigator = nullptr;
    TProGrid *GP = nullptr;
    TGridRowEditor *Rows = nullptr; // the number of labels typed over the current row
    TExDBEdit *eQTE = nullptr;
    TRecherche *rxRef = nullptr, *rxRef_O = nullptr, *qoCB = nullptr, *rxD = nullptr;
    TqoDBLookupEdit *eTarif = nullptr;
    QSpinBox *eVides = nullptr;      // "Nombre de vides à laisser avant de commencer l'impression"
    QComboBox *ePosition = nullptr;  // "Position par défaut :"
    QCheckBox *cbAvecCB = nullptr;   // "Imprimer uniquement les produits avec code à barres"
    QCheckBox *cbRAZ = nullptr;      // "Remettre les quantités à zéro "0" après impression"
    QCheckBox *cbInverser = nullptr; // "Inverser référence et référence d'origine"
    QCheckBox *cbLots = nullptr;     // "Utiliser les lots"

    void FormShow();
    void OpenLots();
    // Re-reads the list and keeps what the operator typed (the product is not used).
    void MAJ(int Produit = 0) override;
    // Builds EP and Vides from the rows with a quantity (navigator action 11 before the
    // runner); the quantities are reset when asked.
    void PrepareLabels();
    using IBusinessForm::NavigatorExecute;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    void FormClose();

    // The first of the shortest non-blank barcodes (under 52 characters) of a product.
    static QString ShortestBarcode(int Code);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void createPriceList();
    void createPrintSets();
    QHBoxLayout *buildSearchRow();
    TProGrid *buildGrid();
    QGridLayout *buildOptions();
    void buildNavigator();
    void setupListFields();
    void searchKey(TRecherche *Edit, int Key, bool &Handled);
    void typeLabelsHere();
    bool confirmRow(bool Forward);
    QWidget *positionEdit() const;
    bool m_enterOnRow = false;
    bool m_shown = false;
    bool m_closed = false;
    // The barcode column of the list.
    TShownBarcodes m_barcodes;
};
