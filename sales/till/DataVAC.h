#pragma once

#include "core/datamodule/DataFrame.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "core/datamodule/TDM_Keys.h"
#include "documents/lineentry/LineOutcome.h"

namespace CommittedReads
{
class Together;
}

// A product rung up on the ticket (by barcode, tile or the product list), with the answers
// the cashier gave so far (a zero price, the kit's formula, the lot). The frame fills in what it
// read (the price), so that asking the cashier and ringing again reads nothing twice.
struct TTillRing {
    int Produit = 0;
    QString Barcode;          // with no product yet: the frame reads the barcode's product first
    bool FromBarcode = false; // a barcode begins a ticket when none is shown
    bool LockChecked = false; // the window has just checked the edit lock (Enter)
    TLineAnswers Answers;
    // Read by the frame on the first call.
    bool Started = false;
    QVariant Remembered; // NAUTO of the line current before the ring
    std::optional<PriceResult> Price;
    bool UnknownBarcode = false; // set by the frame: no product has the barcode, nothing written
};
// A line taken from the customer's open order under the cursor of DBCC ("*" on the order page):
// the quantity typed and the cashier's answers (the lot). The frame marks what it has done, so
// that confirming again with the lot does not begin or post the ticket twice.
struct TTillOrderRing {
    double Qte = 0;
    TLineAnswers Answers;
    bool Started = false; // the lock passed and the ticket stored
};
// The kitchen slips a ticket calls for: the lines up to LastLine not yet sent, one slip per
// kitchen with the printer remembered for it (empty: the runner's choice).
struct TKitchenSlip {
    int Kitchen = 0;
    QString Printer;
};
struct TKitchenSlips {
    int Ticket = 0;
    int LastLine = 0;
    QVariant Table;
    QList<TKitchenSlip> Slips;
};
class TClientDataSet;
class TDataSet;
class TDataSource;
class TField;
class TqoDataSet;
class TSimpleDataSet;
class TSQLQuery;

// The data frame of the till: the ticket being rung up (a BL row and its DETAILBL lines),
// the product list, the customer's open order lines, the stock alerts, the held tickets,
// the kitchen printers and the layout of rooms, tables, menus and tiles. It numbers a
// ticket on its first save, answers whether the user may still change it (CanBL), checks
// every post and keeps the two lines of the pole display.
class TVACData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TVACData(QObject *owner = nullptr);
    ~TVACData() override;

    // ---- The ticket --------------------------------------------------------------------
    TSQLQuery *QVC = nullptr;
    TqoDataSet *VC = nullptr;
    TDataSource *dsVC = nullptr;
    TSQLQuery *QLines = nullptr;
    TqoDataSet *Lines = nullptr;
    TDataSource *dsD_VC = nullptr;

    // ---- Lists -------------------------------------------------------------------------
    TSimpleDataSet *Prix = nullptr; // PRIX_VENTE, fetched as the grid scrolls
    TDataSource *dsPrix = nullptr;
    TSimpleDataSet *DBCC = nullptr; // the customer's open order lines (changes stay in memory)
    TDataSource *dsDetailsBCC = nullptr;
    TSimpleDataSet *Stocks = nullptr;
    TDataSource *dsStocks = nullptr;
    TClientDataSet *Instances = nullptr; // held tickets
    TClientDataSet *Codes = nullptr;     // Origine, Imprimante, COMPTOIR

    // ---- Kitchens ----------------------------------------------------------------------
    TClientDataSet *Kitchen = nullptr; // printer memory: CODE, PRINTER
    TSimpleDataSet *Cuisine = nullptr; // GC rows of nature 38
    TSimpleDataSet *PX = nullptr;      // CODE, PRINTON, JUMELABLE
    TSQLQuery *SelectedKitchen = nullptr;

    // ---- Layout ------------------------------------------------------------------------
    TqoDataSet *Salles = nullptr, *Tables = nullptr, *Menu = nullptr, *Etiquettes = nullptr;
    TSQLQuery *Images = nullptr;

    // ---- Public state ------------------------------------------------------------------
    double MaxPX = 0;
    double MaxQX = 0;
    QString Line1, Line2;
    int TextPosition = 0;
    bool AfficherStock = false;
    bool F10C = false;
    // Defaults the window gives a new header (OpenBL, LoadByNumber).
    QVariant DefaultClient, DefaultMP, DefaultDetail, DefaultPrix;

    // The product list ordered by Column (REF, REF_O or D), from the rows whose Column starts
    // with Text when one is typed.
    static QString PrixSql(const QString &Column, bool Searching);
    void SearchPrix(const QString &Column, const QString &Text);

    // ---- Operations --------------------------------------------------------------------
    void Initialiser();
    int NextBL();
    bool PostBL();
    int CanBL();
    void OpenDetails();
    // The next NAUTO and ITEM of the ticket.
    QPair<int, int> MaxLine();
    void PostLine();
    // Rings Entry up (the rules of minimum price, zero price, kits, lots and mergeable
    // products): written (a line added, one more of a mergeable product, or the assortment of
    // the current line; Focus Price when the price is to be typed next), unchanged (an unknown
    // product or barcode), refused (no ticket, a locked ticket, a price under the minimum), or a
    // question (the zero price, the kit's formula, the lot), the window ringing again with the
    // answer.
    TLineOutcome Ring(TTillRing &Entry);
    // Changes the current line and posts it; a refused change leaves the line as it was.
    void ChangeLine(const std::function<void()> &Change);
    // A line of the customer's open order rung up with the quantity typed: written (the order
    // list shows less left), unchanged (no order line, no quantity), refused on a locked ticket,
    // or a question as for a product rung up (a kit's formula and its components' lots, the
    // lot), the window confirming again with the answer. A line the database refuses, or a
    // question cancelled, leaves the ticket's lines and the order list as they were.
    TLineOutcome RingOrderLine(TTillOrderRing &Entry);
    // The ticket's discount as the cashier is asked it (its REMISE), or none when the ticket has
    // nothing to discount; a locked ticket is refused.
    std::optional<double> TicketDiscount();
    // The discount Value spread over the lines of real products: a rate of the ticket's MHT, or
    // its amount per unit on the lines whose discount is an amount. A value below 0 or above
    // the MHT changes nothing (false).
    bool SpreadTicketDiscount(double Value);
    // The ticket goes to Client at his tariff; false when he is none or already the ticket's.
    bool AssignCustomer(int Client);
    // The price typed for the current line, including tax as the ticket shows it.
    void TypePrice(const QString &Text);
    // The slips the unsent lines call for (none: nothing to print), and the lines marked as sent
    // once they are printed.
    TKitchenSlips KitchenSlips();
    void MarkSentToKitchen(int LastLine);
    void CalcBL();
    // The ticket and its lines read again as the folder holds them (other workstations may ring
    // on the same ticket): before it is paid or printed.
    void ReadTicketAsStored();
    // Whether the lines shown make the totals of the ticket as last read back.
    bool LinesMakeTicket() const;
    // The current line, when there is one to delete (the ticket's header stored first); the
    // window asks before DeleteLine.
    bool HasLineToDelete();
    void DeleteLine();
    void LibererTable();
    // The table's open ticket let go (stored at once): its next ticket may be begun.
    void FreeTable(const QVariant &Table);
    QString LoadPrinter(int KitchenCode);
    void PostPrinter(int KitchenCode, const QString &Printer);
    // The registry key of the kitchen printers.
    static QString KitchenPrintersKey();

    // Products and barcodes, read by key from the database (never a whole list).
    struct ProductInfo {
        bool Found = false;
        QString Ref, D;
        int Nature = 0;
        int Lot = 0;
        int Jumelable = 0;
        int PrintOn = 0; // 0: no kitchen
    };
    const ProductInfo &Product(int Code);
    void ForgetProducts() { m_products.clear(); }
    // A customer's name read by key (empty for none), never from a whole list.
    static QString CustomerName(int Code);
    // The product of a barcode: 0 unknown, 2147483647 for a blank text.
    int ProductOfCode(const QString &Barcode);

    // The current header and line, as the entry operations read them.
    bool HasTicket() const; // VC has a row or is being inserted
    int TicketCode() const;
    // The table a new ticket (not yet stored) was begun on; 0 for none or the counter.
    int NewTicketTable() const;
    // The open ticket the database holds for a table now (another till's too); 0 for none.
    int TableTicket(int Table) const;
    // Whether a stored ticket is paid in full: payments allocated to it, settling its total.
    static bool PaidInFull(int Ticket);
    double TotalTTC() const;
    bool IsRealProduct(int Produit) const { return Produit != 0 && Produit != 2147483647; }

    // ---- Handlers ----------------------------------------------------------------------
    void VCBeforePost(TDataSet *DataSet);
    void VCCalcFields(TDataSet *DataSet);
    void LinesBeforeEdit(TDataSet *DataSet);
    void LinesBeforePost(TDataSet *DataSet);
    void LinesBeforeDelete(TDataSet *DataSet);
    void LinesCalcFields(TDataSet *DataSet);
    void PrixCalcFields(TDataSet *DataSet);
    void DBCCCalcFields(TDataSet *DataSet);
    void InstancesCalcFields(TDataSet *DataSet);

private:
    // What is still to be asked before Produit goes on a line: a kit's formula, the product's lot,
    // then each lot-managed component's lot; none when A answers everything.
    std::optional<TLineOutcome> lineQuestions(int Produit, const TLineAnswers &A);
    TLineOutcome withHeaderHeld(bool &Started, const std::function<TLineOutcome()> &RingIt);
    TLineOutcome ringProduct(TTillRing &Entry);
    TLineOutcome ringOrderLine(TTillOrderRing &Entry);
    // A line appended, filled by Fill, served from the till's depot and posted; a kit's component
    // lots in A go with it in one transaction. A refused line is cancelled.
    void appendLine(const TLineAnswers &A, const std::function<void()> &Fill);
    void declareFields();
    void wireLineNumberRepair();
    // The lines read again, the current one kept.
    void readLinesAgain();
    bool m_lineNumberRepairWired = false;
    QHash<int, ProductInfo> m_products;
    bool m_initialised = false;
    bool m_lockChecked = false; // the ring being posted has passed the edit lock
    // The ticket the ring being posted began, its header held for the first line (see
    // withHeaderHeld): its first line is its line 1, with nothing to read.
    const CommittedReads::Together *m_headerHeld = nullptr;
    int m_heldTicket = 0;
    // The name of the user who rang the ticket up, asked once per user: the header's fields
    // are calculated again at every change of a field.
    std::optional<int> m_etabliParCode;
    QString m_etabliPar;
};
