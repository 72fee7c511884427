/*
 * Feeds the product card and the product list: it builds the datasets, wires their events, fills
 * the calculated columns and enforces the product and price rules. The list Produits drives the
 * rest, since each detail is opened with the code of its current row, read through CurrentCode.
 * The list can start part-way through the products, and PositionAt, Seek and GoToLastProduct work
 * out the key it starts from before openAt reads it again. Sales prices are shown from a joined
 * query but written through a second dataset on the price table. WireProducts has to be called
 * before products are edited here, because the constructor attaches no saving handler to Produits.
 */
#include "stock/products/DataProduits.h"
#include "core/session/OptionNames.h"

#include "documents/lineentry/DocumentLineGrids.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace
{
// Must keep a FROM and end inside a WHERE clause: reopenList appends "AND (...)" and an ORDER BY
// to it, while PositionAt, Seek and GoToLastProduct reuse the text from FROM onwards. The same
// holds for a text put in ListSql in its place.
const QString ProductsSql = QStringLiteral("SELECT * FROM PRODUITS\nWHERE NATURE IN (0, 1, 2, 3, 4, 5)");

// Gives a row for each price category in TPRIX. The first half brings those priced for the
// product, the second half the others, with a null VALEUR, no discount and a QX of 1. With three
// categories and a price on the second, one row comes from the first half and two from the other.
// The two halves match by position, so a column added to one has to be added to the other.
const QString PricesSql = QStringLiteral(
    "SELECT C.TARIF, A.LIBELLE, C.NATURE, C.VALEUR, C.REMISE, C.QX, C.MAXREMISE, C.MAXMARGE, C.MINMARGE, "
    "C.BCM\nFROM TPRIX A, PRIXPRODUITS C\nWHERE (C.PRODUIT=:PRODUIT)AND(C.TARIF=A.CODE)\n\nUNION ALL\n\n"
    "SELECT A.CODE AS TARIF , A.LIBELLE, A.NATURE, NULL, 0, 1, NULL, NULL, NULL, NULL\nFROM TPRIX A\n"
    "WHERE NOT (A.CODE IN (SELECT TARIF\n                                             FROM PRIXPRODUITS\n"
    "                                              WHERE PRODUIT=:PRODUIT))");

// A column that is not in the dataset reads as 0, so the calculations still run on a list whose
// query leaves it out.
double num(TDataSet *D, const char *F)
{
    TField *f = D->FindField(QString::fromLatin1(F));
    return f ? f->AsFloat() : 0.0;
}

// A missing column counts as null, in step with num, which reads it as 0.
bool isNull(TDataSet *D, const char *F)
{
    TField *f = D->FindField(QString::fromLatin1(F));
    return !f || f->IsNull();
}

// A misspelt or missing column is skipped without an error, so the names passed here must match
// those given to AddField exactly.
void setCalc(TDataSet *D, const char *F, const QVariant &V)
{
    if (TField *f = D->FindField(QString::fromLatin1(F)))
        f->setValue(V);
}

void label(TDataSet *D, const char *F, const QString &L)
{
    if (TField *f = D->FindField(QString::fromLatin1(F)))
        f->setDisplayLabel(L);
}
} // namespace

// ---- Rules ---------------------------------------------------------------------------------

namespace ProductRules
{
// The mode numbers are those of the NATURE column of a price and of the switch in ComputePrice, so
// a mode added to one needs its counterpart in the other. An unknown mode gives an empty text.
QString PriceModeLabel(int Mode)
{
    switch (Mode) {
    case 0:
        return QStringLiteral("Prix TTC - Saisie manuelle");
    case 1:
        return QStringLiteral("Prix HT - Saisie manuelle");
    case 2:
        return QStringLiteral("Marge - PMP");
    case 3:
        return QStringLiteral("Marge - Dernier prix d'achat");
    case 4:
        return QStringLiteral("Marge - Max(PMP, Dernier prix d'achat)");
    case 5:
        return QStringLiteral("Marge - Prix de référence");
    case 6:
        return QStringLiteral("Marge - Prix de revient théorique");
    default:
        return QString();
    }
}

// Valeur means something different in each mode: a price with tax in mode 0, a price without tax
// in mode 1, a margin percentage in modes 2 to 5. Each branch first finds the price without tax,
// and the rest is derived from it. In mode 0, a Valeur of 120 with a TVA of 20 and no unit tax
// gives (120 - 0) / 1.2, so an HT of 100. A blank Valeur returns the output untouched.
PriceOutput ComputePrice(const PriceInput &In)
{
    PriceOutput Out;
    if (In.Valeur.isNull() || In.Valeur.toString().trimmed().isEmpty())
        return Out;
    const double v = In.Valeur.toDouble();
    const double rate = In.TVA / 100 + 1;
    // The unit tax times the contents is a fixed amount outside the VAT: it is taken off before
    // dividing by the rate and added after multiplying by it. A UTIC of 2 and a TIC of 0.5 add 1
    // to the price, whatever the VAT.
    const double tax = In.UTIC * In.TIC;
    // A margin of 25 gives the factor 1.25, so a cost of 80 sells at 100 before tax. Modes 0, 1
    // and 6 don't use it.
    const double margin = v / 100 + 1;
    double ht = 0;
    switch (In.Mode) {
    case 0:
        Out.TTC = v;
        ht = RoundHalfUp(In.Factor, (v - tax) / rate);
        break;
    case 1:
        ht = RoundHalfUp(In.Factor, v);
        // Worked out from the price as typed, not from the rounded ht, so rounding the price
        // without tax doesn't shift the price with tax.
        Out.TTC = rate * v + tax;
        break;
    case 2:
        ht = RoundHalfUp(In.Factor, margin * In.CMUP);
        break;
    case 3:
        // The average cost stands in only when no last purchase price is recorded. A recorded
        // price of 0 is kept and gives an HT of 0.
        ht = RoundHalfUp(In.Factor, margin * (In.PrixRefEmpty ? In.CMUP : In.PrixRef));
        break;
    case 4:
        ht = RoundHalfUp(In.Factor, margin * std::max(In.CMUP, In.PrixRef));
        break;
    case 5:
        ht = RoundHalfUp(In.Factor, margin * In.Prix);
        break;
    case 6:
        // Asked for through a callback so that the other modes don't pay for the calculation.
        // Valeur has no part in the result here, but it must still be filled in to get past the
        // first test.
        ht = In.TheoreticalPrice ? In.TheoreticalPrice() : 0;
        break;
    // PrixCalcFields sends -1 for a price row without a mode, which ends here with nothing
    // computed.
    default:
        return Out;
    }
    Out.HT = ht;
    // Modes 0 and 1 have already set TTC in their own branch. Mode 0 in particular must keep the
    // price exactly as typed, and recomputing it from the rounded HT could change it.
    if (In.Mode >= 2)
        Out.TTC = rate * ht + tax;
    Out.HT_TIC = ht + tax;
    // The margins are percentages over cost: an HT of 125 on a cost of 100 gives 25. A cost of 0
    // would divide by zero, so that margin keeps its initial value.
    if (In.PMP != 0)
        Out.MargePMP = ht / In.PMP * 100 - 100;
    if (In.PrixRef != 0)
        Out.MargeDPA = ht / In.PrixRef * 100 - 100;
    return Out;
}

// Makes the global function of the same name available with the other rules. The leading :: in the
// call is essential, as without it the function would call itself.
void PackedQuantities(const QVariant &Recep, double Stock, QVariant &QC, QVariant &QCU)
{
    ::PackedQuantities(Recep, Stock, QC, QCU);
}

// Compares the minimum stock with the stock expected once pending movements are done: supplier
// quantities add to it, client quantities and the reservation take from it. With a minimum of 10,
// a stock of 4, 3 on order from suppliers and 2 ordered by clients, the need is 10 - (4 + 3 - 2) =
// 5. A stock that covers the minimum gives 0, never a negative quantity.
double QuantityToOrder(double StockMin, double Stock, double CFournisseur, double IFournisseur,
                       double IClient, double CClient, double Reservation, int UC)
{
    const double need = StockMin - (Stock + CFournisseur + IFournisseur - IClient - CClient - Reservation);
    if (need <= 0)
        return 0;
    // UC is the multiple the need is rounded up to. The test for 0 keeps a product without one
    // away from the rounding and orders the bare need.
    return UC == 0 ? need : RoundUpToMultiple(UC, need);
}

// Turns a product's dimensions into the factor chosen by Tag: a dimension, surface or volume for 0
// to 3 and 10, an inverse for 4 to 7 and 11, a ratio for 8 and 9. With L = 2, W = 3 and T = 4, tag
// 0 gives 24, tag 1 gives 6 and tag 4 gives 1/24. An unknown tag gives 0.
double MultiplierValue(int Tag, double L, double W, double T, double P)
{
    const double volume = L * W * T;
    const double surface = L * W;
    // A dimension left at 0 yields a factor of 0 instead of a division by zero.
    const auto inverse = [](double x) { return x == 0 ? 0.0 : 1 / x; };
    switch (Tag) {
    case 0:
        return volume;
    case 1:
        return surface;
    case 2:
        return L;
    case 3:
        return P;
    case 10:
        return T;
    case 4:
        return inverse(volume);
    case 5:
        return inverse(surface);
    case 6:
        return inverse(L);
    case 7:
        return inverse(P);
    case 11:
        return inverse(T);
    case 8:
        // L over the volume comes down to 1 / (W * T), and the next case to 1 / (L * T). Both test
        // the whole volume, so a zero in any of the three dimensions gives 0.
        return volume == 0 ? 0 : L / volume;
    case 9:
        return volume == 0 ? 0 : W / volume;
    default:
        return 0;
    }
}

// Same formula as the TTC of the margin modes in ComputePrice, applied to a price without tax that
// is already known. With a TVA of 20, a price of 10, a UTIC of 2 and a TIC of 0.5, the label shows
// 1.2 * 10 + 1 = 13.
double LabelPrice(double TVA, double Price, double UTIC, double TIC)
{
    return (TVA / 100 + 1) * Price + UTIC * TIC;
}
} // namespace ProductRules

// ---- The frame -----------------------------------------------------------------------------

namespace
{
template <typename T> T *named(QObject *owner, const QString &name)
{
    auto *o = new T(owner);
    o->setObjectName(name);
    return o;
}
} // namespace

// Builds the datasets and attaches the handlers that hold for any caller: calculated columns,
// checks before a post, default values and sort orders. Nothing is opened here. Handlers that
// write to the database mostly come later, from WireProducts and from the Open methods.
TDataProduitsF::TDataProduitsF(QObject *owner) : TDataFrame(owner)
{
    setObjectName(QStringLiteral("Data"));
    ListSql = ProductsSql;

    // Each table is a query, a cached dataset over it and a data source; the posting
    // handlers are wired by the open methods and the owning window (profiles differ per
    // caller), never all at once.
    auto triplet = [this](const QString &name, const QString &queryName, const QString &sql, TSQLQuery *&Q,
                          TqoDataSet *&X, TDataSource **ds) {
        const Triplet t = AddDataSet(name, sql, TDM::ppPlainTables, false);
        Q = t.Query;
        Q->setObjectName(queryName);
        X = t.Data;
        if (ds)
            *ds = t.Source;
    };
    triplet(QStringLiteral("Produits"), QStringLiteral("QProduits"), ProductsSql, QProduits, Produits,
            &dsProduits);
    triplet(QStringLiteral("iProduits"), QStringLiteral("QiProduits"),
            QStringLiteral("SELECT * FROM PRODUITS\nWHERE CODE=:CODE"), QiProduits, iProduits, &dsiProduits);
    // The table behind the price grid. It gets no data source because it isn't shown:
    // PrixAfterPost opens it on one product and one category to write what was typed in Prix.
    triplet(QStringLiteral("PrixProduits"), QStringLiteral("QPProduits"),
            QStringLiteral("SELECT *\nFROM PRIXPRODUITS\nWHERE (PRODUIT=:PRODUIT)AND(TARIF=:TARIF)"),
            QPProduits, PrixProduits, nullptr);
    triplet(QStringLiteral("Remises"), QStringLiteral("QRemises"),
            QStringLiteral("SELECT *\nFROM REMISES\nWHERE (PX=:PX)"), QRemises, Remises, &dsRemises);
    // Only rows with a TIERS of 0 are read. OpenPaliers gives new rows that same default, without
    // which they would vanish from the list at the next opening.
    triplet(QStringLiteral("Paliers"), QStringLiteral("QPaliers"),
            QStringLiteral("SELECT *\nFROM PALIERS\nWHERE (PRODUIT=:PRODUIT)AND(TIERS=0)"), QPaliers, Paliers,
            &dsPaliers);
    // The rows under product 2147483647 are read along with the product's own, here and for the
    // packaging. The calculated columns of both tables leave such rows blank.
    triplet(QStringLiteral("Fournisseurs"), QStringLiteral("QFournisseurs"),
            QStringLiteral("SELECT *\nFROM FOURPRODUITS\nWHERE (PRODUIT=:PRODUIT)OR(PRODUIT=2147483647)"),
            QFournisseurs, Fournisseurs, &dsFournisseurs);
    triplet(QStringLiteral("EmbProduits"), QStringLiteral("QEP"),
            QStringLiteral("SELECT *\nFROM EMB_PRODUITS\nWHERE (PRODUIT=:PRODUIT)OR(PRODUIT=2147483647)"),
            QEP, EmbProduits, &dsEmbProduits);
    triplet(QStringLiteral("CB"), QStringLiteral("QCB"),
            QStringLiteral("SELECT *\nFROM CODEBARRE\nWHERE PRODUIT=:PRODUIT"), QCB, CB, &dsCB);
    // The parameter is called CODE although it filters on PRODUIT, so OpenImages has to pass two
    // different names to openDetail.
    triplet(QStringLiteral("Images"), QStringLiteral("QImages"),
            QStringLiteral("SELECT * \nFROM IMAGES\nWHERE PRODUIT=:CODE"), QImages, Images, &dsImages);
    triplet(QStringLiteral("StockInitial"), QStringLiteral("QStockInitial"),
            QStringLiteral("select *\nfrom STOCKINITIAL\nwhere (PRODUIT=:PRODUIT)"), QStockInitial,
            StockInitial, &dsStockInitial);
    // Has no product parameter, unlike the other details: this text brings only the reserved row,
    // and OpenStock replaces it with one built for the current product.
    triplet(QStringLiteral("Dotations"), QStringLiteral("QDotations"),
            QStringLiteral("select *\rfrom STOCKDOT\rWHERE (PRODUIT=2147483647)"), QDotations, Dotations,
            &dsDotations);
    QProduits->setPacketRecords(ListPacket);
    Produits->setPacketRecords(ListPacket);
    // The tag serves as a mark on the list: ProduitsBeforePost sets it to 1 when it asks for an
    // automatic reference, and Unfilter puts it back to 0 when a row is inserted or edited.
    Produits->setTag(0);

    // A union of two tables can't be written back, so this dataset only takes the operator's
    // input. Its AfterPost carries the values over to PrixProduits.
    Prix = named<TSimpleDataSet>(this, QStringLiteral("Prix"));
    Prix->setConnectionName(TDM::SQLConName);
    Prix->setCommandText(PricesSql);
    dsPrix = named<TDataSource>(this, QStringLiteral("dsPrix"));
    dsPrix->setDataSet(Prix);

    Familles = named<TSimpleDataSet>(this, QStringLiteral("Familles"));
    Familles->setConnectionName(TDM::SQLConName);
    Familles->setCommandText(QStringLiteral(
        "SELECT CODE, LIBELLE, PCN, MASTER\nFROM FAMILLE\nWHERE (CODE=2147483647)OR(NATURE=0)"));
    // Read over another connection than the product tables, so it can't be joined with them in one
    // query.
    Cuisine = named<TSimpleDataSet>(this, QStringLiteral("Cuisine"));
    Cuisine->setConnectionName(TDM::I3CName);
    Cuisine->setCommandText(QStringLiteral("SELECT CODE, LIBELLE\nFROM GC\nWHERE NATURE=38"));

    // Natures and Codes live in memory: no query describes their columns, so these are declared
    // here.
    Natures = named<TClientDataSet>(this, QStringLiteral("Natures"));
    Natures->FieldDefs() << TFieldDef(QStringLiteral("CODE"), ftInteger)
                         << TFieldDef(QStringLiteral("LIBELLE"), ftString, 100);
    dsNatures = named<TDataSource>(this, QStringLiteral("dsNatures"));
    dsNatures->setDataSet(Natures);
    Codes = named<TClientDataSet>(this, QStringLiteral("Codes"));
    Codes->FieldDefs() << TFieldDef(QStringLiteral("Emballage"), ftInteger)
                       << TFieldDef(QStringLiteral("Fournisseur"), ftInteger)
                       << TFieldDef(QStringLiteral("DEPOT"), ftInteger);
    dsCodes = named<TDataSource>(this, QStringLiteral("dsCodes"));
    dsCodes->setDataSet(Codes);

    PCX = named<TSQLQuery>(this, QStringLiteral("PCX"));
    PCX->setConnectionName(TDM::SQLConName);
    PCX->setSQL(QStringLiteral("SELECT *\nFROM STOCKS\nWHERE PRODUIT=:PRODUIT"));
    // Opening or refreshing PCX is what empties the quantities kept by stocksOf. Without it the
    // list would go on showing the order and reception figures it read first.
    PCX->AfterOpen = [this](TDataSet *) { m_stocks.clear(); };
    PCX->AfterRefresh = [this](TDataSet *) { m_stocks.clear(); };

    // Calculated columns.
    for (const char *f :
         {"MHT", "QC", "QCU", "Disponible", "PMP", "Montant", "CDEClient", "RL", "CDEFR", "RF", "ACommander"})
        Produits->AddField(QString::fromLatin1(f), ftFloat, 0, fkCalculated);
    Produits->AddField(QStringLiteral("CODEBARRE"), ftString, 100, fkCalculated);
    Produits->OnCalcFields = [this](TDataSet *D) { ProduitsCalcFields(D); };
    // Forgotten before the list is read again: the controls that show the list's first row as it
    // opens ask for the new rows' barcodes, read then with the rest of the screen and kept.
    Produits->BeforeOpen = [this](TDataSet *) { m_barcodes.Forget(); };
    // Set up again after each opening, because reopenList closes and reopens the list whenever its
    // order or starting row changes.
    Produits->AfterOpen = [this](TDataSet *) { setupProductFields(); };
    Produits->AfterRefresh = [this](TDataSet *) { m_barcodes.Forget(); };
    Produits->BeforePost = [this](TDataSet *D) { ProduitsBeforePost(D); };
    Produits->AfterInsert = [this](TDataSet *D) { Unfilter(D); };
    Produits->AfterEdit = [this](TDataSet *D) { Unfilter(D); };

    iProduits->BeforePost = [this](TDataSet *D) { iProduitsBeforePost(D); };
    iProduits->AfterPost = [this](TDataSet *D) { iProduitsAfterPost(D); };
    // The card's long texts are the product's record too: one changed on another workstation
    // since it was shown is told as the card's other values are, never in the engine's words.
    iProduits->OnReconcileError = [](TClientDataSet *D, EReconcileError &E, TUpdateKind K,
                                     TReconcileAction &A) { DM->ReconcileError(D, E, K, A); };

    // PrixCalcFields fills these columns by name through setCalc, which ignores a name it doesn't
    // find. A column renamed here alone would stay empty without any error.
    for (const char *f : {"HT", "TTC", "HT_TIC", "Marge(PMP)", "Marge(DPA)"})
        Prix->AddField(QString::fromLatin1(f), ftFloat, 0, fkCalculated);
    Prix->AddField(QStringLiteral("eNature"), ftString, 40, fkCalculated);
    Prix->OnCalcFields = [this](TDataSet *D) { PrixCalcFields(D); };
    Prix->AfterInsert = [this](TDataSet *D) { PrixAfterInsert(D); };
    Prix->AfterPost = [this](TDataSet *D) { PrixAfterPost(D); };
    Prix->AfterOpen = [](TDataSet *D) {
        // The category identifies the row and comes from TPRIX, so the operator may change the
        // price but not the category it belongs to.
        for (const char *f : {"TARIF", "LIBELLE"})
            if (TField *x = D->FindField(QString::fromLatin1(f)))
                x->setReadOnly(true);
        label(D, "LIBELLE", QStringLiteral("Catégorie"));
        for (const char *f : {"HT", "TTC", "HT_TIC", "Marge(PMP)", "Marge(DPA)"})
            if (TField *x = D->FindField(QString::fromLatin1(f)))
                x->setDisplayFormat(QStringLiteral("#,##0.00"));
    };

    PrixProduits->BeforePost = [this](TDataSet *D) { PrixProduitsBeforePost(D); };
    Remises->BeforePost = [this](TDataSet *D) { PrixProduitsBeforePost(D); };
    Paliers->BeforePost = [](TDataSet *D) {
        if (DM)
            DM->PaliersBeforePost(D);
    };

    StockInitial->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    StockInitial->AddField(QStringLiteral("Extension"), ftString, 100, fkCalculated);
    StockInitial->AddField(QStringLiteral("EXPDATE"), ftString, 30, fkCalculated);
    StockInitial->AddField(QStringLiteral("Couleur"), ftString, 100, fkCalculated);
    StockInitial->AddField(QStringLiteral("Taille"), ftString, 100, fkCalculated);
    StockInitial->OnCalcFields = [this](TDataSet *D) { StockInitialCalcFields(D); };
    StockInitial->AfterInsert = [this](TDataSet *D) { StockInitialAfterInsert(D); };
    StockInitial->BeforePost = [this](TDataSet *D) { StockInitialBeforePost(D); };
    StockInitial->AfterOpen = [](TDataSet *D) {
        label(D, "PRIX", QStringLiteral("Prix de réouverture"));
        label(D, "QTE", QStringLiteral("Quantité initiale"));
        // A row added without a lot, price or quantity holds zeros, so the checks and lot lookups
        // work on numbers from the start.
        for (const char *f : {"LOT", "PRIX", "QTE"})
            if (TField *x = D->FindField(QString::fromLatin1(f)))
                x->setDefaultExpression(QStringLiteral("0"));
    };

    EmbProduits->AddField(QStringLiteral("REF"), ftString, 20, fkCalculated);
    EmbProduits->AddField(QStringLiteral("DESIGNATION"), ftString, 100, fkCalculated);
    EmbProduits->OnCalcFields = [this](TDataSet *D) { EmbProduitsCalcFields(D); };
    EmbProduits->setIndexFieldNames(QStringLiteral("LINE"));
    Fournisseurs->AddField(QStringLiteral("Principal"), ftString, 50, fkCalculated);
    Fournisseurs->AddField(QStringLiteral("rsTiers"), ftString, 100, fkCalculated);
    Fournisseurs->OnCalcFields = [this](TDataSet *D) { FournisseursCalcFields(D); };
    Fournisseurs->setIndexFieldNames(QStringLiteral("LINE"));
    Dotations->AddField(QStringLiteral("Dépot"), ftString, 100, fkCalculated);
    Dotations->AddField(QStringLiteral("N° de lot"), ftString, 100, fkCalculated);
    Dotations->OnCalcFields = [this](TDataSet *D) { DotationsCalcFields(D); };
    Dotations->setIndexFieldNames(QStringLiteral("NL"));
    Remises->setIndexFieldNames(QStringLiteral("QX"));
    Paliers->setIndexFieldNames(QStringLiteral("POINTS"));
    CB->OnPostError = [this](TDataSet *D, EDatabaseError &E, TDataAction &A) { CBPostError(D, E, A); };
}

TDataProduitsF::~TDataProduitsF() = default;

// To be called once DM exists, because the handlers use it without testing it. Produits doesn't
// take the standard save and delete handlers directly: SaveProduct and DeleteProduct wrap them to
// deal with a copy in progress.
void TDataProduitsF::WireProducts()
{
    Produits->AfterPost = [this](TDataSet *D) { SaveProduct(D); };
    Produits->AfterDelete = [this](TDataSet *D) { DeleteProduct(D); };
    Produits->OnReconcileError = [](TClientDataSet *D, EReconcileError &E, TUpdateKind K,
                                    TReconcileAction &A) { DM->ReconcileError(D, E, K, A); };
    Produits->OnPostError = [](TDataSet *D, EDatabaseError &E, TDataAction &A) { DM->RandomValues(D, E, A); };
    // The price rows get their own posting profile, different from that of the suppliers and
    // packaging. PrixAfterPost relies on it, since it only posts or deletes in PrixProduits and
    // doesn't save by itself.
    DM->AttachPostingHandlers(PrixProduits, TDM::ppDuplicatesSkipped);
    DM->AttachPostingHandlers(Fournisseurs, TDM::ppPlainTables);
    DM->AttachPostingHandlers(EmbProduits, TDM::ppPlainTables);
    Images->AfterPost = [](TDataSet *D) { DM->SAUVEGARDE(D); };
    Images->AfterDelete = [](TDataSet *D) { DM->AfterDelete(D); };
    Images->OnReconcileError = [](TClientDataSet *D, EReconcileError &E, TUpdateKind K, TReconcileAction &A) {
        DM->U_Error(D, E, K, A);
    };
}

// Gives the product fields their labels, defaults and restrictions once the list is open. The
// defaults do more than prefill a new product: ProduitsBeforePost compares a compulsory field with
// its default to tell whether the operator filled it in.
void TDataProduitsF::setupProductFields()
{
    TDataSet *D = Produits;
    const struct {
        const char *name;
        const char *label;
        const char *def;
    } cols[] = {{"REF", "Référence ou code ", nullptr},
                {"REF_O", "Réf. d'origine", nullptr},
                {"D", "Désignation", nullptr},
                {"CMUP", "PMP", "0"},
                {"STOCKMIN", nullptr, "0"},
                {"STOCKMAX", nullptr, "0"},
                {"STOCK", nullptr, "0"},
                {"FAMILLE", "Famille du produit", "2147483647"},
                {"MARQUE", "Marque du produit", "2147483647"},
                {"ABREVUM", nullptr, "U"},
                {"UC", nullptr, "1"},
                {"DEPOT", nullptr, "0"},
                {"LIV", nullptr, "1"},
                {"RECEP", nullptr, "1"},
                {"MPRIXLIV", nullptr, "1"},
                {"MPRIXRECEP", nullptr, "1"},
                {"AUTRES", "Autres charges", "0"},
                {"MINMARGE", nullptr, "0"},
                {"ETAT", "Produit bloqué", nullptr},
                {"TAP", nullptr, "1"},
                {"COMMISSION", nullptr, "0"},
                {"POINTS", nullptr, "0"},
                {"LOT", "Gérable par lot", "0"},
                {"QTE_EXT", "Stock à l'extérieur", nullptr},
                {"TREMISE", nullptr, "0"},
                {"NATURE", nullptr, "1"},
                {"PRIX", "Prix de réf.", "0"},
                {"REMISE", "Remise de réf.", "0"},
                {"EPAISSEUR", nullptr, "0"},
                {"PRIX_REF", "Dernier prix d'achat", nullptr},
                {"TIC", "Taxe/Unité", "0"},
                {"UTIC", "Contenance", "1"},
                {"NOTIC", nullptr, "0"},
                {"DELETION", "Suprression impossible", "0"},
                {"PREFIXE", nullptr, "-1"},
                {"JUMELABLE", nullptr, "0"},
                {"MHT", "Montant stock", nullptr},
                {"QC", "Quantité conditionnée", nullptr},
                {"QCU", "Quantité (U)", nullptr},
                {"Disponible", "Non affecté", nullptr},
                {"CDEClient", "Commandes clients", nullptr},
                {"RL", "Instances de livraison", nullptr},
                {"CDEFR", "Commandes fournisseur", nullptr},
                {"RF", "Instances de réception", nullptr},
                {"ACommander", "A commander", nullptr},
                {"CODEBARRE", "Code à barres", nullptr}};
    // A null label or default in the table leaves that property of the field as it is. Columns
    // that the list's query doesn't return are passed over.
    for (const auto &c : cols) {
        TField *f = D->FindField(QString::fromLatin1(c.name));
        if (!f)
            continue;
        if (c.label)
            f->setDisplayLabel(QString::fromUtf8(c.label));
        if (c.def)
            f->setDefaultExpression(QString::fromLatin1(c.def));
    }
    // The default margin type is a company setting, so it can't stand in the table above. It is
    // left unset when the settings aren't open.
    if (DM && DM->Params && DM->Params->Active())
        if (TField *t = D->FindField(QStringLiteral("TMARGE")))
            t->setDefaultExpression(DM->Params->FieldByName(QStringLiteral("TMARGE"))->AsString());
    for (const char *r : {"D", "TVA", "STOCKMAX", "MINMARGE"})
        if (TField *f = D->FindField(QString::fromLatin1(r)))
            f->setRequired(true);
    // These figures are not typed on the card. CopyProduct also skips read-only fields, so this
    // list is what keeps a copied product from starting with the stock and average cost of its
    // model.
    for (const char *r : {"STOCK", "CMUP", "RESERVATION", "QTE_EXT", "PRIX_REF", "SC"})
        if (TField *f = D->FindField(QString::fromLatin1(r)))
            f->setReadOnly(true);
    // The tag is a position in OptFields, counted from 1: ProduitsBeforePost looks at OptFields[0]
    // for the brand and OptFields[1] for the family to know whether the company requires them.
    if (TField *f = D->FindField(QStringLiteral("MARQUE")))
        f->setTag(1);
    if (TField *f = D->FindField(QStringLiteral("FAMILLE")))
        f->setTag(2);
    if (TField *f = D->FindField(QStringLiteral("LOT")))
        f->OnChange = [this](TField *) { ProduitsLOTChange(); };
}

// ---- The product list ------------------------------------------------------------------------

QString TDataProduitsF::orderExpr() const
{
    // The same expression has to serve for sorting, for the starting key and for searching. If one
    // of them dropped UPPER, "abc" and "ABD" would compare differently from the order shown, and
    // the list would start on the wrong row.
    return QStringLiteral("UPPER(%1)").arg(m_order);
}

// Reads the list again in the current order, from the key Start to the end, or from the first
// product when Start is null. The key is bound as a parameter, so a quote in a reference does no
// harm. m_windowed remembers that products may exist above the first row.
void TDataProduitsF::reopenList(const QVariant &Start)
{
    QString sql = ListSql;
    if (!Start.isNull())
        sql += QStringLiteral("\nAND (%1 >= :START)").arg(orderExpr());
    sql += QStringLiteral("\nORDER BY %1").arg(orderExpr());
    Produits->Close();
    QProduits->setSQL(sql);
    if (!Start.isNull())
        QProduits->ParamByName(QStringLiteral("START"))->setValue(Start);
    m_windowed = !Start.isNull();
    // The order of the rows actually on screen. It can differ from m_order, which Seek changes
    // before anything is read, and comparing the two shows whether the list must be read again.
    m_readOrder = m_order;
    Produits->Open();
}

void TDataProduitsF::OpenList()
{
    reopenList(QVariant());
}

// The field name goes straight into the SQL text, so only the three known columns are accepted and
// anything else is ignored. An open list is read again on the product it was showing; a closed one
// just remembers the order for its next opening.
void TDataProduitsF::SetListOrder(const QString &Field)
{
    const QString f = Field.toUpper();
    if (f != QLatin1String("REF") && f != QLatin1String("D") && f != QLatin1String("REF_O"))
        return;
    if (f == m_order && m_readOrder == m_order && Produits->Active())
        return;
    const int code = Produits->Active() && !Produits->IsEmpty() ? CurrentCode() : 0;
    m_order = f;
    if (code)
        PositionAt(code);
    else if (Produits->Active())
        OpenList();
}

// Shows the list on one product without reading all those before it. A first read gets the
// product's sort key, a second the key of a row a little above it, and openAt starts the list
// there. Returns whether the product was found.
bool TDataProduitsF::PositionAt(int Code)
{
    const QString where = ListSql.mid(ListSql.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive));
    const QVariant key = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT %1 %2\nAND (CODE=?)").arg(orderExpr(), where), {Code});
    // No key means that the product is outside the list's filter or that its sort column is null.
    // It can't be placed by key then, so the list is read from the beginning, unless it is already
    // open in this order, and the product looked up by code.
    if (key.isNull()) {
        if (!Produits->Active() || m_readOrder != m_order)
            OpenList();
        return Produits->Locate(QStringLiteral("CODE"), Code);
    }
    // a few products before it stay in view
    const QVariant start =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT FIRST 1 SKIP %3 %1 %2\nAND (%1 < ?)\nORDER BY %1 DESC")
                        .arg(orderExpr(), where)
                        .arg(RowsBefore - 1),
                    {key});
    // With a RowsBefore of 5, the read above skips four of the preceding products and takes the
    // fifth. When there are fewer, it finds nothing, start is null and the list begins with its
    // first product.
    return openAt(start, Code);
}

// Reads the list from Start and puts it on Code while the controls are off. DisableControls and
// m_positioning must both be undone on each way out, hence the catch that restores them before
// passing the error on: otherwise the grids would stay frozen.
bool TDataProduitsF::openAt(const QVariant &Start, int Code)
{
    // the controls see the list once, on the product
    Produits->DisableControls();
    bool found = false;
    m_positioning = true;
    try {
        reopenList(Start.isNull() ? QVariant() : Start);
        found = Produits->Locate(QStringLiteral("CODE"), Code);
    } catch (...) {
        m_positioning = false;
        Produits->EnableControls();
        throw;
    }
    m_positioning = false;
    Produits->EnableControls();
    return found;
}

// Moves to the product that best matches what was typed, in three attempts: the first key starting
// with the text, then the first key after it, then the last product. With P1, P4 and P7, typing
// "P5" matches no start and lands on P7, while "Q" goes past the end and also lands on P7, through
// GoToLastProduct.
bool TDataProduitsF::Seek(const QString &Field, const QString &Text)
{
    // A search in another order takes it at once: the list is read in it once, on the product
    // found, not first on the product shown before.
    const QString f = Field.toUpper();
    if (f == QLatin1String("REF") || f == QLatin1String("D") || f == QLatin1String("REF_O"))
        m_order = f;
    const QString where = ListSql.mid(ListSql.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive));
    // The keys are compared in capitals, so the text has to be put in capitals too or a lower-case
    // search would miss them.
    const QString up = Text.toUpper();
    QVariant code =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT FIRST 1 CODE %2\nAND (%1 STARTING WITH ?)\nORDER BY %1")
                        .arg(orderExpr(), where),
                    {up});
    if (code.isNull())
        code = SelectValue(
            TDM::SQLConName,
            QStringLiteral("SELECT FIRST 1 CODE %2\nAND (%1 >= ?)\nORDER BY %1").arg(orderExpr(), where),
            {up});
    if (code.isNull())
        return GoToLastProduct();
    // A key that narrows the search to the product already found (P, then P0 on P000001) leaves
    // the list as it is: read again, it would cost the key a whole screen of rows.
    if (m_readOrder == m_order && Produits->Active() && !Produits->IsEmpty() && CurrentCode() == code.toInt())
        return true;
    return PositionAt(code.toInt());
}

// Reads backwards from the end, one row more than RowsBefore. With a RowsBefore of 5, six rows are
// asked for: the first is the last product, the sixth gives the key the list starts from. Returns
// false, with the list opened empty, when there is no product.
bool TDataProduitsF::GoToLastProduct()
{
    // The last product and the key of the row the list starts from above it, in one read.
    const QString where = ListSql.mid(ListSql.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive));
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.setForwardOnly(true);
    if (!Statements::Prepare(q, QStringLiteral("SELECT FIRST %3 CODE, %1 %2\nORDER BY %1 DESC")
                                    .arg(orderExpr(), where)
                                    .arg(RowsBefore + 1)) ||
        !Statements::Exec(q))
        RaiseSqlError(q.lastError());
    int code = 0, rows = 0;
    QVariant start;
    while (Statements::Next(q)) {
        if (rows++ == 0)
            code = q.value(0).toInt();
        // Overwritten on each row, so that after the loop it holds the key of the highest row
        // read.
        start = q.value(1);
    }
    // The loop stops in the same way at the end of the rows and on a failed read. Only the error
    // tells them apart, and a broken read must not pass for a short list.
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError());
    if (rows == 0) {
        OpenList();
        return false;
    }
    // Fewer products than that: the list from its beginning.
    return openAt(rows > RowsBefore ? start : QVariant(), code);
}

// Gives 0 when the list is closed or empty, which callers take as "no product".
int TDataProduitsF::CurrentCode() const
{
    if (!Produits->Active() || Produits->IsEmpty())
        return 0;
    return Produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

// ---- Details ---------------------------------------------------------------------------------

void TDataProduitsF::openDetail(TqoDataSet *X, TSQLQuery *Q, const QString &Param,
                                const QString &ProductField)
{
    // Reads a detail table for the current product. The code becomes the default of ProductField
    // only after the opening, when the columns can be found, so that rows added later belong to
    // this product. An empty ProductField skips that step.
    const int code = CurrentCode();
    X->Close();
    Q->ParamByName(Param)->setValue(code);
    X->Open();
    if (!ProductField.isEmpty())
        if (TField *f = X->FindField(ProductField))
            f->setDefaultExpression(QString::number(code));
}

// Opens the prices together with the quantity discounts, whose PX column holds the product code.
// PrixAfterPost calls it again when a price turns out to have been changed elsewhere.
void TDataProduitsF::OpenPrix()
{
    Prix->Close();
    Prix->InnerQuery()->ParamByName(QStringLiteral("PRODUIT"))->setValue(CurrentCode());
    Prix->Open();
    openDetail(Remises, QRemises, QStringLiteral("PX"), QStringLiteral("PX"));
    if (TField *f = Remises->FindField(QStringLiteral("LINE")))
        f->setDefaultExpression(QStringLiteral("1"));
    if (TField *f = Remises->FindField(QStringLiteral("REMISE")))
        f->setDefaultExpression(QStringLiteral("0"));
    DM->AttachPostingHandlers(Remises, TDM::ppMasterData);
    // Assigned after the posting handlers are attached, so that this is the BeforePost in force
    // whatever the profile sets. The same order is kept in OpenPaliers.
    Remises->BeforePost = [this](TDataSet *D) { PrixProduitsBeforePost(D); };
}

void TDataProduitsF::OpenPaliers()
{
    openDetail(Paliers, QPaliers, QStringLiteral("PRODUIT"), QStringLiteral("PRODUIT"));
    if (TField *f = Paliers->FindField(QStringLiteral("NL")))
        f->setDefaultExpression(QStringLiteral("1"));
    if (TField *f = Paliers->FindField(QStringLiteral("TIERS")))
        f->setDefaultExpression(QStringLiteral("0"));
    DM->AttachPostingHandlers(Paliers, TDM::ppMasterData);
    Paliers->BeforePost = [](TDataSet *D) { DM->PaliersBeforePost(D); };
}

void TDataProduitsF::OpenFournisseur()
{
    openDetail(Fournisseurs, QFournisseurs, QStringLiteral("PRODUIT"), QStringLiteral("PRODUIT"));
}

void TDataProduitsF::OpenCB()
{
    openDetail(CB, QCB, QStringLiteral("PRODUIT"), QStringLiteral("PRODUIT"));
    // The list shows a product's shortest barcode: read again once one is added or removed.
    CB->AfterPost = [this](TDataSet *D) {
        DM->SAUVEGARDE(D);
        barcodesChanged();
    };
    CB->AfterDelete = [this](TDataSet *D) {
        DM->AfterDelete(D);
        barcodesChanged();
    };
    CB->OnReconcileError = [](TClientDataSet *D, EReconcileError &E, TUpdateKind K, TReconcileAction &A) {
        DM->ReconcileError(D, E, K, A);
    };
    if (TField *f = CB->FindField(QStringLiteral("CODEBARRE")))
        f->setRequired(true);
}

// The kept barcodes must be forgotten before the resync, which recalculates the rows and asks for
// them again. A product being inserted or edited is left alone, so that the resync doesn't disturb
// the input.
void TDataProduitsF::barcodesChanged()
{
    m_barcodes.Forget();
    if (Produits->Active() && Produits->State() == dsBrowse)
        Produits->Resync();
}

void TDataProduitsF::OpenStockInit()
{
    openDetail(StockInitial, QStockInitial, QStringLiteral("PRODUIT"), QStringLiteral("PRODUIT"));
    DM->AttachPostingHandlers(StockInitial, TDM::ppPlainTables);
}

// The packaging list is refreshed first because EmbProduitsCalcFields takes its references and
// names from it as soon as the rows are opened.
void TDataProduitsF::OpenEmballage()
{
    if (DM->Emballages)
        TDM::RefreshDataSet(DM->Emballages);
    openDetail(EmbProduits, QEP, QStringLiteral("PRODUIT"), QString());
}

// With a Disponible of 1, only the places where stock is not zero are listed; any other value
// lists them all. For product 42 the first form ends with OR ((PRODUIT=42) AND (STOCK<>0)). The
// reserved row is read in both cases.
void TDataProduitsF::OpenStock(int Disponible)
{
    const int code = CurrentCode();
    QString sql = QStringLiteral("select *\rfrom STOCKDOT\rWHERE (PRODUIT=2147483647)");
    if (Disponible == 1)
        sql += QStringLiteral("\rOR (    (PRODUIT=") + QString::number(code) + QStringLiteral(")") +
               QStringLiteral("\r    AND (STOCK<>0))");
    else
        sql += QStringLiteral("\rOR (PRODUIT=") + QString::number(code) + QStringLiteral(")");
    // The dataset has to be closed before its query text changes. Defaults and labels come after
    // the opening, once the columns exist.
    Dotations->Close();
    QDotations->setSQL(sql);
    Dotations->Open();
    for (const char *f : {"LOT", "QTEINIT"})
        if (TField *x = Dotations->FindField(QString::fromLatin1(f)))
            x->setDefaultExpression(QStringLiteral("0"));
    if (TField *x = Dotations->FindField(QStringLiteral("PRODUIT")))
        x->setDefaultExpression(QString::number(code));
    label(Dotations, "RAYON", QStringLiteral("Rayon"));
    label(Dotations, "QTEINIT", QStringLiteral("Quantité initiale"));
    label(Dotations, "STOCK", QStringLiteral("Stock"));
    label(Dotations, "Dépot", QStringLiteral("Dépot/Tiers"));
    DM->AttachPostingHandlers(Dotations, TDM::ppPlainTables);
}

// Opens the current product a second time, as a single record for its long texts. The list and
// this record are the same row of PRODUITS, which is why iProduitsAfterPost brings the list up to
// date.
void TDataProduitsF::OpenTexts()
{
    iProduits->Close();
    QiProduits->ParamByName(QStringLiteral("CODE"))->setValue(CurrentCode());
    iProduits->Open();
    label(iProduits, "INFOS", QStringLiteral("Autres informations"));
    iProduits->AfterDelete = [](TDataSet *D) { DM->AfterDelete(D); };
}

void TDataProduitsF::OpenImages()
{
    openDetail(Images, QImages, QStringLiteral("CODE"), QStringLiteral("PRODUIT"));
}

// ---- Product rules ---------------------------------------------------------------------------

void TDataProduitsF::CheckVatRate(const QVariant &Rate)
{
    // An unknown rate is accepted here, since ProduitsBeforePost replaces it with the company's.
    // Otherwise 0 and 99.9 pass, while -1 and 100 are refused. The message writes the rate with a
    // decimal comma.
    if (Rate.isNull())
        return;
    const double r = Rate.toDouble();
    if (r < 0 || r >= 100)
        throw Exception(
            QStringLiteral("Le taux de TVA %1 n'est pas valide.\rUn taux de TVA est un pourcentage "
                           "compris entre 0 et 100.")
                .arg(QString::number(r).replace(QLatin1Char('.'), QLatin1Char(','))));
}

// Completes and checks a product before it is written; an exception stops the post. The steps
// depend on their order: whether the reference is compulsory has to be settled before an automatic
// one can be assigned. Missing values are mostly filled in, and only what can't be guessed is
// refused.
void TDataProduitsF::ProduitsBeforePost(TDataSet *D)
{
    // 1. taxes per unit
    for (const char *f : {"UTIC", "TIC"})
        if (TField *x = D->FindField(QString::fromLatin1(f)))
            if (x->IsNull() || x->AsFloat() < 0)
                x->setAsFloat(0);
    // 2. fields the company requires
    for (TField *f : D->Fields()) {
        // Tags from 1 to 32 point into OptFields, so a tag outside that range must be dropped
        // before it is used as an index.
        if (f->Tag() <= 0 || f->Tag() > 32 || !OptFields[size_t(f->Tag() - 1)])
            continue;
        // A field left at its default counts as not filled in. A family still at 2147483647 is
        // refused when the company requires one, and so is a blank field that has no default.
        if (f->AsString().trimmed() == f->DefaultExpression().trimmed())
            throw Exception(QStringLiteral("Le champ \"%1\" doit avoir une valeur").arg(f->DisplayLabel()));
    }
    // 3. company rate, key
    if (TField *t = D->FindField(QStringLiteral("TVA")); t && t->IsNull())
        t->setValue(CompanyValue(QStringLiteral("TVA")).toDouble());
    else if (t)
        CheckVatRate(t->Value());
    if (TField *c = D->FindField(QStringLiteral("CODE")); c && c->IsNull())
        c->setAsInteger(1);
    // 4. discount kind and the reference's obligation
    TField *ref = D->FieldByName(QStringLiteral("REF"));
    // An existing product must always keep a reference. A new one may go without when the company
    // has a product code format or uses numeric codes: a FORMAT_PRODUIT of 0 with the option off
    // is the one combination that makes typing it compulsory.
    bool refRequired = true;
    if (D->State() == dsInsert) {
        D->FieldByName(QStringLiteral("TREMISE"))
            ->setAsInteger(OptTypeGest[Gest::ProductDiscountIsAmount] ? 1 : 0);
        refRequired =
            CompanyInt(QStringLiteral("FORMAT_PRODUIT")) == 0 && !OptTypeGest[Gest::NumericProductCodes];
    }
    // Set on each post, because the flag stays on the field and the previous product may have
    // needed the other value.
    ref->setRequired(refRequired);
    // 5. automatic reference
    if (!refRequired && ref->AsString().trimmed().isEmpty()) {
        D->setTag(1);
        const QString code = DM->CodeProduit(D);
        if (code.isEmpty()) {
            // The insertion is dropped before the error is raised, so the list doesn't remain on a
            // new product that can't be given a reference.
            D->Cancel();
            throw Exception(
                QStringLiteral("Le programme ne peut pas affecter un code automatique à cet article\r"
                               "La création de l'article est abandonnée"));
        }
        ref->setAsString(code);
    }
    // 6. bounds. A product written outside the card (a folder's own rows, an import) may have
    // no maximum stock or minimum margin: it takes the card's default rather than being
    // refused on a field the operator did not touch.
    for (const char *f : {"STOCKMAX", "MINMARGE"})
        if (TField *x = D->FindField(QString::fromLatin1(f)); x && x->IsNull())
            x->setAsFloat(0);
    if (TField *m = D->FindField(QStringLiteral("MINMARGE")); m && !m->IsNull() && m->AsFloat() < 0)
        m->setAsFloat(0);
    // Values of zero or less become 1, the default of these fields on the card. A null is left as
    // it is.
    for (const char *f : {"LIV", "RECEP", "MPRIXLIV", "MPRIXRECEP"})
        if (TField *x = D->FindField(QString::fromLatin1(f)); x && !x->IsNull() && x->AsFloat() <= 0)
            x->setAsFloat(1);
}

// Lists the codes of the rows visible in the grids, so that stocksOf can read them together. For a
// grid of 20 rows starting at row 0 with the current row at 25, the window is moved to start at 6
// and covers rows 6 to 25. Codes are given once each, without 0 and the reserved code.
QList<int> TDataProduitsF::shownCodes() const
{
    QList<int> codes;
    const TField *key = Produits->Active() ? Produits->FindField(QStringLiteral("CODE")) : nullptr;
    if (!key || !dsProduits)
        return codes;
    const int count = Produits->RecordCount();
    const int current = qMax(0, Produits->currentRow());
    for (const TDataLink *link : dsProduits->links()) {
        // A control that shows a single record has a buffer of one row and says nothing about what
        // a grid displays.
        const int rows = link->BufferCount();
        if (rows < 2)
            continue;
        // The grid's window as it stands once it follows the current row: a row may be
        // calculated after the list moved and before the grid has seen it.
        int first = link->FirstRecord();
        if (current < first)
            first = current;
        if (current >= first + rows)
            first = current - rows + 1;
        // Keeps the window inside the list: with 10 products and 20 visible rows, count - rows is
        // negative and the window starts at 0.
        first = qMax(0, qMin(first, count - rows));
        for (int row = first; row < qMin(count, first + rows); ++row)
            if (const int c = Produits->valueAt(row, key).toInt();
                c != 0 && c != 2147483647 && !codes.contains(c))
                codes << c;
    }
    return codes;
}

namespace
{
// The order and reception quantities of Size products at once.
QString stocksSql(qsizetype Size)
{
    // stocksOf reads these columns by position, so their order is part of the contract. Size sets
    // the number of question marks: 3 gives IN (?,?,?).
    return QStringLiteral("SELECT PRODUIT, RESERVATION, CCLIENT, ICLIENT, CFOURNISSEUR, "
                          "IFOURNISSEUR\nFROM STOCKS\nWHERE PRODUIT IN (%1)")
        .arg(QStringList(Size, QStringLiteral("?")).join(QLatin1Char(',')));
}

// The sizes the list of codes is filled up to (see stocksOf), the first screen's the smallest.
constexpr qsizetype StocksSizes[] = {20, 50, 100};
} // namespace

// Prepares the two reads of the first screen ahead of time. The text has to be the one stocksOf
// builds for its smallest size, or the preparation would serve nothing. Does nothing without a
// connection.
void TDataProduitsF::PrepareFirstScreenReads()
{
    if (!DM || !DM->Connected())
        return;
    CommittedReads::Prepare(TDM::SQLConName, stocksSql(StocksSizes[0]), QVariantList(StocksSizes[0], 0));
    TShownBarcodes::PrepareRead();
}

// Returns the order and reception quantities of one product from m_stocks, reading them along with
// those of its neighbours when they aren't there yet. Calculating the first row of a screen thus
// brings in the others, which then cost no read. The rows stay until PCX is opened or refreshed.
TDataProduitsF::StockRow TDataProduitsF::stocksOf(int Code)
{
    auto it = m_stocks.constFind(Code);
    if (it != m_stocks.constEnd())
        return *it;
    // The rows a grid shows come together: the list opened and each key of a search read only
    // what the operator sees. A product read elsewhere (a walk over the list) brings the rows
    // read so far along with it.
    QList<int> codes{Code};
    const QList<int> shown = shownCodes();
    if (shown.contains(Code)) {
        // The limit of 100 is the largest of the prepared sizes; beyond it there would be more
        // codes than question marks.
        for (const int c : shown)
            if (c != Code && !m_stocks.contains(c) && codes.size() < 100)
                codes << c;
    } else if (Produits->Active()) {
        const TField *key = Produits->FindField(QStringLiteral("CODE"));
        for (int row = 0; key && row < Produits->RecordCount() && codes.size() < 100; ++row) {
            const int c = Produits->valueAt(row, key).toInt();
            if (c != Code && c != 0 && c != 2147483647 && !m_stocks.contains(c) && !codes.contains(c))
                codes << c;
        }
    }
    // Each code gets an empty row before the read. A product that has no row in STOCKS comes back
    // with nothing, and this entry keeps it from being asked for again at each calculation.
    for (const int c : std::as_const(codes))
        m_stocks.insert(c, StockRow());
    if (Code != 0 && DM && DM->Connected()) {
        // The view's sums cost the server more to prepare than to run: the list of codes is
        // filled up with the first to one of a few sizes, the list's first rows and a grid's
        // screenful of them sharing the smallest.
        const qsizetype size = codes.size() <= StocksSizes[0]   ? StocksSizes[0]
                               : codes.size() <= StocksSizes[1] ? StocksSizes[1]
                                                                : StocksSizes[2];
        QVariantList values;
        // Spare places repeat the requested code, which changes nothing in an IN list. With 23
        // codes the size is 50 and the last 27 values are Code.
        for (qsizetype i = 0; i < size; ++i)
            values << (i < codes.size() ? codes.at(i) : Code);
        const QString sql = stocksSql(size);
        QSqlError error;
        bool read = false;
        // This runs while a grid is being drawn, so a failed read must not escape as an exception.
        // It leaves read false, and the empty entries are then removed.
        try {
            read = CommittedReads::Select(
                TDM::SQLConName, sql, values, 6,
                [this](const QVector<QVariant> &Row) {
                    StockRow r;
                    r.Reservation = Row[1].toDouble();
                    r.CClient = Row[2].toDouble();
                    r.IClient = Row[3].toDouble();
                    r.CFournisseur = Row[4].toDouble();
                    r.IFournisseur = Row[5].toDouble();
                    m_stocks.insert(Row[0].toInt(), r);
                    return true;
                },
                &error);
        } catch (const std::exception &) {
        }
        // Not read: asked again when the rows are shown again, rather than shown as no need.
        if (!read)
            for (const int c : std::as_const(codes))
                m_stocks.remove(c);
    }
    // After a failed read the entry is gone and a default row is returned without being kept, so
    // the next call tries again.
    return m_stocks.value(Code);
}

// Fills the calculated columns of one product row. Those drawn from the row itself come first,
// then the barcode and the quantities that may need the server, shared between rows by m_barcodes
// and stocksOf.
void TDataProduitsF::ProduitsCalcFields(TDataSet *D)
{
    const double stock = num(D, "STOCK");
    const double cmup = num(D, "CMUP");
    setCalc(D, "MHT", cmup * stock);
    QVariant qc, qcu;
    ProductRules::PackedQuantities(D->FieldByName(QStringLiteral("RECEP"))->Value(), stock, qc, qcu);
    setCalc(D, "QC", qc);
    setCalc(D, "QCU", qcu);
    setCalc(D, "Disponible", stock + num(D, "SC") - num(D, "QTE_EXT"));
    // the average cost is a unit cost for every product, lots or not
    setCalc(D, "PMP", cmup);
    setCalc(D, "Montant", stock * cmup);
    const int code = D->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // The reserved row is no real product: it stops here, before the barcode and stock reads.
    if (code == 2147483647)
        return;
    if (D->State() != dsInsert)
        setCalc(D, "CODEBARRE", m_barcodes.Of(code, D, QStringLiteral("CODE")));
    // A product being inserted has no movements yet, so the server isn't asked and the quantities
    // to come are empty.
    const StockRow s = D->State() == dsInsert ? StockRow() : stocksOf(code);
    setCalc(D, "CDEClient", s.CClient);
    setCalc(D, "RL", s.IClient);
    setCalc(D, "CDEFR", s.CFournisseur);
    setCalc(D, "RF", s.IFournisseur);
    // The reservation comes from the product's own row, whereas the four pending quantities come
    // from stocksOf.
    setCalc(D, "ACommander",
            ProductRules::QuantityToOrder(num(D, "STOCKMIN"), stock, s.CFournisseur, s.IFournisseur,
                                          s.IClient, s.CClient, num(D, "RESERVATION"),
                                          D->FieldByName(QStringLiteral("UC"))->AsInteger()));
}

void TDataProduitsF::Unfilter(TDataSet *D)
{
    D->setTag(0);
}

// Keeps an edit within 0 and 1. A change from 0 to 1 stands, but a typed 3 is undone, and so is
// any change to a product whose stored value is already outside that range. New products aren't
// checked.
void TDataProduitsF::ProduitsLOTChange()
{
    if (m_lotGuard || Produits->State() != dsEdit)
        return;
    TField *lot = Produits->FieldByName(QStringLiteral("LOT"));
    const QVariant before = lot->OldValue();
    const int b = before.toInt(), n = lot->AsInteger();
    if (b < 0 || b > 1 || n < 0 || n > 1) {
        // Putting the old value back fires the change event again. The guard makes that second
        // call return at once instead of looping when the old value is itself out of range.
        m_lotGuard = true;
        lot->setValue(before);
        m_lotGuard = false;
    }
}

QString TDataProduitsF::CopyIncompleteText()
{
    return QStringLiteral(
        "Le nouveau produit est enregistré, mais ses prix de vente, remises par quantité, "
        "paliers de commission, fournisseurs, emballages et nomenclatures n'ont pas pu être "
        "recopiés du produit d'origine.\rVeuillez les saisir sur sa fiche.");
}

// Values are matched to the parameters by position: source, destination, then NP. A shorter list
// creates only the parameters it has values for, and anything after the third is ignored.
void TDataProduitsF::RunProductProcedure(const QString &Name, const QVariantList &Values)
{
    TStoredProc p;
    p.setConnectionName(TDM::SQLConName);
    p.setStoredProcName(Name);
    static const char *names[] = {"ORIGINE", "DESTINATION", "NP"};
    for (int i = 0; i < Values.size() && i < 3; ++i)
        p.Params().CreateParam(QString::fromLatin1(names[i]))->setValue(Values[i]);
    p.ExecProc();
}

// Saves the product, then copies the details of its model when it was created by CopyProduct. The
// save has to come first, because the procedure works in the database from the code of the new
// product.
void TDataProduitsF::SaveProduct(TDataSet *D)
{
    const int kept = Origine;
    // Cleared before the save rather than after, so that a save that fails doesn't leave a pending
    // copy for the next product posted.
    Origine = 0;
    DM->SAUVEGARDE(D);
    if (kept == 0)
        return;
    const int code = D->FieldByName(QStringLiteral("CODE"))->AsInteger();
    try {
        RunProductProcedure(QStringLiteral("DUPLIQUERPRODUIT"), {kept, code});
    } catch (const std::exception &) {
        // The new product stays; the operator learns what it lacks.
        emit CopyIncomplete();
    }
}

void TDataProduitsF::DeleteProduct(TDataSet *D)
{
    Origine = 0;
    DM->AfterDelete(D);
}

// Starts a new product from the current one and remembers the source in Origine. Only the
// product's own fields are copied here; prices, suppliers and the other details follow in
// SaveProduct, once the new product is stored.
void TDataProduitsF::CopyProduct()
{
    if (CurrentCode() == 0)
        return;
    Origine = CurrentCode();
    QList<QPair<TField *, QVariant>> kept;
    // The values are taken before Append, which moves the list to the new row and would leave
    // nothing to read. Calculated columns are left out, as they work themselves out.
    for (TField *f : Produits->Fields())
        if (f->FieldKind() == fkData)
            kept << qMakePair(f, f->IsNull() ? QVariant() : f->Value());
    Produits->Append();
    // Read-only fields such as the stock and the average cost stay with the original. A null is
    // not copied either, so the default of the new row remains.
    for (const auto &k : kept)
        if (!k.first->ReadOnly() && !k.second.isNull())
            k.first->setValue(k.second);
    // Two products shouldn't share a reference: cleared, it is either typed or assigned by
    // ProduitsBeforePost.
    Produits->FieldByName(QStringLiteral("REF"))->Clear();
}

// ---- Long texts -------------------------------------------------------------------------------

void TDataProduitsF::iProduitsBeforePost(TDataSet *D)
{
    // Keeps the short name D in step with the long description: its first line, at most 100
    // characters, becomes the name. "Table ronde" followed by a second line gives D = "Table
    // ronde". A description with no visible text is stored as null, and the short name then stays
    // as it was.
    TField *des = D->FieldByName(QStringLiteral("DESIGNATION"));
    QString plain;
    TDM::BlobToPlainText(des, plain);
    plain = plain.trimmed();
    if (plain.isEmpty()) {
        des->Clear();
    } else {
        QString first = plain.left(100);
        const int cr = first.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (cr >= 0)
            first = first.left(cr);
        TField *d = D->FieldByName(QStringLiteral("D"));
        // Written only when it differs, so that saving the texts doesn't mark the name as changed
        // for nothing.
        if (!first.isEmpty() && first != d->AsString())
            d->setAsString(first);
    }
    // A text can hold formatting and yet show nothing, so the test is made on its plain form.
    TField *infos = D->FieldByName(QStringLiteral("INFOS"));
    QString infoText;
    TDM::BlobToPlainText(infos, infoText);
    if (infoText.trimmed().isEmpty())
        infos->Clear();
}

void TDataProduitsF::iProduitsAfterPost(TDataSet *D)
{
    DM->SAUVEGARDE(D);
    // The list holds the same product and may still show the old name. If the product is being
    // edited there, its changes are posted as well; otherwise only that row is read again, which
    // keeps the list in place.
    if (Produits->State() == dsEdit)
        Produits->Post();
    else if (Produits->Active() && !Produits->IsEmpty())
        RefreshRecordSafe(Produits);
}

// ---- Prices ---------------------------------------------------------------------------------

void TDataProduitsF::PrixProduitsBeforePost(TDataSet *D)
{
    // Remises shares this handler, but the defaults below concern price rows alone, so its rows
    // leave here unchanged.
    if (D != PrixProduits)
        return;
    if (D->State() != dsEdit && D->State() != dsInsert)
        return;
    if (TField *t = D->FindField(QStringLiteral("TARIF")); t && t->IsNull())
        t->setAsInteger(1);
    // Mode 2 is a margin on the average cost, as PriceModeLabel names it.
    if (TField *n = D->FindField(QStringLiteral("NATURE")); n && n->IsNull())
        n->setAsInteger(2);
}

void TDataProduitsF::PrixAfterInsert(TDataSet *D)
{
    // The grid already has a row for each category, so there is nothing to add: a row inserted by
    // the keyboard is dropped at once.
    D->Cancel();
}

// Carries a price typed in the grid over to the price table. It reads the stored row again, stops
// if someone else changed it, and otherwise inserts, updates or deletes it.
void TDataProduitsF::PrixAfterPost(TDataSet *D)
{
    const int code = CurrentCode();
    const int tarif = D->FieldByName(QStringLiteral("TARIF"))->AsInteger();
    PrixProduits->Close();
    QPProduits->ParamByName(QStringLiteral("PRODUIT"))->setValue(code);
    QPProduits->ParamByName(QStringLiteral("TARIF"))->setValue(tarif);
    PrixProduits->Open();
    // These defaults give the key to a row appended below, where only the price columns are copied
    // from the grid.
    PrixProduits->FieldByName(QStringLiteral("PRODUIT"))->setDefaultExpression(QString::number(code));
    PrixProduits->FieldByName(QStringLiteral("TARIF"))->setDefaultExpression(QString::number(tarif));
    // The price as it stands now against the one the card showed: another workstation's price
    // is not written over; the card shows it instead, once this post is over.
    if (ChangedSinceShown(D, PrixProduits,
                          {QStringLiteral("NATURE"), QStringLiteral("VALEUR"), QStringLiteral("REMISE"),
                           QStringLiteral("QX"), QStringLiteral("MAXREMISE")})) {
        // Queued because the grid can't be reopened from inside its own post. The exception below
        // ends that post first, then the prices are read again and the same category is found.
        QMetaObject::invokeMethod(
            this,
            [this, tarif] {
                OpenPrix();
                Prix->Locate(QStringLiteral("TARIF"), tarif, 0);
            },
            Qt::QueuedConnection);
        throw Exception(ChangedMeanwhileText());
    }
    // An empty value means that the product no longer has a price in this category, so its row is
    // deleted. The grid then gets that category from the second half of PricesSql.
    if (!D->FieldByName(QStringLiteral("VALEUR"))->AsString().isEmpty()) {
        if (PrixProduits->IsEmpty())
            PrixProduits->Append();
        else
            PrixProduits->Edit();
        for (const char *f : {"NATURE", "VALEUR", "REMISE", "QX", "MAXREMISE"})
            PrixProduits->FieldByName(QString::fromLatin1(f))
                ->setValue(D->FieldByName(QString::fromLatin1(f))->Value());
        PrixProduits->Post();
    } else if (!PrixProduits->IsEmpty()) {
        PrixProduits->Delete();
    }
    // The price has been written through PrixProduits. Merging the log leaves no pending change in
    // the grid's own dataset, which has no table to send it to.
    static_cast<TClientDataSet *>(D)->MergeChangeLog();
}

// Works out the price columns of one row from the typed value and the current product. It depends
// on both datasets, so nothing is computed while the product list is closed or empty.
void TDataProduitsF::PrixCalcFields(TDataSet *D)
{
    const QVariant mode = D->FieldByName(QStringLiteral("NATURE"))->Value();
    try {
        setCalc(D, "eNature", mode.isNull() ? QString() : ProductRules::PriceModeLabel(mode.toInt()));
    } catch (const std::exception &) {
    }
    ProductRules::PriceInput in;
    in.Mode = mode.isNull() ? -1 : mode.toInt();
    in.Valeur = D->FieldByName(QStringLiteral("VALEUR"))->Value();
    // A category without its own price has a null VALEUR and keeps blank price columns.
    if (in.Valeur.isNull() || !Produits->Active() || Produits->IsEmpty())
        return;
    TDataSet *P = Produits;
    in.TVA = num(P, "TVA");
    in.UTIC = num(P, "UTIC");
    in.TIC = num(P, "TIC");
    in.CMUP = num(P, "CMUP");
    in.PrixRef = num(P, "PRIX_REF");
    in.PrixRefEmpty = isNull(P, "PRIX_REF");
    in.Prix = num(P, "PRIX");
    // PMP is itself a calculated column of the list, filled with the average cost by
    // ProduitsCalcFields.
    in.PMP = num(P, "PMP");
    in.Factor = PriceFactor();
    const int code = CurrentCode();
    const int tarif = D->FieldByName(QStringLiteral("TARIF"))->AsInteger();
    // The codes are captured by value, and GetPrice runs only if ComputePrice reaches mode 6.
    in.TheoreticalPrice = [code, tarif] {
        PriceResult r;
        GetPrice(0, code, tarif, r);
        return r.Prix;
    };
    ProductRules::PriceOutput out;
    // GetPrice can fail inside this call. The row then shows no price rather than stopping the
    // display of the grid.
    try {
        out = ProductRules::ComputePrice(in);
    } catch (const std::exception &) {
        return;
    }
    setCalc(D, "HT", out.HT);
    setCalc(D, "TTC", out.TTC);
    setCalc(D, "HT_TIC", out.HT_TIC);
    setCalc(D, "Marge(PMP)", out.MargePMP);
    setCalc(D, "Marge(DPA)", out.MargeDPA);
}

// ---- Other details ----------------------------------------------------------------------------

void TDataProduitsF::StockInitialAfterInsert(TDataSet *D)
{
    // A product not managed by lot has a single opening stock, so a second row is cancelled as
    // soon as it is inserted. Products managed by lot can have as many rows as needed.
    if (Produits->Active() && !Produits->IsEmpty() &&
        Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() == 0 && D->RecordCount() >= 1)
        D->Cancel();
}

// Settles an opening stock still being typed: a changed row is posted, an untouched one is
// cancelled so that no empty row gets written. Outside an edit or an insertion it does nothing.
void TDataProduitsF::KeepOpeningStock()
{
    TDataSet *S = StockInitial;
    if (!S->Active() || (S->State() != dsEdit && S->State() != dsInsert))
        return;
    // Brings what is still in the edit controls into the record. Without this, Modified could miss
    // the last value typed and the row would be cancelled.
    S->UpdateRecord();
    if (!S->Modified()) {
        S->Cancel();
        return;
    }
    S->Post();
}

void TDataProduitsF::StockInitialBeforePost(TDataSet *D)
{
    // A price of 0, the default of the column, is accepted.
    if (D->FieldByName(QStringLiteral("PRIX"))->AsFloat() < 0)
        throw Exception(QStringLiteral("La valeur du prix de réouverture ne peut pas être négative"));
}

void TDataProduitsF::StockInitialCalcFields(TDataSet *D)
{
    // The lot is identified by the product and the lot number together, and the product is taken
    // from the list, not from this row.
    const int p = CurrentCode();
    const int l = D->FieldByName(QStringLiteral("LOT"))->AsInteger();
    setCalc(D, "NUMERO", LotNumber(p, l));
    setCalc(D, "Extension", LotExtension(p, l));
    setCalc(D, "EXPDATE", LotExpiry(p, l));
    setCalc(D, "Couleur", LotColour(p, l));
    setCalc(D, "Taille", LotSize(p, l));
}

void TDataProduitsF::EmbProduitsCalcFields(TDataSet *D)
{
    const int code = D->FieldByName(QStringLiteral("EMBALLAGE"))->AsInteger();
    TDataSet *E = DM ? DM->Emballages : nullptr;
    if (!E || code == 0 || code == 2147483647)
        return;
    // The packaging list is kept in memory and may be older than this row. It is refreshed once
    // when the code isn't found; if the code is still missing, the columns stay blank. Locate
    // moves the current row of that shared list.
    if (!E->Active() || !E->Locate(QStringLiteral("CODE"), code)) {
        TDM::RefreshDataSet(E);
        if (!E->Locate(QStringLiteral("CODE"), code))
            return;
    }
    setCalc(D, "REF", E->FieldByName(QStringLiteral("REF"))->AsString());
    setCalc(D, "DESIGNATION", E->FieldByName(QStringLiteral("D"))->AsString());
}

void TDataProduitsF::FournisseursCalcFields(TDataSet *D)
{
    // the new-supplier row names no supplier (its code would read as the main stock)
    if (D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647)
        return;
    const int code = D->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
    setCalc(D, "Principal", ThirdPartyCode(code));
    setCalc(D, "rsTiers", ThirdPartyName(code));
}

void TDataProduitsF::DotationsCalcFields(TDataSet *D)
{
    const int tiers = D->FieldByName(QStringLiteral("TIERS"))->AsInteger();
    // The reserved code has no third party, so it isn't looked up. For the others the name is read
    // from CLIENTS each time the row is calculated.
    if (tiers != 2147483647)
        setCalc(D, "Dépot",
                SelectValue(TDM::SQLConName, QStringLiteral("SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"),
                            {tiers}));
    setCalc(D, "N° de lot",
            LotNumber(D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(),
                      D->FieldByName(QStringLiteral("LOT"))->AsInteger()));
}

void TDataProduitsF::CBPostError(TDataSet *D, EDatabaseError &, TDataAction &Action)
{
    // Whatever the error, the post is given up and the row dropped, so the operator isn't held on
    // a barcode that can't be stored.
    Action = daAbort;
    D->Cancel();
}
