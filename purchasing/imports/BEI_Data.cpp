/*
 * Holds the datasets behind an import file and the rules applied when they are written: header,
 * purchase lines, declaration lines, rates paid, charges, receipts and expenses, plus the product
 * and third-party lists used for entry. OpenDocuments sets the search criteria and FindCriteria
 * reads the list of files; OpenDetailsBE and OpenImport then read what belongs to the header's
 * current record, whose CODE ties the sets together. An entered line goes through ConfirmBR, which
 * saves the header first, and AddOrderLines feeds order lines into the same method. CalculerImport
 * posts pending edits, runs the costing procedure in the database and reads the results back.
 * Writes pass through BeforePost handlers that check the file's lock and attach new rows to the
 * current file.
 */
#include "purchasing/imports/BEI_Data.h"
#include "purchasing/imports/FormTools.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QDateTime>
#include <QMultiHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace PurchaseForms;

namespace
{
bool same(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}
// The open methods run again on the same dataset at each change of file, so they ask here before
// adding an index under a name that may already be defined.
bool hasIndex(TDataSet *D, const QString &Name)
{
    for (const TIndexDef &i : D->IndexDefs())
        if (i.Name == Name)
            return true;
    return false;
}
// MAX over an empty table gives a null, which starts the numbering at 1; a highest value of 41
// gives 42.
int maxPlusOne(const QString &Sql)
{
    const QVariant v = SelectValue(TDM::SQLConName, Sql);
    return v.isNull() ? 1 : v.toInt() + 1;
}
} // namespace

TBEIData::TBEIData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet bei =
        AddDataSet(QStringLiteral("BEI"), QStringLiteral("SELECT *\nFROM BEI"), TDM::ppRandomKeys);
    QBE = bei.Query;
    BEI = bei.Data;
    dsBEI = bei.Source;
    // The list opens on its newest file, its last row (see FindCriteria): a packet at a time.
    BEI->setPacketRecords(100);
    // These four columns are not in the table: BEICalcFields fills them for the list, so they
    // can't be used in a query's WHERE or ORDER BY.
    BEI->AddField(QStringLiteral("Dénomination"), ftString, 300, fkCalculated);
    BEI->AddField(QStringLiteral("Total"), ftFloat, 0, fkCalculated);
    BEI->AddField(QStringLiteral("ValeurDA"), ftFloat, 0, fkCalculated);
    BEI->AddField(QStringLiteral("EtabliPar"), ftString, 100, fkCalculated);
    BEI->BeforePost = [this](TDataSet *D) { BEIBeforePost(D); };
    BEI->OnCalcFields = [this](TDataSet *D) { BEICalcFields(D); };

    const Triplet lines =
        AddDataSet(QStringLiteral("DetailsBE"),
                   QStringLiteral("SELECT *\nFROM DETAILSBEI\nWHERE (BEI=:BE)\nOR (PRODUIT=2147483647)"),
                   TDM::ppIncrementedKeys);
    // The OR branch brings in the placeholder product's row whichever file is asked for. That row
    // is where a new line is entered, so a file without lines still shows one row.
    QDetailsBE = lines.Query;
    DetailsBE = lines.Data;
    dsDetailsBE = lines.Source;
    // The shared line-ordering code works through these callbacks, so moving or removing a line
    // there follows this file's own lock, placeholder and deletion rules.
    OrderedLines.Setup = {.Lines = DetailsBE,
                          .Key = QStringLiteral("NL"),
                          .Placeholder = [this] { return IsPlaceholderLine(); },
                          .CheckLock = [this] { CanBE(); },
                          .Remove = [this] { DeleteLine(); },
                          .NoteField = QStringLiteral("INFOSBE")};
    for (const char *f : {"REF", "D", "TD", "NUMERO"})
        DetailsBE->AddField(QString::fromLatin1(f), ftString, 300, fkCalculated);
    for (const char *f : {"PHT", "MHT", "MHTEuro"})
        DetailsBE->AddField(QString::fromLatin1(f), ftFloat, 0, fkCalculated);
    DetailsBE->BeforePost = [this](TDataSet *D) { DetailsBeforePost(D); };
    DetailsBE->OnCalcFields = [this](TDataSet *D) { DetailsCalcFields(D); };

    const Triplet d10 = AddDataSet(QStringLiteral("D10"), QStringLiteral("SELECT * FROM D10\nWHERE BEI=:BEI"),
                                   TDM::ppIncrementedKeys);
    QD10 = d10.Query;
    D10 = d10.Data;
    dsD10 = d10.Source;
    D10->AddField(QStringLiteral("MTVA"), ftFloat, 0, fkCalculated);
    // declaration lines come from the lines: one added in the grid goes at once
    D10->AfterInsert = [](TDataSet *D) { D->Cancel(); };
    D10->BeforePost = [this](TDataSet *D) { D10BeforePost(D); };
    D10->OnCalcFields = [this](TDataSet *D) { D10CalcFields(D); };

    const Triplet rates =
        AddDataSet(QStringLiteral("TauxImport"), QStringLiteral("select *\nfrom TAUXIMPORT\nwhere BEI=:BEI"),
                   TDM::ppIncrementedKeys);
    QTauxImport = rates.Query;
    TauxImport = rates.Data;
    dsTauxImport = rates.Source;
    TauxImport->AddField(QStringLiteral("ePG"), ftString, 20, fkCalculated);
    TauxImport->BeforePost = [this](TDataSet *D) {
        // the rates the file was paid at change its landed costs: the lock holds for them too
        CanBE();
        // A rate typed in the grid arrives without a file and is given the current one here;
        // without it, the query on BEI would not find the row again. A row that already has a file
        // keeps it.
        if (F(D, "BEI")->IsNull())
            F(D, "BEI")->setValue(F(BEI, "CODE")->Value());
    };
    TauxImport->BeforeDelete = [this](TDataSet *) { CanBE(); };
    TauxImport->OnCalcFields = [](TDataSet *D) {
        F(D, "ePG")->setValue(F(D, "PG")->AsInteger() == 1 ? QStringLiteral("Perte/Gain")
                                                           : QStringLiteral("Produit"));
    };

    // Charges and customs receipts are rows of one table, CHARGESBE, told apart by NATURE: 0 here,
    // 2 for the receipts below. Each row therefore shows in one of the two grids.
    const Triplet charges =
        AddDataSet(QStringLiteral("ChargesBEI"),
                   QStringLiteral("select *\nfrom CHARGESBE\nWHERE (BEI=:BEI)\nAND  (NATURE=0)"),
                   TDM::ppIncrementedKeys);
    QChargesBEI = charges.Query;
    ChargesBEI = charges.Data;
    dsChargesBEI = charges.Source;
    const Triplet receipts =
        AddDataSet(QStringLiteral("Quittances"),
                   QStringLiteral("select *\nfrom CHARGESBE\nWHERE (BEI=:BEI)\nAND  (NATURE=2)"),
                   TDM::ppIncrementedKeys);
    QQuittances = receipts.Query;
    Quittances = receipts.Data;
    dsQuittances = receipts.Source;
    // Both sets share their handlers, so ChargesBeforePost has to compare its argument with
    // Quittances to know which one it is writing.
    for (TqoDataSet *c : {ChargesBEI, Quittances}) {
        // The labels repeat the rows put in TDD at the end of this constructor: 1 by weight, 2 by
        // value, anything else not included. A change to one list has to be made in the other.
        PurchaseForms::NameChargeInvoices(c, [](int dd) {
            return dd == 1   ? QStringLiteral("Partager au poids")
                   : dd == 2 ? QStringLiteral("Partager en valeur")
                             : QStringLiteral("Ne pas intégrer");
        });
        c->BeforePost = [this](TDataSet *D) { ChargesBeforePost(D); };
        c->BeforeDelete = [this](TDataSet *) { CanBE(); };
    }
    // Expenses refer to their file by DOCUMENT and are limited to NATURE 1, yet the parameter is
    // still named BEI so that OpenImport can open this set in the same loop as the others.
    const Triplet expenses =
        AddDataSet(QStringLiteral("Depenses"),
                   QStringLiteral("SELECT *\nfrom DEPENSES\nWHERE (DOCUMENT=:BEI)\nAND   (NATURE=1)"),
                   TDM::ppIncrementedKeys);
    QDepenses = expenses.Query;
    Depenses = expenses.Data;
    dsDepenses = expenses.Source;
    PurchaseForms::NameExpenses(Depenses, [](int) { return QString(); });
    Depenses->BeforePost = [this](TDataSet *D) { DepensesBeforePost(D); };
    Depenses->BeforeDelete = [this](TDataSet *) { CanBE(); };

    // ConfirmBR looks products up in this set, so its filter also decides what can be entered on a
    // new line: a product whose NATURE is neither 1 nor 2, or whose ETAT is not 0, is declined.
    const Triplet products = AddDataSet(
        QStringLiteral("Produits"),
        QStringLiteral(
            "SELECT CODE, REF, D, REF_O, STOCK, CMUP, TVA, NATURE, LOT, TIC, UTIC, MPRIXRECEP, MINMARGE, "
            "RECEP\nFROM PRODUITS\nWHERE (NATURE IN (1, 2))\nAND   (ETAT=0)"),
        TDM::ppPlainTables);
    QProduits = products.Query;
    Produits = products.Data;
    dsProduits = products.Source;
    ReadAsNeeded(Produits);

    // These two lists stay closed until OpenThirdParties runs their query templates.
    FE = new TSimpleDataSet(this);
    Douanes = new TSimpleDataSet(this);
    FE->setConnectionName(TDM::SQLConName);
    Douanes->setConnectionName(TDM::SQLConName);
    FE->setObjectName(QStringLiteral("FE"));
    Douanes->setObjectName(QStringLiteral("Douanes"));

    // An in-memory set of one record, rebuilt by OpenDocuments. FindCriteria hands it to the query
    // template as the source of the search values.
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    for (const char *f :
         {"PRODUIT", "FOURNISSEUR", "MODELE", "FX", "DFX", "RFX", "FFX", "AFX", "CB", "UID", "NATURE", "BE"})
        Criteria->FieldDefs() << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() << TFieldDef(QStringLiteral("DEBUT"), ftDate)
                          << TFieldDef(QStringLiteral("FIN"), ftDate);
    // An in-memory list of the ways to share a charge, giving the grids a code and a label without
    // reading the database.
    TDD = new TClientDataSet(this);
    TDD->setObjectName(QStringLiteral("TDD"));
    TDD->FieldDefs() << TFieldDef(QStringLiteral("CODE"), ftInteger)
                     << TFieldDef(QStringLiteral("LIBELLE"), ftString, 100);
    TDD->CreateDataSet();
    TDD->AppendRecord({0, QStringLiteral("Ne pas intégrer")});
    TDD->AppendRecord({1, QStringLiteral("Partager au poids")});
    TDD->AppendRecord({2, QStringLiteral("Partager en valeur")});
}

TBEIData::~TBEIData() = default;

// ---- Header -----------------------------------------------------------------------------------

int TBEIData::NextBEI()
{
    // Numbers are counted within the current fiscal year, so the same NUMERO can occur in two
    // years; CODE is what identifies a file.
    return NextNumber(QStringLiteral("BEI"), QStringLiteral("(EXERCICE=?)"), {CurrentYear});
}

// Saves the header if it is being entered or edited and does nothing otherwise, so ConfirmBR can
// call it for each line. A new file takes the number passed, or the next free one when it is below
// 1: 57 stays 57, 0 asks NextBEI. CODE is set before the post because lines, rates and charges
// refer to it.
void TBEIData::PostBEI(int I)
{
    if (BEI->State() == dsInsert) {
        F(BEI, "NUMERO")->setAsInteger(I < 1 ? NextBEI() : I);
        F(BEI, "CODE")->setAsInteger(RandomKey());
    }
    if (Editing(BEI))
        BEI->Post();
}

// DT is stamped when the file is created and kept by later edits unless it is empty. The user and
// the payment mode are only defaults: a value already chosen stays.
void TBEIData::BEIBeforePost(TDataSet *D)
{
    if (D->State() == dsInsert || F(D, "DT")->IsNull())
        F(D, "DT")->setValue(QDateTime::currentDateTime());
    if (F(D, "COMMERCIAL")->IsNull())
        F(D, "COMMERCIAL")->setAsInteger(UserCode);
    if (F(D, "MP")->IsNull())
        F(D, "MP")->setValue(AgentValue("MP"));
}

// Total adds the supplier amount and the disbursements in the file's currency, and ValeurDA
// converts that sum at TAUXREEL: 10000 + 500 at 145 gives 1522500. A file without a supplier keeps
// an empty name. User names go through m_userNames, since this runs for row after row of the list.
void TBEIData::BEICalcFields(TDataSet *D)
{
    if (const int s = F(D, "FOURNISSEUR")->AsInteger())
        F(D, "Dénomination")->setValue(ThirdPartyName(s));
    const double total = F(D, "EURO")->AsFloat() + F(D, "DEBOURS")->AsFloat();
    F(D, "Total")->setValue(total);
    F(D, "ValeurDA")->setValue(total * F(D, "TAUXREEL")->AsFloat());
    if (DM)
        F(D, "EtabliPar")->setValue(m_userNames.Name(F(D, "COMMERCIAL")->AsInteger()));
}

int TBEIData::EditLockReasonBEI()
{
    return DocumentLockReason(BEI, "COMMERCIAL");
}

// Raises when the file is locked. Called at the top of the BeforePost and BeforeDelete handlers,
// it stops the write before it reaches the table. With the header set closed there is no file to
// judge and nothing is raised.
void TBEIData::CanBE()
{
    if (BEI->Active())
        RaiseLocked(EditLockReasonBEI());
}

// Rebuilds the criteria from nothing and ends by running the search, so criteria set earlier are
// lost.
void TBEIData::OpenDocuments()
{
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    F(Criteria, "UID")->setAsInteger(UserCode);
    F(Criteria, "FX")->setAsInteger(1);
    F(Criteria, "CB")->setAsInteger(1);
    // The user's own settings come after the defaults of 1 for FX and CB and replace them; a
    // setting that is null leaves the default in place.
    for (const char *f : {"FX", "CB", "FFX", "AFX", "DFX"})
        if (const QVariant v = AgentValue(f); !v.isNull())
            F(Criteria, f)->setValue(v);
    F(Criteria, "DEBUT")->setValue(FiscalYearStart());
    F(Criteria, "FIN")->setValue(FiscalYearEnd());
    Criteria->Post();
    FindCriteria();
}

// Runs the search again with the criteria as they stand. User names are forgotten first so that a
// changed name is read anew. Without a posted criteria record it returns before closing the list,
// which keeps its rows.
void TBEIData::FindCriteria()
{
    m_userNames.Clear();
    if (!Criteria->Active() || Criteria->IsEmpty() || Criteria->State() == dsInsert)
        return;
    BEI->Close();
    // The files come in the order of their numbers from the server (the list's text): sorted
    // here, the list would be read whole before its last screen could be shown.
    // Opened on the first file and then moved to the last: the window follows the last one only,
    // once its caller is back, instead of reading two files' lines and charges.
    const auto follow = std::exchange(BEI->AfterScroll, nullptr);
    // The guard puts the handler back even when opening the template throws; otherwise the window
    // would stop following the list for the rest of the session.
    const auto restore = qScopeGuard([&] { BEI->AfterScroll = follow; });
    OpenTemplate(Criteria, BEI, ExeFolder + QStringLiteral("LocateQueries/BEI.sql"), true);
}

// ---- Lines ------------------------------------------------------------------------------------

int TBEIData::NextLine()
{
    // The highest number is asked of the database, not of DetailsBE: under a product filter the
    // open set holds just part of the file's lines, and counting there could give a number already
    // used. A file without lines starts at 1.
    const QVariant max =
        SelectValue(TDM::SQLConName, QStringLiteral("select Max(NL)\nfrom DETAILSBEI\nWHERE BEI=?"),
                    {F(BEI, "CODE")->Value()});
    return max.isNull() ? 1 : max.toInt() + 1;
}

// Reads the lines of the current file and stops on the last row. With no file, or one not saved
// yet, the code -1 is used, so that the set still opens and shows the placeholder row.
void TBEIData::OpenDetailsBE()
{
    DetailsBE->Close();
    const int code =
        BEI->Active() && !BEI->IsEmpty() && BEI->State() != dsInsert ? F(BEI, "CODE")->AsInteger() : -1;
    // The text is set again at each opening because the PRODUIT parameter exists in the filtered
    // form only. Parameters are given values after the text, and both forms keep the placeholder
    // row so that entry still works under a filter.
    if (FiltreProduit != 0) {
        QDetailsBE->setSQL(
            QStringLiteral("SELECT *\nFROM DETAILSBEI\nWHERE ((BEI=:BE)\nAND(PRODUIT=:PRODUIT))\n"
                           "OR    (PRODUIT=2147483647)"));
        QDetailsBE->ParamByName(QStringLiteral("PRODUIT"))->setAsInteger(FiltreProduit);
    } else {
        QDetailsBE->setSQL(
            QStringLiteral("SELECT *\nFROM DETAILSBEI\nWHERE (BEI=:BE)\nOR    (PRODUIT=2147483647)"));
    }
    QDetailsBE->ParamByName(QStringLiteral("BE"))->setAsInteger(code);
    DetailsBE->Open();
    if (!hasIndex(DetailsBE, QStringLiteral("NL")))
        DetailsBE->AddIndex(QStringLiteral("NL"), QStringLiteral("ITEM;NL"));
    DetailsBE->setIndexName(QStringLiteral("NL"));
    DetailsBE->Last();
}

// Reads the five sets that hang on the file besides its lines. Like OpenDetailsBE, it uses -1 when
// there is no saved file, which empties the grids of the previous one.
void TBEIData::OpenImport()
{
    const QVariant code =
        BEI->Active() && !BEI->IsEmpty() && BEI->State() != dsInsert ? F(BEI, "CODE")->Value() : QVariant(-1);
    for (auto [query, data] :
         {std::pair{QTauxImport, TauxImport}, std::pair{QD10, D10}, std::pair{QChargesBEI, ChargesBEI},
          std::pair{QQuittances, Quittances}, std::pair{QDepenses, Depenses}}) {
        data->Close();
        query->ParamByName(QStringLiteral("BEI"))->setValue(code);
        data->Open();
    }
    if (!hasIndex(D10, QStringLiteral("NUMERO")))
        D10->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
    D10->setIndexName(QStringLiteral("NUMERO"));
}

// A closed or empty set counts as the placeholder too, so DeleteLine leaves early instead of
// reading a row that isn't there, and ConfirmBR treats the entry as a new line.
bool TBEIData::IsPlaceholderLine() const
{
    return !DetailsBE->Active() || DetailsBE->IsEmpty() ||
           F(DetailsBE, "PRODUIT")->AsInteger() == Placeholder;
}

// The placeholder row is part of the count: one row means no lines, two rows mean one line. Under
// a product filter the answer concerns that product's lines only.
bool TBEIData::HasRealLines() const
{
    return DetailsBE->Active() && DetailsBE->RecordCount() > 1;
}

void TBEIData::DetailsBeforePost(TDataSet *D)
{
    // a line's deviation typed in its grid changes the file as much as the entry does
    CanBE();
    // An empty BEI marks a row just added: it gets its file and line number here, so ConfirmBR
    // sets neither. An edited line keeps its number.
    if (F(D, "BEI")->IsNull()) {
        F(D, "BEI")->setValue(F(BEI, "CODE")->Value());
        F(D, "NL")->setAsInteger(NextLine());
    }
}

// The placeholder row stays blank. Elsewhere ONDA is added to the unit cost before multiplying: a
// quantity of 10 at PUHT 150 with ONDA 2 gives PHT 152 and MHT 1520. MHTEuro is the quantity times
// PUHTEURO, without ONDA.
void TBEIData::DetailsCalcFields(TDataSet *D)
{
    const int product = F(D, "PRODUIT")->AsInteger();
    if (product == Placeholder || product == 0)
        return;
    F(D, "REF")->setValue(ProductRef(product));
    F(D, "D")->setValue(ProductDesignation(product));
    F(D, "TD")->setValue(ProductTD(product));
    const double pht = F(D, "PUHT")->AsFloat() + F(D, "ONDA")->AsFloat();
    F(D, "PHT")->setValue(pht);
    F(D, "MHT")->setValue(F(D, "QTE")->AsFloat() * pht);
    F(D, "MHTEuro")->setValue(F(D, "QTE")->AsFloat() * F(D, "PUHTEURO")->AsFloat());
    F(D, "NUMERO")->setValue(LotNumber(product, F(D, "LOT")->AsInteger()));
}

// Posts the line, then reads again the two rows it may have changed in the database: its product
// and the file's header. The product is noted first, from the line being written. A product list
// that isn't open is left closed.
void TBEIData::PostDetailsBE()
{
    const int product = F(DetailsBE, "PRODUIT")->AsInteger();
    if (Editing(DetailsBE))
        DetailsBE->Post();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
    BEI->RefreshRecord();
}

void TBEIData::DeleteLine()
{
    if (IsPlaceholderLine())
        return;
    // The product has to be read before the deletion, after which the current row is another line.
    const int product = F(DetailsBE, "PRODUIT")->AsInteger();
    DetailsBE->Delete();
    BEI->RefreshRecord();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
}

// Empties the file of its lines and keeps its header. The condition on the product spares the
// placeholder row, which entry in every file depends on.
void TBEIData::DeleteBE()
{
    CanBE();
    ExecuteInOneTransaction(
        {{QStringLiteral("DELETE FROM DETAILSBEI\nWHERE (BEI=?)\nAND   (PRODUIT<>2147483647)"),
          {F(BEI, "CODE")->Value()}}});
    BEI->RefreshRecord();
}

// ---- Declaration lines, charges, expenses -----------------------------------------------------

double TBEIData::MTVA(double TxChange, double Debours, int DeboursFret, double Euro, double Mht,
                      double Droits, double FretDevise, double ChargesDD, double Tic, double Tva)
{
    // The disbursements are spread over declaration lines by their part of the file's amount,
    // unless DEBOURSFRET is set. With a rate of 100, MHT 1000 out of EURO 5000 and DEBOURS 500,
    // the share is 100; the base is 100000 + 10000, plus duties of 5000, so 115000, and VAT at 19
    // % is 21850. A zero EURO gives no share, and the finiteness test catches a quotient too large
    // for a double.
    double share = 0;
    if (DeboursFret == 0 && Euro != 0) {
        share = Debours * Mht / Euro;
        if (!std::isfinite(share))
            share = 0;
    }
    return (TxChange * Mht + Droits + share * TxChange + FretDevise + ChargesDD + Tic) * Tva / 100;
}

void TBEIData::D10BeforePost(TDataSet *D)
{
    // the declaration's weights and duties change the landed costs: the lock holds for them too
    CanBE();
    if (F(D, "BEI")->IsNull())
        F(D, "BEI")->setValue(F(BEI, "CODE")->Value());
    // The weight must be above zero, so a declaration line left at 0 is refused as well as a
    // negative one. The exception cancels the post and the row stays in edit.
    if (F(D, "POIDS")->AsFloat() <= 0)
        throw Exception(QStringLiteral("La valeur du poids introduite n'est pas valide."));
    CheckVatRate(F(D, "TVA")->AsFloat());
    // a duty rate may pass 100 %, never fall below nothing
    if (F(D, "TAUX")->AsFloat() < 0)
        throw Exception(
            QStringLiteral("Taux de droits de douane invalide : un taux ne peut pas être négatif."));
}

void TBEIData::D10CalcFields(TDataSet *D)
{
    // Rate, disbursements and total come from the header's current record, the rest from the
    // declaration line. The header must therefore be on the same file, and up to date, when these
    // rows are calculated.
    F(D, "MTVA")->setValue(MTVA(F(BEI, "TXCHANGE")->AsFloat(), F(BEI, "DEBOURS")->AsFloat(),
                                F(BEI, "DEBOURSFRET")->AsInteger(), F(BEI, "EURO")->AsFloat(),
                                F(D, "MHT")->AsFloat(), F(D, "DROITS")->AsFloat(),
                                F(D, "FRET_DEVISE")->AsFloat(), F(D, "CHARGES_DD")->AsFloat(),
                                F(D, "TIC")->AsFloat(), F(D, "TVA")->AsFloat()));
}

void TBEIData::ChargesBeforePost(TDataSet *D)
{
    CanBE();
    // LINE runs over the whole table, so charges and receipts of all files share one sequence. It
    // is given once, when the row first gets its file.
    if (F(D, "BEI")->IsNull()) {
        F(D, "LINE")->setAsInteger(maxPlusOne(QStringLiteral("SELECT MAX(LINE)\nFROM CHARGESBE")));
        F(D, "BEI")->setValue(F(BEI, "CODE")->Value());
    }
    // Without NATURE 2 a new receipt would fall outside its own query and vanish from the grid at
    // the next opening.
    if (D == Quittances && F(D, "NATURE")->IsNull())
        F(D, "NATURE")->setAsInteger(2);
}

void TBEIData::DepensesBeforePost(TDataSet *D)
{
    CanBE();
    // DOCUMENT and NATURE are set together because the expenses query filters on both. NL is
    // numbered across the whole table, not within the file.
    if (F(D, "DOCUMENT")->IsNull()) {
        F(D, "NL")->setAsInteger(maxPlusOne(QStringLiteral("SELECT MAX(NL)\nFROM DEPENSES")));
        F(D, "DOCUMENT")->setValue(F(BEI, "CODE")->Value());
        F(D, "NATURE")->setAsInteger(1);
    }
}

// ---- Entry ------------------------------------------------------------------------------------

const QString TBEIData::KitQuestion =
    QStringLiteral("Le produit que vous tenter d'ajouter au bon de réception est un produit en kit\rVoulez "
                   "vous continuer ?");

// Writes the entry as a new line or over the current one. When a question is needed it returns it
// without touching the line, and the caller calls again with the answer in Entry.Answers; the
// steps before a question must therefore bear being run twice. A bad declaration line number or a
// missing supplier throws, while other refusals come back as outcomes naming the field to return
// to.
TLineOutcome TBEIData::ConfirmBR(const TBEILineEntry &Entry)
{
    // A negative ONDA is taken as zero, both for the comparison with the existing line and for
    // what is written.
    const double onda = Entry.Onda < 0 ? 0 : Entry.Onda;
    if (Entry.D10 < 0)
        throw Exception(QStringLiteral("Facture d'achat\rN° de ligne D10 érroné"));
    if (F(BEI, "FOURNISSEUR")->AsInteger() == 0)
        throw Exception(QStringLiteral("Le champ fournisseur doit avoir une valeur."));
    const bool placeholder = IsPlaceholderLine();
    // Nothing was typed on the new-line row. Leaving before PostBEI keeps a new file from being
    // saved just because the user passed through the entry.
    if (Entry.SearchEmpty && placeholder)
        return TLineOutcome::unchanged();
    // The header goes first because DetailsBeforePost copies its CODE into the line. For a file
    // already saved this posts pending header edits, if there are some.
    PostBEI(Entry.Number);
    if (BEI->IsEmpty())
        return TLineOutcome::declined(TLineField::Price);
    CanBE();
    if (Entry.Qte <= 0)
        return TLineOutcome::refused(QStringLiteral("Quantité invalide"), TLineField::Quantity);
    if (Entry.Prix < 0)
        return TLineOutcome::refused(QStringLiteral("Erreur ! Prix négatif"), TLineField::Price);
    if (const std::optional<TLineOutcome> zero = TLineOutcome::zeroPrice(Entry.Prix, Entry.Answers))
        return *zero;
    int product = 0;
    int lot = 0;
    if (placeholder) {
        product = Entry.Produit;
        // the editor reads its product list when its document page is shown: a line written
        // before that reads it now
        if (!Produits->Active())
            Produits->Open();
        // Locate also places the product list on this product: the NATURE and LOT read further
        // down are those of that row.
        if (product == 0 || !Produits->Locate(QStringLiteral("CODE"), product))
            return TLineOutcome::declined(TLineField::Price);
        if (F(Produits, "NATURE")->AsInteger() == 2 && !Entry.Answers.agreed(KitQuestion))
            return TLineOutcome::ask(TLineOutcome::YesNo, KitQuestion);
    } else {
        // Confirming a line without changing it writes nothing, which spares a post and the
        // refresh of product and header.
        if (same(F(DetailsBE, "PUHTEURO")->AsFloat(), Entry.Prix) &&
            F(DetailsBE, "LIGNED10")->AsInteger() == Entry.D10 &&
            same(F(DetailsBE, "QTE")->AsFloat(), Entry.Qte) && same(F(DetailsBE, "ONDA")->AsFloat(), onda))
            return TLineOutcome::unchanged();
    }
    // A line that has a quantity is changed in place. From the placeholder, or from a line whose
    // quantity is 0, a new row is appended instead.
    if (!placeholder && F(DetailsBE, "QTE")->AsFloat() != 0) {
        DetailsBE->Edit();
    } else {
        if (placeholder && F(Produits, "LOT")->AsInteger() != 0) {
            // The lot is asked for before Append, so that returning the question leaves no
            // half-entered row in the dataset.
            if (!Entry.Answers.Lot)
                return TLineOutcome::ask(TLineOutcome::Lot, {}, product);
            lot = Entry.Answers.Lot->eLot;
        }
        // The product is taken from the current line now, since Append moves to a blank row.
        if (!placeholder)
            product = F(DetailsBE, "PRODUIT")->AsInteger();
        DetailsBE->Append();
        // The link to the order is set on new rows only, so correcting a line later keeps the
        // order it came from. An NBC of 0 means the line was typed by hand.
        if (Entry.NBC != 0) {
            F(DetailsBE, "NBC")->setAsInteger(Entry.NBC);
            F(DetailsBE, "BC")->setAsInteger(Entry.BC);
        }
        F(DetailsBE, "PRODUIT")->setAsInteger(product);
        F(DetailsBE, "LOT")->setAsInteger(lot);
    }
    // The entered price goes to PUHTEURO, the field compared above. PUHT is left alone here; it is
    // the cost CalculerImport compares before and after the procedure.
    F(DetailsBE, "ONDA")->setAsFloat(onda);
    F(DetailsBE, "QTE")->setAsFloat(Entry.Qte);
    F(DetailsBE, "PUHTEURO")->setAsFloat(Entry.Prix);
    F(DetailsBE, "LIGNED10")->setAsInteger(Entry.D10);
    PostDetailsBE();
    return TLineOutcome::written();
}

// The signed-in user's record supplies the values for both templates, so without it the lists are
// left as they are.
void TBEIData::OpenThirdParties()
{
    if (!DM || !DM->Agents)
        return;
    for (const auto &[list, file] : {std::pair{FE, "FE.sql"}, std::pair{Douanes, "Douanes.sql"}}) {
        list->Close();
        OpenTemplate(DM->Agents, list,
                     ExeFolder + QStringLiteral("LocateQueries/") + QString::fromLatin1(file), false);
    }
}

namespace
{
// The third party whose code is Typed, else the first whose name starts with it (letter case
// ignored): its name, kind and supplier category.
struct SomeParty {
    QString Name;
    // Kind of third party, as the messages below read it: 0 and -1 are accepted as suppliers, 12
    // is a customs office.
    int Frclt = 0;
    // Supplier category; 2 is the foreign one, required for an import file.
    int Tfx = 0;
};
// Searches all third parties whatever their kind, category or region, because the callers need to
// say why the one typed can't be chosen. A query that fails gives the same answer as no match.
std::optional<SomeParty> partyTyped(const QString &Typed)
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.setForwardOnly(true);
    // An exact code comes before names that merely start with the text, then names go in
    // alphabetical order: typing AB picks the party whose code is AB even if another is called
    // ABACUS. The text is bound three times, once for each question mark.
    q.prepare(QStringLiteral(
        "SELECT FIRST 1 RSOUNOM, FRCLT, COALESCE(TFX, 0) FROM CLIENTS WHERE (CODE<>2147483647) AND "
        "((UPPER(TRIM(PRINCIPAL))=UPPER(?)) OR (UPPER(RSOUNOM) STARTING WITH UPPER(?))) "
        "ORDER BY IIF(UPPER(TRIM(PRINCIPAL))=UPPER(?), 0, 1), RSOUNOM"));
    for (int i = 0; i < 3; ++i)
        q.addBindValue(Typed);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return SomeParty{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()};
}

// At most eight names are listed so the message stays readable: with ten on offer, eight are
// shown, followed by an ellipsis.
QString offeredText(const QString &Caption, const QString &None, const QStringList &Offered)
{
    if (Offered.isEmpty())
        return None;
    constexpr int Shown = 8;
    QString names = QStringList(Offered.mid(0, Shown)).join(QStringLiteral(", "));
    if (Offered.size() > Shown)
        names += QStringLiteral(", …");
    return QStringLiteral("%1 : %2.").arg(Caption, names);
}
} // namespace

QString TBEIData::WhyNoSupplier(const QString &Typed, const QStringList &Offered)
{
    const std::optional<SomeParty> p = partyTyped(Typed);
    // The order of the cases matters, as each relies on the earlier ones being ruled out: unknown,
    // not a supplier, not foreign, then known and offered, which means the text matched a name and
    // not a code. What remains is a foreign supplier absent from the user's list, explained by the
    // region. The first test also guards the uses of p that follow.
    const QString why =
        !p ? QStringLiteral(
                 "Fournisseur introuvable : aucun fournisseur n'a le code ou un nom commençant par « %1 »."
                 "\nCréez-le dans « Fournisseurs » avec la catégorie « Etranger », puis tapez-le à "
                 "nouveau.")
                 .arg(Typed)
        : p->Frclt != 0 && p->Frclt != -1
            ? QStringLiteral(
                  "« %1 » n'est pas un fournisseur.\nUn dossier d'importation se fait avec un fournisseur "
                  "de la catégorie « Etranger ».")
                  .arg(p->Name)
        : p->Tfx != 2
            ? QStringLiteral(
                  "« %1 » n'est pas un fournisseur étranger : un dossier d'importation ne prend que les "
                  "fournisseurs de la catégorie « Etranger ».\nLa catégorie se choisit à la création du "
                  "fournisseur : choisissez un fournisseur étranger, ou créez-le dans « Fournisseurs » "
                  "avec la catégorie « Etranger ».")
                  .arg(p->Name)
        : Offered.contains(p->Name)
            ? QStringLiteral(
                  "« %1 » n'est le code d'aucun fournisseur.\nTapez le code du fournisseur, ou le début "
                  "de son nom dans la case du nom.")
                  .arg(Typed)
            : QStringLiteral(
                  "Le fournisseur « %1 » n'est pas dans les régions qui vous sont ouvertes.\nDemandez à "
                  "l'administrateur de vous ouvrir sa région.")
                  .arg(p->Name);
    return why + QStringLiteral("\n") +
           offeredText(QStringLiteral("Fournisseurs étrangers que vous pouvez choisir"),
                       QStringLiteral("Aucun fournisseur étranger n'est enregistré."), Offered);
}

QString TBEIData::WhyNoCustoms(const QString &Typed, const QStringList &Offered)
{
    const std::optional<SomeParty> p = partyTyped(Typed);
    // The same ladder as for suppliers, with kind 12 as the requirement and no category to test.
    const QString why =
        !p ? QStringLiteral(
                 "Douane introuvable : aucune douane n'a le code ou un nom commençant par « %1 ».\nCréez-la "
                 "dans « Douanes », puis tapez-la à nouveau.")
                 .arg(Typed)
        : p->Frclt != 12
            ? QStringLiteral(
                  "« %1 » n'est pas une douane.\nChoisissez une douane, ou créez-la dans « Douanes ».")
                  .arg(p->Name)
        : Offered.contains(p->Name)
            ? QStringLiteral(
                  "« %1 » n'est le code d'aucune douane.\nTapez le code de la douane, ou le début de son "
                  "nom dans la case du nom.")
                  .arg(Typed)
            : QStringLiteral(
                  "La douane « %1 » n'est pas dans les régions qui vous sont ouvertes.\nDemandez à "
                  "l'administrateur de vous ouvrir sa région.")
                  .arg(p->Name);
    return why + QStringLiteral("\n") +
           offeredText(QStringLiteral("Douanes que vous pouvez choisir"),
                       QStringLiteral("Aucune douane n'est enregistrée."), Offered);
}

// Stops the costing with a message the user can act on when the file has lines but no usable rate.
// With no saved file there is nothing to check.
void TBEIData::CheckExchangeRate()
{
    if (!BEI->Active() || BEI->IsEmpty() || BEI->State() == dsInsert)
        return;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.setForwardOnly(true);
    // One query brings the declaration's rate, the amount paid, the sum of rate times amount, and
    // the number of real lines. The sums are null for a file without rates and are read as 0,
    // which leads to the declaration's rate below.
    q.prepare(QStringLiteral(
        "SELECT COALESCE(B.TXCHANGE, 0), (SELECT SUM(T.MONTANT) FROM TAUXIMPORT T WHERE T.BEI=B.CODE), "
        "(SELECT SUM(T.TAUX*T.MONTANT) FROM TAUXIMPORT T WHERE T.BEI=B.CODE), (SELECT COUNT(*) FROM "
        "DETAILSBEI L "
        "WHERE (L.BEI=B.CODE) AND (L.PRODUIT<>2147483647)) FROM BEI B WHERE B.CODE=?"));
    q.addBindValue(F(BEI, "CODE")->Value());
    if (!q.exec() || !q.next())
        return;
    // The rate the database lands the costs at: the rates paid, weighted by what was paid at each,
    // else the declaration's.
    const double paid = q.value(1).toDouble();
    // For 1000 paid at 140 and 3000 at 144, the rate is (140000 + 432000) / 4000 = 143. Testing
    // the amount paid also avoids dividing by zero.
    const double rate = paid > 0 ? q.value(2).toDouble() / paid : q.value(0).toDouble();
    // A file without lines passes even with no rate, since it has no cost to compute.
    if (q.value(3).toInt() > 0 && rate <= 0)
        throw Exception(QStringLiteral(
            "Le coût de revient ne peut pas être calculé : ce dossier n'a pas de taux de change.\nSaisissez "
            "le "
            "taux auquel il a été réglé et le montant réglé sous « Taux de change », ou le « Taux de change "
            ": » "
            "de sa déclaration de douane (« D10 »), puis cliquez à nouveau sur « Calculer maintenant »."));
}

// Enters the lines of an order one after the other through ConfirmBR and returns how many were
// written. With Units set, a quantity is split into lines of one: 2.5 gives 1, 1 and 0.5. Run asks
// the user the questions ConfirmBR returns and calls it again with the answers.
int TBEIData::AddOrderLines(TDataSet *Lines, int Order, bool Units, int Number, const TLineRunner &Run)
{
    CanBE();
    int written = 0;
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        // The quantity taken is the smaller of LIV and QTE, so a line never brings in more than
        // either; at zero or below it is skipped.
        double remaining = qMin(F(Lines, "LIV")->AsFloat(), F(Lines, "QTE")->AsFloat());
        // Repeated subtraction can leave a tiny remainder instead of zero; the threshold keeps it
        // from becoming a line of its own.
        while (remaining > 1e-9) {
            const double step = Units ? qMin(1.0, remaining) : remaining;
            remaining -= step;
            // ConfirmBR works on the current row. Going back to the last one before each line
            // returns to the entry row; staying on the line just written would change it.
            DetailsBE->Last();
            TBEILineEntry e;
            e.Produit = F(Lines, "PRODUIT")->AsInteger();
            e.Qte = step;
            e.Prix = F(Lines, "PUHT")->AsFloat();
            e.D10 = Lines->FindField(QStringLiteral("D10")) ? F(Lines, "D10")->AsInteger() : 0;
            e.NBC = Order;
            e.BC = F(Lines, "NAUTO")->AsInteger();
            e.Number = Number;
            const TLineOutcome o = Run([&](const TLineAnswers &Answers) {
                e.Answers = Answers;
                return ConfirmBR(e);
            });
            // A refusal that carries a message ends the whole run, and the lines already written
            // stay. With other outcomes that step is passed over and the next one is tried, as its
            // quantity has already been subtracted.
            if (o.What == TLineOutcome::Written)
                ++written;
            else if (o.What == TLineOutcome::Refused && !o.Text.isEmpty())
                return written;
            // Lets the window repaint during a long order while holding back keys and clicks,
            // which could otherwise move the datasets in the middle of the loop.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    return written;
}

// Has the database compute the landed costs of the current file, then shows them. The lock and the
// exchange rate are checked before the procedure runs, so a refusal there leaves the costs as they
// were.
void TBEIData::CalculerImport()
{
    if (!BEI->Active() || (BEI->IsEmpty() && BEI->State() != dsInsert))
        return;
    // The procedure sees only what is in the tables, so values still being typed are posted first.
    // Their BeforePost checks apply, and one that throws ends the calculation here.
    for (TDataSet *d : {static_cast<TDataSet *>(BEI), static_cast<TDataSet *>(D10),
                        static_cast<TDataSet *>(ChargesBEI), static_cast<TDataSet *>(Depenses),
                        static_cast<TDataSet *>(TauxImport), static_cast<TDataSet *>(Quittances)})
        if (d->Active() && Editing(d))
            d->Post();
    CanBE();
    CheckExchangeRate();
    if (!DM || !DM->MYPROC)
        return;
    const QVariant code = F(BEI, "CODE")->Value();
    // The products whose cost the landing moves are the only ones the product list must read again: the
    // list holds the whole catalogue, a file only a few hundred of its products.
    const auto lineCosts = [&code] {
        // A product can stand on several lines at different costs, hence a multi-hash: a plain one
        // would keep a single cost per product.
        QMultiHash<int, double> costs;
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("SELECT PRODUIT, PUHT FROM DETAILSBEI WHERE BEI = ? AND PRODUIT <> 2147483647"));
        q.addBindValue(code);
        if (q.exec())
            while (q.next())
                costs.insert(q.value(0).toInt(), q.value(1).toDouble());
        return costs;
    };
    // The costs are read before the procedure overwrites them. With the product list closed there
    // is nothing to refresh later, and both readings are skipped.
    const QMultiHash<int, double> before = Produits->Active() ? lineCosts() : QMultiHash<int, double>();
    DM->MYPROC->setStoredProcName(QStringLiteral("CALC_PRIX"));
    DM->MYPROC->Params().CreateParam(QStringLiteral("BE"), ptInput)->setValue(code);
    // A database error that is recognised is raised again in words meant for the user; another one
    // keeps its own message.
    try {
        DM->MYPROC->ExecProc();
    } catch (const Exception &e) {
        const QString text = KnownErrorText(e.Message);
        throw Exception(text.isEmpty() ? e.Message : text);
    }
    // The procedure changes the tables behind the open sets. The header is read first because the
    // VAT of the declaration lines is calculated from its fields when OpenImport opens them.
    BEI->RefreshRecord();
    OpenDetailsBE();
    OpenImport();
    if (Produits->Active()) {
        const QMultiHash<int, double> after = lineCosts();
        QVariantList moved;
        for (const int product : after.uniqueKeys()) {
            // The hash gives a product's costs in no useful order, so both lists are sorted before
            // comparing: 5 and 7 against 7 and 5 is no change, 5 and 7 against 5 and 8 is one.
            QList<double> was = before.values(product), now = after.values(product);
            std::sort(was.begin(), was.end());
            std::sort(now.begin(), now.end());
            if (was != now)
                moved << product;
        }
        // The products found are handed over in a single call, so the rest of the list keeps the
        // rows it has already read.
        Produits->RefreshRecords(QStringLiteral("CODE"), moved);
    }
}
