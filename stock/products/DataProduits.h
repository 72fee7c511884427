#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/ShownBarcodes.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class TDataSource;
class TSQLQuery;
class TqoDataSet;
class TSimpleDataSet;

// The rules of a product row that need no database: the sale price of a price mode, the
// packed quantities, the quantity to order and the values the multiplier menu offers.
namespace ProductRules
{
// Price modes of a tariff (PRIXPRODUITS.NATURE); other values have no label.
QString PriceModeLabel(int Mode);

struct PriceInput {
    int Mode = 1;
    QVariant Valeur; // null: nothing is computed
    double TVA = 0, UTIC = 1, TIC = 0, CMUP = 0, PrixRef = 0, Prix = 0;
    bool PrixRefEmpty = false;
    double PMP = 0;
    int Factor = 100;
    std::function<double()> TheoreticalPrice; // mode 6
};
struct PriceOutput {
    QVariant HT, TTC, HT_TIC, MargePMP, MargeDPA;
};
PriceOutput ComputePrice(const PriceInput &In);

// Whole packs of RECEP units in STOCK and the loose units; both null when RECEP is empty
// or 0.
void PackedQuantities(const QVariant &Recep, double Stock, QVariant &QC, QVariant &QCU);
// Quantity to order to reach the minimum stock, rounded up to the order multiple UC.
double QuantityToOrder(double StockMin, double Stock, double CFournisseur, double IFournisseur,
                       double IClient, double CClient, double Reservation, int UC);
// Value of an item of the multiplier menu (Tag 0..11) from length, width, thickness and
// weight; 0 when it cannot be computed.
double MultiplierValue(int Tag, double L, double W, double T, double P);
// The label price: the tariff's price with VAT, plus the tax per unit.
double LabelPrice(double TVA, double Price, double UTIC, double TIC);
} // namespace ProductRules

// The data frame of one product and everything attached to it (the product card embeds it
// as `Data`; the quick creation dialog embeds a hidden one). It decides the product's
// validation, its automatic reference, the calculated price and stock columns and the copy
// of a product; stock and costs are the database's and only read here.
//
// The product list is read on demand: its order is the server's (ORDER BY on an index),
// and finding a product by the start of a column asks the server for it (STARTING WITH),
// then opens the list from a few rows before it.
class TDataProduitsF : public TDataFrame
{
    Q_OBJECT
public:
    explicit TDataProduitsF(QObject *owner = nullptr);
    ~TDataProduitsF() override;

    TSQLQuery *QProduits = nullptr;
    TqoDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TSQLQuery *QiProduits = nullptr;
    TqoDataSet *iProduits = nullptr;
    TDataSource *dsiProduits = nullptr;
    TSQLQuery *QPProduits = nullptr;
    TqoDataSet *PrixProduits = nullptr;
    TSimpleDataSet *Prix = nullptr;
    TDataSource *dsPrix = nullptr;
    TSQLQuery *QRemises = nullptr;
    TqoDataSet *Remises = nullptr;
    TDataSource *dsRemises = nullptr;
    TSQLQuery *QPaliers = nullptr;
    TqoDataSet *Paliers = nullptr;
    TDataSource *dsPaliers = nullptr;
    TSQLQuery *QFournisseurs = nullptr;
    TqoDataSet *Fournisseurs = nullptr;
    TDataSource *dsFournisseurs = nullptr;
    TSQLQuery *QEP = nullptr;
    TqoDataSet *EmbProduits = nullptr;
    TDataSource *dsEmbProduits = nullptr;
    TSQLQuery *QCB = nullptr;
    TqoDataSet *CB = nullptr;
    TDataSource *dsCB = nullptr;
    TSQLQuery *QImages = nullptr;
    TqoDataSet *Images = nullptr;
    TDataSource *dsImages = nullptr;
    TSQLQuery *QStockInitial = nullptr;
    TqoDataSet *StockInitial = nullptr;
    TDataSource *dsStockInitial = nullptr;
    TSQLQuery *QDotations = nullptr;
    TqoDataSet *Dotations = nullptr;
    TDataSource *dsDotations = nullptr;
    TSimpleDataSet *Familles = nullptr;
    TSimpleDataSet *Cuisine = nullptr; // on the second connection
    TClientDataSet *Natures = nullptr;
    TClientDataSet *Codes = nullptr;
    TDataSource *dsNatures = nullptr;
    TDataSource *dsCodes = nullptr;
    // The product's row of STOCKS, read for the rows shown (PRODUIT parameter).
    TSQLQuery *PCX = nullptr;

    // The code of the product being copied, 0 when none.
    int Origine = 0;

    // ---- The product list --------------------------------------------------------------
    // The list statement (the card's, or a variant's); order and window are added to it.
    QString ListSql;
    // Rows read per fetch.
    int ListPacket = 60;
    // Orders the list by REF, D or REF_O on the server and keeps the current product.
    void SetListOrder(const QString &Field);
    QString ListOrder() const { return m_order; }
    // Opens the whole list in its order (first rows only are read).
    void OpenList();
    // Opens the list from a few rows before Code and makes it current; false when the code
    // is not in the list.
    bool PositionAt(int Code);
    // The first product whose ordering column starts with Text (letter case ignored), else
    // the nearest after it, else the last; false when the list is empty.
    bool Seek(const QString &Field, const QString &Text);
    // The last product of the list order, read from the end.
    bool GoToLastProduct();
    // True while the list starts at a product rather than at the beginning.
    bool Windowed() const { return m_windowed; }
    // True while the list is being reopened around a product (the rows seen meanwhile are
    // not the one shown at the end).
    bool Positioning() const { return m_positioning; }

    // ---- Details of the current product -------------------------------------------------
    int CurrentCode() const;
    void OpenPrix();
    void OpenPaliers();
    void OpenFournisseur();
    void OpenCB();
    void OpenStockInit();
    // The opening-stock row typed on the card is posted (an untouched one let go).
    void KeepOpeningStock();
    void OpenEmballage();
    void OpenStock(int Disponible);
    void OpenTexts();
    void OpenImages();
    // Wires the product list's posting handlers and its events (the card and the quick
    // creation dialog; the latter then replaces the after-post handler).
    void WireProducts();
    // Copy of the current product: a new row holding its values, reference cleared.
    void CopyProduct();
    // Drops the cache of STOCKS rows (after the main window refreshes PCX).
    void ClearStockCache() { m_stocks.clear(); }
    // Products whose STOCKS row was read so far (the rows shown).
    int StockRowsRead() const { return int(m_stocks.size()); }

    // ---- Handlers ----------------------------------------------------------------------
    void ProduitsBeforePost(TDataSet *DataSet);
    void ProduitsCalcFields(TDataSet *DataSet);
    void Unfilter(TDataSet *DataSet);
    void ProduitsLOTChange();
    void SaveProduct(TDataSet *DataSet);
    void DeleteProduct(TDataSet *DataSet);
    void iProduitsBeforePost(TDataSet *DataSet);
    void iProduitsAfterPost(TDataSet *DataSet);
    void PrixProduitsBeforePost(TDataSet *DataSet);
    void StockInitialAfterInsert(TDataSet *DataSet);
    void StockInitialBeforePost(TDataSet *DataSet);
    void StockInitialCalcFields(TDataSet *DataSet);
    void PrixAfterInsert(TDataSet *DataSet);
    void PrixAfterPost(TDataSet *DataSet);
    void PrixCalcFields(TDataSet *DataSet);
    void EmbProduitsCalcFields(TDataSet *DataSet);
    void FournisseursCalcFields(TDataSet *DataSet);
    void DotationsCalcFields(TDataSet *DataSet);
    void CBPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);

    // Runs a stored procedure of product codes on the main connection; raises the server's
    // refusal.
    static void RunProductProcedure(const QString &Name, const QVariantList &Values);
    // The French text the window shows on CopyIncomplete.
    static QString CopyIncompleteText();
    // Refuses (Exception, in French) a VAT rate that is no percentage a sale can carry: below
    // 0 or from 100 up, such as a rate typed beside the one shown ("1020"). A null rate passes
    // (it takes the company's).
    static void CheckVatRate(const QVariant &Rate);
    // Runs the reads of the list's first screen (stocks, barcodes) once for no product on the
    // signed-in connection: the window's first opening then finds them prepared, which cost it
    // more than the reads themselves.
    static void PrepareFirstScreenReads();

signals:
    // A copied product was saved, but what the copy brings from the original (prices,
    // discounts, suppliers ...) was refused: the window tells the operator (CopyIncompleteText).
    void CopyIncomplete();

private:
    struct StockRow {
        double Reservation = 0, CClient = 0, IClient = 0, CFournisseur = 0, IFournisseur = 0;
    };
    StockRow stocksOf(int Code);
    // Products of the rows the list's grids show, in their order.
    QList<int> shownCodes() const;
    void setupProductFields();
    void reopenList(const QVariant &Start);
    // Opens the list from Start (null: from its beginning) and makes Code current.
    bool openAt(const QVariant &Start, int Code);
    // Products kept in view above the one the list is opened on.
    static constexpr int RowsBefore = 9;
    QString orderExpr() const;
    void openDetail(TqoDataSet *X, TSQLQuery *Q, const QString &Param, const QString &ProductField);

    QString m_order = QStringLiteral("REF");
    QString m_readOrder; // the order the list was read in
    bool m_windowed = false;
    bool m_positioning = false;
    bool m_lotGuard = false;
    QHash<int, StockRow> m_stocks;
    TShownBarcodes m_barcodes;
    // A barcode of the product added or removed: the list's barcode column read again.
    void barcodesChanged();
};
