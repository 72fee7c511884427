/*
 * Holds the header, lines, products and list criteria behind supplier returns and credit notes,
 * two kinds told apart by NATURE. Typed entries come through ConfirmLine and picked ones through
 * CopyLines, and both end in PostDetailsRF. Posting a line first runs DetailsBeforePost, which
 * gives its keys, then PostDetails, which applies it to the database. The header's amounts are not
 * worked out from the lines here; the header is read again after each change. The line query also
 * brings a placeholder row, which sorts last and stands for the line still to be typed.
 */
#include "purchasing/returns/RF_Data.h"
#include "purchasing/imports/FormTools.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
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

#include <QDateTime>

using namespace PurchaseForms;

namespace
{
// Datasets are reopened many times in the life of the frame. This test lets their indexes be added
// on the first opening only.
bool hasIndex(TDataSet *D, const QString &Name)
{
    for (const TIndexDef &i : D->IndexDefs())
        if (i.Name == Name)
            return true;
    return false;
}
} // namespace

// ---- The two kinds --------------------------------------------------------------------------

int TRFKind::PickerKind(bool Stock) const
{
    // A return gets 5 whatever Stock says. A credit note gets 3 when the goods go back and 1 when
    // only the amount is credited.
    if (Nature == 0)
        return 5; // receipt lines not yet returned
    return Stock ? 3 : 1;
}

// Built at the first call and kept for the life of the program, so the reference stays valid. The
// values are matched to the members by position: a member added or moved in TRFKind must be
// followed here and in CreditNote.
const TRFKind &TRFKind::Return()
{
    static const TRFKind k{0,
                           QStringLiteral("Bon de retour"),
                           false,
                           QStringLiteral("Retour n° :"),
                           QStringLiteral("Détails du retour"),
                           QStringLiteral("Entrées"),
                           QStringLiteral("RF"),
                           QStringLiteral("LocateQueries/RF.sql")};
    return k;
}

const TRFKind &TRFKind::CreditNote()
{
    static const TRFKind k{1,
                           QStringLiteral("Facture d'avoir fournisseur"),
                           true,
                           QStringLiteral("Avoir n° :"),
                           QStringLiteral("Détails de l'avoir"),
                           QStringLiteral("Factures"),
                           QStringLiteral("AF"),
                           QStringLiteral("LocateQueries/AF.sql")};
    return k;
}

// ---- Frame ------------------------------------------------------------------------------------

TRFData::TRFData(const TRFKind &Kind, QObject *parent) : TDataFrame(parent), Kind(Kind)
{
    setObjectName(QStringLiteral("Data"));
    setProperty("Tag", Kind.Nature);
    const Triplet rf =
        AddDataSet(QStringLiteral("RF"), QStringLiteral("SELECT *\nFROM RF"), TDM::ppIncrementedKeys, false);
    QRF = rf.Query;
    RF = rf.Data;
    dsRF = rf.Source;
    // The list opens on its newest document, its last row (see OpenDocuments): a packet at a time.
    RF->setPacketRecords(100);
    // These three fields exist only in memory: RFCalcFields fills them and they are not part of
    // the RF table.
    RF->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated);
    RF->AddField(QStringLiteral("Denomination"), ftString, 300, fkCalculated);
    RF->AddField(QStringLiteral("Utilisateur"), ftString, 100, fkCalculated);
    RF->BeforePost = [this](TDataSet *D) { RFBeforePost(D); };
    RF->OnCalcFields = [this](TDataSet *D) { RFCalcFields(D); };

    // The second half of the condition brings the placeholder row whichever document is asked for,
    // so a document without lines still has a row to type on. HasRealLines and IsPlaceholderLine
    // rely on it.
    const Triplet lines =
        AddDataSet(QStringLiteral("DetailsRF"),
                   QStringLiteral("SELECT *\nFROM DETAILSRF\nWHERE (RF=:RF)OR(PRODUIT=2147483647)"),
                   TDM::ppIncrementedKeys, false);
    QDetailsRF = lines.Query;
    DetailsRF = lines.Data;
    dsDetailsRF = lines.Source;
    OrderedLines.Setup = {.Lines = DetailsRF,
                          .Key = QStringLiteral("LINE"),
                          .Placeholder = [this] { return IsPlaceholderLine(); },
                          .DeleteQuestion =
                              QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"),
                          .Remove = [this] { DeleteLine(); }};
    DetailsRF->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    DetailsRF->AddField(QStringLiteral("REF"), ftString, 100, fkCalculated);
    DetailsRF->AddField(QStringLiteral("D"), ftString, 300, fkCalculated);
    DetailsRF->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    DetailsRF->BeforePost = [this](TDataSet *D) { DetailsBeforePost(D); };
    DetailsRF->OnCalcFields = [this](TDataSet *D) { DetailsCalcFields(D); };

    const Triplet products = AddDataSet(
        QStringLiteral("Produits"),
        QStringLiteral(
            "SELECT CODE, REF, D, REF_O, STOCK, CMUP, TVA, NATURE, LOT, TREMISE, TIC, UTIC, MPRIXRECEP, "
            "MINMARGE, RECEP, AUTRES\nFROM PRODUITS\nWHERE (NATURE IN (1, 2, 5))\nAND   (ETAT=0)"),
        TDM::ppPlainTables, false);
    QProduits = products.Query;
    Produits = products.Data;
    dsProduits = products.Source;
    ReadAsNeeded(Produits);

    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    // Only the fields are declared here. The form creates the dataset and its single record in
    // PrepareData.
    for (const char *f : {"FOURNISSEUR", "PRODUIT", "MODELE", "FX", "DFX", "RFX", "FFX", "AFX", "CB", "UID"})
        Criteria->FieldDefs() << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() << TFieldDef(QStringLiteral("DEBUT"), ftDate)
                          << TFieldDef(QStringLiteral("FIN"), ftDate);
    Wire();
}

TRFData::~TRFData() = default;

// May be called again, as it only sets handlers. The line handler is assigned last, so PostDetails
// stands whatever the general wiring has put there.
void TRFData::Wire()
{
    WirePostingHandlers();
    DetailsRF->AfterPost = [this](TDataSet *D) { PostDetails(D); };
}

// A result of -1 or 0 from NextKey becomes 1, so a header never gets code 0, which OpenDetails
// uses for no document.
int TRFData::CodeMax()
{
    const int next = NextKey(QStringLiteral("RF"));
    return next == -1 || next == 0 ? 1 : next;
}

// Numbers run separately for each kind and fiscal year: a return and a credit note of the same
// year can both be number 1.
int TRFData::NumeroMax()
{
    return NextNumber(QStringLiteral("RF"), QStringLiteral("(NATURE=?) AND (EXERCICE=?)"),
                      {Kind.Nature, CurrentYear});
}

// Gives a new header its number and key just before posting; a number below 1 becomes 1. An
// existing header ignores Number, and nothing happens when the header is not being edited.
void TRFData::PostRF(int Number)
{
    if (RF->State() == dsInsert) {
        F(RF, "NUMERO")->setAsInteger(Number < 1 ? 1 : Number);
        F(RF, "CODE")->setAsInteger(CodeMax());
    }
    if (Editing(RF))
        RF->Post();
}

// Fills only what is still null, so a later edit keeps the first creation time and user. STOCK
// differs: a return gets 1 at each post, a credit note only when it is inserted without a value.
void TRFData::RFBeforePost(TDataSet *D)
{
    RequireSupplier(D);
    if (F(D, "DT")->IsNull())
        F(D, "DT")->setValue(QDateTime::currentDateTime());
    if (F(D, "NATURE")->IsNull())
        F(D, "NATURE")->setAsInteger(Kind.Nature);
    if (F(D, "UID")->IsNull())
        F(D, "UID")->setAsInteger(UserCode);
    // a return always sends the goods back
    if (!Kind.StockChoice || F(D, "STOCK")->IsNull())
        if (!Kind.StockChoice || D->State() == dsInsert)
            F(D, "STOCK")->setAsInteger(1);
}

void TRFData::RFCalcFields(TDataSet *D)
{
    // NOTVA at 1 takes the TVA out of the total. With MHT 100, TVA 19 and TIC 2 the total is 121
    // when NOTVA is 0, and 102 when it is 1.
    F(D, "TTC")->setValue((1 - F(D, "NOTVA")->AsFloat()) * F(D, "TVA")->AsFloat() + F(D, "MHT")->AsFloat() +
                          F(D, "TIC")->AsFloat());
    F(D, "Denomination")->setValue(m_suppliers.Text(F(D, "FOURNISSEUR")->AsInteger()));
    if (DM)
        F(D, "Utilisateur")->setValue(m_userNames.Name(F(D, "UID")->AsInteger()));
}

// Opens the list for the current criteria. Supplier and user names are forgotten first, so that
// they are looked up again for the new list.
void TRFData::OpenDocuments()
{
    m_userNames.Clear();
    m_suppliers.Clear();
    RF->Close();
    // Both orders are only made available here; the list itself opens with no index in force.
    if (!hasIndex(RF, QStringLiteral("NUMERO"))) {
        RF->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO;OPDATE"));
        RF->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    }
    // The template lists the documents by number: the last screen is read from the end,
    // without the year's documents read, or sorted here, before it.
    RF->setIndexName(QString());
    OpenTemplate(Criteria, RF, ExeFolder + Kind.ListTemplate, true);
}

// ---- Lines ----------------------------------------------------------------------------------

void TRFData::OpenDetails()
{
    // A header still being inserted, or no header, asks for code 0. That matches no document and
    // leaves just the placeholder row.
    DetailsRF->Close();
    const bool current = RF->Active() && !RF->IsEmpty() && RF->State() != dsInsert;
    QDetailsRF->ParamByName(QStringLiteral("RF"))->setValue(current ? F(RF, "CODE")->AsInteger() : 0);
    DetailsRF->Open();
    // the placeholder row goes last: it holds the largest line number
    if (!hasIndex(DetailsRF, QStringLiteral("NL")))
        DetailsRF->AddIndex(QStringLiteral("NL"), QStringLiteral("LINE"));
    DetailsRF->setIndexName(QStringLiteral("NL"));
    // Ends on the placeholder row, so the entry row is ready for a new line.
    DetailsRF->Last();
}

// A closed or empty dataset counts as the placeholder too, which spares callers from reading
// fields of a row that is not there.
bool TRFData::IsPlaceholderLine() const
{
    return !DetailsRF->Active() || DetailsRF->IsEmpty() ||
           F(DetailsRF, "PRODUIT")->AsInteger() == Placeholder;
}

// The placeholder is counted in RecordCount, hence the comparison with 1: one real line makes 2
// records, an empty document makes 1.
bool TRFData::HasRealLines() const
{
    return DetailsRF->Active() && DetailsRF->RecordCount() > 1;
}

void TRFData::DetailsBeforePost(TDataSet *D)
{
    if (F(D, "RF")->IsNull()) {
        const QVariant code = F(RF, "CODE")->Value();
        F(D, "RF")->setValue(code);
        const QVariant max = SelectValue(
            TDM::SQLConName, QStringLiteral("SELECT MAX(LINE)\nFROM DETAILSRF\nWHERE (RF=?)"), {code});
        F(D, "LINE")->setAsInteger(max.isNull() ? 1 : max.toInt() + 1);
    }
}

// The placeholder row keeps its calculated columns blank. A line with quantity 0 gets no amount,
// while 3 at 12.50 shows 37.50.
void TRFData::DetailsCalcFields(TDataSet *D)
{
    const int product = F(D, "PRODUIT")->AsInteger();
    if (product == Placeholder || product == 0)
        return;
    const int lot = F(D, "LOT")->AsInteger();
    if (lot != 0)
        F(D, "NUMERO")->setValue(LotNumber(product, lot));
    F(D, "REF")->setValue(ProductRef(product));
    F(D, "D")->setValue(ProductDesignation(product));
    const double q = F(D, "QTE")->AsFloat();
    if (q != 0)
        F(D, "MHT")->setValue(q * F(D, "PUHT")->AsFloat());
}

// Posts the line, then reads again the product, whose stock may have changed, and the header with
// its amounts. The product code is noted first because posting rereads the line. If Post throws,
// neither is refreshed.
void TRFData::PostDetailsRF()
{
    const int product = F(DetailsRF, "PRODUIT")->AsInteger();
    if (Editing(DetailsRF))
        DetailsRF->Post();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
    RF->RefreshRecord();
}

// Sends a posted line to the database at once. It ends in one of three ways: the line is stored, a
// pending message is raised as an exception, or a change refused without message is carried to a
// matching line.
void TRFData::PostDetails(TDataSet *DataSet)
{
    auto *D = qobject_cast<TClientDataSet *>(DataSet);
    if (!D)
        return;
    // The shared message and stop flag are reset before the throw, otherwise the next post would
    // find them and fail in its turn. The local change is undone so that the row shows what is
    // stored.
    auto raisePending = [D] {
        const QString text = PendingMessage;
        PendingMessage.clear();
        StopApplyLoop = 0;
        D->CancelUpdates();
        RefreshRecordSafe(D);
        throw Exception(text);
    };
    // Must be read before ApplyUpdates and CancelUpdates, which change the row's update status.
    const bool inserted = D->UpdateStatus() == usInserted;
    int errors = 0;
    // An error without message is tried again, up to MaxApplyRounds times, unless StopApplyLoop is
    // set to 1 to end it early.
    for (int round = 1; round <= MaxApplyRounds; ++round) {
        errors = D->ApplyUpdates(0);
        if (!PendingMessage.isEmpty())
            raisePending();
        if (errors == 0 || StopApplyLoop == 1)
            break;
    }
    StopApplyLoop = 0;
    if (errors == 0) {
        RefreshRecordSafe(D);
        return;
    }
    // Refused without a message: the change goes onto the line of the same product, origin and lot,
    // never back onto the refused line itself; without such a line the refusal is said.
    if (inserted) {
        // a new line that never reached the database has nothing to be carried over to
        D->CancelUpdates();
        RefreshRecordSafe(D);
        throw Exception(PostRefusedText(QString()));
    }
    // The changed values, the origin and the line number are all gathered before CancelUpdates,
    // which puts the old values back.
    const QList<TField *> &fields = D->Fields();
    QList<QPair<int, QVariant>> changed;
    const int from = fields.indexOf(F(D, "LOT"));
    // Only stored fields from LOT onward, in field order, are carried over. Should LOT not be
    // found, from is -1 and the scan starts at 1, so field 0 is left out either way.
    for (int i = qMax(from, 1); i < fields.size(); ++i) {
        TField *f = fields[i];
        if (f->FieldKind() != fkData)
            continue;
        if (f->Value() != f->OldValue())
            changed << qMakePair(i, f->IsNull() ? QVariant() : f->Value());
    }
    const QVariantList origin = {F(D, "PRODUIT")->Value(), F(D, "BE")->Value(), F(D, "NL")->Value(),
                                 F(D, "LOT")->Value()};
    const int refusedLine = F(D, "LINE")->AsInteger();
    D->CancelUpdates();
    RefreshRecordSafe(D);
    int partner = 0;
    for (D->First(); !D->Eof(); D->Next()) {
        if (F(D, "LINE")->AsInteger() == refusedLine || F(D, "PRODUIT")->AsInteger() == Placeholder)
            continue;
        if (F(D, "PRODUIT")->Value() == origin[0] && F(D, "BE")->AsInteger() == origin[1].toInt() &&
            F(D, "NL")->AsInteger() == origin[2].toInt() && F(D, "LOT")->AsInteger() == origin[3].toInt()) {
            partner = F(D, "LINE")->AsInteger();
            // Stopping here leaves the cursor on the partner, which is the row D->Edit changes
            // below.
            break;
        }
    }
    // Without a partner, or when too many changes are already nested, the cursor returns to the
    // refused line and the refusal is raised.
    if (partner == 0 || m_mergeDepth >= MaxMergeDepth) {
        D->Locate(QStringLiteral("LINE"), refusedLine);
        throw Exception(PostRefusedText(QString()));
    }
    // The Post below comes back into PostDetails through AfterPost. The counter stops two lines
    // that refuse each other from passing a change back and forth without end, and the Depth
    // destructor lowers it even when that Post throws.
    ++m_mergeDepth;
    struct Depth {
        int &d;
        ~Depth() { --d; }
    } depth{m_mergeDepth};
    D->Edit();
    for (const auto &c : changed) {
        try {
            fields[c.first]->setValue(c.second);
        } catch (const Exception &) {
            // A value the field will not take is replaced by null, and the other changes still go
            // through.
            fields[c.first]->Clear();
        }
    }
    D->Post();
}

// The placeholder row cannot be deleted, as new lines are typed on it. The product is noted before
// the deletion so that its row can be read again afterwards.
void TRFData::DeleteLine()
{
    if (IsPlaceholderLine())
        return;
    const int product = F(DetailsRF, "PRODUIT")->AsInteger();
    DetailsRF->Delete();
    RF->RefreshRecord();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), product))
        RefreshRecordSafe(Produits);
}

// Deletes the lines directly in the database. The open datasets do not learn of it, so the header
// is read again and the lines are reopened. A header not yet stored has no lines to delete.
void TRFData::DeleteAllDetails()
{
    if (RF->State() == dsInsert || F(RF, "CODE")->AsInteger() == 0)
        return;
    ExecuteInOneTransaction(
        {{QStringLiteral("DELETE FROM DETAILSRF\nWHERE RF=?"), {F(RF, "CODE")->Value()}}});
    RF->RefreshRecord();
    OpenDetails();
}

// ---- Entry ----------------------------------------------------------------------------------

TLineOutcome TRFData::ConfirmLine(const TRFLineEntry &Entry)
{
    // The checks come before PostRF, so a declined entry or an unanswered lot question does not
    // leave a new header without lines.
    const bool placeholder = IsPlaceholderLine();
    if (placeholder && Entry.Produit == 0)
        return TLineOutcome::declined();
    // A negative price is stored as 0, whereas a quantity of 0 or less declines the line.
    const double price = Entry.Prix > 0 ? Entry.Prix : 0;
    if (Entry.Qte <= 0)
        return TLineOutcome::declined(TLineField::Quantity);
    // goods sent back leave one of the lots in stock
    const bool withLot = placeholder && LotToChoose(Entry.Produit);
    // The first call without a chosen lot only asks for one and writes nothing. The caller comes
    // back with Answers.Lot filled. An existing line is not asked, as it keeps its lot.
    if (withLot && !Entry.Answers.Lot) {
        TLineOutcome ask = TLineOutcome::ask(TLineOutcome::StockLot, {}, Entry.Produit);
        ask.LotRequest.iProduit = Entry.Produit;
        return ask;
    }
    if (withLot && Entry.Answers.Lot->eLot == 0)
        return TLineOutcome::refused(QStringLiteral("Veuillez choisir le lot de cet article."),
                                     TLineField::Quantity);
    PostRF(Entry.Number);
    if (RF->IsEmpty())
        return TLineOutcome::declined();
    if (placeholder) {
        DetailsRF->Append();
        F(DetailsRF, "PRODUIT")->setAsInteger(Entry.Produit);
        // BE and NL at 0 mark a line typed by hand. The form shows the price edit for such a line
        // and hides it when BE is set.
        F(DetailsRF, "BE")->setAsInteger(0);
        F(DetailsRF, "NL")->setAsInteger(0);
        F(DetailsRF, "LOT")->setAsInteger(withLot ? Entry.Answers.Lot->eLot : 0);
    } else {
        DetailsRF->Edit();
    }
    F(DetailsRF, "PUHT")->setAsFloat(price);
    F(DetailsRF, "QTE")->setAsFloat(Entry.Qte);
    PostDetailsRF();
    return TLineOutcome::written();
}

// A lot is needed only when goods really leave the stock: a credit note with STOCK 0 asks for
// none, even for a product managed by lots.
bool TRFData::LotToChoose(int Produit) const
{
    return F(RF, "STOCK")->AsInteger() == 1 && IsLotManaged(Produit);
}

// Appends a line for each picked row with LIV above 0 and returns how many. With LIV at 3, 0 and 2
// it writes two lines, of 3 and 2, and returns 2. The header must already be posted. An exception
// stops the copy and leaves the lines already posted in place.
int TRFData::CopyLines(TDataSet *Picked, bool UseMult)
{
    int copied = 0;
    for (Picked->First(); !Picked->Eof(); Picked->Next()) {
        if (F(Picked, "LIV")->AsFloat() <= 0)
            continue;
        DetailsRF->Append();
        F(DetailsRF, "TVA")->setValue(F(Picked, "TVA")->Value());
        F(DetailsRF, "PRODUIT")->setValue(F(Picked, "PRODUIT")->Value());
        F(DetailsRF, "QTE")->setAsFloat(F(Picked, "LIV")->AsFloat());
        // Without UseMult the line gets 1, not the MQX of the row it comes from.
        F(DetailsRF, "MQX")->setValue(UseMult ? F(Picked, "MQX")->Value() : QVariant(1));
        // NL, BE and LOT tie the line to the one it was taken from. PostDetails compares them when
        // it looks for a matching line.
        for (const char *f : {"PUHT", "MPRIX", "REMISE", "TREMISE", "LOT", "NL", "BE"})
            F(DetailsRF, f)->setValue(F(Picked, f)->Value());
        // Each line is stored before the next is appended, so that MAX(LINE) in DetailsBeforePost
        // counts it and the numbers do not repeat.
        PostDetailsRF();
        ++copied;
    }
    return copied;
}
