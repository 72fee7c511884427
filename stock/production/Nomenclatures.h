#pragma once

#include "core/services/ProductPanels.h"

#include <QVariant>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QTabWidget;
class QToolButton;
class TDataSet;
class TProGrid;
class QLineEdit;
class TqoDataLink;
class TNomenclatureData;
class TLineEntryRow;
class QComboBox;
struct ProductEntry;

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

    // What the component and resource rows confirm, written by the frame: true when it wrote
    // a line (the row then moves on, or waits on the entry line for the next one).
    bool ConfirmQX(const ProductEntry &E);
    bool ConfirmRessource(const ProductEntry &E);
    void DeleteFormula();
    void InsertFormula();
    void ValidateFormula();
    void PriorFormula();
    void NextFormula();
    void DuplicateFormula();
    void ApplyFormula();

    void navFormulesScroll();

    TNomenclatureData *Data = nullptr;
    QWidget *TopBand = nullptr;
    QLabel *ValeurPC = nullptr;
    TProGrid *GF = nullptr;
    QToolButton *qoButton4 = nullptr, *qoButton2 = nullptr, *qoButton1 = nullptr, *qoButton3 = nullptr,
                *qoButton5 = nullptr, *qoDuplicate = nullptr, *qoApplyFormula = nullptr;
    QTabWidget *Pages = nullptr;
    TProGrid *FormuleGrid = nullptr;
    // The components' entry row (the documents level's product row over FormuleGrid): the
    // "Cumul" list on every row, the product searches on the entry line, the quantity and the
    // divider.
    TLineEntryRow *ComponentRow = nullptr;
    QComboBox *eGROUPE = nullptr;
    QLineEdit *eREF = nullptr, *eD = nullptr;
    QLineEdit *QteEdit = nullptr, *Divider = nullptr;
    QToolButton *Minus = nullptr;
    TProGrid *RessourcesG = nullptr;
    // The resources' entry row over RessourcesG: the searches of the shared resources and the
    // quantity.
    TLineEntryRow *ResourceRow = nullptr;
    QLineEdit *REF_RESSOURCE = nullptr, *LIBELLE_RESSOURCE = nullptr;
    QLineEdit *QTE_RESSOURCE = nullptr;
    QToolButton *MinusRessource = nullptr;
    TqoDataLink *navFormules = nullptr;

private:
    // The building steps: the cost band, the recipes' list with its buttons, the components'
    // page and the resources' page (each grid with its entry line and its deletion), the
    // recipes' navigation and buttons.
    QWidget *buildCostBand();
    QBoxLayout *buildRecipeList();
    void buildComponents();
    void buildResources();
    void wireActions();
    void focusColumnControl(int Column);
    bool onComponentEntryLine() const;
    bool onResourceEntryLine() const;
    // The "Cumul" shown for the current component row, when the row is another one than the
    // operator last had before him.
    void showCumul();
    QVariant m_cumulRow; // the component row whose "Cumul" the list shows
};
