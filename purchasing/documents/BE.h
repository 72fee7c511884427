#pragma once

#include "core/services/PaymentDocument.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/ShownPrice.h"
#include "purchasing/documents/TDM_BE.h"
#include "purchasing/documents/LinePages.h"
#include "purchasing/imports/ThirdPartyPicker.h"

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TConvertFCF;
class TFCumulLots;
class TFKITBE;
class TLinePicker;
class TListCriteria;
class TReliquatsBCF;
class TSaisiePrixBE;
class TRGFDOCUMENT;
class QToolButton;
class TExDBEdit;
class TExDBMemo;
class TLineEntryRow;
class TLineEntry;
class TProGrid;
class TRecherche;
class TqoDataLink;

// "Bon d'entrée": the goods receipts of the open fiscal year and the receipt being entered,
// its lines typed over the grid's current row, taken from open supplier orders or from
// purchase invoices. Everything is written by the frame `Data`. The purchase-invoice editor
// is the same window over documents of nature 4.
class TBE : public TDocumentEditor, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm IPaymentDocument)
public:
    explicit TBE(QWidget *parent = nullptr);
    ~TBE() override;

    // 0 goods receipts, 4 purchase invoices.
    const int Nature;

    TDM_BE *Data = nullptr;
    int TheCode = -1;

    QTabWidget *xpDetails = nullptr; // lines, costs
    QTabWidget *Bas = nullptr;       // under the lines: the lines, their comments and deviations
    TLinePages LinePages;
    QToolButton *InfosLineBE = nullptr;
    TProGrid *GC = nullptr;
    TListCriteria *Criteres = nullptr; // the list's search: number, supplier, product, dates
    QToolButton *btnEdit = nullptr;
    TPartyCombo *TiersCode = nullptr; // the supplier, by his code or his name
    // The footer: who made the document and its totals, the discount and stamp changed by
    // their buttons.
    QLabel *EtabliPar = nullptr;
    QLabel *MHT = nullptr, *MTVA = nullptr, *TIC = nullptr, *TTC = nullptr;
    QLineEdit *eRemise = nullptr;
    TProGrid *GrilleBE = nullptr;
    TRecherche *rxREF = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    TShownPrice Price{}; // the value behind the price PUEdit shows
    QLineEdit *eTVA = nullptr;
    // Where the line's goods are stored ("Stock": the company's own), with depots and rounds.
    QComboBox *eDestination = nullptr;
    QLineEdit *rxAutres = nullptr;
    QLineEdit *remise = nullptr;
    QToolButton *NewLine = nullptr;
    QCheckBox *TTCHT = nullptr;
    QCheckBox *xCharges = nullptr; // "Inclure les charges produit": new lines take the product's charges
    QCheckBox *qoFilter = nullptr; // only the lines of the product chosen in the search
    // "...": what the reference search looks for (IndexMenu, kept for both purchase editors).
    QToolButton *btnRecherche = nullptr;
    TProGrid *dbProd = nullptr;      // the floating product list
    QTabWidget *PageDesBE = nullptr; // the document, its payments and the lots of an invoice line
    TFCumulLots *Lots = nullptr;     // an invoice's own lot wizard, in its "Lots" tab
    QWidget *tbCommandes = nullptr;
    QWidget *tbConversion = nullptr; // "Factures" of a receipt, "Entrées" of an invoice
    QWidget *tbCharges = nullptr;
    QPushButton *AddBtn = nullptr;  // "Ajouter"
    QPushButton *Button1 = nullptr; // "Valider la sélection"
    TReliquatsBCF *BCF = nullptr;
    TConvertFCF *CF = nullptr;
    QWidget *tbPrix = nullptr; // "Prix de vente"
    QWidget *tbMvt = nullptr;  // "Règlements", beside the document
    TRGFDOCUMENT *Mvt = nullptr;
    TSaisiePrixBE *Prices = nullptr;
    QToolButton *Modifier = nullptr; // "Modifier le fournisseur"
    QCheckBox *eDette = nullptr;     // "BL - Facture": the receipt is its own supplier invoice
    QLineEdit *eTimbre = nullptr;
    QToolButton *eKIT = nullptr; // on a saved receipt line: its kit broken down into components
    QWidget *tbKit = nullptr;    // "Kit" among the tabs under the lines
    TFKITBE *Kit = nullptr;
    // The supplier's own references and the rest of the header.
    TExDBEdit *eBC = nullptr;      // "BC N° :" the supplier order's number (NBC)
    QDateEdit *DateBC = nullptr;   // and its date
    TExDBEdit *NFactLiv = nullptr; // the supplier's delivery-note or invoice number (LIVFACT)
    QDateEdit *Dateliv = nullptr;  // and its date (DATEFACT)
    QLabel *SF = nullptr;          // what is owed to the supplier
    QComboBox *ModePaiement = nullptr;
    QCheckBox *noTVA = nullptr;                             // "Exon. TVA"
    TExDBEdit *eCHAUFFEUR = nullptr, *eMATRICULE = nullptr; // who collected the goods, and the vehicle
    TExDBMemo *InfosComp = nullptr;                         // "Informations complémentaires"

    // IBusinessForm
    void PrepareData() override;
    // The storage places as they stand now.
    void FillPlaces();
    void TiersCodeChange() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
    void PostHeader() override;
    // IPaymentDocument: what the payment opened from this document pays (kind 4 an invoice,
    // 3 a receipt booked as its supplier's invoice, 2 another receipt)
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override;
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;
    void PaymentsChanged() override;

    void Renumber();
    void ScrollBR();
    void followHeader();
    bool ConfirmQX(bool Forward);
    void FocusNewLine();
    void ClearEntry(bool ClearVat);
    void qoFilterClick();
    // Enter in the reference search in barcode mode: the product of that barcode, offered
    // for creation when there is none.
    bool BarcodeEntered();

    // The lot wizard of a new line of a lot-managed product, in a tab of its own.
    void SelectLots();
    void BE_AcceptLots(QObject *Wizard);
    int WindowNumber() const;

    // The pickers of the "Commandes" and conversion pages, made anew each time the page is
    // entered; their lines become lines of this document.
    void ShowOrders();
    void ShowConversion();
    void ShowPrices();
    // The "Règlements" tab: false, and the document stays shown, when there is nothing to pay
    // or the operator declines to enter a payment.
    bool ShowPayments() override;
    void ShowKit();
    void HeaderDiscount();
    void Stamp();
    void ChangeSupplier();
    void LivrerBCF();
    void LivrerFacture();
    // Ctrl + keypad divide in a picker: its current line is split over the lots chosen, which
    // take its quantity; Then follows once they are (refused in French when none was).
    void DividePicked(TLinePicker *Picker, std::function<void()> Then = {});

protected:
    TBE(QWidget *parent, int DocumentNature);
    TBE(TDM_BE *Frame, QWidget *parent, int DocumentNature);

    bool eventFilter(QObject *o, QEvent *e) override;
    void NewDocument() override;
    int NextDocumentNumber() override;
    void ShowHeader() override { ScrollBR(); }
    void GoToNewLine() override { FocusNewLine(); }
    void NewLineKey() override { FocusNewLine(); }
    void NumberEntered(int Number) override;
    void ApplySearchField(int Item) override;
    bool ConfirmLine(bool Forward) override { return ConfirmQX(Forward); }
    QWidget *LineFieldEdit(TLineField Field) const override;
    void ClearLine(QWidget *From) override;
    bool SearchEntered(QWidget *Search) override;
    bool IsNewLineRow() const override { return Data->IsPlaceholderLine(); }
    void CheckLock() override { Data->CanBE(); }
    void PaymentsLeft() override;

private:
    void buildPages(const QString &Title);
    QWidget *buildList();
    QWidget *buildDocument();
    void buildHeader(QWidget *Doc, QBoxLayout *Head);
    void buildTools(QWidget *Doc, QBoxLayout *Tools);
    QWidget *buildLines(QWidget *Doc);
    void buildDetails(QWidget *Doc, QWidget *Lines, QBoxLayout *Tools);
    void buildKitPage();
    void buildPickerPages();
    void wireActions();
    void buildCharges(QWidget *Page);
    // The document page's own choice lists (suppliers, payment modes, places) and products.
    void FillDocumentLists();
    void DocumentPageShown() override;
    bool m_documentListsRead = false;
    void DetailsBEScroll();
    void ScrollProduct();
    void supplierChosen();
    void dateChosen();
    void showTotals();
    void buildTotals(QWidget *Doc, QBoxLayout *Totals);
    void buildReferences(QWidget *Doc, QBoxLayout *Head, QBoxLayout *Foot);
    void showReferences();
    int lotKind() const;
    void openLotWizard(int Product, std::function<void(TFCumulLots *)> Accept);
    void closeLotWizard(const std::function<void()> &Then = {});
    bool m_following = false;
    bool m_showingKit = false;
    // What is owed to the supplier, read from the database for one supplier, document and kind
    // of debt; the document's own total moves it from then on as the database moves it, so a
    // typed line does not read it again.
    void showBalance();
    struct BalanceOf {
        int Supplier = 0;
        qint64 Document = 0;
        int Debt = 0;
        bool Stored = false;
        bool operator==(const BalanceOf &) const = default;
    };
    struct BalanceShown {
        BalanceOf Of;
        double Total = 0, Owed = 0;
        bool NewHeader = false; // read for a header not written yet
    };
    std::optional<BalanceShown> m_balance;
    // The header read as new is stored now, written with its first line.
    void newHeaderStored();
};

// "Facture d'achat": the purchase invoices, in the receipt editor's form.
class TFactureAchatF : public TBE
{
    Q_OBJECT
public:
    explicit TFactureAchatF(QWidget *parent = nullptr);
};
