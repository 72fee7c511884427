#pragma once

#include "documents/editor/DocumentEditor.h"

#include <QWidget>

struct ProductEntry;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TDataFabF;
class TDataSet;
class TFNomenclatures;
class TLineEntryRow;
class TProGrid;
class TRowDropDown;

// "Fabrication et/ou transformation": the production orders of the fiscal year (list page)
// and one order (order page) with its lines, the consumption of the current line, and the
// recipe editor where a line's recipe is copied and changed before the line is written. The
// pages, the number, the navigator's actions, the print and the placement are the editor
// base's.
class TFabF : public TDocumentEditor
{
    Q_OBJECT
public:
    explicit TFabF(QWidget *parent = nullptr);
    ~TFabF() override;

    // IBusinessForm
    void PrepareData() override;
    void RefreshData() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    bool CanCloseTab() override;
    // IDocumentForm
    void PostHeader() override;

    // Follows the current order: its number, its lines, what may be changed.
    void ScrollFab();
    // The production line entry; true when the entry row may move on.
    bool ConfirmerFab(const ProductEntry &E);
    // The consumption's entry rows: true when a row was written.
    bool ConfirmKit(const ProductEntry &E);
    bool ConfirmRessource(const ProductEntry &E);
    // "Accepter" and "Annuler" of the recipe copy.
    void AcceptCopy();
    void CancelCopy();
    // The "Nomenclature" tab: the consumption of the current line, when it may be changed.
    void ShowConsumption();

    TDataFabF *Data = nullptr;
    // List page
    QLineEdit *eNUMERO = nullptr;
    QDateEdit *eDebut = nullptr, *eFin = nullptr;
    QComboBox *eProduit = nullptr; // "Tous les produits" or the product the orders made
    TProGrid *Grille = nullptr, *GrilleLines = nullptr;
    // Order page: the number (the base's eCODE) and the date (its eDate)
    QLineEdit *NumFab = nullptr;
    QDateEdit *DateFab = nullptr;
    QComboBox *Bdot = nullptr;
    QLineEdit *infosCompEdit = nullptr;
    QTabWidget *Details = nullptr;
    QStackedWidget *LinesStack = nullptr;
    TProGrid *LinesG = nullptr;
    // The order's entry row: the documents level's product row over LinesG, its recipes list
    // ("VueProduit") over the recipes, and its edits.
    TLineEntryRow *LineRow = nullptr;
    QLineEdit *rxRef = nullptr, *rxD = nullptr, *QteEdit = nullptr, *PUEdit = nullptr;
    QCheckBox *SaisieAuto = nullptr, *cbBeforeValidation = nullptr;
    TFNomenclatures *TNomenclature = nullptr;
    QPushButton *Accepter = nullptr, *Annuler = nullptr;
    QLabel *LineTitle = nullptr; // the line's REF and D over its consumption
    QTabWidget *KitPages = nullptr;
    TProGrid *KitGrid = nullptr, *GRessources = nullptr;
    // The consumption's entry rows (the documents level's product rows over KitGrid and
    // GRessources) and their controls.
    TLineEntryRow *KitRow = nullptr, *ResourceRow = nullptr;
    QComboBox *rxNatures = nullptr;
    QLineEdit *xRef = nullptr, *xD = nullptr;
    QLineEdit *QteKIT = nullptr;
    QToolButton *MinusKit = nullptr;
    QLineEdit *REF_RESSOURCE = nullptr, *LIBELLE_RESSOURCE = nullptr;
    QLineEdit *QTE_RESSOURCE = nullptr, *U_RESSOURCE = nullptr;
    QToolButton *MinusRessource = nullptr;
    // The lists dropping down under the current row while a search edit is typed in.
    TRowDropDown *VueKit = nullptr, *VueRessources = nullptr;

protected:
    TFabF(TDataFabF *Frame, QWidget *parent);
    void closeEvent(QCloseEvent *Event) override;
    void NewDocument() override;
    int NextDocumentNumber() override;
    void ShowHeader() override { ScrollFab(); }
    void GoToNewLine() override;
    QWidget *LineFieldEdit(TLineField Field) const override;
    void NumberEntered(int Number) override;
    void DocumentPageShown() override;

private:
    // The cost the entry row offered for the recipe its searches found, as shown: left as it
    // is, the line takes the cost of the recipe it is made by (a changed copy's own).
    QString m_offeredCost;
    QWidget *buildList();
    QWidget *buildOrder();
    QWidget *buildLines();
    QWidget *buildConsumption();
    void buildLineEntry();
    void dropPendingCopy();
    void headerEdited(const char *Field, const QVariant &Value);
    void fillDepots();
    void fillProducts();
    bool m_syncing = false;
};
