#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"
#include "purchasing/imports/FormTools.h"

#include <QString>
#include <QVariant>

class TDataSet;
class TDataSource;
class TClientDataSet;
class TSQLQuery;
class TqoDataSet;

// The two documents that give goods or debt back to a supplier, told apart by RF.NATURE.
struct TRFKind {
    int Nature = 0;       // 0 return, 1 credit note: the number series and NATURE of new documents
    QString Caption;      // the window's caption
    bool StockChoice;     // the operator chooses whether goods go back ("Retour de marchandises")
    QString InvoiceLabel; // label of the supplier's document number
    QString LinesPage;    // caption of the lines page
    QString SourcePage;   // caption of the page the lines are taken from
    QString ReportFolder; // its templates, under Reports/
    QString ListTemplate; // under LocateQueries/
    // The picker's view for a document whose goods go back (Stock) or not.
    int PickerKind(bool Stock) const;

    static const TRFKind &Return();
    static const TRFKind &CreditNote();
};

// What the entry edits hold when a line typed by hand is confirmed.
struct TRFLineEntry {
    int Produit = 0; // the product chosen in the list (0: none)
    double Qte = 0;
    double Prix = 0;
    int Number = 0;            // the number typed for a new header
    TLineAnswers Answers = {}; // the lot the goods leave, for a lot-managed product sent back
};

// Supplier returns and credit notes: header, lines, the products offered. The database keeps
// totals, stock, the supplier's balance and the quantities taken from receipts and invoices.
class TRFData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TRFData(const TRFKind &Kind, QObject *parent = nullptr);
    ~TRFData() override;

    static constexpr int Placeholder = 2147483647;

    const TRFKind &Kind;
    TSQLQuery *QRF = nullptr;
    TqoDataSet *RF = nullptr;
    TDataSource *dsRF = nullptr;
    TSQLQuery *QDetailsRF = nullptr;
    TqoDataSet *DetailsRF = nullptr;
    TDataSource *dsDetailsRF = nullptr;
    TSQLQuery *QProduits = nullptr;
    TqoDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TClientDataSet *Criteria = nullptr;

    // Attaches the posting handlers; the lines keep their own AfterPost (PostDetails).
    void Wire();
    // The next key: the largest CODE plus one, -2147483647 for the first document.
    int CodeMax();
    // The next number of the kind in the open fiscal year.
    int NumeroMax();
    // Stores a header being inserted with its number (1 when below 1) and key.
    void PostRF(int Number);
    void OpenDetails();
    // Posts the current line, then re-reads its product and the header.
    void PostDetailsRF();
    // Removes every line of the stored header.
    void DeleteAllDetails();
    void DeleteLine();
    // The lines as the editor's deletion takes them (the question, then DeleteLine).
    TOrderedLines OrderedLines;
    // Opens the documents of the kind from the criteria (supplier, product, dates), by number,
    // on the last one.
    void OpenDocuments();
    bool IsPlaceholderLine() const;
    bool HasRealLines() const;

    // A line typed by hand: appended on the placeholder row, else the current line's quantity and
    // price changed. A new line of a lot-managed product leaving the stock asks its lot
    // (StockLot). Declined, nothing written, without a product, a quantity above 0 or a header.
    TLineOutcome ConfirmLine(const TRFLineEntry &Entry);
    // Goods of a lot-managed product that leave the stock leave one lot: a new line of it
    // needs its lot (refused in French without one).
    bool LotToChoose(int Produit) const;
    // Copies the lines of Picked whose LIV is above 0 (MQX taken when UseMult); returns how many.
    int CopyLines(TDataSet *Picked, bool UseMult);

private:
    PurchaseForms::TUserNames m_userNames;
    TKeyedTexts m_suppliers{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"}; // the listed suppliers
    void RFBeforePost(TDataSet *D);
    void RFCalcFields(TDataSet *D);
    void DetailsBeforePost(TDataSet *D);
    void DetailsCalcFields(TDataSet *D);
    // AfterPost of the lines: applies the change, and when the database refuses it without a
    // message, carries the change over to the line of the same product and origin.
    void PostDetails(TDataSet *D);
    int m_mergeDepth = 0;
};
