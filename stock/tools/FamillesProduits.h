#pragma once

#include "core/contracts/BusinessForm.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QTreeWidgetItem;
class TDataFrame;
class TFamillesProduitsData;
class TTreeCodeListData;
class TDataSet;
class TDataSource;
class TLineEntry;
class TProGrid;
class TqoDataLink;
class TqoDataSet;
class TSQLQuery;

// A code list shown as a tree (product families, sales areas): each row names its parent,
// 0 is the top. Rows move by dragging or one level up ("Niveau supérieur"); a row is never put
// under itself or one of its descendants, since every walk down the tree would then never end.
class TTreeCodeListF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    ~TTreeCodeListF() override;

    // Shown again: the rows other windows or workstations added or changed are read, the
    // current row kept. A row being typed is left as it is.
    void RefreshData() override;

    // Puts Code under Parent (0: the top). Refused in French when Parent is Code or below it.
    void MoveUnder(int Code, int Parent);
    // The current row one level up: under its grandparent, or at the top; a row at the top
    // stays. False when nothing moved.
    bool LevelUp();
    // True when Candidate is Code or one of its descendants.
    bool IsWithin(int Candidate, int Code) const;
    // Re-reads the tree from the rows and selects Code.
    void FillTree(int Code = -1);
    int CurrentCode() const;

    TDataFrame *Data = nullptr;
    TSQLQuery *Q = nullptr;
    TqoDataSet *X = nullptr;
    TDataSource *dsX = nullptr;
    TqoDataLink *Navigator = nullptr;
    QTreeWidget *Tree = nullptr;
    QPushButton *LevelUpButton = nullptr;
    QLineEdit *LabelEdit = nullptr;
    QLineEdit *Rechercher = nullptr; // where the tree has its search

protected:
    // "   Rechercher :" above the tree: the first row whose text starts with what is typed
    // (any case) becomes the current one.
    void AddSearch();
    // Frame: the tree's rows (the window takes it over as Data).
    TTreeCodeListF(const QString &Caption, const QString &NavigatorCaption, TTreeCodeListData *Frame,
                   const QString &ParentField, const QString &TextField, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    virtual void FormShow();
    virtual void RowShown() {}
    virtual void onNavigate(int Index, bool &Continue);
    // The band right of the tree, for the window's own edits.
    QWidget *Band = nullptr;
    QString m_parentField, m_textField;
    bool m_syncing = false;

private:
    void treeDropped(QTreeWidgetItem *Item);
    void findInTree(const QString &Typed);
    QVBoxLayout *m_left = nullptr;
    bool m_shown = false;
};

// "Familles de produits": the family tree, each family's margin rates per tariff, and the
// tools applying rates or a discount to the family's products.
class TFamillesProduitsF : public TTreeCodeListF
{
    Q_OBJECT
public:
    explicit TFamillesProduitsF(QWidget *parent = nullptr);
    // Writes the rate of Tarif for the current family; a refusal is shown and the rates re-read.
    void SetRate(int Tarif, int Nature, double Taux);
    // "Appliquer une remise": Remise sent when not negative. False when nothing was sent.
    bool ApplyDiscount(double Remise);
    // "Appliquer ces taux": the selection dialog over the families.
    void ApplyRates();
    void OpenRates();

    TSQLQuery *QTaux = nullptr;
    TqoDataSet *Taux = nullptr;
    TDataSource *dsTaux = nullptr;
    TProGrid *RatesGrid = nullptr;
    QWidget *RatesPanel = nullptr;
    QLineEdit *ePCN = nullptr;
    QCheckBox *cbAutoPrice = nullptr;
    // Typed in place over the current rate.
    QComboBox *eTarif = nullptr, *eNature = nullptr;
    QLineEdit *eTaux = nullptr;
    // Enter in the rate: the typed rate written for the tariff shown (nothing when empty).
    void ConfirmRate();

protected:
    void FormShow() override;
    void RowShown() override;
    void onNavigate(int Index, bool &Continue) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void showRate();
    void buildAccountRows(QFormLayout *form);
    QWidget *buildRatesPanel();
    void createRates();
    TFamillesProduitsData *families() const;
    TProGrid *buildRatesGrid();
    void buildRateEditors();
    QHBoxLayout *buildRateTools();
    TLineEntry *m_rateKeys = nullptr;
    int m_defaultKey = 0;
};

// "Découpage sectoriel ou administratif": the sales areas, their delegate and nature.
class TFDecoupage : public TTreeCodeListF
{
    Q_OBJECT
public:
    explicit TFDecoupage(QWidget *parent = nullptr);
    QComboBox *eNature = nullptr, *eDelegue = nullptr;

protected:
    void FormShow() override;
    void RowShown() override;
    void onNavigate(int Index, bool &Continue) override;

private:
    int m_defaultKey = 0;
};

// "Critères de sélection": family, supplier, brand (and for margins the base) of the products
// a minimum-stock grid or a family's margin rates are applied to.
class TFChangeTaux : public QDialog
{
    Q_OBJECT
public:
    explicit TFChangeTaux(QWidget *parent = nullptr);
    // The source row's key (the grid or the family) is the first field of DataSet.
    TDataSet *DataSet = nullptr;
    // The two "Valider" handlers a caller chooses between.
    void StockMin();
    void TauxFamilles();
    // Chosen values (0: all).
    int Famille() const;
    int Fournisseur() const;
    int Marque() const;
    int Nature() const;

    QComboBox *eFamille = nullptr, *eFournisseur = nullptr, *eMarque = nullptr, *eNatureMarge = nullptr;
    QWidget *TMarge = nullptr;
    QPushButton *Valider = nullptr, *Fermer = nullptr;
};
