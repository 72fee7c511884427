/*
 * Holds the data of a purchase document and the changes made to it: header, lines, expenses and
 * charge invoices. OpenDocuments lists the headers, OpenDetailsBE reads the current one's lines,
 * and ConfirmQX writes the entry row, posting the header before the line. The BeforePost handlers
 * of lines and costs fill the keys and call CanBE, which stops changes to a locked document. After
 * lines change, products and header are read again, since the database works out stocks, costs and
 * totals. A new line takes its product from the current row of Produits, so it matters where
 * methods leave that cursor.
 */
#include "purchasing/documents/TDM_BE.h"
#include "core/session/OptionNames.h"

#include "purchasing/imports/FormTools.h"

#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "documents/lineentry/EntryEdits.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "documents/LineDiscounts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/documents/Amounts.h"

#include <QSet>
#include <QDateTime>
#include <QHash>
#include <QtMath>

#include <optional>

namespace
{
// The second condition brings the row with product 2147483647 along with whatever document is
// open. It is the row on which a new line is typed, so the loops that change or add up lines skip
// it.
const QString LinesSql =
    QStringLiteral("SELECT *\nFROM DETAILSBR\nWHERE (NBON=:BE)\nOR    (PRODUIT=2147483647)");
const QString FilteredLinesSql = QStringLiteral(
    "SELECT *\nFROM DETAILSBR\nWHERE (  (NBON=:BE)\nAND(PRODUIT=:PRODUIT))\nOR    (PRODUIT=2147483647)");

void setCalc(TDataSet *D, const char *Name, const QVariant &V)
{
    D->FieldByName(QString::fromLatin1(Name))->setValue(V);
}
// The database works a product's stock and average cost out again from each of its lines:
// the list the operator chooses from shows them as they now are.
void rereadProducts(TDataSet *Produits, const QSet<int> &Products)
{
    // A closed list has nothing to refresh. The set has no order and the cursor stays on the last
    // product found, so a caller that needs a given product has to locate it again.
    if (!Produits->Active())
        return;
    for (const int product : Products)
        if (Produits->Locate(QStringLiteral("CODE"), product))
            RefreshRecordSafe(Produits);
}
TClientDataSet *memoryTable(QObject *owner, const QString &name, const QList<TFieldDef> &defs)
{
    // The fields are defined before CreateDataSet, which builds the table from them and opens it,
    // ready for rows.
    auto *t = new TClientDataSet(owner);
    t->setObjectName(name);
    for (const TFieldDef &d : defs)
        t->FieldDefs() << d;
    t->CreateDataSet();
    return t;
}
} // namespace

QString AllocationKindLabel(int Kind)
{
    static const char *const kinds[] = {"au prorata des valeurs", "au prorata des quantités", "au poids",
                                        "au volume"};
    // The index is the allocation kind, in the order Ventiler uses for its cost array; a kind
    // outside 0 to 3 gets an empty label.
    return Kind >= 0 && Kind < 4 ? QString::fromUtf8(kinds[Kind]) : QString();
}

TDM_BE::TDM_BE(QObject *parent) : TPurchaseFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet be =
        AddDataSet(QStringLiteral("BE"), QStringLiteral("SELECT *\nFROM BE"), TDM::ppRandomKeys, false);
    QBE = be.Query;
    BE = be.Data;
    dsBE = be.Source;
    BE->setTag(-1);
    // The list opens on its newest document, its last row (see OpenDocuments): a packet at a time.
    BE->setPacketRecords(100);
    BE->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated);
    BE->AddField(QStringLiteral("EtabliPar"), ftString, 100, fkCalculated);
    BE->AddField(QStringLiteral("Dénomination"), ftString, 300, fkCalculated);
    BE->BeforePost = [this](TDataSet *D) { BEBeforePost(D); };
    BE->OnCalcFields = [this](TDataSet *D) { BECalcFields(D); };

    const Triplet lines = AddDataSet(QStringLiteral("DetailsBE"), LinesSql, TDM::ppIncrementedKeys, false);
    QDetailsBE = lines.Query;
    DetailsBE = lines.Data;
    dsDetailsBE = lines.Source;
    DetailsBE->setTag(-1);
    for (const char *f : {"REF", "D", "REF_O", "eDestination"})
        DetailsBE->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    DetailsBE->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    DetailsBE->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    DetailsBE->BeforePost = [this](TDataSet *D) { DetailsBEBeforePost(D); };
    DetailsBE->OnCalcFields = [this](TDataSet *D) { DetailsBECalcFields(D); };

    const Triplet products = AddDataSet(QStringLiteral("Produits"), QStringLiteral("SELECT *\nFROM P_BE"),
                                        TDM::ppPlainTables, false);
    QProduits = products.Query;
    Produits = products.Data;
    dsProduits = products.Source;
    Produits->AddField(QStringLiteral("QC"), ftFloat, 0, fkCalculated);
    Produits->AddField(QStringLiteral("QCU"), ftFloat, 0, fkCalculated);
    // the size's and colour's names, where the product list reads them (the purchase invoice's)
    Produits->AddField(QStringLiteral("eTAILLE"), ftString, 100, fkCalculated);
    Produits->AddField(QStringLiteral("eCOULEUR"), ftString, 100, fkCalculated);
    Produits->OnCalcFields = [this](TDataSet *D) { ProduitsCalcFields(D); };
    KeyedByCode(Produits);
    ReadAsNeeded(Produits);

    const Triplet expenses =
        AddDataSet(QStringLiteral("Depenses"),
                   QStringLiteral("select *\nfrom DEPENSES\nWHERE (DOCUMENT=:BE)\nAND   (NATURE>1)"),
                   TDM::ppIncrementedKeys, false);
    QDepenses = expenses.Query;
    Depenses = expenses.Data;
    dsDepenses = expenses.Source;
    Depenses->BeforePost = [this](TDataSet *D) { DepensesBeforePost(D); };
    // Removing an expense changes the document's costs as much as typing one, so the lock is
    // checked here as well as before a post.
    Depenses->BeforeDelete = [this](TDataSet *) { CanBE(); };
    // a new expense is dated on the working day
    Depenses->OnNewRecord = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    };
    const Triplet charges =
        AddDataSet(QStringLiteral("ChargesBEI"),
                   QStringLiteral("select *\nfrom CHARGESBE\nWHERE (BEI=:BEI)\nAND  (NATURE=1)"),
                   TDM::ppIncrementedKeys, false);
    QChargesBEI = charges.Query;
    ChargesBEI = charges.Data;
    dsChargesBEI = charges.Source;
    ChargesBEI->BeforePost = [this](TDataSet *D) { ChargesBEIBeforePost(D); };
    ChargesBEI->BeforeDelete = [this](TDataSet *) { CanBE(); };
    Ventilation = memoryTable(
        this, QStringLiteral("Ventilation"),
        {TFieldDef(QStringLiteral("CODE"), ftInteger), TFieldDef(QStringLiteral("LIBELLE"), ftString, 100)});
    // The codes 0 to 3 are the ones Ventiler reads back from VENTILATION and DD, so the order of
    // the labels cannot change alone.
    for (int i = 0; i < 4; ++i)
        Ventilation->AppendRecord({i, AllocationKindLabel(i)});
    PurchaseForms::NameExpenses(Depenses, AllocationKindLabel);
    PurchaseForms::NameChargeInvoices(ChargesBEI, AllocationKindLabel);

    SelectedLots =
        memoryTable(this, QStringLiteral("SelectedLots"),
                    {TFieldDef(QStringLiteral("Lot"), ftInteger), TFieldDef(QStringLiteral("QX"), ftFloat)});
    Codes = memoryTable(this, QStringLiteral("Codes"), {TFieldDef(QStringLiteral("Depot"), ftInteger)});
    // One blank row is posted at once, so that there is a record behind dsCodes from the start.
    Codes->Append();
    Codes->Post();
    dsCodes = new TDataSource(this);
    dsCodes->setObjectName(QStringLiteral("dsCodes"));
    dsCodes->setDataSet(Codes);
    QList<TFieldDef> criteria;
    for (const char *f :
         {"PRODUIT", "FOURNISSEUR", "MODELE", "FX", "DFX", "AFX", "FFX", "CB", "UID", "BE", "NATURE"})
        criteria << TFieldDef(QString::fromLatin1(f), ftInteger);
    criteria << TFieldDef(QStringLiteral("DEBUT"), ftDate) << TFieldDef(QStringLiteral("FIN"), ftDate);
    Criteria = memoryTable(this, QStringLiteral("Criteria"), criteria);
    // Gives SelectedLots its neutral row, lot 0 with quantity 0, the state writeEntry restores
    // after each line written.
    PrepareLots(nullptr, 0, 0);
    SetDocument(BE, DetailsBE, QStringLiteral("DETAILSBR"), QStringLiteral("NBON"));
    // These callbacks give the shared handling of ordered lines what is particular to this
    // document: its lock, its deletion, its note field and its price change.
    OrderedLines.Setup.CheckLock = [this] { CanBE(); };
    OrderedLines.Setup.Remove = [this] { DeleteLine(); };
    OrderedLines.Setup.NoteField = QStringLiteral("INFOSBE");
    OrderedLines.Setup.ChangePrices = [this](double Rate) { ChangePurchasePrices(Rate); };
    WirePostingHandlers();
}

TDM_BE::~TDM_BE() = default;

// ---- Numbers ------------------------------------------------------------------------------

int TDM_BE::NextBE(int Nature)
{
    // The number is looked for among the documents of the same CMP and the current year, so each
    // nature has its own sequence within a year.
    return NextNumber(QStringLiteral("BE"), QStringLiteral("(CMP=?) AND (EXE=?)"), {Nature, CurrentYear});
}

void TDM_BE::DefineIndex()
{
    // OpenDocuments calls this each time; the flag keeps the indexes from being added twice.
    if (m_indexDefined)
        return;
    m_indexDefined = true;
    BE->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO;OPDATE"));
    BE->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    BE->AddIndex(QStringLiteral("FACTURE"), QStringLiteral("LIVFACT;OPDATE;NUMERO"));
}

void TDM_BE::OpenDocuments(int Nature)
{
    DefineIndex();
    // The criteria table is created anew so that it holds a single row: the user, the nature and
    // the fiscal year's dates. FindDocuments is kept apart and searches with the criteria as they
    // stand, without resetting them.
    BE->Close();
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    Criteria->FieldByName(QStringLiteral("NATURE"))->setAsInteger(Nature);
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setValue(FiscalYearStart());
    Criteria->FieldByName(QStringLiteral("FIN"))->setValue(FiscalYearEnd());
    Criteria->Post();
    FindDocuments(Nature);
}

void TDM_BE::FindDocuments(int Nature)
{
    BE->Close();
    // The template lists the documents by number: the last screen is read from the end,
    // without the year's documents read, or sorted here, before it.
    BE->setIndexName(QString());
    // The supplier names remembered so far are dropped, so that the new list shows them as they
    // now are.
    m_suppliers.Clear();
    OpenTemplate(Criteria, BE,
                 ExeFolder + (Nature == 4 ? QStringLiteral("LocateQueries/FA.sql")
                                          : QStringLiteral("LocateQueries/BE.sql")),
                 true);
}

// ---- Header -------------------------------------------------------------------------------

void TDM_BE::PostBE(int Number, int Nature)
{
    // Only a header being inserted gets its number and keys; an edited one keeps them. A Number of
    // 57 is kept as given, while 0 or less asks NextBE for the next one. CODE has to be set before
    // any line is written, because lines are tied to the document by copying it into NBON.
    if (BE->State() == dsInsert) {
        if (Number < 1)
            Number = NextBE(Nature);
        BE->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Number);
        BE->FieldByName(QStringLiteral("CMP"))->setAsInteger(Nature);
        BE->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    }
    if (BE->State() == dsInsert || BE->State() == dsEdit)
        BE->Post();
    else if (BE->ChangeCount() > 0 && DM)
        DM->SAUVEGARDE(BE); // a header whose commit was refused with its line, written again
}

void TDM_BE::BEBeforePost(TDataSet *D)
{
    // A header without a supplier is refused before anything is filled in. DT is set only when
    // empty, so it keeps the time of the first post through later changes.
    PurchaseForms::RequireSupplier(D);
    if (D->FieldByName(QStringLiteral("DT"))->IsNull())
        D->FieldByName(QStringLiteral("DT"))->setValue(QDateTime::currentDateTime());
}

void TDM_BE::BECalcFields(TDataSet *D)
{
    // For example MHT 100, MTVA 20, TIMBRE 1, TIC 0 and REMISE 5 give 116.
    setCalc(D, "TTC",
            FieldNumber(D, "MHT") + FieldNumber(D, "MTVA") + FieldNumber(D, "TIMBRE") +
                FieldNumber(D, "TIC") - FieldNumber(D, "REMISE"));
    if (DM) {
        // The header is read back after every typed line: its author's name is asked once.
        const int user = D->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger();
        auto name = m_userNames.constFind(user);
        if (name == m_userNames.constEnd())
            name = m_userNames.insert(user, DM->NomDuCommercial(user));
        setCalc(D, "EtabliPar", *name);
    }
    D->FieldByName(QStringLiteral("Dénomination"))
        ->setValue(m_suppliers.Text(D->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger()));
}

// Gathers what EditLockReason needs to decide, without deciding anything here: the user's rights,
// the document's author, the delay and the dates. The stored date comes from OldValue and is
// passed beside the one typed, so that the date before the change is still known to the rule.
int TDM_BE::EditLockReasonBE()
{
    EditLock l;
    l.Unlocked = IsAdmin();
    l.OthersDocument = IsOthersDocument(BE->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger());
    // The delay is read only when the agents' table is open, has a row and has the column;
    // otherwise Delay keeps its initial value.
    if (DM && DM->Agents && DM->Agents->Active() && !DM->Agents->IsEmpty())
        if (TField *f = DM->Agents->FindField(QStringLiteral("BLOCAGE")))
            l.Delay = f->Value();
    l.Inserting = BE->State() == dsInsert;
    TField *date = BE->FieldByName(QStringLiteral("OPDATE"));
    if (!l.Inserting)
        l.StoredDate = date->OldValue().toDate();
    l.EnteredDate = date->Value().toDate();
    l.LockDate = LockDate();
    return EditLockReason(l);
}

void TDM_BE::CanBE()
{
    // This throws instead of returning a reason, so that a call from a BeforePost or BeforeDelete
    // handler stops the change itself.
    if (EditLockReasonBE() != LockNone)
        throw Exception(QStringLiteral(
            "Enregistrement verrouillé.\rLa modification, l'ajout et la suppression ne sont pas autorisés."));
}

// ---- Lines --------------------------------------------------------------------------------

void TDM_BE::OpenDetailsBE()
{
    // Without a current header the code is 0, so the lines can still be opened.
    const QVariant code =
        BE->Active() && !BE->IsEmpty() ? BE->FieldByName(QStringLiteral("CODE"))->Value() : QVariant(0);
    DetailsBE->Close();
    // The text is chosen before the parameters are set, because PRODUIT exists in the filtered one
    // alone. With a filter, whatever walks DetailsBE sees that product's lines and the new-line
    // row, not the whole document.
    QDetailsBE->setSQL(FiltreProduit != 0 ? FilteredLinesSql : LinesSql);
    if (FiltreProduit != 0)
        QDetailsBE->ParamByName(QStringLiteral("PRODUIT"))->setValue(FiltreProduit);
    OpenLinesOf(QDetailsBE, QStringLiteral("BE"), code, FiltreProduit == 0);
}

void TDM_BE::DetailsBEBeforePost(TDataSet *D)
{
    // a comment or a deviation typed on its own page changes the document as much as the entry
    CanBE();
    // An empty NBON marks a line not yet tied to a document: it receives the header's CODE and the
    // next line number. ITEM takes the same number unless a place was already given. A line that
    // has its NBON keeps all three.
    if (D->FieldByName(QStringLiteral("NBON"))->IsNull()) {
        D->FieldByName(QStringLiteral("NBON"))->setValue(BE->FieldByName(QStringLiteral("CODE"))->Value());
        const int line = NextLine();
        D->FieldByName(QStringLiteral("NAUTO"))->setAsInteger(line);
        if (D->FieldByName(QStringLiteral("ITEM"))->IsNull())
            D->FieldByName(QStringLiteral("ITEM"))->setAsInteger(line);
    }
}

void TDM_BE::DetailsBECalcFields(TDataSet *D)
{
    if (!LineProductCalc(D))
        return;
    const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    // A PUHT of 10 with MPRIX 1, MQX 12 and QTE 2 gives 240. The line's discount is not taken off
    // here.
    setCalc(D, "MHT",
            FieldNumber(D, "PUHT") * FieldNumber(D, "MPRIX") * FieldNumber(D, "MQX") * FieldNumber(D, "QTE"));
    setCalc(D, "NUMERO", LotNumber(product, D->FieldByName(QStringLiteral("LOT"))->AsInteger()));
    // A null DESTINATION reads as 0 and shows as stock; writeEntry clears the field in that case.
    const int place = D->FieldByName(QStringLiteral("DESTINATION"))->AsInteger();
    setCalc(D, "eDestination", place == 0 ? QStringLiteral("Stock") : ThirdPartyName(place));
}

void TDM_BE::PostDetailsBE()
{
    // The line's number, the line, and the product and header it changed read back: one
    // transaction for the operator's line instead of four.
    TActionTransaction action(TDM::SQLConName);
    // The product is located before the line is posted, because its texts are read from the list
    // and its row is refreshed afterwards. If even a fresh list lacks it, the pending line is
    // cancelled before the exception, so that the grid is not left in the middle of an edit.
    const int product = DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (!Produits->Locate(QStringLiteral("CODE"), product)) {
        // a product created since the list was read: read it again before giving up
        Produits->Refresh();
        if (!Produits->Locate(QStringLiteral("CODE"), product)) {
            if (DetailsBE->State() == dsInsert || DetailsBE->State() == dsEdit)
                DetailsBE->Cancel();
            throw Exception(QStringLiteral("Cet article ne figure pas dans la liste des articles : la ligne "
                                           "n'a pas été enregistrée."));
        }
    }
    KnowProductTexts(product, Produits->FieldByName(QStringLiteral("REF"))->AsString(),
                     Produits->FieldByName(QStringLiteral("D"))->AsString());
    if (DetailsBE->State() == dsInsert || DetailsBE->State() == dsEdit)
        DetailsBE->Post();
    RefreshRecordSafe(Produits);
    // a kit broken down moved its components' stock: those are read again too
    QVariantList components;
    if (DetailsBE->FieldByName(QStringLiteral("NOMENCLATURE"))->AsInteger() == 1) {
        TSQLQuery kit;
        kit.setConnectionName(TDM::SQLConName);
        kit.setSQL(QStringLiteral("SELECT PRODUIT\nFROM KITBE\nWHERE (BE=:BE)AND(NAUTO=:NL)"));
        kit.ParamByName(QStringLiteral("BE"))->setValue(BE->FieldByName(QStringLiteral("CODE"))->Value());
        kit.ParamByName(QStringLiteral("NL"))
            ->setValue(DetailsBE->FieldByName(QStringLiteral("NAUTO"))->Value());
        kit.Open();
        for (; !kit.Eof(); kit.Next())
            components << kit.Fields().at(0)->Value();
        kit.Close();
    }
    for (const QVariant &c : components)
        if (Produits->Locate(QStringLiteral("CODE"), c))
            RefreshRecordSafe(Produits);
    // The loop over the components moved the cursor; it goes back to the line's own product.
    Produits->Locate(QStringLiteral("CODE"), product);
    BE->RefreshRecord();
    CommitAction(action);
}

void TDM_BE::DeleteLine()
{
    // The product is read before the deletion, after which the cursor no longer stands on that
    // line. The new-line row is not a line of the document and is left in place.
    const int product = DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (product == Placeholder)
        return;
    TActionTransaction action(TDM::SQLConName);
    DetailsBE->Delete();
    if (Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
    BE->RefreshRecord();
    CommitAction(action);
}

// ---- Products -----------------------------------------------------------------------------

void TDM_BE::ProduitsCalcFields(TDataSet *D)
{
    QVariant qc, qcu;
    ::PackedQuantities(D->FieldByName(QStringLiteral("RECEP"))->Value(), FieldNumber(D, "STOCK"), qc, qcu);
    setCalc(D, "QC", qc);
    setCalc(D, "QCU", qcu);
    // These columns are looked up with FindField because a product list may lack them; a missing
    // or null code leaves the name empty.
    if (const TField *size = D->FindField(QStringLiteral("TAILLE")); size && !size->IsNull())
        setCalc(D, "eTAILLE", SizeName(size->AsInteger()));
    if (const TField *colour = D->FindField(QStringLiteral("COULEUR")); colour && !colour->IsNull())
        setCalc(D, "eCOULEUR", ColourName(colour->AsInteger()));
}

// ---- Lots ---------------------------------------------------------------------------------

double TDM_BE::PrepareLots(TDataSet *Lots, int Produit, double Quantity)
{
    // Fills SelectedLots and returns the total quantity: lots with QX of 3, 0 and 4 give two rows
    // and 7. Without a product, an open list or a positive lot, a single row of lot 0 carries
    // Quantity instead. Callers therefore find at least one row each time, and can loop over the
    // table without a special case.
    SelectedLots->Close();
    SelectedLots->CreateDataSet();
    if (Produit != 0 && Lots && Lots->Active()) {
        const bool wasFiltered = Lots->Filtered();
        const QString oldFilter = Lots->Filter();
        Lots->setFilter(QStringLiteral("QX>0"));
        Lots->setFiltered(true);
        double total = 0;
        int rows = 0;
        for (Lots->First(); !Lots->Eof(); Lots->Next()) {
            SelectedLots->Append();
            SelectedLots->FieldByName(QStringLiteral("Lot"))
                ->setValue(Lots->FieldByName(QStringLiteral("LOT"))->Value());
            const double qx = Lots->FieldByName(QStringLiteral("QX"))->AsFloat();
            SelectedLots->FieldByName(QStringLiteral("QX"))->setAsFloat(qx);
            SelectedLots->Post();
            total += qx;
            ++rows;
        }
        // Both the filter's text and its switch are put back, as the list belongs to the caller
        // and may already have been filtered.
        Lots->setFilter(oldFilter);
        Lots->setFiltered(wasFiltered);
        if (rows > 0)
            return total;
    }
    SelectedLots->Append();
    SelectedLots->FieldByName(QStringLiteral("Lot"))->setAsInteger(0);
    SelectedLots->FieldByName(QStringLiteral("QX"))->setAsFloat(Quantity);
    SelectedLots->Post();
    return Quantity;
}

// ---- Confirming the entry row ---------------------------------------------------------------

TLineOutcome TDM_BE::ConfirmQX(const TBELineEntry &E, int Nature)
{
    // Tested before the header is posted, so that the operator is sent back to the header field
    // instead of meeting an exception from BEBeforePost.
    if (BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() == 0)
        return TLineOutcome::refused(QStringLiteral("Le champ fournisseur doit avoir une valeur."),
                                     TLineField::Header);
    const bool placeholder = IsPlaceholderLine();
    // Nothing searched on the new-line row means there is no line to write; a header still being
    // typed is left pending as well.
    if (E.SearchEmpty && placeholder)
        return TLineOutcome::unchanged();
    // A header typed or changed is written with the line, in one transaction: each commit
    // costs the server a forced write, more than the rows themselves. Once written, the
    // header stays written whatever becomes of the line, as when it was committed alone. A
    // header whose commit was refused with its line is pending again: written with the next.
    const auto headerWritten = [this] { return !Editing(BE) && BE->ChangeCount() == 0; };
    std::optional<TActionTransaction> withHeader;
    // A header already written needs no outer transaction: PostDetailsBE opens its own for the
    // line.
    if (!headerWritten())
        withHeader.emplace(TDM::SQLConName);
    TLineOutcome result;
    try {
        // The header goes first because DetailsBEBeforePost copies its CODE into the line.
        PostBE(E.Number, Nature);
        result = writeEntry(E, placeholder, withHeader ? &*withHeader : nullptr);
    } catch (...) {
        // When the line fails, a header already written is committed before the error goes on.
        // When the header itself failed, nothing is committed here.
        if (withHeader && headerWritten())
            CommitAction(*withHeader);
        throw;
    }
    // A refused entry also comes through here, since a refusal is a result and not an exception:
    // the header is committed even though no line was written.
    if (withHeader)
        CommitAction(*withHeader);
    return result;
}

// On an existing line this changes that line; on the new-line row it adds one line for each row of
// SelectedLots. The refusals come before the first Edit or Append, so a refused entry leaves the
// lines as they were and names the field to return to.
TLineOutcome TDM_BE::writeEntry(const TBELineEntry &E, bool placeholder, TActionTransaction *WithHeader)
{
    if (BE->IsEmpty())
        return TLineOutcome::declined(TLineField::Price);
    CanBE();
    // Written as a negated comparison so that a quantity that is not a number is refused too,
    // along with 0 and negative ones.
    if (!(E.Qte > 0))
        return TLineOutcome::refused(QStringLiteral("Quantité invalide"), TLineField::Quantity);
    if (const QString why = LineQuantityRefusal(E.Qte); !why.isEmpty())
        return TLineOutcome::refused(why, TLineField::Quantity);
    if (E.Prix < 0)
        return TLineOutcome::refused(QStringLiteral("Erreur ! Prix négatif"), TLineField::Price);
    if (const QString why = E.TvaVisible ? VatRateRefusal(E.TVA) : QString(); !why.isEmpty())
        return TLineOutcome::refused(why, TLineField::Vat);
    // a line's discount is a percentage unless the line says it is an amount
    const bool discountAmount =
        !placeholder && DetailsBE->FieldByName(QStringLiteral("TREMISE"))->AsInteger() == 1;
    if (const QString why = discountAmount ? QString() : DiscountRateRefusal(E.Remise); !why.isEmpty())
        return TLineOutcome::refused(why, TLineField::Discount);
    if (const std::optional<TLineOutcome> zero = TLineOutcome::zeroPrice(E.Prix, E.Answers))
        return *zero;

    TDataSet *L = DetailsBE;
    if (!placeholder) {
        const QVariant dest = L->FieldByName(QStringLiteral("DESTINATION"))->Value();
        // PUHT is stored without taxes, so a price typed with them is converted before it is
        // compared or written. The rate is the one typed when the operator can see it, otherwise
        // the line's own.
        double price = E.Prix;
        if (E.TTC)
            price = PriceWithoutTaxes(price, E.TvaVisible ? E.TVA : FieldNumber(L, "TVA"),
                                      FieldNumber(L, "UTIC"), FieldNumber(L, "TIC"));
        // An entry equal to the stored line is not posted, which spares a transaction and the
        // rereading that follows. A null DESTINATION and 0 count as equal, since both mean the
        // stock, and the VAT rate is compared only when it is shown.
        if (SameAmount(price, FieldNumber(L, "PUHT")) && SameAmount(E.Qte, FieldNumber(L, "QTE")) &&
            SameAmount(E.Remise, FieldNumber(L, "REMISE")) &&
            (!E.TvaVisible || SameAmount(E.TVA, FieldNumber(L, "TVA"))) &&
            SameAmount(E.Autres, FieldNumber(L, "AUTRES")) &&
            (E.Depot == 0 ? dest.isNull() || dest.toInt() == 0 : dest.toInt() == E.Depot)) {
            PrepareLots(nullptr, 0, 0);
            return TLineOutcome::unchanged();
        }
        L->Edit();
        L->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Qte);
        L->FieldByName(QStringLiteral("PUHT"))->setAsFloat(price);
        L->FieldByName(QStringLiteral("REMISE"))->setAsFloat(E.Remise);
        L->FieldByName(QStringLiteral("AUTRES"))->setAsFloat(E.Autres);
        if (E.Depot != 0)
            L->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(E.Depot);
        else
            L->FieldByName(QStringLiteral("DESTINATION"))->Clear();
        if (E.TvaVisible)
            L->FieldByName(QStringLiteral("TVA"))->setAsFloat(E.TVA);
        PostDetailsBE();
        PrepareLots(nullptr, 0, 0);
        return TLineOutcome::written();
    }

    // From here on Produits has to stand on the product to add: its code, texts, lot setting and
    // taxes are all read from the current row.
    const int product = Produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // the new line's texts are worked out as its product is set, long before it is written
    KnowProductTexts(product, Produits->FieldByName(QStringLiteral("REF"))->AsString(),
                     Produits->FieldByName(QStringLiteral("D"))->AsString());
    const bool lotManaged = Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() != 0;
    // When no lot has to be chosen, SelectedLots is reset to one row of lot 0 with the typed
    // quantity, so that the loop below serves both cases.
    if (!lotManaged || !E.LotsRequired) {
        PrepareLots(nullptr, 0, E.Qte);
    } else {
        // a lot-managed product is only received into the lots chosen for it
        bool chosen = false;
        for (SelectedLots->First(); !SelectedLots->Eof(); SelectedLots->Next())
            if (SelectedLots->FieldByName(QStringLiteral("Lot"))->AsInteger() != 0 &&
                SelectedLots->FieldByName(QStringLiteral("QX"))->AsFloat() > 0)
                chosen = true;
        if (!chosen)
            return TLineOutcome::refused(QStringLiteral("Veuillez choisir le ou les lots de cet article."),
                                         TLineField::Quantity);
    }
    double price = E.Prix;
    if (E.TTC) {
        // the tax per unit counts for each of its units, new line or not
        TField *utic = Produits->FindField(QStringLiteral("UTIC"));
        // the rate is the product's unless the operator may change it
        price =
            PriceWithoutTaxes(price, E.TvaVisible ? E.TVA : FieldNumber(Produits, "TVA"),
                              utic && !utic->IsNull() ? utic->AsFloat() : 1.0, FieldNumber(Produits, "TIC"));
    }
    // The lots are copied out before any line is added, so the loop does not depend on the table's
    // cursor. Lots of 3 and 4 become two lines of 3 and 4 with the same price, discount and
    // destination, each posted by PostDetailsBE.
    QList<QPair<int, double>> rows;
    for (SelectedLots->First(); !SelectedLots->Eof(); SelectedLots->Next())
        rows << qMakePair(SelectedLots->FieldByName(QStringLiteral("Lot"))->AsInteger(),
                          SelectedLots->FieldByName(QStringLiteral("QX"))->AsFloat());
    for (const auto &r : rows) {
        L->Append();
        L->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(product);
        L->FieldByName(QStringLiteral("LOT"))->setAsInteger(r.first);
        if (E.Depot != 0)
            L->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(E.Depot);
        L->FieldByName(QStringLiteral("QTE"))->setAsFloat(r.second);
        L->FieldByName(QStringLiteral("PUHT"))->setAsFloat(price);
        L->FieldByName(QStringLiteral("REMISE"))->setAsFloat(E.Remise);
        L->FieldByName(QStringLiteral("AUTRES"))->setAsFloat(E.Autres);
        if (E.TvaVisible)
            L->FieldByName(QStringLiteral("TVA"))->setAsFloat(E.TVA);
        PostDetailsBE();
    }
    // back on the new-line row for the next product
    L->Last();
    // The lots chosen are forgotten, so that the next product cannot be received into them.
    PrepareLots(nullptr, 0, 0);
    return TLineOutcome::written();
}

// ---- Prices, header discount and stamp --------------------------------------------------------

void TDM_BE::ChangePurchasePrices(double Rate)
{
    // A Rate of 10 turns a PUHT of 50 into 55. A Rate of -10 applied next gives 49.5 and not 50,
    // because each call starts from the price then stored.
    TDataSet *L = DetailsBE;
    QSet<int> products;
    for (L->First(); !L->Eof(); L->Next()) {
        const int product = L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (product == 0 || product == Placeholder)
            continue;
        L->Edit();
        L->FieldByName(QStringLiteral("PUHT"))->setAsFloat(FieldNumber(L, "PUHT") * (1 + Rate / 100));
        L->Post();
        // A set keeps one entry for a product found on several lines, so its row is read again
        // once, after the loop.
        products.insert(product);
    }
    L->Last();
    rereadProducts(Produits, products);
    BE->RefreshRecord();
}

bool TDM_BE::ApplyHeaderDiscount(double Value, int Number, int Nature)
{
    // With a total of 0 nothing is written. Otherwise the header is posted before the value is
    // tested, so a refused value still leaves the header saved. The value goes from 0 up to just
    // under the total: on 200, 199.99 is accepted and 200 is not.
    const double total = FieldNumber(BE, "MHT");
    if (total == 0)
        return false;
    CanBE();
    PostBE(Number, Nature);
    if (Value < 0 || Value >= total)
        return false;
    // The discount is the amount typed, to the cent: each line's share is worked out as the
    // folder rounds it, not as a rate its rounding line by line would drift from.
    const auto taken = [](int product) { return product != 0 && product != Placeholder; };
    TDataSet *L = DetailsBE;
    QSet<int> products;
    QList<ShownLine> shown;
    for (L->First(); !L->Eof(); L->Next())
        if (taken(L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger()))
            shown << ShownLineOf(L);
    // The shares can only be worked out once all the lines are known, hence two passes. They are
    // matched by position, so the second pass has to skip the same rows, in the same order, as the
    // first.
    const QList<double> remise = SpreadDiscount(shown, Value, PriceFactor());
    int i = 0;
    for (L->First(); !L->Eof(); L->Next()) {
        const int product = L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (!taken(product))
            continue;
        products.insert(product);
        L->Edit();
        L->FieldByName(QStringLiteral("REMISE"))->setAsFloat(remise.value(i++));
        L->Post();
    }
    L->Last();
    rereadProducts(Produits, products);
    BE->RefreshRecord();
    return true;
}

bool TDM_BE::SetStamp(double Value, int Number, int Nature)
{
    // With Nature 0 a stamp is accepted only when DETTE is 1. False means that no stamp was
    // written, but with a negative value the header has already been posted by then.
    if (Nature == 0 && BE->FieldByName(QStringLiteral("DETTE"))->AsInteger() != 1)
        return false;
    CanBE();
    if (BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() == 0)
        throw Exception(QStringLiteral("La saisie du champ fournisseur est obligatoire."));
    PostBE(Number, Nature);
    if (Value < 0)
        return false;
    // PostBE leaves the header posted, so it is opened again to receive the stamp.
    BE->Edit();
    BE->FieldByName(QStringLiteral("TIMBRE"))->setAsFloat(Value);
    BE->Post();
    return true;
}

// ---- Lines carried over from other documents --------------------------------------------------

int TDM_BE::DeliverOrderLines(TDataSet *OrderLines, const QVariant &Order, int Nature, int Number)
{
    // Returns the number of lines taken, 0 when there is no header or no open order list. The lock
    // is checked before the header is posted, and the header is posted before the lines, which
    // need its CODE.
    CanBE();
    PostBE(Number, Nature);
    if (BE->IsEmpty() || !OrderLines || !OrderLines->Active())
        return 0;
    const bool charges = BE->FieldByName(QStringLiteral("CHARGES"))->AsInteger() == 1;
    // A quantity still being typed counts: its row is posted before the list is walked.
    if (OrderLines->State() == dsEdit || OrderLines->State() == dsInsert)
        OrderLines->Post();
    if (LotsRequired(Nature))
        checkLotsChosen(OrderLines);
    QList<TLineValues> lines;
    for (OrderLines->First(); !OrderLines->Eof(); OrderLines->Next()) {
        // No more is taken than remains on the order: a LIV of 8 with 5 open takes 5. A row whose
        // LIV is 0 or less is passed over.
        const double open = FieldNumber(OrderLines, "QTE");
        const double qte = qMin(FieldNumber(OrderLines, "LIV"), open);
        if (!(qte > 0))
            continue;
        const int product = OrderLines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        // AUTRES comes from the product's record, and only for a document whose CHARGES is 1;
        // otherwise the line gets 0.
        double autres = 0;
        if (charges)
            autres = SelectValue(TDM::SQLConName, QStringLiteral("SELECT AUTRES FROM PRODUITS WHERE CODE=?"),
                                 {product})
                         .toDouble();
        // NBC and BC tie the new line to the order and to the order's line, the latter by its
        // NAUTO.
        lines << TLineValues{
            {QStringLiteral("NBC"), Order},
            {QStringLiteral("BC"), OrderLines->FieldByName(QStringLiteral("NAUTO"))->Value()},
            {QStringLiteral("PRODUIT"), product},
            {QStringLiteral("LOT"), OrderLines->FieldByName(QStringLiteral("LOT"))->AsInteger()},
            {QStringLiteral("QTE"), qte},
            {QStringLiteral("PUHT"), FieldNumber(OrderLines, "PUHT")},
            {QStringLiteral("REMISE"), FieldNumber(OrderLines, "REMISE")},
            {QStringLiteral("AUTRES"), autres}};
    }
    writeTakenLines(lines);
    return lines.size();
}

int TDM_BE::TakeDocumentLines(TDataSet *SourceLines, const QVariant &Document, bool UseMult, int Nature,
                              int Number)
{
    // The supplier is required before the header is posted. The source list and the document's
    // kind are tested after that, so the header can be saved even when no line is taken.
    if (BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() == 0)
        throw Exception(QStringLiteral("Le champ fournisseur doit avoir une valeur."));
    PostBE(Number, Nature);
    if (BE->IsEmpty() || !SourceLines || !SourceLines->Active())
        return 0;
    // a receipt booked as its own supplier invoice takes no invoice lines
    if (BE->FieldByName(QStringLiteral("DETTE"))->AsInteger() == 1 &&
        BE->FieldByName(QStringLiteral("CMP"))->AsInteger() == 0)
        throw Exception(QStringLiteral("Opération non autorisée"));
    CanBE();
    if (SourceLines->State() == dsEdit || SourceLines->State() == dsInsert)
        SourceLines->Post();
    // an invoice takes a receipt's lines in the lots they were received in
    if (Nature == 0)
        checkLotsChosen(SourceLines);
    QList<TLineValues> lines;
    for (SourceLines->First(); !SourceLines->Eof(); SourceLines->Next()) {
        const double liv = FieldNumber(SourceLines, "LIV");
        if (!(liv > 0))
            continue;
        TLineValues values;
        for (const char *f : {"TVA", "PRODUIT", "LOT", "PUHT", "MPRIX", "REMISE", "TREMISE", "AUTRES"})
            values << qMakePair(QString::fromLatin1(f),
                                SourceLines->FieldByName(QString::fromLatin1(f))->Value());
        // The quantity is the LIV typed, not the source line's own. With UseMult, a LIV of 3 and
        // an MQX of 12 make 36 units; without it MQX is 1 and they make 3. LINE and DOCUMENT point
        // back to the line and document taken from.
        values << qMakePair(QStringLiteral("QTE"), QVariant(liv))
               << qMakePair(QStringLiteral("MQX"), QVariant(UseMult ? FieldNumber(SourceLines, "MQX") : 1.0))
               << qMakePair(QStringLiteral("LINE"), SourceLines->FieldByName(QStringLiteral("NL"))->Value())
               << qMakePair(QStringLiteral("DOCUMENT"), Document);
        lines << values;
    }
    writeTakenLines(lines);
    return lines.size();
}

bool TDM_BE::LotsRequired(int Nature)
{
    // Nature 0 requires lots whatever the settings; the other natures follow the option.
    return Nature == 0 || OptTypeGest[Gest::LotOnPurchaseInvoice];
}

bool TDM_BE::FindLineWithoutLot(TDataSet *Picked)
{
    // On true the cursor stays on the line found, so that the caller can name it or have its lot
    // chosen; on false it goes back to where it was. A pending edit is posted first, so that a LIV
    // or LOT just typed is taken into account.
    if (!Picked || !Picked->Active() || Picked->IsEmpty())
        return false;
    if (Picked->State() == dsEdit || Picked->State() == dsInsert)
        Picked->Post();
    const TBookmark at = Picked->Bookmark();
    for (Picked->First(); !Picked->Eof(); Picked->Next())
        if (FieldNumber(Picked, "LIV") > 0 && Picked->FieldByName(QStringLiteral("LOT"))->AsInteger() == 0 &&
            IsLotManaged(Picked->FieldByName(QStringLiteral("PRODUIT"))->AsInteger()))
            return true;
    Picked->GotoBookmark(at);
    return false;
}

void TDM_BE::TakeNothingFrom(TDataSet *Picked)
{
    // With a LIV of 0 the row is passed over by FindLineWithoutLot and by both methods that take
    // lines.
    Picked->Edit();
    Picked->FieldByName(QStringLiteral("LIV"))->setAsFloat(0);
    Picked->Post();
}

void TDM_BE::checkLotsChosen(TDataSet *Picked)
{
    // This relies on FindLineWithoutLot leaving the cursor on the line it found: the designation
    // read below is that line's.
    if (!FindLineWithoutLot(Picked))
        return;
    TField *d = Picked->FindField(QStringLiteral("D"));
    throw Exception(
        QStringLiteral("L'article « %1 » est géré par lots : choisissez le ou les lots de cette ligne "
                       "avant de la prendre.")
            .arg(d ? d->AsString().trimmed() : QString()));
}

void TDM_BE::writeTakenLines(const QList<TLineValues> &Lines)
{
    // With nothing to write there is nothing to read again, but the cursor still ends on the last
    // row, as it does after lines were taken.
    if (Lines.isEmpty()) {
        DetailsBE->Last();
        return;
    }
    InsertLines(Lines);
    // what the database made of them: the lines, each product's stock and cost, the totals
    OpenDetailsBE();
    QSet<int> products;
    for (const TLineValues &line : Lines)
        for (const auto &v : line)
            if (v.first == QStringLiteral("PRODUIT"))
                products.insert(v.second.toInt());
    rereadProducts(Produits, products);
    BE->RefreshRecord();
    DetailsBE->Last();
}

// ---- Costs of the receipt -------------------------------------------------------------------

void TDM_BE::OpenCharges()
{
    // Both lists have to be open on the current document before Ventiler runs, as it adds up
    // whatever rows they hold. Each is closed before its parameter changes, so that the next
    // opening reads with the new code.
    const QVariant code = BE->FieldByName(QStringLiteral("CODE"))->Value();
    Depenses->Close();
    QDepenses->ParamByName(QStringLiteral("BE"))->setValue(code);
    Depenses->Open();
    Depenses->Last();
    ChargesBEI->Close();
    QChargesBEI->ParamByName(QStringLiteral("BEI"))->setValue(code);
    ChargesBEI->Open();
}

void TDM_BE::DepensesBeforePost(TDataSet *D)
{
    CanBE();
    // DT and UID are filled only when empty, so a later change keeps the first time and user. An
    // empty DOCUMENT marks a new expense, which then gets its number and its document together.
    if (D->FieldByName(QStringLiteral("DT"))->IsNull())
        D->FieldByName(QStringLiteral("DT"))->setValue(QDateTime::currentDateTime());
    if (D->FieldByName(QStringLiteral("UID"))->IsNull())
        D->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    if (D->FieldByName(QStringLiteral("DOCUMENT"))->IsNull()) {
        // NL keys every expense, whatever its document: numbered over the whole table
        D->FieldByName(QStringLiteral("NL"))
            ->setAsInteger(NextNumber(QStringLiteral("DEPENSES"), QString(), {}, QStringLiteral("NL")));
        D->FieldByName(QStringLiteral("DOCUMENT"))
            ->setValue(BE->FieldByName(QStringLiteral("CODE"))->Value());
    }
}

void TDM_BE::ChargesBEIBeforePost(TDataSet *D)
{
    CanBE();
    // An empty BEI marks a charge invoice not yet tied to a receipt: it gets a LINE numbered over
    // the whole table and this document's code. One already tied keeps both.
    if (D->FieldByName(QStringLiteral("BEI"))->IsNull()) {
        D->FieldByName(QStringLiteral("LINE"))
            ->setAsInteger(NextNumber(QStringLiteral("CHARGESBE"), QString(), {}, QStringLiteral("LINE")));
        D->FieldByName(QStringLiteral("BEI"))->setValue(BE->FieldByName(QStringLiteral("CODE"))->Value());
    }
}

// Spreads the expenses and charge invoices over the lines as a cost per unit in CHARGES. A first
// pass totals units, net value, weight and volume, the costs are then summed by kind, and a second
// pass writes each line's share. The checks throw before the second pass starts, so an impossible
// allocation leaves the lines unchanged. CHARGES is replaced and not added to, so running this
// again does not pile up costs.
void TDM_BE::Ventiler()
{
    struct Line {
        double units = 0, net = 0, poids = 0, volume = 0;
        bool known = false;
    };
    TDataSet *L = DetailsBE;
    // V only serves to test for a document without value; the shares are divided by S, the sum of
    // the lines' PRIXHT.
    const double V = FieldNumber(BE, "MHT") - FieldNumber(BE, "REMISE");
    double Q = 0, W = 0, U = 0, S = 0;
    TSQLQuery p;
    p.setConnectionName(TDM::SQLConName);
    p.setSQL(QStringLiteral("SELECT POIDS, VOLUME\nFROM PRODUITS\nWHERE CODE=:CODE"));
    QHash<int, Line> lines; // by NAUTO
    for (L->First(); !L->Eof(); L->Next()) {
        const int product = L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (product == 0 || product == Placeholder)
            continue;
        Line l;
        // A null MQX counts as 1, so that such a line keeps its quantity instead of falling to 0
        // units.
        l.units = FieldNumber(L, "QTE") *
                  (L->FieldByName(QStringLiteral("MQX"))->IsNull() ? 1.0 : FieldNumber(L, "MQX"));
        l.net = FieldNumber(L, "PRIXHT");
        Q += l.units;
        S += l.net;
        p.Close();
        p.ParamByName(QStringLiteral("CODE"))->setValue(product);
        p.Open();
        // A product whose record is not found adds nothing to W and U, and gets no share by weight
        // or volume below.
        if (!p.IsEmpty()) {
            l.known = true;
            l.poids = p.FieldByName(QStringLiteral("POIDS"))->AsFloat();
            l.volume = p.FieldByName(QStringLiteral("VOLUME"))->AsFloat();
            W += l.units * l.poids;
            U += l.units * l.volume;
        }
        lines.insert(L->FieldByName(QStringLiteral("NAUTO"))->AsInteger(), l);
    }
    p.Close();
    QSet<int> products;
    double cost[4] = {0, 0, 0, 0};
    auto add = [&](int kind, double amount) {
        if (kind < 0 || kind > 3)
            return;
        // A zero total matters only for a kind that a cost actually uses: products without a
        // weight stop nothing until some cost is spread by weight. A kind outside 0 to 3 is left
        // out altogether.
        cost[kind] += amount;
        if (kind == 0 && (V == 0 || S == 0))
            throw Exception(QStringLiteral("Ventilation en valeur impossible"));
        if (kind == 1 && Q == 0)
            throw Exception(QStringLiteral("Ventilation en quantité impossible"));
        if (kind == 2 && W == 0)
            throw Exception(QStringLiteral("Ventilation au poids impossible"));
        if (kind == 3 && U == 0)
            throw Exception(QStringLiteral("Ventilation au volume impossible"));
    };
    for (Depenses->First(); !Depenses->Eof(); Depenses->Next())
        add(Depenses->FieldByName(QStringLiteral("VENTILATION"))->AsInteger(),
            FieldNumber(Depenses, "MONTANT"));
    for (ChargesBEI->First(); !ChargesBEI->Eof(); ChargesBEI->Next())
        add(ChargesBEI->FieldByName(QStringLiteral("DD"))->AsInteger(),
            FieldNumber(ChargesBEI, "HT") + FieldNumber(ChargesBEI, "TIMBRE"));
    for (L->First(); !L->Eof(); L->Next()) {
        const int product = L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (product == 0 || product == Placeholder)
            continue;
        const Line l = lines.value(L->FieldByName(QStringLiteral("NAUTO"))->AsInteger());
        // Take lines of 10 and 5 units with net values of 300 and 200, a cost of 30 by quantity
        // and one of 50 by value. Quantity adds 30 / 15 = 2 to each unit. Value adds 50 * (300 /
        // 10) / 500 = 3 per unit on the first line and 50 * (200 / 5) / 500 = 4 on the second,
        // which makes 30 + 20 = 50 in all.
        double charges = Q != 0 ? cost[1] / Q : 0;
        // the value costs follow each line's net value per stock unit, so that the lines'
        // shares add up to the costs
        if (V != 0 && S != 0 && l.units != 0)
            charges += cost[0] * (l.net / l.units) / S;
        // With unit weights of 1 and 2 on those same lines, W is 10 * 1 + 5 * 2 = 20. A cost of 40
        // by weight then adds 2 per unit on the first line and 4 on the second, 20 for each line.
        // Volume works the same way with U.
        if (l.known) {
            if (W != 0)
                charges += cost[2] * l.poids / W;
            if (U != 0)
                charges += cost[3] * l.volume / U;
        }
        L->Edit();
        L->FieldByName(QStringLiteral("CHARGES"))->setAsFloat(charges);
        L->Post();
        products.insert(product);
    }
    L->Last();
    // the costs spread go into the products' average costs
    rereadProducts(Produits, products);
}
