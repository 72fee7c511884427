#pragma once

#include "core/services/ProductPanels.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QTabWidget;
class QToolButton;
class TDataSet;
class TProGrid;
class TqoDataLink;
class TqoDBLookupEdit;
class TRxCalcEdit;
class TNomenclatureData;
class QComboBox;

// The recipe editor: the recipes of its owner's current product, their components and
// resources line by line, the cost of one unit, duplication and the application of a recipe
// to past production. Borderless: the product card and the production form lay it into a
// panel of their own and hand it their product dataset (Initialiser).
class TFNomenclatures : public QWidget, public IEmbeddedRecipeEditor
{
    Q_OBJECT
    Q_INTERFACES(IEmbeddedRecipeEditor)
public:
    explicit TFNomenclatures(QWidget *parent = nullptr);
    ~TFNomenclatures() override;

    // DataSet: the owner's dataset whose CODE is the product (in production also FORMULE).
    void Initialiser(TDataSet *DataSet);
    // In the product card: its product list, and the recipes of its current product.
    void InitProducts(TDataSet *Produits) override { Initialiser(Produits); }
    void OpenFormulas(int Produit) override;
    // True when Control or a control inside it has the focus.
    static bool IsFocused(QWidget *Control);

    int PC = 0;  // the product whose recipe was last opened
    int NUM = 0; // the recipe number last opened

    // Component line entry: Direction 1 then goes to the next row, 0 to the previous one.
    void ConfirmQX(int Direction);
    // Resource line entry (Enter in QTE_RESSOURCE).
    void ConfirmRessource();
    void DeleteFormula();
    void InsertFormula();
    void ValidateFormula();
    void PriorFormula();
    void NextFormula();
    void DuplicateFormula();
    void ApplyFormula();

    void navFormulesScroll();
    void navFormuleScroll();
    void navRessourcesScroll();

    TNomenclatureData *Data = nullptr;
    QWidget *TopBand = nullptr;
    QLabel *ValeurPC = nullptr;
    TProGrid *GF = nullptr;
    QToolButton *qoButton4 = nullptr, *qoButton2 = nullptr, *qoButton1 = nullptr, *qoButton3 = nullptr,
                *qoButton5 = nullptr, *qoDuplicate = nullptr, *qoApplyFormula = nullptr;
    QTabWidget *Pages = nullptr;
    TProGrid *FormuleGrid = nullptr;
    QComboBox *eGROUPE = nullptr;
    TqoDBLookupEdit *eREF = nullptr, *eD = nullptr;
    TRxCalcEdit *QteEdit = nullptr, *Divider = nullptr;
    QToolButton *Minus = nullptr;
    TProGrid *RessourcesG = nullptr;
    TqoDBLookupEdit *REF_RESSOURCE = nullptr, *LIBELLE_RESSOURCE = nullptr;
    TRxCalcEdit *QTE_RESSOURCE = nullptr;
    QToolButton *MinusRessource = nullptr;
    TqoDataLink *navFormules = nullptr, *navFormule = nullptr, *navRessources = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The building steps: the cost band, the recipes' list with its buttons, the components'
    // page and the resources' page (each grid with its entry line and its deletion), the
    // recipes' navigation and buttons.
    QWidget *buildCostBand();
    QBoxLayout *buildRecipeList();
    void buildComponents();
    void buildResources();
    void wireActions();
    void placeComponentControls();
    void placeResourceControls();
    void focusColumnControl(int Column);
    bool onComponentEntryLine() const;
    bool onResourceEntryLine() const;
    void sortProducts(int Tag);
    void sortResources(int Tag);
    bool KD(QWidget *Edit, int Key);
};
