#pragma once

#include <optional>

#include "core/services/PaymentDocument.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/ShownPrice.h"
#include "sales/documents/SalesDocumentData.h"
#include "sales/documents/SalesEditorRows.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QKeyEvent;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class TLineEntryRow;
class TProGrid;
class TRecherche;
class TqoDataLink;

// ---- Pieces the sales document windows build the same way ------------------------------
// The customer of a document by code and name ("&Client :", Alt+C reaches the code), added
// to Row.
struct TCustomerFields {
    QLineEdit *Customer = nullptr;
    QLabel *CustomerName = nullptr;
};
// Caption: the label, its & marking the letter Alt reaches the customer's code with.
TCustomerFields AddCustomerFields(QWidget *Parent, class QBoxLayout *Row, const char *Caption = "&Client :");

// The names of one editor's elements and what differs between the sales document editors
// that share this core (captions, messages, the template of the list).
struct TSalesEditorElements {
    const char *Caption;             // "Bon de livraison"
    const char *LineGrid;            // "GrilleBL"
    const char *BodyPages;           // "CorpsBL"
    const char *FirstBodyPage;       // "Détails du bon"
    const char *ListTemplate;        // "BL.sql" of "LocateQueries"
    const char *TtcCaption;          // "Saisie des prix en TTC"
    const char *HtCaption = nullptr; // the box's caption while unticked; nullptr: TtcCaption
    const char *NavigatorCaption;    // "Entête BL"
    const char *FirstPage;           // the main page: "Bon de livraison", "Facture"
    // Asked before a new document is abandoned by the navigator's delete; none: it goes.
    const char *CancelNewQuestion;
    bool RetailBox;    // "Vente en détail" on the header
    bool NatureChoice; // the invoice natures 7 to 10 ("NatureFacture")
    // The document list's columns, ended by a column without field; nullptr: the columns
    // of the documents kept in BL.
    const GridColumn *ListColumns = nullptr;
    bool Disbursements = true; // the "Débours" page
    // The registry key keeping the editor's option boxes ("SOFTWARE/ZQ/QVN/CONFIG/BCC");
    // nullptr: not kept.
    const char *OptionsKey = nullptr;
    // The list is read a screen at a time from its end (a descending index of the database
    // walks it backwards): it opens on its newest document, its last row, and reads the older
    // ones as the grid scrolls up to them, rather than read whole at once.
    bool ReadFromEnd = false;
    // The shared operations on the lines (TLineOperations) this editor offers, and the
    // caption of its price change.
    int LineOperations = TLineOperations::All;
    const char *RateCaption = "+/- les prix (%)";
    // A typed quantity takes the discount of the product's quantity tiers.
    bool QuantityTiers = false;
    // The designation of a saved line may be typed over for that line alone ("InfosEdit").
    bool LineDesignation = false;
    // A product chosen shows the customer's last price for it ("DPV : ") in the main
    // window's information panel, where the company asks for it.
    bool LastPriceHint = false;
    // The customer's tariff sets the exemptions ("Exon. TVA", "Exon. TIC/Timbre") whenever a
    // customer is chosen, changed tariff or not; otherwise only a new document takes the
    // tariff's VAT flag, and only when the tariff stayed.
    bool TariffExemptions = false;
    // The list's criteria captions: the number, then the period's first and last day.
    const char *NumberCriterion = "N° du document :";
    const char *PeriodCaptions[2] = {"entre le :", "et le :"};
    // The header's customer caption.
    const char *CustomerCaption = "&Client :";
};

// The sales layer of the document editor base (delivery notes, invoices, orders, quotes ...):
// what the sales documents add to the base's pages, number, date, navigator and entry row:
// the customer, the option boxes, the priced line editors, the totals, the payments tab and
// the shared operations on the lines. An editor names its elements and its frame; its own
// rules are the frame's.
class TSalesEditor : public TDocumentEditor, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IPaymentDocument)
public:
    ~TSalesEditor() override;

    TSalesDocumentData *Frame() const { return m_data; }

    // ---- Widgets the main window and the tests address --------------------------------
    // The document (the base's Pages: 0 the list, 1 the document) and its payments tab.
    QTabWidget *Tabs = nullptr;
    QWidget *TBMvt = nullptr;
    TProGrid *Grille = nullptr;
    QLineEdit *eNUMERO = nullptr;
    QLineEdit *rxClient = nullptr;
    QLabel *CustomerName = nullptr;
    QLabel *CreanceClient = nullptr;
    QCheckBox *SortieDetail = nullptr;
    class QComboBox *NatureFacture = nullptr;
    QCheckBox *Multiplicateurs = nullptr;
    QCheckBox *TTCHT = nullptr;
    QTabWidget *Corps = nullptr;
    class TAffecterDDF *DD = nullptr;
    TProGrid *LineGrid = nullptr;
    TRecherche *rxRef = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QLineEdit *eRemise = nullptr;
    QLineEdit *InfosEdit = nullptr; // the designation of the current saved line
    QWidget *VueProduit = nullptr;
    QTabWidget *ProductPages = nullptr; // "Produits" and the pages editors add
    TProGrid *dbProd = nullptr;
    QLabel *TotalHT = nullptr, *TotalTVA = nullptr, *TotalTTC = nullptr;
    QLabel *EtabliPar = nullptr; // "Etabli par", where the editor shows it beside the balance

    // ---- Operations -------------------------------------------------------------------
    void DoNew() override;
    // A new document with the prefix already known.
    void BeginNew(int Prefix);
    void DoEdit();
    bool IsReady() const;
    void FindCriteria();
    void ScrollDocument();
    // Confirms the typed line and moves by Pas; true when written or nothing to write.
    bool ConfirmLine(int Pas, int LotNumber = 0, int Depot = -1, int LineBC = 0, int Document = 0);
    bool ConfirmLine(bool Forward) override { return ConfirmLine(Forward ? 1 : -1); }
    // Has the frame confirm Line, putting its questions to the operator and showing its
    // refusal on the edit concerned (the frame keeps in Line the price it read).
    TLineOutcome ConfirmTypedLine(TSalesDocumentData::TTypedLine &Line);
    void GoToNewProductRow();
    void ChooseProduct();
    void ClearLineEditors();
    // The product chosen on the new-product row (0: none yet).
    int ChosenProduct() const { return m_product; }
    // Shows a unit price in the price edit, in the unit the entry shows (with tax when
    // "Saisie des prix en TTC" is ticked) and with the French decimal comma. A price the
    // folder gave (Whole: the proposal, the line's own) is kept whole behind its text: a line
    // confirmed with the text as shown is sold at that very price, so that n units of a price
    // including tax cost n times that price. Other prices count as typed.
    void ShowPrice(double Value, bool Whole = true);
    void AffecterRemise();
    void InsertComment(const QString &Text);
    // F5: the comment asked ("Introduisez votre commentaire") and inserted.
    void AskComment();
    void TTCHTClick();
    void ValiderNumero();
    void ReturnToBL();
    void ChangeCustomer(QObject *Sender);
    // The document deleted after the operator's Oui (a new one dropped); true when it went.
    bool DeleteDocument() override;
    void PrintDocument() override;
    int Number() const;
    // Forces the lines to be re-read at the next scroll.
    void ForgetLines() { m_theCode = -1; }
    // Re-reads the header, its lines and totals (after lines were written elsewhere).
    void ForgetLinesAndScroll();
    // Writes a header field as the operator changed it (the header goes into edit); nothing
    // while there is no document.
    void WriteHeader(const char *Field, const QVariant &Value);
    // A total beside HT, TVA and TTC showing the header's Field ("TIC", "Timbre" ...),
    // placed before "Total TTC"; Button: an ellipsis beside it running that action.
    QLabel *AddTotal(const char *Caption, const char *Name, const char *Field,
                     std::function<void()> Button = {});
    // The totals the header carries beside HT, TVA and TTC: the discount ("Remise", its button
    // spreading one over the lines), "TIC", and where the document has them the stamp duty
    // ("Timbre") and the disbursements ("Débours").
    void AddHeaderTotals(bool Stamp, bool Disbursements);
    // "Etabli par": the user who made the document, beside the customer's balance.
    void AddEtabliPar();
    // The header takes Tariff's VAT and consumption-tax flags as its exemptions (NOTVA, NOTIC).
    void TakeTariffExemptions(int Tariff);

    // ---- IBusinessForm / IDocumentForm / IPaymentDocument -----------------------------
    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    void ChangeCustomer() override { ChangeCustomer(nullptr); }
    // False while the list is shown: the customer is then shown with the document page only.
    bool ShowsCustomer(int Client);
    TDataSet *WindowDataSet(WindowData Role) override;
    QString ShownPage() const override;
    void ShowFirstPage() override;
    void PostHeader() override;
    // Saves the header for a page of the document's body the operator turned to (Corps), and
    // keeps that page shown: saving a new document reads it again, which shows its lines.
    void PostHeaderFor(QWidget *Page);
    // Page of the body shown again after the document was read again, without the page's
    // reaction to being turned to.
    void StayOnPage(QWidget *Page);
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override;
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;

protected:
    friend class TLineEntryTools;
    TSalesEditor(const TSalesEditorElements &Elements, TSalesDocumentData *Data, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The base's hooks: the number confirmed, F4, the entry row's keys, the navigator.
    void NumberConfirmed() override { ValiderNumero(); }
    void NewLineKey() override { GoToNewProductRow(); }
    void GoToNewLine() override { GoToNewProductRow(); }
    bool IsNewLineRow() const override;
    void ClearLine(QWidget *) override;
    bool SearchEntered(QWidget *) override;
    void NavigatorAction(int Index, bool &Continue) override;
    QWidget *LineFieldEdit(TLineField Field) const override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Keys of the whole window (F-keys); true when taken.
    virtual bool FormKey(QKeyEvent *Event);
    // An editor's own handling of a navigator action before the shared one; true when it
    // took the action whole.
    virtual bool OwnNavigatorAction(int) { return false; }
    // The list's query template ("LocateQueries/" + the name).
    virtual QString ListTemplate() const;
    // What an editor adds to the typed line (free text, a VAT rate typed ...).
    virtual void CompleteTypedLine(TSalesDocumentData::TTypedLine &) {}
    // Called when the line editors were laid over a new row (NewRow: the new-line row;
    // Cleared: its editors were emptied for a new line).
    virtual void LineEditorsShown(bool, bool) {}
    // Called once a product was chosen on the new-product row, the quantity focused.
    virtual void ProductChosen() {}
    // Called when the window shows another document (or none): pages that depend on it.
    virtual void DocumentShown(bool) {}
    // Called when the operator gave the document another customer, the header being edited.
    virtual void CustomerChosen(int) {}
    // True when the saved document's lines fix its customer.
    virtual bool CustomerKeptByLines() const;
    // Called when the document page shows the customer that the list left unshown: what an
    // editor shows of him beside his name (his balances).
    virtual void CustomerBalancesShown() {}
    // The option boxes kept in the registry (the TTC entry, the multipliers ...).
    virtual QList<QCheckBox *> RememberedBoxes() const;
    // "entre le :" / "et le :" on the list's selection panel, bound to the criteria.
    void AddDateCriteria();
    // Places an editor of the subclass over the current row's cell of Field.
    void AddLineEditor(QWidget *Editor, const QString &Field);
    void PlaceLineEditors();
    // Documents kept without prices: the totals, the price and discount editors, the TTC entry
    // and the lines' price columns are hidden.
    void HidePrices();
    // The rows the editor's parts fill, built with the pages.
    const TSalesEditorRows &Rows() const { return m_rows; }
    QWidget *SelectionPanel() const { return m_rows.Selection; }
    class QBoxLayout *LineTools() const { return m_lineTools; }
    TqoDataSet *Criteria() const { return m_criteria; }

    const TSalesEditorElements E;
    TSalesDocumentData *m_data;

private:
    TSalesEditorRows m_rows;
    void buildListPage();
    void buildDocumentPage();
    void buildProductWindow();
    void scrollLines();
    // Enter in the reference search: true when it names a product (its reference, a barcode
    // scanned into it, or a reference being typed), which is then current; a text that names
    // none is refused.
    bool referenceOrBarcodeEntered();
    // The keys typed into the reference search since it was last emptied or left (m_refKeys).
    void followRefKeys(const QKeyEvent *Key);
    QString m_refKeys;
    void proposePrice();
    void showTotals();
    // The customer edit, enabled as the document's lines allow (Free: not tied to other
    // documents, read when not given).
    void enableCustomer(std::optional<bool> Free = std::nullopt);
    void setEditValue(QLineEdit *Edit, double Value) const;
    void showDiscount(double Value, TNumberKind Kind = nkPercent);
    // The price typed, or the whole price shown when its text was left as it is (Whole).
    double typedPrice(bool &Whole) const;
    void customerTyped();
    // Shows the customer's code and name; owed while the list is shown.
    void showCustomerTexts();
    void DocumentPageShown() override;
    void showLineDesignation(bool Shown);
    void storeLineDesignation();
    void showLastPrice();
    void hookKeys(QWidget *W);

    TqoDataSet *m_criteria = nullptr;
    class QBoxLayout *m_lineTools = nullptr;
    QList<QPair<QLabel *, const char *>> m_totals; // the totals added, with their field
    QLabel *m_ttcCaption = nullptr;
    int m_product = 0; // the product chosen on the new-product row (CP)
    // The price proposed for m_product, carried with the line so that it is not read again.
    std::optional<TSalesDocumentData::TPriceRead> m_priceRead;
    TShownPrice m_price;    // the price edit's value behind the text ShowPrice left
    TShownPrice m_discount; // the discount edit's, likewise
    bool m_priceWhole = true;
    int m_theCode = -1; // the CODE whose lines are loaded
    bool m_shown = false;
    bool m_scrolling = false;
    bool m_pricesHidden = false;
    bool m_customerOwed = false; // the customer's texts wait for the document page
};
