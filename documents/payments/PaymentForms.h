#pragma once

#include "core/contracts/BusinessForm.h"
#include "documents/payments/PaymentData.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TDateEdit;
class TIntEditor;
class TProGrid;
class TqoDataLink;
class TqoDBEdit;
class TqoDBLookupEdit;
class TSimpleDataSet;
class TSQLQuery;

// The texts that tell a customer's payment windows from a supplier's.
struct TPaymentTexts {
    QString Caption;            // "Règlements client"
    QString ListCaption;        // "Liste des règlements client"
    QString ThirdParty;         // "Client :", "Fournisseur :"
    QString AllThirdParties;    // "Tous les clients", "Tous les fournisseurs"
    QString ThirdPartyColumn;   // "Client", "Fournisseur"
    QString BalanceCaption;     // "Créance :", "Dette :"
    QString Section;            // registry section "RGC", "RGF"
    QString ReportFolder;       // "Reports/Clients/Règlements"
    QString WindowClass;        // "TMvtClient", "TMvtFournisseur"
    QString ListTemplate;       // "LocateQueries/RGC.sql"
    QString DocumentTemplate;   // "LocateQueries/RGC.DOCUMENT.sql"
    QString AmountColumn;       // RECU, MONTANT: the amount typed
    QString CriteriaThirdParty; // CLIENT, FOURNISSEUR (list), CLIENT, TX (document list)
    QString DocumentThirdParty;
    std::function<QString(int)> Question; // Ask's sentence for a document kind
};

// The payment window (TMvtClient, TMvtFournisseur): one payment, entered or changed, and its
// allocation to the third party's documents by hand or, for the document it was opened from,
// automatically.
class TPaymentWindow : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    ~TPaymentWindow() override;

    TPaymentData *Data = nullptr;
    TqoDataLink *Navigator = nullptr;

    // Opened from a document (which MX reads), its third party, kind and key.
    bool Defined = false;
    int TX = 0;
    int TDocument = 0;
    int Numero = 0;
    int eCODE = -1;
    // The document window, when it is not found through the main window's tabs.
    QPointer<QWidget> Opener;

    void NewRG();
    void EditRG(int Code);
    // What remains to pay on the opener document (0 when none); sets TX, TDocument, Numero.
    double MX();
    void GoToParentWindow();
    void ShowData() override;
    using IBusinessForm::NavigatorExecute;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    // Closing: a new payment the program filled in and the operator neither changed nor
    // saved is not stored (it would stand unallocated); any other change is saved by the
    // payment's own rules (its key and number). A refusal keeps the tab open.
    bool CanCloseTab() override;
    // Also when the payment closes with the document it was opened from.
    void ApplyTypedValues() override { CanCloseTab(); }
    bool SavesByOwnRules() const override { return true; }
    void NavigatorScroll();
    // Action 7: check, number, save, offer the allocation, warn of what is left.
    void Save();
    // Double-click on a document still to pay.
    void AffecterPiece();
    void MinusClick();
    // Enter saves the line and moves on, Escape undoes it, Left at the start goes back to the
    // grid; true when the key was taken.
    bool eMontantDetailKeyDown(int Key);
    void FilterDocuments(int Filter); // 0 payments, 1 advances, 2 all
    // Page change of Documents from page From; false when refused.
    bool AllowAccessToNonAffectedPieces(int Page, int From);
    // Shows a page of Documents, as the user would (the page change rules apply).
    void ShowPage(int Page);

    TIntEditor *eNumero = nullptr;
    TqoDBEdit *DateVers = nullptr;
    TqoDBEdit *eMontant = nullptr;
    TqoDBLookupEdit *ePrincipal = nullptr;
    TqoDBLookupEdit *eDenomination = nullptr;
    TqoDBLookupEdit *eMP = nullptr;
    TqoDBEdit *Observation = nullptr;
    TqoDBLookupEdit *CBNature = nullptr;
    TqoDBLookupEdit *LaCaisse = nullptr;
    QLabel *SC = nullptr;
    QLabel *NotAffectedLabel = nullptr;
    QCheckBox *CheckDoublePaiement = nullptr;
    QCheckBox *cbParentWindow = nullptr;
    QTabWidget *Documents = nullptr;
    TProGrid *PiecesAffectees = nullptr;
    TProGrid *PiecesNonAffectees = nullptr;
    QToolButton *Minus = nullptr;
    TqoDBEdit *eMontantDetail = nullptr;
    QRadioButton *Filtres[3] = {};

protected:
    TPaymentWindow(TPaymentData *Data, const TPaymentTexts &Texts, QWidget *parent);
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void buildAmountRows(QGridLayout *head);
    void buildPartyRows(QGridLayout *head);
    void buildOptionRows(QGridLayout *head);
    QWidget *buildAssignedPage();
    QWidget *buildUnpaidPage();
    void wireDocuments();
    void buildNavigator();
    void restoreOptions();
    QWidget *openerForm() const;
    void placeDetailEditors();
    void showNotAffected();
    // The values of a new payment as the program filled it (empty when the operator began it).
    QVariantList filledValues() const;
    QVariantList m_filled;
    TPaymentTexts m_texts;
    bool m_scrollAttached = true;
    int m_page = 0;
    bool m_pageChanging = false;
};

// The list of payments of a period with its criteria (TRGC, TRGF).
class TPaymentList : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    ~TPaymentList() override;

    // The tab manager re-opens the list when its tab comes back: from its criteria, on its
    // last row with only the last screen read, as when the window opened.
    void RefreshData() override;
    using IBusinessForm::NavigatorExecute;

    // Read on demand: opened on its last row, only the last screen is read; the rows above
    // are read as they are shown.
    TSQLQuery *RG = nullptr;
    TDataSource *dsRG = nullptr;
    TClientDataSet *Criteria = nullptr;
    TDataSource *dsCriteria = nullptr;
    TProGrid *ToutG = nullptr;
    TqoDataLink *Navigator = nullptr;
    QWidget *ePiece = nullptr;
    int CX = -1;

    void PrepareData() override;
    void FindCriteria();
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    // Opens the payment window on a new payment (Code -1) or a chosen one.
    void OpenPayment(int Code);
    void ePieceChange(const QString &Text);
    // A customer (supplier) picker about to drop its list or search typed text orders the
    // shared customer (supplier) list by its own column, so that its drop-down reads in the
    // order the operator types. Ordering reads the whole list: it waits until the list is
    // really used, and the list's own order comes back once the picker is left, so that the
    // list is not read whole again each time a window refreshes it.
    void ePrincipalEnter(TqoDBLookupEdit *Picker);

protected:
    TPaymentList(const TPaymentTexts &Texts, bool Customer, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Fills the criteria record from the signed-in user.
    virtual void FillUserCriteria() = 0;
    TPaymentTexts m_texts;
    bool m_customer;

private:
    void createLists();
    void buildPartyCriteria(QGridLayout *band);
    void buildFilterCriteria(QGridLayout *band);
    TProGrid *buildListGrid();
    TDataSet *thirdParties() const;
    void restorePartiesOrder();
    bool m_partiesOrdered = false;
    QString m_partiesOrder;
};

// The payments allocated to one document, embedded in the document's "Règlements" page
// (TRGCDOCUMENT, TRGFDOCUMENT). Its Tag is the hosting window's number.
class TPaymentDocumentList : public QWidget
{
    Q_OBJECT
public:
    ~TPaymentDocumentList() override;

    TSimpleDataSet *RG = nullptr;
    TDataSource *dsRG = nullptr;
    TClientDataSet *Criteria = nullptr;
    TProGrid *ToutG = nullptr;
    TqoDataLink *Navigator = nullptr;
    int CX = -1;
    int Tag = 0;
    // The hosting document window (found through the main window's tabs otherwise).
    QPointer<QWidget> Host;

    void PrepareData(int ThirdParty, int Numero, double Montant, int TDocument);
    void FindCriteria();
    // Offers to enter the first payment automatically.
    bool Ask(int TDocument);
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    // Opens the payment window (Code -1: a new payment).
    TPaymentWindow *OpenPayment(int Code);
    // The steps of a document's "Règlements" page; true when the page may show.
    bool OpenFromDocument(int ThirdParty, int Kind, int Key, double Amount);

protected:
    TPaymentDocumentList(const TPaymentTexts &Texts, QWidget *parent);
    TPaymentTexts m_texts;
};

// Opens payment window Class from a list or a document: opener number, the navigator bar, the
// tab kept right after its opener. nullptr when no window opens.
TPaymentWindow *OpenPaymentWindow(const QString &Class, int Opener, bool Defined, QWidget *OpenerForm,
                                  int Code);
// The amount cell colours of the lists.
void DrawPaymentAmount(QObject *Grid, bool Document);
