#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/services/PaymentDocument.h"
#include "purchasing/documents/BCF_Data.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QCheckBox;
struct TDocumentNavigator;
class TLineEntryRow;
class TLineEntry;
class TRGFDOCUMENT;
class TProGrid;
class TRecherche;
class TqoDataLink;
class TqoRich;

// "Bon de Commande fournisseur": the supplier orders of the open fiscal year and the order
// being entered, its lines typed over the grid's current row.
class TBCFF : public QWidget, public IBusinessForm, public IDocumentForm, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm IPaymentDocument)
public:
    explicit TBCFF(QWidget *parent = nullptr);
    ~TBCFF() override;

    TDM_BCF *Data = nullptr;
    TqoDataLink *Navigator = nullptr;

    QTabWidget *MP = nullptr;      // list, order
    QTabWidget *Details = nullptr; // lines, automatic creation
    TProGrid *GC = nullptr;
    QPushButton *bAnnuler = nullptr;
    QLineEdit *FP = nullptr;
    QDateEdit *eDate = nullptr;
    QDateEdit *eLivraison = nullptr;
    QComboBox *Fournisseur = nullptr;
    QLabel *lTotaux = nullptr;
    TProGrid *dProfGrid = nullptr;
    TRecherche *rxRef = nullptr;
    TRecherche *eD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QLineEdit *eRemise = nullptr;
    QToolButton *Minus = nullptr;
    QCheckBox *TTCHT = nullptr;
    TProGrid *dbProd = nullptr;
    QComboBox *cbFamille = nullptr;
    QComboBox *cbFournisseurAuto = nullptr;
    TLineEntry *Entry = nullptr;
    TRGFDOCUMENT *Mvt = nullptr;  // the order's advance payments
    TqoRich *Entete = nullptr;    // the printed order's page header
    TqoRich *BasDePage = nullptr; // and its footer
    QToolButton *InfosLine = nullptr;
    // "Informations complémentaires": the notes and colour of the current line, beside it.
    QWidget *InfosWindow = nullptr;
    TqoRich *InfosBCF = nullptr;
    QComboBox *eCouleur = nullptr;
    TLineEntryRow *Row = nullptr;
    std::unique_ptr<TDocumentNavigator> Actions;

    // IBusinessForm
    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;
    // IPaymentDocument: an advance on the order (kind 1)
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override { return 1; }
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;

    void DoNew();
    void FindCriteria();
    void ScrollBC();
    bool ConfirmBC(bool Forward);
    void FocusNewLine();
    // Shows or hides the current line's notes; hiding stores what was typed.
    void ShowInfos(bool Show);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ScrollDetails();
    void ScrollProduits();
    void ClearEntry();
    void DeleteLine();
    void CreateNow();
    QVariant m_open;
    bool m_following = false;
};
