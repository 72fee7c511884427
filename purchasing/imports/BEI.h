#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/services/PaymentDocument.h"
#include "purchasing/imports/BEI_Data.h"
#include "purchasing/documents/LinePages.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TLineEntry;
class TProGrid;
class TRecherche;
class TListCriteria;
class TRGFDOCUMENT;
class TReliquatsBCF;
class TRowEditor;
class TThirdPartyPicker;
class TqoDataLink;

// "Dossiers d'importation": the import files of the open fiscal year and the file being entered:
// its purchase lines, customs declaration, charges, exchange rates and supplier payments, and the
// landed costs the database computes on "Calculer maintenant".
class TBEI : public QWidget, public IBusinessForm, public IDocumentForm, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm IPaymentDocument)
public:
    explicit TBEI(QWidget *parent = nullptr);
    ~TBEI() override;

    TBEIData *Data = nullptr;
    TqoDataLink *WNavigator = nullptr;
    int CX = -1;

    QTabWidget *Pages = nullptr;   // "Bon d'entrée", "Règlements"
    QTabWidget *MP = nullptr;      // list, document
    QTabWidget *Details = nullptr; // purchase lines, orders, declaration, charges, rates
    QTabWidget *ChargesPages = nullptr;
    TProGrid *GC = nullptr;
    TListCriteria *Criteres = nullptr;
    TProGrid *ListLines = nullptr;
    QLineEdit *eCODE = nullptr;
    // the supplier and the customs office, each by code and by name
    TThirdPartyPicker *Fournisseur = nullptr;
    QLineEdit *eCodeFournisseur = nullptr;
    QLineEdit *eDenominationFournisseur = nullptr;
    QLabel *SF = nullptr;
    QDateEdit *eDATE = nullptr;
    QLineEdit *eLIVFACT = nullptr;
    TThirdPartyPicker *Douane = nullptr;
    QLineEdit *eCodeDouane = nullptr;
    QLineEdit *eDenominationDouane = nullptr;
    QLineEdit *eTXCHANGE = nullptr;
    QLineEdit *eFRETDEVISE = nullptr;
    QLineEdit *eDEBOURS = nullptr;
    QCheckBox *xDEBOURSFRET = nullptr;
    QCheckBox *xFRAIS_AU_POIDS = nullptr;
    QLabel *lTotaux = nullptr;
    QToolButton *CalculerImport = nullptr;
    QToolButton *Modifier = nullptr;
    TProGrid *DBRGrid = nullptr;
    TRecherche *eRef = nullptr;
    TRecherche *eD = nullptr;
    QLineEdit *eD10 = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QLineEdit *eONDA = nullptr;
    QToolButton *Minus = nullptr;
    QToolButton *InfosLineBE = nullptr; // the line's comment
    QTabWidget *DF = nullptr;           // under the lines: the lines, their comments and deviations
    TLinePages LinePages;
    QToolButton *LineUP = nullptr;
    QToolButton *LineDown = nullptr;
    QCheckBox *qoFilter = nullptr;
    QCheckBox *SaisieU = nullptr;
    QComboBox *eDevise = nullptr;   // DEVISE, shown by its abbreviation
    QDateEdit *eDATEFACT = nullptr; // the supplier invoice's date
    QLineEdit *eIDENTIFIANT = nullptr;
    QLineEdit *eLC = nullptr; // "N° LC :"
    // "Commandes": the supplier's open order lines, and "Ajouter" taking the selected order's.
    QWidget *tbCommandes = nullptr;
    QPushButton *AddBtn = nullptr;
    TReliquatsBCF *BCF = nullptr;
    TProGrid *VueProduits = nullptr;
    TProGrid *GD10 = nullptr;
    TProGrid *GCharges = nullptr;
    TProGrid *GDepenses = nullptr;
    TProGrid *GrilleQuittance = nullptr;
    TProGrid *GChanges = nullptr;
    TLineEntry *Entry = nullptr;
    TRowEditor *D10Editor = nullptr;
    TRowEditor *QuittancesEditor = nullptr;
    TRowEditor *ChargesEditor = nullptr;
    TRowEditor *DepensesEditor = nullptr;
    TRowEditor *RatesEditor = nullptr;
    TRGFDOCUMENT *Mvt = nullptr;

    // IBusinessForm
    void PrepareData() override;
    void RefreshData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;
    // IPaymentDocument: kind 5
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override { return 5; }
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;

    // The pages the signed-in user may see (rights 206 to 210).
    void ApplyRights();
    void DoNew();
    void ScrollBR();
    bool ConfirmBR(bool Forward);
    void FocusNewLine();
    void DeleteCurrentLine();
    void Calculer();
    bool ShowPayments();
    void ShowOrders();
    void AddOrders();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The header edits, enabled and read-only together.
    QList<QWidget *> headerEdits() const;
    void WNavigatorExecute(int Index, bool &Continue);
    void MesAffichages();
    void ScrollProducts();
    void headerEdited();
    void ClearEntry();
    bool m_following = false;
    bool m_linesRight = true;
    class TLineEntryRow *m_row = nullptr;
};

void registerImportFiles();
