/*
 * Keeps the data of one sales document, its header and its lines, for the kind of document that
 * Kind describes: table names, key fields and options are taken from there. The constructor opens
 * the datasets and hangs the numbering, locking and calculated fields on their events, so a plain
 * Post goes through them. OpenDetails reads the lines of the current header. A typed line goes
 * through ConfirmLine, which saves the header with PostHeader and then writes the line with
 * PostLine, after which the product and header are read back. Rows whose product is Placeholder
 * stand for lines not typed yet, and operations on lines have to step round them.
 */
#include "sales/documents/SalesDocumentData.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/lineentry/EntryEdits.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "documents/KitLots.h"
#include "sales/documents/SalesPricing.h"
#include "sales/till/TillRules.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <cmath>

namespace
{

TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

void AddCalc(TDataSet *D, const QString &Name, TFieldType Type, int Size = 0)
{
    D->AddField(Name, Type, Size, fkCalculated);
}

QString L1(const char *Text)
{
    return QString::fromLatin1(Text);
}

} // namespace

// Kinds of document differ in their columns: a field the table lacks is passed over here, where F
// is meant for fields that must exist.
void TSalesDocumentData::SetIfPresent(TDataSet *D, const char *Field, const QVariant &Value)
{
    if (TField *f = D->FindField(L1(Field)))
        f->setValue(Value);
}

// A missing field reads as 0, so a rule based on an optional column behaves as if that column held
// 0.
double TSalesDocumentData::ValueOr0(const TDataSet *D, const char *Field)
{
    const TField *f = D->FindField(L1(Field));
    return f ? f->AsFloat() : 0;
}

// The single ? is positional: a statement built with this condition must bind the document's key
// in that place, as MaxLine and HasOwnLines do.
QString TSalesDocumentData::LinesWhere() const
{
    return QStringLiteral("(%1=?)").arg(L1(Kind.LineDocument));
}

// Null when the header is closed or has no row; callers test it before they bind it.
QVariant TSalesDocumentData::DocumentKey() const
{
    return Header->Active() && !Header->IsEmpty() ? F(Header, Kind.KeyField)->Value() : QVariant();
}

// The order of the event handlers matters here: each later BeforePost of the header wraps the one
// before it. WirePostingHandlers comes last, once the datasets and their handlers exist.
TSalesDocumentData::TSalesDocumentData(const TSalesDocumentKind &K, QObject *parent)
    : TDataFrame(parent), Kind(K)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet h = AddDataSet(
        L1(Kind.Header),
        QStringLiteral("SELECT *\nFROM %1\nWHERE %2=-1").arg(L1(Kind.HeaderTable), L1(Kind.KeyField)),
        TDM::ppRandomKeys, false);
    QHeader = h.Query;
    Header = h.Data;
    dsHeader = h.Source;
    // Besides the document's own lines, the query brings the rows holding the placeholder product.
    // When NewRowDocument is 0 they come from documents 0 and 1, one for a new product and one for
    // a new comment; otherwise they come from NewRowDocument alone. linesCalcFields and
    // IsNewProductRow tell them apart by that document number.
    const Triplet l = AddDataSet(
        L1(Kind.Lines),
        // The placeholder rows are read through the same index as the document's lines.
        QStringLiteral("SELECT *\nFROM %1\nWHERE (%2=:%2) OR ((%2 IN (%3)) AND (PRODUIT=2147483647))")
            .arg(L1(Kind.LinesTable), L1(Kind.LineDocument),
                 Kind.NewRowDocument == 0 ? QStringLiteral("0, 1") : QString::number(Kind.NewRowDocument)),
        TDM::ppIncrementedKeys, false);
    QLines = l.Query;
    Lines = l.Data;
    dsLines = l.Source;
    const Triplet p =
        AddDataSet(QStringLiteral("Produits"), QString::fromLatin1(Kind.Products), TDM::ppPlainTables, false);
    Produits = p.Data;
    dsProduits = p.Source;
    ReadAsNeeded(Produits);
    Remises = AddDataSet(QStringLiteral("Remises"),
                         QStringLiteral("SELECT QX, REMISE\r\nFROM REMISES\r\nWHERE (PX=:PX)\r\nORDER BY QX"),
                         TDM::ppPlainTables, false)
                  .Data;

    // An amount, shown as the totals and balances are: "0,00", not the decimals of prices.
    Header->AddField(QStringLiteral("TotalTTC"), ftFloat, 0, fkCalculated)
        ->setDisplayFormat(QStringLiteral(",0.00"));
    AddCalc(Header, QStringLiteral("EtabliPar"), ftString, 60);
    AddCalc(Header, QStringLiteral("PFX_"), ftString, 20);
    AddCalc(Header, QStringLiteral("N°"), ftString, 100);
    AddCalc(Header, QStringLiteral("Dénomintation"), ftString, 100);
    AddCalc(Header, QStringLiteral("Dénomination"), ftString, 100);
    AddCalc(Header, QStringLiteral("SUPP"), ftString, 3);
    AddCalc(Header, QStringLiteral("NF"), ftString, 30);
    Header->OnCalcFields = [this](TDataSet *D) { headerCalcFields(D); };
    // The names the list shows are read again with the list, not at each document it stops on.
    Header->BeforeOpen = Header->BeforeRefresh = [this](TDataSet *) {
        m_users.clear();
        m_customers.Clear();
    };
    Header->OnNewRecord = [this](TDataSet *D) {
        SetIfPresent(D, "COMPLEMENT", Kind.Complement);
        F(D, "COMMERCIAL")->setAsInteger(UserCode);
        // "Ne pas affecter "Clients divers" pour un nouveau bon de livraison"
        if (!(Kind.CustomerOptional && OptTypeGest[Gest::NoMiscCustomerOnNewNote]))
            F(D, "CLIENT")->setAsInteger(Placeholder);
        for (const char *zero : {"MHT", "NOTVA", "REMISE", "TIC", "PRINTED", "PFX"})
            SetIfPresent(D, zero, 0);
        // DETAIL starts at the kind's offset, to which the current agent's own setting is added
        // when Kind names a column for it: an offset of 6 and a setting of 1 would give 7.
        int detail = Kind.DetailOffset;
        if (DM && DM->Agents && DM->Agents->Active()) {
            F(D, "MP")->setValue(DM->Agents->FieldByName(QStringLiteral("MP"))->Value());
            if (Kind.DetailColumn)
                detail += DM->Agents->FieldByName(QString::fromLatin1(Kind.DetailColumn))->AsInteger();
        }
        SetIfPresent(D, "DETAIL", detail);
        F(D, "PRIX")->setAsInteger(1);
        NewHeader(D);
    };
    Header->BeforePost = [](TDataSet *D) {
        if (TField *dt = D->FindField(QStringLiteral("DT")); dt && dt->IsNull())
            dt->setAsDateTime(QDateTime::currentDateTime());
    };
    WireEditLock(Header, [this] { return CanDocument(); });
    // After the lock: a refused document is left as it was.
    Header->BeforePost = [this, locked = Header->BeforePost](TDataSet *D) {
        if (locked)
            locked(D);
        CheckHeader(D);
        // A header posted without key gets a random one, never a fixed value another
        // document or a placeholder row could hold.
        if (F(D, Kind.KeyField)->IsNull())
            F(D, Kind.KeyField)->setAsInteger(RandomKey());
    };

    for (const char *name : {"Designation", "D", "REF", "REF_O", "NUMERO", "DocOriginal"})
        AddCalc(Lines, QString::fromLatin1(name), ftString, 100);
    for (const char *name : {"MHT", "PUTTC", "MTTC"})
        AddCalc(Lines, QString::fromLatin1(name), ftFloat);
    // The placeholder rows share their order and number: the document column keeps the new-product
    // row before the new-comment row however the rows were last read, so that the line written
    // from it is followed by it.
    Lines->setIndexFieldNames(QStringLiteral("ITEM;") + L1(Kind.LineNumber) + QLatin1Char(';') +
                              L1(Kind.LineDocument));
    Lines->OnCalcFields = [this](TDataSet *D) { linesCalcFields(D); };
    // The lock is checked at each post, so loops over the lines are held to it as well. A line
    // without document or number takes the header's key and the next number and order from
    // MaxLine; a line that already has both keeps them, which lets MoveLine rewrite ITEM without
    // renumbering.
    Lines->BeforePost = [this](TDataSet *D) {
        checkLock(D);
        if (F(D, Kind.LineDocument)->IsNull() || F(D, Kind.LineNumber)->IsNull()) {
            F(D, Kind.LineDocument)->setValue(F(Header, Kind.KeyField)->Value());
            const QPair<int, int> next = MaxLine();
            F(D, Kind.LineNumber)->setAsInteger(next.first);
            F(D, "ITEM")->setAsInteger(next.second);
        }
    };
    Lines->BeforeDelete = [this](TDataSet *) {
        if (CanDocument() != LockNone)
            throw Exception(QStringLiteral("Suppression impossible."));
    };

    for (const char *name : {"DISPONIBLE", "QC", "QCU"})
        AddCalc(Produits, QString::fromLatin1(name), ftFloat);
    Produits->OnCalcFields = [this](TDataSet *D) { produitsCalcFields(D); };
    // The product list is a view without a key: a line posted re-reads its product's row by
    // its code, never the whole list (tens of thousands of products).
    Produits->AfterOpen = [](TDataSet *D) {
        if (TField *code = D->FindField(QStringLiteral("CODE")))
            code->setProviderFlags(code->ProviderFlags() | pfInKey);
    };

    WirePostingHandlers();
}

// Gathers what EditLockReason needs and returns its reason, LockNone when the document may change.
// With no header to protect the answer is LockNone. Both the date as stored (OldValue) and the
// date as typed are handed over, so that a change of date under way does not hide the date the
// document really has.
int TSalesDocumentData::CanDocument() const
{
    EditLock l;
    l.Unlocked = IsAdmin() || PrintingFlag;
    if (!Header->Active() || (Header->IsEmpty() && Header->State() != dsInsert))
        return LockNone;
    l.OthersDocument = IsOthersDocument(F(Header, "COMMERCIAL")->AsInteger());
    if (DM && DM->Agents && DM->Agents->Active())
        l.Delay = DM->Agents->FieldByName(QString::fromLatin1(Kind.DelayColumn))->Value();
    l.Inserting = Header->State() == dsInsert;
    l.StoredDate = F(Header, "OPDATE")->OldValue().toDate();
    l.EnteredDate = F(Header, "OPDATE")->AsDateTime().date();
    l.LockDate = LockDate();
    // LastSaved is set by PostHeader after an insertion; this recognises the document just created
    // through it. A value of 0 means none was saved.
    l.SavedLast =
        Kind.LastSaved && *Kind.LastSaved != 0 && F(Header, Kind.KeyField)->AsInteger() == *Kind.LastSaved;
    l.NegativeLocksPrinted = Kind.NegativeLocksPrinted;
    l.Printed = ValueOr0(Header, "PRINTED") == 1;
    return EditLockReason(l);
}

void TSalesDocumentData::checkLock(TDataSet *D)
{
    const int reason = CanDocument();
    if (reason == LockNone)
        return;
    // Cancelled before the throw, so the dataset does not stay in edit with a change that will be
    // refused again at the next move.
    D->Cancel();
    throw Exception(EditLockMessage(reason));
}

QVariantList TSalesDocumentData::SeriesValues(int Prefix) const
{
    QVariantList values{CurrentYear};
    if (Kind.UsesPrefix)
        values << Prefix;
    return values;
}

int TSalesDocumentData::NextDocumentNumber(int Prefix) const
{
    return NextNumber(L1(Kind.HeaderTable), QString::fromLatin1(Kind.Series), SeriesValues(Prefix));
}

// Kind.TiedLines is a statement that takes the document's key as its one value; any result but 0
// means tied. A kind without such a statement is never tied.
bool TSalesDocumentData::IsTied() const
{
    const QVariant key = DocumentKey();
    if (!Kind.TiedLines || key.isNull())
        return false;
    return SelectValue(TDM::SQLConName, L1(Kind.TiedLines), {key}).toInt() != 0;
}

// Rows numbered 2147483647 are placeholders and do not count as lines of the document.
bool TSalesDocumentData::HasOwnLines() const
{
    const QVariant key = DocumentKey();
    if (key.isNull())
        return false;
    return SelectValue(TDM::SQLConName,
                       QStringLiteral("SELECT COUNT(*)\nFROM %1\nWHERE %2 AND (%3<>2147483647)")
                           .arg(L1(Kind.LinesTable), LinesWhere(), L1(Kind.LineNumber)),
                       {key})
               .toInt() != 0;
}

int TSalesDocumentData::PaymentDocumentKind() const
{
    return ValueOr0(Header, "DETAIL") != 0 ? 3 : 2;
}

// Numero serves a new document alone; one being edited keeps its number and key, and one in browse
// is left untouched. The state is read before the post because Post ends it, and the test for an
// insertion is still needed afterwards to record LastSaved.
void TSalesDocumentData::PostHeader(int Numero)
{
    const TDataSetState state = Header->State();
    if (state == dsInsert) {
        F(Header, "NUMERO")->setAsInteger(Numero);
        F(Header, Kind.KeyField)->setAsInteger(RandomKey());
    }
    if (state == dsInsert || state == dsEdit) {
        Header->Post();
        if (state == dsInsert && Kind.LastSaved)
            *Kind.LastSaved = F(Header, Kind.KeyField)->AsInteger();
    }
}

// Must be called whenever the header changes, or the lines of the former document stay on show.
// Without a document the key -1 is bound, which still brings the placeholder rows. The cached
// product texts are dropped so that they are read afresh with the lines.
void TSalesDocumentData::OpenDetails()
{
    Lines->Close();
    const QVariant key = DocumentKey();
    const QVariant code = key.isNull() ? QVariant(-1) : key;
    m_products.clear();
    QLines->ParamByName(L1(Kind.LineDocument))->setValue(code);
    Lines->Open();
}

// The texts are read once per product and kept until OpenDetails clears them. A product that
// yields no row is kept too, with three empty texts. The reference points into the cache, so it
// must not be held past the next call or clearing.
const TSalesDocumentData::ProductTexts &TSalesDocumentData::productTexts(int Product)
{
    auto it = m_products.find(Product);
    if (it == m_products.end()) {
        const QVariantList row = m_productRead.Row(Product);
        it = m_products.insert(Product,
                               {row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    }
    return *it;
}

// Gives the next line number and the next ITEM, not the maxima themselves: with 7 and 5 as the
// highest, the result is 8 and 6. A document without lines gets 1 and 1. The two can differ
// because lines can be reordered or deleted.
QPair<int, int> TSalesDocumentData::MaxLine() const
{
    // Both maxima in one read: the line being posted waits for it.
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT MAX(%3), MAX(ITEM)\nFROM %1\nWHERE %2 AND (%3<>2147483647)")
                  .arg(L1(Kind.LinesTable), LinesWhere(), L1(Kind.LineNumber)));
    q.addBindValue(F(Header, Kind.KeyField)->Value());
    if (!q.exec() || !q.next())
        throw Exception(SqlErrorText(q.lastError()));
    const QVariant n = q.value(0), i = q.value(1);
    return {n.isNull() ? 1 : n.toInt() + 1, i.isNull() ? 1 : i.toInt() + 1};
}

void TSalesDocumentData::OpenRemises(int Product)
{
    Remises->Close();
    qobject_cast<TSQLQuery *>(Remises->DataSet())->ParamByName(QStringLiteral("PX"))->setValue(Product);
    Remises->Open();
}

// Walks the steps that OpenRemises loaded, sorted by QX, and keeps the last one not above
// Quantity. With steps of 5 from 10 and 8 from 50, a quantity of 20 gives 5, exactly 50 gives 8,
// and 4 gives 0. The answer -1 means the product has no steps at all, which callers must keep
// apart from a discount of 0. The current row is restored afterwards.
double TSalesDocumentData::GetDiscount(double Quantity) const
{
    if (!Remises->Active() || Remises->IsEmpty())
        return -1;
    double discount = 0;
    const TBookmark b = Remises->GetBookmark();
    Remises->First();
    while (!Remises->Eof()) {
        if (F(Remises, "QX")->AsFloat() > Quantity)
            break;
        discount = F(Remises, "REMISE")->AsFloat();
        Remises->Next();
    }
    Remises->GotoBookmark(b);
    return discount;
}

// The product of an existing line wins over the one chosen in the entry row; Chosen counts on a
// placeholder, on a comment line or when there is no line.
void TSalesDocumentData::OpenRemisesFor(int Chosen)
{
    const int line = ProductOfLine();
    OpenRemises(line != 0 && line != Placeholder ? line : Chosen);
}

// The steps are counted in units, so the quantity is first multiplied by the pack: 5 packs of 12
// are looked up as 60. An existing line uses the multiplier it was stored with, a new one that of
// the product. OpenRemises must have loaded the right product beforehand, and the -1 of
// GetDiscount passes through.
double TSalesDocumentData::QuantityDiscount(double Quantity, int Chosen, bool Multipliers)
{
    if (Quantity <= 0)
        return 0;
    double factor = 1;
    if (!IsPlaceholder()) {
        factor = ValueOr0(Lines, "MQX");
    } else if (Multipliers && Chosen != 0 && Produits->Active() &&
               Produits->Locate(QStringLiteral("CODE"), Chosen)) {
        // A customer who loads by packs is counted in the product's packs.
        const QVariant loading = customerLoading();
        if (!loading.isNull() && loading.toInt() == 0)
            factor = ValueOr0(Produits, "MQX");
    }
    if (factor == 0)
        factor = 1;
    return GetDiscount(Quantity * factor);
}

// Gives 0 both when there is no line and when the line is a comment, so a caller that must tell
// them apart has to test the dataset too.
int TSalesDocumentData::ProductOfLine() const
{
    return Lines->Active() && !Lines->IsEmpty() ? F(Lines, "PRODUIT")->AsInteger() : 0;
}

bool TSalesDocumentData::IsPlaceholder() const
{
    return ProductOfLine() == Placeholder;
}

bool TSalesDocumentData::IsNewProductRow() const
{
    return IsPlaceholder() && F(Lines, Kind.LineDocument)->AsInteger() == Kind.NewRowDocument;
}

void TSalesDocumentData::RefreshHeader()
{
    if (Header->Active() && !Header->IsEmpty() && Header->State() == dsBrowse)
        RefreshRecordSafe(Header);
}

// Does nothing unless a line is being edited or inserted. An exception on the way leaves before
// CommitAction, so the line, its component lots and the rereads are not committed by halves.
void TSalesDocumentData::PostLine(const QHash<int, int> &ComponentLots)
{
    if (IsPlaceholder() && Lines->State() == dsBrowse)
        return;
    if (Lines->State() != dsEdit && Lines->State() != dsInsert)
        return;
    // The line, and the product and header it changed read back: one transaction for the
    // operator's line instead of three forced writes.
    TActionTransaction action(TDM::SQLConName);
    const int product = F(Lines, "PRODUIT")->AsInteger();
    Lines->Post();
    // The database made the kit's components from its recipe with the line; their lots go in
    // the same transaction, so that no component ever stays moved without its lot.
    if (!ComponentLots.isEmpty()) {
        // Read after the Post, because a new line gets its document and number in BeforePost.
        KitLots::Write(KitLots::SoldKit, F(Lines, Kind.LineDocument)->Value(),
                       F(Lines, Kind.LineNumber)->Value(), ComponentLots);
        for (auto it = ComponentLots.cbegin(); it != ComponentLots.cend(); ++it)
            RefreshProduct(it.key());
    }
    RefreshProduct(product);
    RefreshHeader();
    CommitAction(action);
}

QVariant TSalesDocumentData::customerLoading() const
{
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT TCHARGEMENT\rFROM CLIENTS\rWHERE CODE=?"),
                       {F(Header, "CLIENT")->AsInteger()});
}

QString TSalesDocumentData::ReservationsWarning(int Product, double Quantity, bool Multiplied)
{
    // The stock and reservations as they stand now, not as the product list read them: goods
    // reserved or sold meanwhile on another window or workstation count.
    RefreshProduct(Product);
    // RefreshProduct gives no sign of a missing product, so the row is located again here before
    // its figures are used.
    if (Product == 0 || !Produits->Active() || !Produits->Locate(QStringLiteral("CODE"), Product))
        return {};
    const TField *reserved = Produits->FindField(QStringLiteral("RESERVATION"));
    if (!reserved || F(Produits, "NATURE")->AsInteger() == 0)
        return {};
    // The loading multiplier: the product's pack when the customer loads by packs.
    double L = 1;
    if (Multiplied) {
        const QVariant loading = customerLoading();
        if (!loading.isNull() && loading.toInt() != 1)
            if (const TField *mqx = Produits->FindField(QStringLiteral("MQX")))
                L = mqx->AsFloat() > 0 ? mqx->AsFloat() : 1;
    }
    const double stock = F(Produits, "STOCK")->AsFloat();
    const double reservation = reserved->AsFloat();
    // Only goods promised to someone are at stake: with nothing reserved there is no
    // reservation to honour.
    if (reservation <= 0 || Quantity * L <= stock - reservation)
        return {};
    // The figure is what the stock lacks to serve both the line and the reservations. With a stock
    // of 100, 30 reserved and 7 packs of 12, the line takes 84 where 70 are free, and 84 + 30 -
    // 100 = 14 are missing.
    return QStringLiteral(
               "Attention!\rAprès validation de cette opération, il ne sera peut être pas possible "
               "d'honorer quelques réservations\rVous aurez à approvisionner vos stocks de ") +
           QLocale().toString(Quantity * L + reservation - stock, 'g', 12) +
           QStringLiteral(" unité(s)\rDésirez vous continuer ?");
}

// Leaves Produits on the product it re-read, so a caller that was on another row does not find
// itself there afterwards.
void TSalesDocumentData::RefreshProduct(int Product)
{
    if (Product == 0 || !Produits->Active() || !Produits->Locate(QStringLiteral("CODE"), Product))
        return;
    // The product list is a view without a key of its own: its row is read again by CODE,
    // never by reading the whole list again.
    if (TField *code = Produits->FindField(QStringLiteral("CODE")))
        code->setProviderFlags(code->ProviderFlags() | pfInKey);
    RefreshRecordSafe(Produits);
}

// True for a stored product or comment line of a stored document; placeholders and rows still
// being inserted do not count.
bool TSalesDocumentData::HasLine() const
{
    return Header->Active() && !Header->IsEmpty() && Header->State() != dsInsert && Lines->Active() &&
           !Lines->IsEmpty() && !IsPlaceholder() && Lines->State() != dsInsert;
}

// A kind without a movement field lets any existing line go; otherwise the line must have had
// nothing taken over, a movement of 0.
bool TSalesDocumentData::LineDeletable() const
{
    const TField *moved = Kind.MovementField ? Lines->FindField(L1(Kind.MovementField)) : nullptr;
    return HasLine() && (!moved || moved->AsFloat() == 0);
}

IDocumentLines::TLineNote TSalesDocumentData::LineNote() const
{
    TLineNote note;
    if (!HasLine())
        return note;
    note.Text = F(Lines, Kind.LineNoteField)->AsString();
    if (Kind.LineColourField && !F(Lines, Kind.LineColourField)->IsNull())
        note.Colour = F(Lines, Kind.LineColourField)->AsInteger();
    return note;
}

void TSalesDocumentData::SetLineNote(const TLineNote &Note)
{
    if (!HasLine())
        return;
    // Blankness is judged on the plain text, since a note can hold markup and still show nothing.
    // Such a note is stored as null, while one with words is stored with its formatting as given.
    const bool blank = TDM::StoredTextToPlainText(Note.Text).trimmed().isEmpty();
    if (Lines->State() == dsBrowse)
        Lines->Edit();
    F(Lines, Kind.LineNoteField)->setValue(blank ? QVariant() : QVariant(Note.Text));
    if (Kind.LineColourField)
        F(Lines, Kind.LineColourField)->setValue(Note.Colour.isValid() ? Note.Colour : QVariant());
    PostLine();
}

void TSalesDocumentData::SetLineDesignation(const QString &Text)
{
    if (!HasLine() || !Lines->FindField(QStringLiteral("INFOS")))
        return;
    const QString typed = Text.trimmed();
    // A comment line is its text: blanking it keeps the comment.
    if (typed.isEmpty() && ProductOfLine() == 0)
        return;
    // Typing back the text already shown changes nothing, whether it comes from INFOS or, with
    // INFOS blank, from the product. This spares a write and keeps the line tied to the product's
    // own designation instead of freezing a copy of it.
    const QString infos = F(Lines, "INFOS")->AsString();
    if (typed == infos.trimmed() ||
        (infos.trimmed().isEmpty() && typed == F(Lines, "D")->AsString().trimmed()))
        return;
    if (Lines->State() == dsBrowse)
        Lines->Edit();
    // Null brings the product's designation back, as linesCalcFields shows it when INFOS is blank.
    F(Lines, "INFOS")->setValue(typed.isEmpty() ? QVariant() : QVariant(typed));
    PostLine();
}

// No value means ConfirmLine may go on; an outcome is the question still to be put to the
// operator. Chosen carries the lots, by component, that ConfirmLine later hands to PostLine.
std::optional<TLineOutcome> TSalesDocumentData::kitLots(int Product, int Formula, const TTypedLine &Typed,
                                                        QHash<int, int> &Chosen) const
{
    // Only the notes and the invoices of goods take the kit's components out of the stock.
    if (qstrcmp(Kind.LinesTable, "DETAILBL") != 0 ||
        (ValueOr0(Header, "COMPLEMENT") != 3 && ValueOr0(Header, "DETAIL") != 7))
        return std::nullopt;
    return KitLots::Unanswered(KitLots::Components(Product, Formula, Typed.Depot), Typed.Answers, Chosen);
}

// Moves Produits to the product as it checks it, and ConfirmLine then names the product from that
// row. A lot is asked for when the product is kept by lot, is of NATURE 1, and the document moves
// stock.
bool TSalesDocumentData::choosesLot(int Product) const
{
    if (!Kind.ChoosesLot || !Produits->Active() || !Produits->Locate(QStringLiteral("CODE"), Product))
        return false;
    const TField *byLot = Produits->FindField(QStringLiteral("LOT"));
    // Notes and retail sales move the stock with every line, as the invoices of goods do.
    const int nature = static_cast<int>(ValueOr0(Header, "DETAIL"));
    const bool movesStock = Kind.Complement == 3 || nature == 7 || nature == 9;
    return byLot && byLot->AsInteger() != 0 && F(Produits, "NATURE")->AsInteger() == 1 && movesStock;
}

void TSalesDocumentData::DeleteLine()
{
    if (Header->State() == dsEdit || Header->State() == dsInsert)
        Header->Post();
    if (!Lines->Active() || Lines->IsEmpty() || IsPlaceholder())
        return;
    // What a later document took over stays: only that document can give it back.
    if (!LineDeletable())
        throw Exception(QStringLiteral("Suppression impossible."));
    // The product is noted before the deletion, since the current row is another one afterwards
    // and the stock to re-read is that of the deleted line.
    const int product = ProductOfLine();
    Lines->Delete();
    RefreshProduct(product);
    OpenDetails();
    RefreshHeader();
}

void TSalesDocumentData::DeleteDocument()
{
    if (!Header->Active() || Header->IsEmpty())
        return;
    // A document never saved has nothing in the database: cancelling the insertion is enough, and
    // the lock does not apply to it.
    if (Header->State() == dsInsert) {
        Header->Cancel();
        return;
    }
    if (CanDocument() != LockNone)
        throw Exception(QStringLiteral("Suppression impossible."));
    const QVariant code = F(Header, Kind.KeyField)->Value();
    // Lines and header go together: a refusal of either leaves the document whole.
    try {
        ExecuteInOneTransaction(
            {{QStringLiteral("DELETE FROM %1\nWHERE %2 AND (%3<>2147483647)")
                  .arg(L1(Kind.LinesTable), LinesWhere(), L1(Kind.LineNumber)),
              {code}},
             {QStringLiteral("DELETE FROM %1\nWHERE %2=?").arg(L1(Kind.HeaderTable), L1(Kind.KeyField)),
              {code}}});
    } catch (const Exception &) {
        if (!Kind.DeleteRefused)
            throw;
        throw Exception(QString::fromUtf8(Kind.DeleteRefused));
    }
    const int rec = Header->RecNo();
    Header->Refresh();
    // The list goes back to the place of the deleted document, or to the last row when that place
    // is gone: deleting row 5 of 5 leaves the list on row 4.
    if (rec > 1 && !Header->IsEmpty())
        Header->setRecNo(qMin(rec, Header->RecordCount()));
    OpenDetails();
}

// Expects a header already saved, since its key is the copy's destination. When the procedure
// fails, that header is deleted in a second transaction, the first having been given up, and the
// original exception goes on to the caller.
void TSalesDocumentData::CopyInto(const char *Procedure, int Origine)
{
    const QVariant key = DocumentKey();
    try {
        ExecuteInOneTransaction(
            {{QStringLiteral("EXECUTE PROCEDURE %1(?, ?)").arg(L1(Procedure)), {Origine, key}}});
    } catch (const Exception &) {
        // The document was saved only to receive the copy: it goes with the refusal.
        ExecuteInOneTransaction(
            {{QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(L1(Kind.HeaderTable), L1(Kind.KeyField)),
              {key}}});
        Header->Refresh();
        OpenDetails();
        throw;
    }
    RefreshHeader();
    OpenDetails();
}

void TSalesDocumentData::headerCalcFields(TDataSet *D)
{
    const double notva = F(D, "NOTVA")->AsInteger();
    // NOTVA at 1 cancels the VAT: with MHT 1000, TVA 190 and REMISE 50 the base is 1140, or 950
    // without VAT. After that the kinds part ways: with StampInTotal, NOTIC cancels TIC in the
    // same manner and DEBOURS stays out; without it, TIC counts in full and DEBOURS is added.
    const double base =
        (1 - notva) * F(D, "TVA")->AsFloat() + F(D, "MHT")->AsFloat() - F(D, "REMISE")->AsFloat();
    F(D, "TotalTTC")
        ->setAsFloat(Kind.StampInTotal
                         ? base + (1 - ValueOr0(D, "NOTIC")) * F(D, "TIC")->AsFloat() + ValueOr0(D, "TIMBRE")
                         : base + F(D, "TIC")->AsFloat() + ValueOr0(D, "TIMBRE") + ValueOr0(D, "DEBOURS"));
    if (DM) {
        // A list paints the same few users on every row: each name is read once.
        const int user = F(D, "COMMERCIAL")->AsInteger();
        auto it = m_users.find(user);
        if (it == m_users.end())
            it = m_users.insert(user, DM->NomDuCommercial(user));
        F(D, "EtabliPar")->setAsString(*it);
    }
    const QString pfx = PrefixName(F(D, "PFX")->AsInteger());
    F(D, "PFX_")->setAsString(pfx);
    F(D, "N°")->setAsString(pfx + QLatin1Char(' ') + QLocale().toString(F(D, "NUMERO")->AsInteger()));
    const QString name = m_customers.Text(F(D, "CLIENT")->AsInteger());
    F(D, "Dénomintation")->setAsString(name);
    F(D, "Dénomination")->setAsString(name);
    const QString supp = ComplementSuffix(static_cast<int>(ValueOr0(D, "COMPLEMENT")));
    F(D, "SUPP")->setAsString(supp);
    F(D, "NF")->setAsString(QLocale().toString(F(D, "NUMERO")->AsInteger()) + supp);
    MoreHeaderFields(D);
}

// Three sorts of row share the dataset: a placeholder shows the invitation to type, a comment
// (product 0) shows its own text, and a product line gets its texts, amounts, lot number and
// source. The first two return early and leave the amounts blank.
void TSalesDocumentData::linesCalcFields(TDataSet *D)
{
    const int product = F(D, "PRODUIT")->AsInteger();
    if (product == Placeholder) {
        F(D, "D")->setAsString(QString::fromUtf8(F(D, Kind.LineDocument)->AsInteger() != Kind.NewRowDocument
                                                     ? Kind.CommentRowText
                                                     : Kind.NewLineText));
        return;
    }
    if (product == 0) {
        F(D, "D")->setAsString(F(D, "INFOS")->AsString());
        return;
    }
    const ProductTexts &texts = productTexts(product);
    F(D, "REF")->setAsString(texts.Ref);
    F(D, "REF_O")->setAsString(texts.RefO);
    const QString designation = texts.Designation;
    F(D, "Designation")->setAsString(designation);
    const QString infos = F(D, "INFOS")->AsString();
    F(D, "D")->setAsString(infos.trimmed().isEmpty() ? designation : infos);
    const double puht = F(D, "PUHT")->AsFloat(), tva = F(D, "TVA")->AsFloat();
    // Both amounts are rounded from the unrounded price, not one from the other. Rounding to
    // cents, 3 units at 1.112 with 20 % VAT give 3.34 excluding tax and 4.00 including it, whereas
    // 3.34 x 1.2 would give 4.01.
    const double mht = RoundHalfUp(PriceFactor(), puht * F(D, "QTE")->AsFloat() * F(D, "MPRIX")->AsFloat() *
                                                      F(D, "MQX")->AsFloat());
    F(D, "MHT")->setAsFloat(mht);
    F(D, "PUTTC")->setAsFloat(puht * (1 + tva / 100));
    // As the database counts the line in the document's total: the amount including tax of
    // the units, rounded, so that the total is the sum of the lines shown.
    F(D, "MTTC")->setAsFloat(
        RoundHalfUp(PriceFactor(), puht * F(D, "QTE")->AsFloat() * F(D, "MPRIX")->AsFloat() *
                                       F(D, "MQX")->AsFloat() * (1 + tva / 100)));
    if (ValueOr0(D, "LOT") != 0)
        F(D, "NUMERO")->setAsString(LotNumber(product, F(D, "LOT")->AsInteger()));
    if (!D->FindField(QStringLiteral("DOCUMENT")))
        return; // lines that never come from another document
    // The sign of LINE tells the source: above 0 a document labelled by Kind.SourceLabel, below 0
    // a customer order, and 0 leaves the source blank.
    const int line = F(D, "LINE")->AsInteger();
    if (line > 0)
        F(D, "DocOriginal")
            ->setAsString(QString::fromUtf8(Kind.SourceLabel) + BLRef(F(D, "DOCUMENT")->AsInteger()));
    else if (line < 0)
        F(D, "DocOriginal")->setAsString(QStringLiteral("BCC. N° ") + BCCRef(F(D, "DOCUMENT")->AsInteger()));
}

void TSalesDocumentData::produitsCalcFields(TDataSet *D)
{
    const double stock = F(D, "STOCK")->AsFloat();
    F(D, "DISPONIBLE")->setAsFloat(stock - ValueOr0(D, "QTE_EXT"));
    // Splits the stock into full packs and loose units: 50 in packs of 12 gives QC 4 and QCU 2.
    // Truncating towards zero keeps both parts of the same sign when the stock is negative, -50
    // giving -4 and -2. Without a multiplier both fields stay blank.
    const double mqx = ValueOr0(D, "MQX");
    if (mqx == 1) {
        F(D, "QC")->setAsFloat(stock);
        F(D, "QCU")->setAsFloat(0);
    } else if (mqx != 0) {
        const double qc = std::trunc(stock / mqx);
        F(D, "QC")->setAsFloat(qc);
        F(D, "QCU")->setAsFloat(stock - qc * mqx);
    }
}

// ---- Confirming a typed line ------------------------------------------------------------

QString TSalesDocumentData::CustomerRefusal() const
{
    // A null customer and customer 0 both mean that none was chosen; ConfirmLine relies on the
    // latter to send the operator back to the header.
    const TField *client = F(Header, "CLIENT");
    if (client->IsNull() || client->AsInteger() == 0)
        return QStringLiteral(
            "Vous devez renseigner le bénificiaire du présent document avant de pouvoir poursuivre");
    if (IsClientBlocked(client->AsInteger()))
        return QStringLiteral("Il n'est pas possible d'établir ce document pour ce client.");
    return {};
}

void TSalesDocumentData::CheckCustomer() const
{
    if (const QString refusal = CustomerRefusal(); !refusal.isEmpty())
        throw Exception(refusal);
}

// Checks a typed line and writes it, or returns the question that stands in the way. It is meant
// to be called again with the answer placed in T.Answers: each call starts from the top and passes
// the questions already answered. The line itself is written at the very end, so a refusal or a
// question leaves the lines as they were, but the header may already have been saved by then.
TLineOutcome TSalesDocumentData::ConfirmLine(TTypedLine &T)
{
    const TLineAnswers &A = T.Answers;
    // "Aux bons de livraison": the customer's required fields are checked.
    if (Kind.CustomerFieldsOption >= 0 && OptTypeGest[Kind.CustomerFieldsOption] &&
        !F(Header, "CLIENT")->IsNull())
        TDM::CheckClientFields(F(Header, "CLIENT")->AsInteger());
    // With the cursor on a stored line that line is corrected, and T.Product is ignored; on a
    // placeholder or in an empty document a new line is made.
    const bool existing = !IsPlaceholder() && Lines->Active() && !Lines->IsEmpty();
    int product = existing ? ProductOfLine() : T.Product;
    const QString freeText = T.FreeText.trimmed();
    const bool freeLine = !existing && product == 0 && !freeText.isEmpty();
    // Only lines of documents made from others carry their source (DETAILBL).
    const bool links = Lines->FindField(QStringLiteral("DOCUMENT")) != nullptr;
    double R = T.Discount, Q = T.Quantity;
    if (const QString refusal = CustomerRefusal(); !refusal.isEmpty())
        return TLineOutcome::refused(refusal, F(Header, "CLIENT")->AsInteger() == 0 ? TLineField::Header
                                                                                    : TLineField::None);
    if (!existing && product == 0 && !freeLine)
        return TLineOutcome::unchanged();
    if (Q <= 0)
        return TLineOutcome::refused({}, TLineField::Quantity);
    if (const QString refusal = LineQuantityRefusal(Q); !refusal.isEmpty())
        return TLineOutcome::refused(refusal, TLineField::Quantity);
    // A discount below nothing would raise the price the customer was quoted.
    if (R < 0)
        return TLineOutcome::refused(DiscountRateRefusal(R), TLineField::Discount);
    double M = 1, Tx = 0;
    int K = 0;
    // A stored line keeps the multiplier, tax and kind of discount it was written with, even if
    // the product's have changed since; a new line takes them from the product.
    if (existing) {
        M = F(Lines, "MPRIX")->AsFloat();
        Tx = F(Lines, "UTIC")->AsFloat() * F(Lines, "TIC")->AsFloat();
        K = F(Lines, "TREMISE")->AsInteger();
        if (Produits->Active())
            Produits->Locate(QStringLiteral("CODE"), product);
    } else if (!freeLine) {
        if (!Produits->Active() || !Produits->Locate(QStringLiteral("CODE"), product))
            return TLineOutcome::refused(QStringLiteral("Produit introuvable."), TLineField::Product);
        if (TField *mpx = Produits->FindField(QStringLiteral("MPX")))
            M = mpx->AsFloat();
        Tx = F(Produits, "TIC")->AsFloat();
        K = F(Produits, "TREMISE")->AsInteger();
        const TField *detailField = Header->FindField(QStringLiteral("DETAIL"));
        const int detail = detailField ? detailField->AsInteger() : -1;
        // The right forbids typing products straight into a note of DETAIL 0 or 1; a line that
        // comes from another document carries its number in T.Document and passes.
        if (T.Document == 0 && RightBit(Rights::NoDirectLines) && (detail == 0 || detail == 1))
            return TLineOutcome::refused(QStringLiteral(
                "La saisie directe des produits dans le présent BL est interdite par votre administrateur\r"
                "Insérer les articles (produits) depuis l'onglet \"Commandes en instance\""));
    }
    if (M == 0)
        M = 1;
    // N is the price of the pack excluding tax and U that of one unit: N 120 with M 12 gives U 10.
    // The minimum price is compared with N, while the line stores U.
    const double N = SalesPricing::NetPackPrice(T.Price, M, Tx, T.Vat, T.Ttc);
    double U = N / M;
    const int factor = PriceFactor();
    // A price typed excluding tax is kept at the price decimals. One known including tax, or
    // carried whole from the proposal, the line or an order, is kept whole: its units then cost
    // exactly n times the price including tax, as the totals of the database count them.
    const bool whole = T.WholePrice || T.Ttc;
    const auto stored = [&](double Unit) { return whole ? Unit : RoundHalfUp(factor, Unit); };
    // A line still holding values a refused save left pending is written again, not taken as
    // unchanged.
    if (existing && Lines->UpdateStatus() == usUnmodified &&
        std::abs(stored(U) - F(Lines, "PUHT")->AsFloat()) < 1e-9 && Q == F(Lines, "QTE")->AsFloat() &&
        R == F(Lines, "REMISE")->AsFloat() && (!T.VatShown || T.Vat == F(Lines, "TVA")->AsFloat()))
        return TLineOutcome::unchanged();

    // The typed price is tested along with the unit price, since dividing by the multiplier can
    // make a huge typed price look small.
    if (const QString refusal = LinePriceRefusal(std::max(std::abs(U), std::abs(T.Price)));
        !refusal.isEmpty())
        return TLineOutcome::refused(refusal, TLineField::Price);

    // The header has to be stored first, because BeforePost of the lines copies its key into a new
    // line. The refusals above come before this point so that they do not create a document.
    PostHeader(T.Numero);
    if (U < 0)
        return TLineOutcome::refused(QStringLiteral("Prix négatif"), TLineField::Price);
    if (product != 0) {
        const int customer = F(Header, "CLIENT")->AsInteger(), tariff = F(Header, "PRIX")->AsInteger();
        // The price read is kept in T from one call to the next, so questions and answers do not
        // read it again. Another customer, product or tariff makes it stale.
        if (!T.PriceRead || T.PriceRead->Customer != customer || T.PriceRead->Product != product ||
            T.PriceRead->Tariff != tariff) {
            TPriceRead read{customer, product, tariff, {}};
            GetPrice(customer, product, tariff, read.Price);
            T.PriceRead = read;
        }
    }
    if (product != 0 && N < T.PriceRead->Price.PrixMin) {
        if (OptTypeGest[Gest::ForbidBelowMinimumPrice])
            return TLineOutcome::refused(QStringLiteral(
                "Vous n'êtes pas autorisé à affecter un prix inférieur au prix minimal autorisé."));
        // The answer has three states: absent asks the question, no sends the operator back to the
        // price, yes goes on.
        if (!A.BelowMinimum)
            return TLineOutcome::ask(TLineOutcome::BelowMinimum,
                                     QStringLiteral("Le prix que vous avez introduit est inférieur au prix "
                                                    "minimal autorisé.\rDésirez-vous continuer ?"));
        if (!*A.BelowMinimum)
            return TLineOutcome::declined(TLineField::Price);
    } else if (const std::optional<TLineOutcome> zero = TLineOutcome::zeroPrice(stored(U), A)) {
        // A price that the price decimals turn into nothing is a zero price all the same.
        return *zero;
    }
    // A percentage is the same with or without tax, but a discount of kind 1 is an amount per unit
    // and has to be brought to the same footing as the price.
    if (K == 1)
        R = SalesPricing::NetDiscount(R, T.Vat, T.Ttc);

    bool found = false;
    int nomenclature = 0;
    // Looks for a line with the same product and, where lines keep their source, the same source;
    // lines of quantity 0 are passed over. When one is found the cursor stays on it, and the Edit
    // further down writes to that line. Answer 1 adds the quantities, answer 4 puts the typed
    // values in place of the line's, and any other declines. The ways out without a match to write
    // to restore the cursor.
    if (!existing && !freeLine && !SkipDuplicateLineDialog) {
        const TBookmark here = Lines->GetBookmark();
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            if (F(Lines, "PRODUIT")->AsInteger() == product &&
                (!links || (F(Lines, "DOCUMENT")->AsInteger() == T.Document &&
                            F(Lines, "LINE")->AsInteger() == T.LineBC)) &&
                F(Lines, "QTE")->AsFloat() != 0) {
                found = true;
                break;
            }
        }
        if (found && (!A.Duplicate || (*A.Duplicate != 1 && *A.Duplicate != 4))) {
            Lines->GotoBookmark(here);
            return A.Duplicate ? TLineOutcome::declined() : TLineOutcome::ask(TLineOutcome::Duplicate);
        }
        if (found && *A.Duplicate == 1) {
            // "Ajouter aux quantités": the quantities weigh both prices.
            U = SalesPricing::MergedUnitPrice(Q, U, F(Lines, "QTE")->AsFloat(), F(Lines, "PUHT")->AsFloat());
            Q += F(Lines, "QTE")->AsFloat();
            // The line merged is one line all the same.
            if (const QString refusal = LineQuantityRefusal(Q); !refusal.isEmpty()) {
                Lines->GotoBookmark(here);
                return TLineOutcome::refused(refusal, TLineField::Quantity);
            }
        }
        if (!found)
            Lines->GotoBookmark(here);
    }
    if (!existing && !found && !freeLine && Lines->FindField(QStringLiteral("NOMENCLATURE")) &&
        IsKit(product)) {
        // The formula is asked before the lots, since the components whose lots are needed depend
        // on it.
        if (!A.Formula)
            return TLineOutcome::ask(TLineOutcome::Formula, {}, product);
        nomenclature = *A.Formula;
    }
    QHash<int, int> componentLots;
    if (!existing && !found && !freeLine && Lines->FindField(QStringLiteral("NOMENCLATURE")) &&
        IsKit(product)) {
        if (std::optional<TLineOutcome> ask = kitLots(product, nomenclature, T, componentLots))
            return *ask;
    }

    int lot = T.Lot;
    if (!existing && !found && !freeLine && T.Lot == 0 && choosesLot(product)) {
        if (!A.Lot) {
            TLineOutcome ask = TLineOutcome::ask(TLineOutcome::StockLot, {}, product);
            ask.LotRequest.iProduit = product;
            ask.LotRequest.iTiers = T.Depot;
            ask.LotRequest.iVente = true;
            // Named, as a kit's component is: the operator sees whose lot he chooses.
            ask.LotRequest.Subject = QStringLiteral("« %1 » : %2")
                                         .arg(F(Produits, "REF")->AsString(), F(Produits, "D")->AsString());
            if (T.Multipliers == 1)
                if (const TField *mqx = Produits->FindField(QStringLiteral("MQX")); mqx && mqx->AsFloat() > 0)
                    ask.LotRequest.MX = mqx->AsFloat();
            return ask;
        }
        // The lot limits the quantity. With a lot of 8, a typed 10 becomes 8 and a typed 5 stays
        // 5, unless the operator took the whole lot, which makes it 8. A QteLot of 0 sets no
        // limit.
        lot = A.Lot->eLot;
        if (A.Lot->AllLot)
            Q = A.Lot->QteLot;
        // No more than the lot holds leaves it.
        if (A.Lot->QteLot > 0 && A.Lot->QteLot <= Q)
            Q = A.Lot->QteLot;
    }

    if (product != 0) {
        // What the line adds to the note, with its multipliers as the database will store them.
        double mqx = 1;
        if (existing || found)
            mqx = F(Lines, "MQX")->AsFloat();
        else if (T.Multipliers == 1)
            if (const TField *m = Produits->FindField(QStringLiteral("MQX")); m && m->AsFloat() > 0)
                mqx = m->AsFloat();
        double added = LineTotalWithTax(stored(U), Q, M, mqx, R, K, T.Vat, Tx);
        // A corrected or merged line is already in the note's total, so its former amount is taken
        // off: going from 100 to 130 adds 30 to what the customer owes, not 130.
        if (existing || found)
            added -= LineTotalWithTax(F(Lines, "PUHT")->AsFloat(), F(Lines, "QTE")->AsFloat(),
                                      F(Lines, "MPRIX")->AsFloat(), F(Lines, "MQX")->AsFloat(),
                                      F(Lines, "REMISE")->AsFloat(), K, F(Lines, "TVA")->AsFloat(), Tx);
        if (const QString refusal = CreditLimitRefusal(added); !refusal.isEmpty())
            return TLineOutcome::refused(refusal, TLineField::Quantity);
    }

    // Goods taken from another document raise no warning, nor do corrections of a stored line. The
    // operator's agreement is looked up by the text of the warning.
    if (!existing && !found && !freeLine && Kind.WarnsOfReservations && T.Document < 1)
        if (const QString warning = ReservationsWarning(product, Q, T.Multipliers == 1);
            !warning.isEmpty() && !A.agreed(warning))
            return TLineOutcome::ask(TLineOutcome::YesNo, warning);

    // From here on nothing is asked any more. The current row is the one to change: the stored
    // line, or the duplicate on which the search stopped.
    if (existing || found) {
        Lines->Edit();
    } else {
        Lines->Append();
        F(Lines, "PRODUIT")->setAsInteger(product);
        SetIfPresent(Lines, "LOT", lot);
        SetIfPresent(Lines, "NOMENCLATURE", nomenclature);
        // A negative Multipliers means it was not given, and MQX is left as the appended row has
        // it.
        if (T.Multipliers >= 0)
            F(Lines, "MQX")->setAsInteger(T.Multipliers);
        if (links) {
            F(Lines, "LINE")->setAsInteger(T.LineBC);
            F(Lines, "DOCUMENT")->setAsInteger(T.Document);
            if (T.Depot != 0)
                F(Lines, "ORIGINE")->setAsInteger(T.Depot);
        }
        if (freeLine)
            F(Lines, "INFOS")->setAsString(freeText);
    }
    if (T.VatShown)
        F(Lines, "TVA")->setAsFloat(T.Vat);
    F(Lines, "REMISE")->setAsFloat(R);
    F(Lines, "QTE")->setAsFloat(Q);
    F(Lines, "PUHT")->setAsFloat(stored(U));
    PostLine(componentLots);
    return TLineOutcome::written();
}

// The database's way of counting a line, with a multiplier of 0 taken as 1. 2 packs of 12 at 10
// make 24 units and 240; 5 % off, or 0.5 per unit with kind 1, takes off 12; 20 % VAT makes
// 273.60; a tax of 0.5 per unit adds 12, for 285.60. That tax bears neither discount nor VAT.
double TSalesDocumentData::LineTotalWithTax(double Unit, double Quantity, double PriceMultiplier,
                                            double QuantityMultiplier, double Discount, int DiscountKind,
                                            double Vat, double Tax)
{
    const double units = Quantity * (PriceMultiplier == 0 ? 1 : PriceMultiplier) *
                         (QuantityMultiplier == 0 ? 1 : QuantityMultiplier);
    const double gross = Unit * units;
    const double off = DiscountKind == 1 ? Discount * units : gross * Discount / 100;
    return (gross - off) * (1 + Vat / 100) + Tax * units;
}

QString TSalesDocumentData::CreditLimitRefusal(double Added) const
{
    // An ordinary note reaches the customer's account only once invoiced: the goods leave before
    // his debt grows, so the limit is held here. Retail notes and invoices count in his account
    // at once, and the database holds them to it.
    if (Added <= 0 || Kind.Complement != 3 || ValueOr0(Header, "DETAIL") != 0)
        return {};
    const int customer = static_cast<int>(ValueOr0(Header, "CLIENT"));
    if (customer == 0 || customer == Placeholder)
        return {};
    const QVariant limit =
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT SOLDEMAX FROM CLIENTS WHERE CODE=?"), {customer});
    // A null or negative limit means no limit, whereas 0 is a real one and refuses any debt.
    if (limit.isNull() || limit.toDouble() < 0)
        return {};
    const double projected = ClientBalance(customer) + ValueOr0(Header, "TotalTTC") + Added;
    // The half cent absorbs floating-point drift. With a limit of 1000, a balance of 700 and a
    // note of 200, a line of 100 passes and one of 100.01 is refused.
    if (projected <= limit.toDouble() + 0.005)
        return {};
    const QLocale french(QLocale::French);
    const auto money = [&french](double V) {
        // The French locale groups digits with a no-break space, narrow or plain according to the
        // Qt version; both become ordinary spaces for the message.
        return french.toString(V, 'f', 2)
            .replace(QChar(0x202F), QLatin1Char(' '))
            .replace(QChar(0xA0), QLatin1Char(' '));
    };
    return QStringLiteral("Créance maximale autorisée atteinte.\rCréance maximale autorisée : %1\r"
                          "Solde prévisionnel avec cette ligne : %2")
        .arg(money(limit.toDouble()), money(projected));
}

// ---- Operations over every line ---------------------------------------------------------

double TSalesDocumentData::DiscountRate(double Answer) const
{
    // The operator's answer has two meanings by its sign: -5 is a rate of 5 %, while 50 is an
    // amount, which on a document of 1000 gives 5 %. An amount that reaches the whole document
    // gives -1, which is no valid rate and has to be tested by the caller.
    if (Answer < 0)
        return -Answer;
    const double mht = F(Header, "MHT")->AsFloat();
    if (mht <= Answer)
        return -1;
    return Answer * 100 / mht;
}

namespace
{

// Runs Change on each line Take accepts, posting each before the next one is taken; the
// first refusal stops the loop (the lines already posted keep their values) and gives the
// refused line back as it was stored: left in edit, every move would ask the folder again.
template <typename Take, typename Change>
void ForEachLine(TqoDataSet *Lines, Take take, Change change, bool StopAtPlaceholder = false)
{
    // The screen is held still while the cursor runs through the lines. Change must leave ITEM,
    // the line number and the document alone: the loop follows the order they give, and a row that
    // moved could be skipped or met twice.
    const TControlsHeld held(Lines);
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        const int product = Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (product == TSalesDocumentData::Placeholder) {
            if (StopAtPlaceholder)
                break;
            // Placeholders have no values of their own, and editing one would turn it into a line.
            continue;
        }
        if (!take(product))
            continue;
        Lines->Edit();
        try {
            change();
            Lines->Post();
        } catch (...) {
            Lines->Cancel();
            throw;
        }
    }
}

} // namespace

void TSalesDocumentData::SpreadDiscount(double Rate)
{
    // A percentage above the whole would make every line's amount negative.
    if (const QString why = DiscountRateRefusal(Rate); !why.isEmpty())
        throw Exception(why);
    ForEachLine(
        Lines, [](int product) { return product != 0; },
        [this, Rate] {
            // A discount per unit is counted by the folder over the priced units (quantity x
            // price multiplier x quantity multiplier), as the line's price is: the multiplier is
            // already there, taking it in here too would count it twice.
            const double remise =
                F(Lines, "TREMISE")->AsInteger() == 1 ? F(Lines, "PUHT")->AsFloat() * Rate / 100 : Rate;
            F(Lines, "REMISE")->setAsFloat(remise);
        });
    RefreshHeader();
}

void TSalesDocumentData::SpreadDiscountAmount(double Amount)
{
    // The discount is the amount typed, to the cent: each line's share is worked out as the
    // database rounds it, not as a rate that its rounding line by line would drift from.
    const auto taken = [](int product) { return product != 0 && product != TSalesDocumentData::Placeholder; };
    QList<ShownLine> shown;
    {
        const TControlsHeld held(Lines);
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            if (!taken(F(Lines, "PRODUIT")->AsInteger()))
                continue;
            shown << ShownLineOf(Lines);
        }
    }
    // The leading :: calls the free function, which works out one share for each line shown, and
    // not the member of the same name that takes a rate. An empty list means there is nothing to
    // spread.
    const QList<double> remise = ::SpreadDiscount(shown, Amount, PriceFactor());
    if (remise.isEmpty())
        return;
    // The shares are matched to the lines by position, so this pass must accept the same lines in
    // the same order as the one that gathered them: both use taken and the dataset's index.
    int i = 0;
    ForEachLine(Lines, taken, [this, &remise, &i] { F(Lines, "REMISE")->setAsFloat(remise.value(i++)); });
    RefreshHeader();
}

void TSalesDocumentData::ChangePrices(double Rate)
{
    const int factor = PriceFactor();
    ForEachLine(
        Lines, [](int) { return true; },
        [this, Rate, factor] {
            // Rate is a signed percentage of the present price: 10 takes 50 to 55 and -10 takes it
            // to 45. Applied twice, it compounds.
            F(Lines, "PUHT")->setAsFloat(RoundHalfUp(factor, F(Lines, "PUHT")->AsFloat() * (1 + Rate / 100)));
        },
        true);
    RefreshHeader();
}

void TSalesDocumentData::ApplyMargin(double Margin)
{
    const int factor = PriceFactor();
    const QDate day = F(Header, "OPDATE")->AsDateTime().date();
    const QVariant code = F(Header, Kind.KeyField)->Value();
    ForEachLine(
        Lines,
        [this](int product) {
            const TField *kit = Lines->FindField(QStringLiteral("NOMENCLATURE"));
            // Comments have no cost. Where the lines have a NOMENCLATURE column, a line whose
            // value is null there is left at its price, while 0 marks an ordinary product.
            return product != 0 && (!kit || !kit->IsNull());
        },
        [&] {
            const int product = F(Lines, "PRODUIT")->AsInteger();
            double cost = 0;
            // A kit costs what its components cost on the document's date: 2 at 3 and 1 at 4 make
            // 10, and a margin of 25 brings the price to 12.50. Another product is costed by its
            // own lot, 0 standing for none.
            if (ValueOr0(Lines, "NOMENCLATURE") != 0) {
                QSqlQuery q(ConnectionByName(TDM::SQLConName));
                q.prepare(QStringLiteral("SELECT PRODUIT, QTE\nFROM KITBL\nWHERE (BL=?) AND (NAUTO=?)"));
                q.addBindValue(code);
                q.addBindValue(F(Lines, "NAUTO")->Value());
                if (!q.exec())
                    throw Exception(SqlErrorText(q.lastError()));
                while (q.next())
                    cost += CmupAtDate(q.value(0).toInt(), 0, day) * q.value(1).toDouble();
            } else {
                cost = CmupAtDate(product, static_cast<int>(ValueOr0(Lines, "LOT")), day);
            }
            F(Lines, "PUHT")->setAsFloat(RoundHalfUp(factor, cost * (1 + Margin / 100)));
        });
    OpenDetails();
    RefreshHeader();
}

// The movements are read from the database, not from the dataset, whose rows may be older. A kind
// without a movement field selects 0, so its lines never count as moved. The refusal needs a
// locked document and, besides, either no product line or one already taken over.
void TSalesDocumentData::CheckLinesMayChange() const
{
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT %1\nFROM %2\nWHERE %3 AND (PRODUIT<>0)")
                  .arg(Kind.MovementField ? L1(Kind.MovementField) : QStringLiteral("0"), L1(Kind.LinesTable),
                       LinesWhere()));
    q.addBindValue(F(Header, Kind.KeyField)->Value());
    if (!q.exec())
        throw Exception(SqlErrorText(q.lastError()));
    int rows = 0;
    bool moved = false;
    while (q.next()) {
        ++rows;
        if (q.value(0).toDouble() != 0)
            moved = true;
    }
    if ((rows == 0 || moved) && CanDocument() != LockNone)
        throw Exception(QStringLiteral("Modification impossible."));
}

void TSalesDocumentData::InsertComment(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return;
    Lines->Insert();
    // Product 0 is what makes the line a comment; its price and discount are null rather than 0,
    // so that no amount is shown for it.
    F(Lines, "PRODUIT")->setAsInteger(0);
    F(Lines, "PUHT")->setValue(QVariant());
    F(Lines, "REMISE")->setValue(QVariant());
    F(Lines, "INFOS")->setAsString(Text);
    Lines->Post();
    Lines->Next();
}

// Swaps the ITEM of the line with that of its neighbour, Direction being -1 for up and 1 for down.
// With ITEM 3 moved down past 4, the neighbour takes 3, then the line takes 4. Line numbers do not
// change, which is how the line is found again.
void TSalesDocumentData::MoveLine(int Direction)
{
    if (!Lines->Active() || Lines->IsEmpty() || IsPlaceholder())
        return;
    const QVariant nauto = F(Lines, Kind.LineNumber)->Value();
    const QVariant item = F(Lines, "ITEM")->Value();
    if (Direction < 0 ? Lines->RecNo() <= 1 : false)
        return;
    Lines->MoveBy(Direction);
    const QString number = L1(Kind.LineNumber);
    const QString key = L1(Kind.LineDocument) + QLatin1Char(';') + number;
    // Either the neighbour is a placeholder, which must stay last, or the cursor could not move:
    // there is nothing to swap with, and the cursor goes back to the line.
    if (IsPlaceholder() || F(Lines, Kind.LineNumber)->Value() == nauto) {
        Lines->Locate(number, nauto);
        return;
    }
    const QVariant otherItem = F(Lines, "ITEM")->Value();
    Lines->Edit();
    F(Lines, "ITEM")->setValue(item);
    Lines->Post();
    // ITEM is part of the sort order, so the post may have moved the rows: the line is found again
    // by its key instead of by its position.
    Lines->Locate(key, QVariantList{F(Header, Kind.KeyField)->Value(), nauto});
    Lines->Edit();
    F(Lines, "ITEM")->setValue(otherItem);
    Lines->Post();
    Lines->Locate(key, QVariantList{F(Header, Kind.KeyField)->Value(), nauto});
}

// Runs prepared statements that bring lines into this document. It must be stored and unlocked
// beforehand, because the statements go to the database directly and do not pass through the
// BeforePost of the lines.
void TSalesDocumentData::TakeLines(const QList<TBoundStatement> &Work)
{
    if (DocumentKey().isNull() || Header->State() == dsInsert)
        throw Exception(QStringLiteral("Insertion impossible."));
    if (const int reason = CanDocument(); reason != LockNone)
        throw Exception(EditLockMessage(reason));
    if (Work.isEmpty())
        return;
    // The destructor re-reads the lines and the header on the way out, whether the transaction
    // succeeded or threw, so the screen shows what the database holds. It is set up after the
    // checks, which therefore leave without a reread.
    struct Reread {
        TSalesDocumentData *Frame;
        ~Reread()
        {
            Frame->OpenDetails();
            Frame->RefreshHeader();
        }
    } reread{this};
    ExecuteInOneTransaction(Work);
}
