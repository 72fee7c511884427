#pragma once

#include "core/services/PaymentDocument.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/ShownPrice.h"
#include "purchasing/documents/LinePages.h"
#include "purchasing/imports/BEI_Data.h"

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
class TGridRowEditor;
class TThirdPartyPicker;
class TqoDataLink;

// "Dossiers d'importation": the import files of the open fiscal year and the file being entered:
// its purchase lines, customs declaration, charges, exchange rates and supplier payments, and the
// landed costs the database computes on "Calculer maintenant".
class TBEI : public TDocumentEditor, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm IPaymentDocument)
public:
    explicit TBEI(QWidget *parent = nullptr);
    ~TBEI() override;

    TBEIData *Data = nullptr;
    int CX = -1;

    QTabWidget *PageDesBE = nullptr; // "Bon d'entrée", "Règlements"
    QTabWidget *Details = nullptr;   // purchase lines, orders, declaration, charges, rates
    QTabWidget *ChargesPages = nullptr;
    TProGrid *GC = nullptr;
    TListCriteria *Criteres = nullptr;
    TProGrid *ListLines = nullptr;
    // the supplier and the customs office, each by code and by name
    TThirdPartyPicker *Fournisseur = nullptr;
    QLineEdit *eCodeFournisseur = nullptr;
    QLineEdit *eDenominationFournisseur = nullptr;
    QLabel *SF = nullptr;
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
    TShownPrice Price{}; // the value behind the price PUEdit shows
    QLineEdit *eONDA = nullptr;
    QToolButton *InfosLineBE = nullptr; // the line's comment
    QTabWidget *DF = nullptr;           // under the lines: the lines, their comments and deviations
    TLinePages LinePages;
    QCheckBox *qoFilter = nullptr;
    QCheckBox *SaisieU = nullptr;
    QComboBox *eDevise = nullptr;      // DEVISE, shown by its abbreviation
    QComboBox *ModePaiement = nullptr; // MP, "Mode de règlement :"
    QDateEdit *eDATEFACT = nullptr;    // the supplier invoice's date
    QLineEdit *eIDENTIFIANT = nullptr;
    QLineEdit *eLC = nullptr; // "N° LC :"
    // The customs declaration: its number ("N° DD :"), date and the bank it is domiciled with.
    QLineEdit *eNumeroDD = nullptr;
    QDateEdit *eDATED3 = nullptr;
    QLineEdit *eDOMICILIATION = nullptr;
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
    TGridRowEditor *D10Editor = nullptr;
    TGridRowEditor *QuittancesEditor = nullptr;
    TGridRowEditor *ChargesEditor = nullptr;
    TGridRowEditor *DepensesEditor = nullptr;
    TGridRowEditor *RatesEditor = nullptr;
    TRGFDOCUMENT *Mvt = nullptr;

    // IBusinessForm
    void PrepareData() override;
    void RefreshData() override;
    // IDocumentForm
    void PostHeader() override;
    // IPaymentDocument: kind 5
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override { return 5; }
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;

    // The pages the signed-in user may see (rights 206 to 210).
    void ApplyRights();
    // A user without the lines right (206) gets the document page and no new file.
    void DoNew() override;
    void ScrollBR();
    bool ConfirmBR(bool Forward);
    void FocusNewLine();
    void Calculer();
    bool ShowPayments() override;
    void ShowOrders();
    void AddOrders();

protected:
    TBEI(TBEIData *Frame, QWidget *parent);
    void keyPressEvent(QKeyEvent *e) override;
    void NewDocument() override;
    int NextDocumentNumber() override;
    void ShowHeader() override { ScrollBR(); }
    void GoToNewLine() override { FocusNewLine(); }
    void NewLineKey() override { FocusNewLine(); }
    bool ConfirmLine(bool Forward) override { return ConfirmBR(Forward); }
    QWidget *LineFieldEdit(TLineField Field) const override;
    void ClearLine(QWidget *) override { ClearEntry(); }
    bool IsNewLineRow() const override { return Data->IsPlaceholderLine(); }
    void CheckLock() override { Data->CanBE(); }
    void PaymentsLeft() override;

private:
    QWidget *buildList();
    QWidget *buildDocument();
    void buildHeader(QWidget *Doc, QBoxLayout *Page);
    QWidget *buildPurchasePage();
    QWidget *buildOrdersPage();
    QWidget *buildCustomsPage();
    QWidget *buildChargesPage();
    QWidget *buildRatesPage();
    void wireHeader();
    void wireActions();
    // The header edits, enabled and read-only together.
    QList<QWidget *> headerEdits() const;
    // The pickers' parties and the currencies and payment modes, as they stand now.
    void readChoices();
    void MesAffichages();
    void ScrollProducts();
    void headerEdited();
    void ClearEntry();
    // What the document page shows and the list does not, read once it is shown: the header's
    // choices (suppliers, customs offices, currencies, payment modes), and the current file's
    // rates, declaration lines, charges, receipts and expenses.
    void ShowDocumentPage();
    // The supplier, customs office, currency and payment mode of the current file.
    void showChoices();
    bool m_choicesLeft = true;
    bool m_importLeft = true;
    bool m_following = false;
    bool m_linesRight = true;
};
