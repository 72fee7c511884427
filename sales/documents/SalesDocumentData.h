#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/editor/LineOperations.h"
#include "documents/lineentry/LineOutcome.h"
#include "core/datamodule/TDM_Keys.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class TClientDataSet;

// What tells one kind of sales document apart: the names the editors address, the tables
// its header and lines live in, the number series, the user's delay column and the
// messages. The tail has the values of the documents kept in BL / DETAILBL, so a kind of
// those only names what differs.
struct TSalesDocumentKind {
    const char *Header; // header dataset: "BL"
    const char *Lines;  // line dataset: "DetailsBL", "DF"
    int Complement = 0; // COMPLEMENT of a new document
    // The number series in BL, "?" bound to the open fiscal year then, when UsesPrefix,
    // the prefix.
    const char *Series;
    bool UsesPrefix;
    const char *DelayColumn; // the user's delay in COMMERCIAUX: "BLOCAGE_BL"
    // With a delay of 0, the document saved last (this global) stays open.
    int *LastSaved;
    const char *Products; // the product list's SQL
    // The default nature (DETAIL) of a new document: the user's column plus Offset, or
    // Offset alone without a column.
    const char *DetailColumn = nullptr;
    int DetailOffset = 0;
    // A new document has no customer when the company option "Ne pas affecter "Clients
    // divers"..." is on.
    bool CustomerOptional = false;
    const char *SourceLabel = ""; // "F. N° ": the source document of a line taken over
    const char *ReportKind;       // "BL", "Facture": the templates' folder and the bound name
    const char *NotFound;         // "BL introuvable."

    // ---- Tables ---------------------------------------------------------------------------
    const char *HeaderTable = "BL";      // "BCC", "DEVIS"
    const char *KeyField = "CODE";       // the header's key: "CODE", "ID"
    const char *LinesTable = "DETAILBL"; // "DETAILSBCC", "DETAILSDEVIS"
    const char *LineDocument = "BL";     // the lines' field holding the header key: "BC", "ID"
    const char *LineNumber = "NAUTO";    // the line's number within its document: "LINE"
    // The LineDocument of the new-product placeholder row (the new-comment row, where a
    // table has one, holds 1).
    int NewRowDocument = 0;
    // The quantity later documents took over from a line: "MOVEMENT", "LIV"; nullptr none.
    const char *MovementField = "MOVEMENT";
    // Counts the lines that tie the document to others (taken over, or taken from):
    // its customer is then fixed. "?" is the header key; nullptr: never tied.
    const char *TiedLines = "select count(BL)\nfrom DETAILBL\nwhere (BL=?)\n"
                            "AND   (   (MOVEMENT<>0)\n       OR (LINE>0))";

    // ---- Rules ------------------------------------------------------------------------------
    int PrefixChoice = 0;               // ChooseDocumentPrefix's kind for a new document; 0 none
    int CustomerFieldsOption = 26;      // TYPEGEST bit checking the customer's required fields; -1 none
    const char *CustomerKinds = "0, 1"; // FRCLT a typed customer code may have
    bool NegativeLocksPrinted = true;   // a negative delay locks printed documents
    // The total with tax leaves out the consumption tax of an exempt document and adds the
    // stamp duty (orders, quotes); otherwise it adds the stamp duty and the disbursements (BL
    // rows: the stamp of an invoice, none on a note).
    bool StampInTotal = false;
    // A product line typed by hand that eats into reserved goods asks first (invoices).
    bool WarnsOfReservations = false;
    // A stocked product managed by lot, on a document that moves the stock (a note, an invoice
    // of goods: natures 7 and 9), is served from a lot: the one the line comes with, else the
    // one the operator chooses among those with stock where the line is served.
    bool ChoosesLot = false;
    const char *DeleteLineQuestion = "Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?";
    const char *DeleteQuestion = "Êtes vous sûr de vouloir supprimer ce document ?";
    // Shown instead of the database's text when deleting the document's lines is refused.
    const char *DeleteRefused = nullptr;
    // The line's rich-text comment, and its colour where the lines keep one.
    const char *LineNoteField = "INFBL";
    const char *LineColourField = nullptr;
    const char *NewLineText = "Cliquez ici pour insérer un nouveau produit (F4)";
    const char *CommentRowText = "Cliquez ici pour insérer un commentaire";
};

// The data frame of the sales documents (delivery notes, invoices, orders, quotes ...): the
// header, its lines with their placeholder rows, the product list and the quantity-discount
// tiers; numbering, the edit lock, the posting of header and lines, and deleting a document
// whole. A kind's own defaults and series come from the few virtual hooks below.
class TSalesDocumentData : public TDataFrame, public IDocumentLines
{
    Q_OBJECT
public:
    TSalesDocumentData(const TSalesDocumentKind &Kind, QObject *parent);

    const TSalesDocumentKind Kind;
    TSQLQuery *QHeader = nullptr;
    TqoDataSet *Header = nullptr;
    TDataSource *dsHeader = nullptr;
    TSQLQuery *QLines = nullptr;
    TqoDataSet *Lines = nullptr;
    TDataSource *dsLines = nullptr;
    TqoDataSet *Produits = nullptr;
    // The warning a line of Quantity of Product calls for when it eats into reserved goods
    // (the operator agrees to it or not); empty when it does not.
    QString ReservationsWarning(int Product, double Quantity, bool Multiplied);
    TDataSource *dsProduits = nullptr;
    TqoDataSet *Remises = nullptr;

    static constexpr int Placeholder = 2147483647;

    // ---- Rules --------------------------------------------------------------------------
    // 0 the document may be changed, 1 another user's, 2 the user's delay has passed.
    int CanDocument() const;
    // The next number of the series for a prefix in the open fiscal year.
    int NextDocumentNumber(int Prefix) const;
    // Posts a header being inserted or edited; a new one takes Numero and a random key.
    void PostHeader(int Numero);
    // Re-reads the lines of the current header (placeholder rows included).
    virtual void OpenDetails();
    // Line number and display order of a new line: (1, 1) on a document without lines.
    QPair<int, int> MaxLine() const;
    // The discount of the last tier of Remises not above Quantity; 0 below the first
    // tier; -1 without tiers.
    double GetDiscount(double Quantity) const;
    void OpenRemises(int Product);
    // The tiers of the product of the line being typed: the current line's, or Chosen on the
    // entry row.
    void OpenRemisesFor(int Chosen);
    // The discount of the tiers for a quantity typed on the current line (Chosen: the product
    // chosen on the entry row): 0 for no quantity; counted in base units, by the line's
    // multiplier, or for a new line typed in packs (Multipliers) by the product's when the
    // customer does not load by units; -1 without tiers.
    double QuantityDiscount(double Quantity, int Chosen, bool Multipliers);
    // Posts a line being edited or inserted, then re-reads its product and the header. A kit
    // line's components managed by lot take the lots of ComponentLots (component, lot) with it.
    void PostLine(const QHash<int, int> &ComponentLots = {});
    // Re-reads the row of Product in the product list (its stock after a line moved it).
    void RefreshProduct(int Product);
    // The kind's question before a line goes; deletes the current line (not a placeholder
    // row, nothing taken over yet).
    QString DeleteLineQuestion() const override { return QString::fromUtf8(Kind.DeleteLineQuestion); }
    void DeleteLine() override;
    bool HasLine() const override;
    bool LineDeletable() const override;
    bool NotesHaveColour() const override { return Kind.LineColourField != nullptr; }
    TLineNote LineNote() const override;
    void SetLineNote(const TLineNote &Note) override;
    // The designation typed for the current line alone (INFOS); a blank one gives the line
    // its product's designation back. Nothing changes when the text is the one shown.
    void SetLineDesignation(const QString &Text);
    // Deletes the stored document and its lines in one transaction; the header is then
    // re-read. A refusal leaves both as they were.
    void DeleteDocument();
    // The header key ("CODE", "ID") of the current document; null when none.
    QVariant DocumentKey() const;
    // True when lines tie the document to others (its customer is then fixed).
    bool IsTied() const;
    // True when the saved document holds lines of its own (entry rows aside).
    bool HasOwnLines() const;
    // The payment document kind of the current document (customer payments).
    virtual int PaymentDocumentKind() const;
    // The product, current line helpers.
    bool IsPlaceholder() const;
    bool IsNewProductRow() const;
    void RefreshHeader();

    int ProductOfLine() const;

    // ---- Confirming a typed line ----------------------------------------------------------
    // A product's price as GET_PRICE gave it for one customer and tariff.
    struct TPriceRead {
        int Customer = 0, Product = 0, Tariff = 0;
        PriceResult Price;
    };
    // What the line editors hold when a line is confirmed.
    struct TTypedLine {
        int Product = 0;  // the product chosen on the new-product row
        double Price = 0; // as shown (with tax when Ttc)
        double Discount = 0;
        double Vat = 0;
        double Quantity = 0;
        bool VatShown = false;
        bool Ttc = false;
        // The price is a price already known whole (the proposal, the line's own, an order's)
        // rather than one typed excluding tax: it is not rounded to the price decimals.
        bool WholePrice = false;
        int Lot = 0;
        int Depot = 0;        // ORIGINE of a new line (0: none)
        int LineBC = 0;       // source line of a new line
        int Document = 0;     // source document of a new line
        int Multipliers = -1; // MQX sent for a new line: 1 used, 0 not, -1 box hidden
        int Numero = 0;       // the number in the editor's number edit
        QString FreeText;     // a line without product (quotes' free entry)
        // The price already read for the product (the window's proposal), kept by the frame
        // once it read it: asking the operator and confirming again reads nothing twice. Used
        // only while the customer and tariff are those it was read for.
        std::optional<TPriceRead> PriceRead;
        TLineAnswers Answers; // the operator's answers to the frame's questions so far
    };
    // Prices, checks and writes the typed line (the current line, or a new one on the
    // new-product row), or says what it needs of the operator (the header may already be
    // posted then). Refused without a text: no quantity. The database's own refusals raise.
    TLineOutcome ConfirmLine(TTypedLine &Typed);
    TLineOutcome ConfirmLine(TTypedLine &&Typed) { return ConfirmLine(Typed); }
    // Why no line may be written for the document's customer (none, blocked); empty when
    // one may.
    QString CustomerRefusal() const;
    // Raises CustomerRefusal.
    void CheckCustomer() const;
    // Why a note may not grow by Added (with tax) for its customer: his balance, the note and
    // Added would pass the credit limit he was given; empty when they would not.
    QString CreditLimitRefusal(double Added) const;
    // A line's amount with tax: Unit excluding tax for Quantity packs of PriceMultiplier priced
    // units, QuantityMultiplier units each, less Discount (per unit when DiscountKind is 1, else
    // a percentage), plus the consumption tax Tax per unit.
    static double LineTotalWithTax(double Unit, double Quantity, double PriceMultiplier,
                                   double QuantityMultiplier, double Discount, int DiscountKind, double Vat,
                                   double Tax);

    // ---- Operations over every line --------------------------------------------------------
    // Spreads a discount rate over the product lines (per unit when TREMISE is 1).
    void SpreadDiscount(double Rate);
    // Spreads a discount amount (excluding tax) over the product lines so that the document's
    // discount is that amount to the cent.
    void SpreadDiscountAmount(double Amount);
    // The discount typed (an amount, or a percentage when negative) as a rate; -1: nothing.
    double DiscountRate(double Answer) const;
    // Raises or lowers every price by Rate percent, line by line up to the placeholders.
    void ChangePrices(double Rate) override;
    // Prices every product line at its cost plus Margin percent.
    void ApplyMargin(double Margin) override;
    // "Modification impossible." when lines were taken over and the document is locked.
    void CheckLinesMayChange() const override;
    // A comment line with Text at the current position; nothing for a blank text.
    void InsertComment(const QString &Text);
    // Moves the current line one place up (-1) or down (1) in the display order.
    void MoveLine(int Direction) override;

    // A line of another document taken over, and the quantity taken: in packs with the
    // multipliers, else in base units.
    struct TTakenLine {
        int Line = 0; // the source line's number
        double Quantity = 0;
        int Lot = 0;            // the lot it is served from, where lots are chosen
        TLineAnswers Answers{}; // a kit's recipe and its components' lots, as the operator chose them
    };

protected:
    // Runs the statements writing lines taken from other documents, all of them or none, into
    // the saved document; the lines and totals are read again whatever happens.
    void TakeLines(const QList<struct TBoundStatement> &Work);
    // The values bound to the number series' "?" marks: the open fiscal year then, when
    // the kind uses it, the prefix.
    virtual QVariantList SeriesValues(int Prefix) const;
    // A new header's defaults beyond those every kind shares.
    virtual void NewHeader(TDataSet *) {}
    // A kind's own checks before a header is posted (after the edit lock).
    virtual void CheckHeader(TDataSet *) {}
    // Runs Procedure(Origine, the current document's key) to copy Origine into the document
    // just saved for it; a refusal removes that document and raises the server's text.
    void CopyInto(const char *Procedure, int Origine);
    // A kind's own calculated header fields.
    virtual void MoreHeaderFields(TDataSet *) {}
    // Only the fields a table has are touched by the shared rules.
    static void SetIfPresent(TDataSet *D, const char *Field, const QVariant &Value);
    static double ValueOr0(const TDataSet *D, const char *Field);
    QString LinesWhere() const; // "(BL=?)": the current document's lines

private:
    // The texts of the products of the lines painted, each read once per document: a grid of
    // hundreds of lines neither searches the shared product list for every line nor reads
    // the texts of lines it never shows.
    struct ProductTexts {
        QString Ref, RefO, Designation;
    };
    const ProductTexts &productTexts(int Product);
    QHash<int, ProductTexts> m_products;
    TKeyRead m_productRead{"SELECT REF, REF_O, D FROM PRODUITS WHERE CODE=?"};
    QHash<int, QString> m_users; // the names of the users who made the documents shown
    TKeyedTexts m_customers{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"}; // and of their customers

    // Whether a new line of Product asks its lot in the lot chooser (ChoosesLot).
    bool choosesLot(int Product) const;
    // The lots the components managed by lot of a new kit line of Product leave the stock from
    // (its recipe Formula, 0 the first shown), where the document moves the stock: Chosen takes
    // the operator's answers, or the question of the first component still without its lot is
    // returned. A component without a lot in stock is refused.
    std::optional<TLineOutcome> kitLots(int Product, int Formula, const TTypedLine &Typed,
                                        QHash<int, int> &Chosen) const;
    // The customer's TCHARGEMENT: how he loads, by units (1) or by packs (0).
    QVariant customerLoading() const;
    void headerCalcFields(TDataSet *D);
    void linesCalcFields(TDataSet *D);
    void produitsCalcFields(TDataSet *D);
    void checkLock(TDataSet *D);
};
