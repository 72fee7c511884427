/*
 * Holds the datasets of one return or credit note and carries out the writes on them. The
 * constructor builds the queries, their calculated columns and their handlers. A typed line goes
 * through ConfirmLine, which stores the header with PostRL, fills a DetailsRL row and lets
 * PostDetails post it and refresh the stock and the header; AddPickedLines brings copied lines to
 * the same PostDetails. The methods share the current rows of RL and DetailsRL, and m_linesOf
 * records under which header key the lines were opened. The value Placeholder marks the new-line
 * row and also an absent customer.
 */
#include "sales/returns/RL_Data.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "documents/lineentry/EntryEdits.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/AffecterDD.h"
#include "sales/documents/DocumentPieces.h"

#include <QDateTime>

using namespace SalesPieces;

namespace
{

void AddCalc(TDataSet *D, const char *Name, TFieldType Type, int Size = 0)
{
    D->AddField(QString::fromUtf8(Name), Type, Size, fkCalculated);
}

// The largest key plus one, -2147483647 in an empty table; the keys -1, 0 and 1 are left
// to the rows that mean "none".
int FollowingKey(const QVariant &Max)
{
    if (Max.isNull())
        return -2147483647;
    const int next = Max.toInt() + 1;
    // A maximum of -2 would give -1, inside the reserved band, so the key jumps to 2; a maximum of
    // 7 simply gives 8.
    return next >= -1 && next <= 1 ? 2 : next;
}

} // namespace

TFDataRL::TFDataRL(int tag, QObject *parent) : TDataFrame(parent), Tag(tag)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet h =
        AddDataSet(QStringLiteral("RL"), QStringLiteral("SELECT *\nFROM RL"), TDM::ppIncrementedKeys, false);
    QRL = h.Query;
    RL = h.Data;
    dsRL = h.Source;
    // The second condition adds the placeholder row to the lines of whichever document is opened,
    // so the new-line row is there even when the document has no line yet.
    const Triplet l = AddDataSet(QStringLiteral("DetailsRL"),
                                 QStringLiteral("SELECT *\nFROM DETAILSRL\nWHERE (  (RL=:RL)\n"
                                                "       OR(RL=2147483647)\n       )"),
                                 TDM::ppIncrementedKeys, false);
    QDetailsRL = l.Query;
    DetailsRL = l.Data;
    dsDetailsRL = l.Source;
    // This filter on NATURE also decides what may be returned: PostDetails refuses a product it
    // cannot locate in this dataset.
    const Triplet p =
        AddDataSet(QStringLiteral("Produits"),
                   QStringLiteral("SELECT CODE, REF, D, STOCK, CMUP, LOT, LIV, QTE_EXT, NATURE\n"
                                  "FROM PRODUITS\nWHERE NATURE IN (0, 1, 2, 4, 5)"),
                   TDM::ppPlainTables, false);
    Produits = p.Data;
    dsProduits = p.Source;
    ReadAsNeeded(Produits);
    KitRL = AddDataSet(QStringLiteral("KitRL"),
                       QStringLiteral("SELECT PRODUIT, QTE\nFROM KITBL\nWHERE (BL=:BL)AND(NAUTO=:NL)"),
                       TDM::ppPlainTables, false)
                .Data;
    const Triplet d =
        AddDataSet(QStringLiteral("Debours"), QStringLiteral("SELECT *\nFROM BED\nWHERE (RL=:RL)"),
                   TDM::ppPlainTables, false);
    Debours = d.Data;
    dsDebours = d.Source;
    // Vouchers of the customer that carry a document but are not yet tied to a return, the
    // candidates for LinkVoucher.
    const Triplet b = AddDataSet(QStringLiteral("BEC"),
                                 QStringLiteral("SELECT *\nFROM BED\nWHERE (DOCUMENT IS NOT NULL)\n"
                                                "AND (RL IS NULL)\nAND (CLIENT=:CLIENT)"),
                                 TDM::ppPlainTables, false);
    BEC = b.Data;
    dsBEC = b.Source;

    // An in-memory table with no query behind it; it is created empty.
    TRL = new TClientDataSet(this);
    TRL->setObjectName(QStringLiteral("TRL"));
    TRL->FieldDefs() << TFieldDef(QStringLiteral("CODE"), ftInteger)
                     << TFieldDef(QStringLiteral("LIBELLE"), ftString, 35);
    TRL->CreateDataSet();
    dsTRL = new TDataSource(this);
    dsTRL->setDataSet(TRL);

    AddCalc(RL, "TTC", ftFloat);
    AddCalc(RL, "EstablishedBy", ftString, 100);
    AddCalc(RL, "Dénomination", ftString, 100);
    RL->OnCalcFields = [this](TDataSet *D) { rlCalcFields(D); };
    // The list templates give the documents by number: the list reads a packet at a time from
    // its end and opens on its last row, without the year read, or sorted here, before it.
    RL->setPacketRecords(100);
    // A date already set is kept; only a header without one is stamped with the current time.
    RL->BeforePost = [](TDataSet *D) {
        if (F(D, "DT")->IsNull())
            F(D, "DT")->setAsDateTime(QDateTime::currentDateTime());
    };

    AddCalc(DetailsRL, "MHT", ftFloat);
    AddCalc(DetailsRL, "REF", ftString, 50);
    AddCalc(DetailsRL, "DESIGNATION", ftString, 100);
    AddCalc(DetailsRL, "eLot", ftString, 100);
    // The placeholder's ID is the largest int, so ordering by ID keeps the new-line row after the
    // stored lines.
    DetailsRL->setIndexFieldNames(QStringLiteral("ID"));
    DetailsRL->OnCalcFields = [this](TDataSet *D) { detailsCalcFields(D); };
    DetailsRL->BeforePost = [this](TDataSet *D) { detailsBeforePost(D); };

    AddCalc(Produits, "DISPONIBLE", ftFloat);
    AddCalc(Produits, "MQX", ftFloat);
    Produits->OnCalcFields = [this](TDataSet *D) { produitsCalcFields(D); };

    for (TqoDataSet *v : {Debours, BEC})
        TAffecterDDF::NameSuppliers(v);
    WirePostingHandlers();
}

// NATURE is compared with Tag, so returns and credit notes are numbered separately within a fiscal
// year.
int TFDataRL::NextRL() const
{
    return NextNumber(QStringLiteral("RL"), QStringLiteral("(EXERCICE=?) AND (NATURE=?)"),
                      {OpenFiscalYear(), Tag});
}

// Only an insert takes Numero and a key; an edited header keeps both, and one in browse state is
// not posted at all. Callers can therefore call this before each line without renumbering the
// document.
bool TFDataRL::PostRL(int Numero)
{
    const TDataSetState state = RL->State();
    if (state == dsInsert) {
        F(RL, "NUMERO")->setAsInteger(Numero);
        F(RL, "CODE")
            ->setAsInteger(
                FollowingKey(SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(CODE)\nFROM RL"))));
    }
    if (state == dsInsert || state == dsEdit)
        RL->Post();
    // Being in browse state on a row is the proof of a stored document; a closed or empty dataset
    // gives false.
    return RL->Active() && !RL->IsEmpty() && RL->State() == dsBrowse;
}

int TFDataRL::DocumentCode() const
{
    // A header still being inserted counts as no document, because its row is not stored yet. The
    // result 0 cannot be confused with a key, since FollowingKey skips it.
    if (!RL->Active() || RL->IsEmpty() || RL->State() == dsInsert)
        return 0;
    return F(RL, "CODE")->AsInteger();
}

void TFDataRL::OpenRL()
{
    DetailsRL->Close();
    // Without a header, or with one that has no key yet, the lines are opened under -1.
    // FollowingKey never gives that key, so it stands for no document and the placeholder row can
    // still be shown.
    const QVariant code = RL->Active() && !RL->IsEmpty() ? F(RL, "CODE")->Value() : QVariant(-1);
    m_linesOf = code.isNull() ? -1 : code.toInt();
    QDetailsRL->ParamByName(QStringLiteral("RL"))->setValue(m_linesOf);
    DetailsRL->Open();
}

bool TFDataRL::HasLines() const
{
    // The placeholder row counts as a record, so one record means no line and two mean one line.
    return DetailsRL->Active() && DetailsRL->RecordCount() > 1;
}

bool TFDataRL::HasLine() const
{
    // The placeholder and a line still being inserted are both excluded, so DeleteLine can rely on
    // this test alone.
    return DocumentCode() != 0 && DetailsRL->Active() && !DetailsRL->IsEmpty() &&
           DetailsRL->State() != dsInsert && F(DetailsRL, "ID")->AsInteger() != Placeholder;
}

void TFDataRL::DeleteLine()
{
    if (!HasLine())
        return;
    DetailsRL->Delete();
    RefreshRecordSafe(RL);
    OpenRL();
}

// Reads the components under the BL and NL of the current DetailsRL row, so that row must be the
// wanted line when this is called.
void TFDataRL::OpenKit()
{
    KitRL->Close();
    auto *q = qobject_cast<TSQLQuery *>(KitRL->DataSet());
    q->ParamByName(QStringLiteral("BL"))->setValue(F(DetailsRL, "BL")->AsInteger());
    q->ParamByName(QStringLiteral("NL"))->setValue(F(DetailsRL, "NL")->AsInteger());
    KitRL->Open();
}

bool TFDataRL::IsNewLineRow() const
{
    return F(DetailsRL, "ID")->AsInteger() == Placeholder;
}

// The checks come first and return before anything is written. Then the header is stored, the lot
// is asked for if needed, and the line is posted. A question goes back to the caller as an
// outcome, and the caller has to call again with the answer in T.Answers.
TLineOutcome TFDataRL::ConfirmLine(const TTypedLine &T)
{
    const int client = F(RL, "CLIENT")->AsInteger();
    if (client == 0 || client == Placeholder)
        return TLineOutcome::refused(
            QStringLiteral(
                "Vous devriez renseigner le bénificiaire du présent document avant de pouvoir poursuivre"),
            TLineField::Header);
    if (IsClientBlocked(client))
        return TLineOutcome::refused(
            QStringLiteral("Il n'est pas possible d'établir ce document pour ce client."));
    // On the new-line row with nothing searched there is nothing to write, so leaving it is no
    // error, whatever the amounts hold.
    const bool placeholder = IsNewLineRow();
    if (placeholder && !T.Searched)
        return TLineOutcome::unchanged();
    // An amount whose edit is not shown skips its checks and is not written; the quantity is
    // checked in each case.
    const TTypedAmount &cost = T.Cost, &price = T.Price, &quantity = T.Quantity;
    if (cost.Shown && !cost.Refusal.isEmpty())
        return TLineOutcome::refused(cost.Refusal, TLineField::Cost);
    if (cost.Shown && cost.Value < 0)
        return TLineOutcome::declined(TLineField::Cost);
    if (price.Shown && !price.Refusal.isEmpty())
        return TLineOutcome::refused(price.Refusal, TLineField::Price);
    if (price.Shown && price.Value < 0)
        return TLineOutcome::refused(QStringLiteral("Prix négatif"), TLineField::Price);
    if (price.Shown)
        if (const std::optional<TLineOutcome> zero = TLineOutcome::zeroPrice(price.Value, T.Answers))
            return *zero;
    if (!quantity.Refusal.isEmpty())
        return TLineOutcome::refused(quantity.Refusal, TLineField::Quantity);
    if (quantity.Value <= 0)
        return TLineOutcome::declined(TLineField::Quantity);
    if (const QString refusal = LineQuantityRefusal(quantity.Value); !refusal.isEmpty())
        return TLineOutcome::refused(refusal, TLineField::Quantity);
    // A stored line keeps its own product; the choice in the list counts only for a new line.
    const int product = placeholder ? T.Product : F(DetailsRL, "PRODUIT")->AsInteger();
    if (placeholder && product == 0)
        return TLineOutcome::refused(QStringLiteral("Choisissez un produit dans la liste."));
    // The price is rounded before it is compared and stored, so typing the stored price again is
    // not taken for a change.
    const double unitPrice = RoundHalfUp(PriceFactor(), price.Value);
    const bool writesPrice = price.Shown && !price.Empty, writesCost = cost.Shown && !cost.Empty;
    // For a stored line of 3 at 10, typing 3 and leaving price and cost empty is no change:
    // neither header nor line is posted.
    if (!placeholder && quantity.Value == F(DetailsRL, "QTE")->AsFloat() &&
        (!writesPrice || unitPrice == F(DetailsRL, "PUHT")->AsFloat()) &&
        (!writesCost || cost.Value == F(DetailsRL, "PMP")->AsFloat()))
        return TLineOutcome::unchanged();

    PostRL(T.Numero);
    // Goods coming back into stock go into a lot; a financial credit moves no stock.
    const int kind = F(RL, "CMP")->AsInteger();
    // A lot is asked for on new lines only, and only under kinds 0 and 10; a stored line keeps the
    // lot it has.
    const bool lotAsked = placeholder && (kind == 0 || kind == 10) && IsLotManaged(product);
    // The header is already stored at this point, but no line has been appended. The second call
    // finds the header in browse state and goes on to the line with the chosen lot.
    if (lotAsked && !T.Answers.Lot) {
        TLineOutcome ask = TLineOutcome::ask(TLineOutcome::Lot, {}, product);
        ask.LotKind = 0;
        return ask;
    }
    if (placeholder) {
        DetailsRL->Append();
        F(DetailsRL, "PRODUIT")->setAsInteger(product);
        F(DetailsRL, "LOT")->setAsInteger(lotAsked ? T.Answers.Lot->eLot : 0);
        // The rate is copied from the product onto the line, which is how the line gets a VAT rate
        // that was not typed.
        F(DetailsRL, "TVA")
            ->setValue(SelectValue(TDM::SQLConName, QStringLiteral("SELECT TVA FROM PRODUITS WHERE CODE=?"),
                                   {product}));
    } else {
        DetailsRL->Edit();
    }
    F(DetailsRL, "QTE")->setAsFloat(quantity.Value);
    if (writesPrice)
        F(DetailsRL, "PUHT")->setAsFloat(unitPrice);
    if (writesCost)
        F(DetailsRL, "PMP")->setAsFloat(cost.Value);
    PostDetails();
    // The ID is taken here because OpenRL below closes and reopens the lines, which loses the
    // current row.
    const QVariant written = F(DetailsRL, "ID")->Value();
    // A document stored by this line has its key now: its lines are read under it.
    if (F(RL, "CODE")->AsInteger() != m_linesOf)
        OpenRL();
    // After a new line the cursor returns to the placeholder, ready for the next entry; after a
    // change it stays on the changed line.
    DetailsRL->Locate(QStringLiteral("ID"), placeholder ? QVariant(Placeholder) : written);
    return TLineOutcome::written();
}

void TFDataRL::detailsBeforePost(TDataSet *D)
{
    if (F(D, "RL")->IsNull())
        F(D, "RL")->setValue(F(RL, "CODE")->Value());
    if (F(D, "ID")->IsNull()) {
        // The placeholder is left out of the maximum: counting it would make the largest int the
        // maximum, and adding one would overflow.
        const QVariant max = SelectValue(
            TDM::SQLConName, QStringLiteral("SELECT MAX(ID)\nFROM DETAILSRL\nWHERE ID<>2147483647"));
        F(D, "ID")->setAsInteger(max.isNull() || max.toInt() == 0 ? -2147483647 : max.toInt() + 1);
    }
}

// The product is looked up before the post, so a refused line is cancelled while it is still
// unsaved. The same lookup leaves Produits on the product whose stock is refreshed afterwards.
void TFDataRL::PostDetails()
{
    const int product = F(DetailsRL, "PRODUIT")->AsInteger();
    if (!Produits->Active())
        Produits->Open();
    if (!Produits->Locate(QStringLiteral("CODE"), product)) {
        // A line the database would store against a product that may not be returned
        // (a charge, a packaging item...) would move no stock yet credit the customer.
        if (DetailsRL->State() == dsInsert || DetailsRL->State() == dsEdit)
            DetailsRL->Cancel();
        throw Exception(QStringLiteral("Ce produit ne peut pas figurer sur un retour ou un avoir."));
    }
    if (DetailsRL->State() == dsInsert || DetailsRL->State() == dsEdit)
        DetailsRL->Post();
    // A credit note of kind 11 moves no stock, so only the header is read again.
    if (IsCreditNote() && F(RL, "CMP")->AsInteger() == 11) {
        RefreshRecordSafe(RL);
        return;
    }
    // Only a line taken from a delivered kit has components to re-read.
    const bool fromSource = F(DetailsRL, "BL")->AsInteger() != 0;
    if (fromSource)
        OpenKit();
    if (fromSource && !KitRL->IsEmpty()) {
        for (KitRL->First(); !KitRL->Eof(); KitRL->Next())
            if (Produits->Locate(QStringLiteral("CODE"), F(KitRL, "PRODUIT")->Value()))
                RefreshRecordSafe(Produits);
        // The loop moved Produits through the kit's components; this puts it back on the product
        // of the line.
        Produits->Locate(QStringLiteral("CODE"), product);
    } else {
        RefreshRecordSafe(Produits);
    }
    RefreshRecordSafe(RL);
}

// Each row with MVT above 0 becomes one line and is posted on its own through PostDetails. For a
// credit note the header is not posted here, so it must already have its CODE. An exception from
// PostDetails ends the loop at that row.
int TFDataRL::AddPickedLines(TDataSet *Picked, bool UseMult)
{
    int written = 0;
    for (Picked->First(); !Picked->Eof(); Picked->Next()) {
        const double taken = F(Picked, "MVT")->AsFloat();
        if (taken <= 0)
            continue;
        if (!IsCreditNote()) {
            // Retail sales and invoices delivered at once (DETAIL 7) are owed by the
            // customer: taking them back lowers his balance. A plain delivery note is
            // owed only once invoiced.
            const int detail = F(Picked, "DETAIL")->AsInteger();
            const int kind = detail == 0 ? 0 : 1;
            if (F(RL, "CMP")->AsInteger() != kind) {
                // A header being inserted or edited already accepts changes; only one in browse
                // state has to be put into edit.
                if (RL->State() == dsBrowse)
                    RL->Edit();
                F(RL, "CMP")->setAsInteger(kind);
            }
            // The header goes in before the line, which takes its CODE from it. A header still
            // being inserted must already hold its NUMERO, as that same number is passed back.
            PostRL(F(RL, "NUMERO")->AsInteger());
        }
        DetailsRL->Append();
        F(DetailsRL, "RL")->setValue(F(RL, "CODE")->Value());
        for (const char *f :
             {"BL", "PRODUIT", "LOT", "NL", "MPRIX", "PUHT", "REMISE", "TREMISE", "TIC", "UTIC"})
            F(DetailsRL, f)->setValue(F(Picked, f)->Value());
        F(DetailsRL, "QTE")->setAsFloat(taken);
        // MQX is a factor in the line's amount, so 1 leaves the amount alone when multiples are
        // not used or the source has none.
        F(DetailsRL, "MQX")
            ->setAsFloat(UseMult && !F(Picked, "MQX")->IsNull() ? F(Picked, "MQX")->AsFloat() : 1.0);
        // With a rate of 20, NOTVA 0 keeps 20 and NOTVA 1 stores 0.
        F(DetailsRL, "TVA")->setAsFloat((1 - F(Picked, "NOTVA")->AsInteger()) * F(Picked, "TVA")->AsFloat());
        PostDetails();
        ++written;
    }
    return written;
}

void TFDataRL::DeleteDocument()
{
    if (DocumentCode() == 0)
        return;
    RL->Delete();
    // Reopens the lines for whichever header is current after the deletion, or under -1 if none is
    // left.
    OpenRL();
}

// Reads the vouchers already linked to the document and those of its customer still free to link.
// Both queries are closed and reopened because their parameters follow the current header.
void TFDataRL::OpenDebours()
{
    Debours->Close();
    qobject_cast<TSQLQuery *>(Debours->DataSet())
        ->ParamByName(QStringLiteral("RL"))
        ->setValue(DocumentCode());
    Debours->Open();
    BEC->Close();
    // Without a current header, Placeholder is passed as the customer.
    const int client = RL->Active() && !RL->IsEmpty() ? F(RL, "CLIENT")->AsInteger() : Placeholder;
    qobject_cast<TSQLQuery *>(BEC->DataSet())->ParamByName(QStringLiteral("CLIENT"))->setValue(client);
    BEC->Open();
}

bool TFDataRL::LinkVoucher(int Voucher)
{
    return changeVoucher(Voucher, &TAffecterDDF::AttachNote);
}

bool TFDataRL::UnlinkVoucher(int Voucher)
{
    return changeVoucher(Voucher, &TAffecterDDF::DetachNote);
}

// Change is the attach or the detach function, so both directions share one test and one refresh.
// The header is refreshed only after a success; Debours and BEC are not reopened here, which is
// the work of OpenDebours.
bool TFDataRL::changeVoucher(int Voucher, bool (*Change)(const QString &, int, int, const QString &))
{
    const int code = DocumentCode();
    if (code == 0 || !Change(TDM::SQLConName, code, Voucher, QStringLiteral("RL")))
        return false;
    // The totals and the disbursements shown follow the voucher.
    RefreshRecordSafe(RL);
    return true;
}

void TFDataRL::ForgetNames()
{
    m_users.Clear();
    m_customers.Clear();
    m_productTexts.clear();
}

QPair<QString, QString> TFDataRL::CustomerCodeAndName(int Client)
{
    if (Client == 0 || Client == Placeholder)
        return {};
    // A customer that is not found gives an empty row, and value() then yields empty texts instead
    // of reading out of bounds.
    const QVariantList row = m_customerRead.Row(Client);
    return {row.value(0).toString(), row.value(1).toString()};
}

void TFDataRL::rlCalcFields(TDataSet *D)
{
    // NOTVA 1 takes the VAT out of the total. With MHT 100, TVA 20, REMISE 5, DEBOURS 10 and no
    // TIC, TTC is 125, or 105 under NOTVA 1.
    const double notva = F(D, "NOTVA")->AsFloat();
    F(D, "TTC")->setAsFloat((1 - notva) * F(D, "TVA")->AsFloat() + F(D, "MHT")->AsFloat() +
                            F(D, "TIC")->AsFloat() - F(D, "REMISE")->AsFloat() + F(D, "DEBOURS")->AsFloat());
    F(D, "EstablishedBy")->setAsString(m_users.Text(F(D, "COMMERCIAL")->AsInteger()));
    const int client = F(D, "CLIENT")->AsInteger();
    F(D, "Dénomination")->setAsString(client == Placeholder ? QString() : m_customers.Text(client));
}

void TFDataRL::detailsCalcFields(TDataSet *D)
{
    const int product = F(D, "PRODUIT")->AsInteger();
    // The placeholder is no real line, so its calculated columns stay unset.
    if (product == Placeholder || F(D, "ID")->AsInteger() == Placeholder)
        return;
    // A null factor counts as 1, otherwise it would bring the amount to zero: PUHT 10, QTE 3, MQX
    // 2 and a null MPRIX give 60.
    auto n = [D](const char *f) { return F(D, f)->IsNull() ? 1.0 : F(D, f)->AsFloat(); };
    F(D, "MHT")->setAsFloat(n("MPRIX") * F(D, "PUHT")->AsFloat() * F(D, "QTE")->AsFloat() * n("MQX"));
    // The texts are kept per product, so repeated calculations do not query the database again
    // until ForgetNames clears them.
    auto texts = m_productTexts.constFind(product);
    if (texts == m_productTexts.constEnd()) {
        const QVariantList row = m_productRead.Row(product);
        texts = m_productTexts.insert(product, {row.value(0).toString(), row.value(1).toString()});
    }
    F(D, "REF")->setAsString(texts->first);
    F(D, "DESIGNATION")->setAsString(texts->second);
    const int lot = F(D, "LOT")->AsInteger();
    F(D, "eLot")->setAsString(lot == 0 ? QString() : LotNumber(product, lot));
}

void TFDataRL::produitsCalcFields(TDataSet *D)
{
    const double available = F(D, "STOCK")->AsFloat() - F(D, "QTE_EXT")->AsFloat();
    F(D, "DISPONIBLE")->setAsFloat(available);
    // With a STOCK of 50, a QTE_EXT of 8 and a LIV of 6, DISPONIBLE is 42 and MQX is 7. A LIV of
    // zero leaves MQX unset, which avoids dividing by zero.
    const double liv = F(D, "LIV")->AsFloat();
    if (liv != 0)
        F(D, "MQX")->setAsFloat(available / liv);
}
