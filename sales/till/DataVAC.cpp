#include "sales/till/DataVAC.h"
#include "core/datamodule/Routines.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/KitLots.h"
#include "sales/till/TillRules.h"
#include "platform/data/Statements.h"

#include <QDateTime>
#include <QLocale>

namespace
{
constexpr int NoneKey = 2147483647;

TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

bool Editing(TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

// A posted line is calculated again when it is read back: the calculated fields of the new line
// are left alone while the ring sets its fields one by one.
class CalcFieldsHeld
{
public:
    explicit CalcFieldsHeld(TDataSet *D) : m_set(D), m_was(D->AutoCalcFields) { D->AutoCalcFields = false; }
    ~CalcFieldsHeld() { m_set->AutoCalcFields = m_was; }
    CalcFieldsHeld(const CalcFieldsHeld &) = delete;
    CalcFieldsHeld &operator=(const CalcFieldsHeld &) = delete;

private:
    TDataSet *m_set;
    bool m_was;
};

} // namespace

TVACData::TVACData(QObject *owner) : TDataFrame(owner)
{
    setObjectName(QStringLiteral("Data"));
    const auto query = [this](const char *name, const QString &sql, const QString &conn = TDM::SQLConName) {
        auto *q = new TSQLQuery(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setConnectionName(conn);
        q->setSQL(sql);
        return q;
    };
    const auto simple = [this](const char *name, const QString &sql, const QString &conn = TDM::SQLConName) {
        auto *d = new TSimpleDataSet(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setConnectionName(conn);
        d->setCommandText(sql);
        return d;
    };
    const auto source = [this](const char *name, TDataSet *d) {
        auto *s = new TDataSource(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setDataSet(d);
        return s;
    };
    const auto memory = [this](const char *name) {
        auto *d = new TClientDataSet(this);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };

    // The header: a clash of key or number is repaired by a new key or the next number.
    Triplet vc =
        AddDataSet(QStringLiteral("VC"), QStringLiteral("SELECT *\rFROM BL\rWHERE (CODE=-2147483648)"),
                   TDM::ppRandomKeys, false, false);
    QVC = vc.Query;
    VC = vc.Data;
    dsVC = vc.Source;
    Triplet lines =
        AddDataSet(QStringLiteral("Lines"), QStringLiteral("SELECT *\rFROM DETAILBL\rWHERE (BL=:BL)"),
                   TDM::ppIncrementedKeys, false, true);
    QLines = lines.Query;
    Lines = lines.Data;
    dsD_VC = lines.Source;
    dsD_VC->setObjectName(QStringLiteral("dsD_VC"));

    Prix = simple("Prix", PrixSql(QStringLiteral("REF"), false));
    Prix->setPacketRecords(200);
    dsPrix = source("dsPrix", Prix);
    // Order lines are numbered by LINE; the till reads it as the line's NAUTO. Every product an
    // order may hold is listed: a kit is rung up from here as when it is typed.
    DBCC = simple(
        "DBCC", QStringLiteral(
                    "SELECT C.REF, C.D, A.LINE AS NAUTO, A.PRODUIT, (A.QTE-A.LIV) AS QTE, A.PUHT, \r\n       "
                    "        B.OPDATE, B.CODE, B.REFBON, B.DATEBON, C.LOT, C.STOCK\r\n\r\nFROM "
                    "DETAILSBCC A, BCC B, PRODUITS C\r\nWHERE (B.CANCELED=0)\r\nAND   "
                    "(A.BC=B.CODE)\r\nAND   (A.QTE-A.LIV>0)\r\nAND   (A.PRODUIT=C.CODE)\r\nAND   "
                    "(B.CLIENT=:CLIENT)\r\nAND   (C.NATURE IN (0, 1, 2, 3, 4, 5))"));
    dsDetailsBCC = source("dsDetailsBCC", DBCC);
    Stocks = simple("Stocks", QStringLiteral("SELECT REF, D, STOCK, STOCKMIN\r\nFROM PRODUITS\r\nWHERE "
                                             "(STOCKMIN>=STOCK)\r\nAND (STOCKMIN<>0)"));
    Stocks->setPacketRecords(200);
    dsStocks = source("dsStocks", Stocks);
    Instances = memory("Instances");
    Codes = memory("Codes");
    Kitchen = memory("Kitchen");

    Cuisine =
        simple("Cuisine", QStringLiteral("SELECT CODE, LIBELLE\rFROM GC\rWHERE NATURE=38"), TDM::I3CName);
    PX = simple(
        "PX",
        QStringLiteral("SELECT CODE,\r       PRINTON,\r       JUMELABLE\rFROM PRODUITS\rWHERE NATURE IN "
                       "(0, 1, 2, 3, 4, 5, 10)"),
        TDM::I3CName);
    PX->setPacketRecords(500);
    // The limit is the NAUTO of the ticket's last line (KitchenSlips).
    SelectedKitchen =
        query("SelectedKitchen",
              QStringLiteral("SELECT DISTINCT B.PRINTON\rFROM DETAILBL A\rJOIN PRODUITS B ON  "
                             "(B.CODE=A.PRODUIT)\r                AND (B.PRINTON IS NOT NULL)\rWHERE "
                             "(A.BL=:BL)\rAND   (A.NAUTO<=:LASTLINE)\rAND   "
                             "(COALESCE(A.PRINTED, 0)=0)"),
              TDM::I3CName);

    // Deleting a room or a menu page is stored at once.
    Salles = AddDataSet(QStringLiteral("Salles"), QStringLiteral("SELECT *\rFROM SALLES"), TDM::ppRandomKeys,
                        false, true)
                 .Data;
    Tables = AddDataSet(QStringLiteral("Tables"), QStringLiteral("SELECT *\rFROM TABLES"), TDM::ppRandomKeys,
                        false, false)
                 .Data;
    Menu = AddDataSet(QStringLiteral("Menu"), QStringLiteral("SELECT *\rFROM MENU"), TDM::ppRandomKeys, false,
                      true)
               .Data;
    Etiquettes = AddDataSet(QStringLiteral("Etiquettes"), QStringLiteral("SELECT *\rFROM MENUELEMENTS"),
                            TDM::ppRandomKeys, false, false)
                     .Data;
    Images = query("Images", QStringLiteral("SELECT IMAGE\rFROM IMAGES\rWHERE (PRODUIT=:PRODUIT)"));

    declareFields();
}

TVACData::~TVACData() = default;

void TVACData::declareFields()
{
    const auto calc = [](TDataSet *d, const char *name, TFieldType type, int size = 0) {
        TField *f = d->AddField(QString::fromLatin1(name), type, size, fkCalculated);
        return f;
    };
    calc(VC, "TotalTTC", ftFloat);
    calc(VC, "EtabliPar", ftString, 100);
    calc(VC, "Table", ftString, 100);
    calc(VC, "Denomination", ftString, 100);
    VC->OnCalcFields = [this](TDataSet *d) { VCCalcFields(d); };
    WireEditLock(VC, [this] {
        // A ring checks the lock once, before it stores the ticket.
        const int reason = m_lockChecked ? 0 : CanBL();
        return reason == 3 ? 0 : reason;
    });
    VC->OnNewRecord = [this](TDataSet *d) {
        F(d, "COMPLEMENT")->setAsInteger(3);
        F(d, "COMMERCIAL")->setAsInteger(UserCode);
        F(d, "NOTVA")->setAsInteger(0);
        F(d, "PRINTED")->setAsInteger(0);
        F(d, "CLIENT")->setValue(DefaultClient.isNull() ? QVariant(NoneKey) : DefaultClient);
        if (!DefaultMP.isNull())
            F(d, "MP")->setValue(DefaultMP);
        if (!DefaultDetail.isNull())
            F(d, "DETAIL")->setValue(DefaultDetail);
        F(d, "PRIX")->setValue(DefaultPrix.isNull() ? QVariant(1) : DefaultPrix);
    };

    calc(Lines, "REF", ftString, 100)->setDisplayLabel(QStringLiteral("Réf."));
    calc(Lines, "Designation", ftString, 100)->setDisplayLabel(QStringLiteral("Désignation"));
    calc(Lines, "MHT", ftFloat)->setDisplayFormat(QStringLiteral(",0.00"));
    calc(Lines, "PUTTC", ftFloat)->setDisplayLabel(QStringLiteral("Prix TTC"));
    calc(Lines, "MTTC", ftFloat)->setDisplayLabel(QStringLiteral("Total"));
    Lines->FieldByName(QStringLiteral("PUTTC"))->setDisplayFormat(QStringLiteral(",0.00"));
    Lines->FieldByName(QStringLiteral("MTTC"))->setDisplayFormat(QStringLiteral(",0.00"));
    calc(Lines, "NUMERO", ftString, 100)->setDisplayLabel(QStringLiteral("N° de lot"));
    calc(Lines, "PMP", ftFloat);
    Lines->setIndexFieldNames(QStringLiteral("ITEM"));
    Lines->OnCalcFields = [this](TDataSet *d) { LinesCalcFields(d); };
    Lines->BeforeEdit = [this](TDataSet *d) { LinesBeforeEdit(d); };
    Lines->BeforePost = [this](TDataSet *d) { LinesBeforePost(d); };
    Lines->BeforeDelete = [this](TDataSet *d) { LinesBeforeDelete(d); };
    Lines->OnNewRecord = [](TDataSet *d) {
        F(d, "LOT")->setAsInteger(0);
        F(d, "QTE")->setAsFloat(1);
        F(d, "REMISE")->setAsFloat(0);
        F(d, "TREMISE")->setAsInteger(0);
        F(d, "NOMENCLATURE")->setAsInteger(0);
        F(d, "PRINTED")->setAsInteger(0);
        F(d, "DOCUMENT")->setAsInteger(0);
        F(d, "LINE")->setAsInteger(0);
    };

    calc(Prix, "TTC", ftFloat)->setDisplayLabel(QStringLiteral("Prix TTC"));
    Prix->FieldByName(QStringLiteral("TTC"))->setDisplayFormat(QStringLiteral(",0.00"));
    calc(Prix, "HT", ftFloat);
    calc(Prix, "eCOULEUR", ftString, 100)->setDisplayLabel(QStringLiteral("Couleur"));
    calc(Prix, "eTAILLE", ftString, 100)->setDisplayLabel(QStringLiteral("Taille"));
    Prix->OnCalcFields = [this](TDataSet *d) { PrixCalcFields(d); };

    // The order's REF and D come with the query itself.
    calc(DBCC, "NUMERO", ftInteger);
    DBCC->OnCalcFields = [this](TDataSet *d) { DBCCCalcFields(d); };

    Instances->AddField(QStringLiteral("CODE"), ftInteger);
    Instances->AddField(QStringLiteral("NUMERO"), ftInteger);
    Instances->AddField(QStringLiteral("TTC"), ftFloat);
    Instances->AddField(QStringLiteral("CLIENT"), ftInteger);
    calc(Instances, "DENOMINATION", ftString, 100);
    Instances->OnCalcFields = [this](TDataSet *d) { InstancesCalcFields(d); };

    Codes->AddField(QStringLiteral("Origine"), ftInteger);
    Codes->AddField(QStringLiteral("Imprimante"), ftInteger);
    Codes->AddField(QStringLiteral("COMPTOIR"), ftInteger);
    Kitchen->AddField(QStringLiteral("CODE"), ftInteger);
    Kitchen->AddField(QStringLiteral("PRINTER"), ftString, 200);
}

void TVACData::Initialiser()
{
    QVC->setConnectionName(TDM::SQLConName);
    WirePostingHandlers();
    wireLineNumberRepair();
}

void TVACData::wireLineNumberRepair()
{
    const TReconcileErrorEvent repair = Lines->OnReconcileError;
    if (m_lineNumberRepairWired || !repair)
        return;
    m_lineNumberRepairWired = true;
    // Another till rang a line of the ticket meanwhile under the same number: the line takes the
    // number after every line stored now, not merely the next one, which a till ringing at speed
    // would keep taking first.
    Lines->OnReconcileError = [this, repair](TClientDataSet *D, EReconcileError &E, TUpdateKind Kind,
                                             TReconcileAction &Action) {
        TField *nauto = D->FieldByName(QStringLiteral("NAUTO"));
        const int tried = nauto->AsInteger();
        repair(D, E, Kind, Action);
        if (Kind == ukInsert && Action == raCorrect && E.Message.contains(QLatin1String("PK_DETAILBL")))
            nauto->setNewValue(qMax(tried + 1, MaxLine().first));
    };
}

QString TVACData::PrixSql(const QString &Column, bool Searching)
{
    // The list is read a screen at a time; a search asks the server for the rows that start
    // with the text typed, in their order.
    // Unsearched, the list comes in the server's order: sorting every product first would
    // keep the first screen waiting.
    QString sql = QStringLiteral("SELECT *\rFROM PRIX_VENTE");
    if (!Searching)
        return sql;
    return sql + QStringLiteral("\rWHERE (UPPER(%1) STARTING WITH :T)\rORDER BY %1, TARIF").arg(Column);
}

void TVACData::SearchPrix(const QString &Column, const QString &Text)
{
    const bool searching = !Text.isEmpty();
    Prix->setCommandText(PrixSql(Column, searching));
    if (searching)
        Prix->InnerQuery()->ParamByName(QStringLiteral("T"))->setAsString(Text.toUpper());
    Prix->Open();
}

int TVACData::NextBL()
{
    // Tickets and delivery notes share one series per fiscal year.
    return NextNumber(QStringLiteral("BL"), QStringLiteral("EXERCICE=? AND COMPLEMENT=3"),
                      {OpenFiscalYear()});
}

bool TVACData::PostBL()
{
    if (VC->State() == dsInsert) {
        F(VC, "DT")->setAsDateTime(QDateTime::currentDateTime());
        F(VC, "NUMERO")->setAsInteger(NextBL());
        F(VC, "CODE")->setAsInteger(RandomKey());
        if (m_headerHeld)
            m_heldTicket = F(VC, "CODE")->AsInteger();
        VC->Post();
        LastBLCode = F(VC, "CODE")->AsInteger();
        return true;
    }
    if (VC->State() == dsEdit) {
        VC->Post();
        return true;
    }
    return false;
}

int TVACData::CanBL()
{
    TicketLockInputs in;
    in.Admin = IsAdmin();
    if (in.Admin)
        return 0;
    in.Inserting = VC->State() == dsInsert;
    in.OwnDocumentsOnly = OptTypeGest[Gest::CreatorOnlyEdits];
    in.Commercial = F(VC, "COMMERCIAL")->AsInteger();
    in.User = UserCode;
    in.F10C = F10C;
    in.Right130 = RightBit(Rights::LockPaidTickets);
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *b = DM->Agents->FindField(QStringLiteral("BLOCAGE")))
            in.Blocage = b->IsNull() ? QVariant() : QVariant(b->AsInteger());
    TField *opdate = F(VC, "OPDATE");
    in.StoredDate = opdate->OldValue().toDate();
    in.CurrentDate = opdate->AsDateTime().date();
    in.Lock = LockDate();
    in.Detail = F(VC, "DETAIL")->AsInteger();
    in.Code = F(VC, "CODE")->AsInteger();
    in.LastBLCode = LastBLCode;
    return TicketLockReason(in);
}

void TVACData::OpenDetails()
{
    WirePostingHandlers();
    wireLineNumberRepair();
    // A ticket being begun (no code yet) keeps the lines read when it was begun: each change of
    // its header's state while it is begun would read the same rows again.
    if (VC->State() == dsInsert && F(VC, "CODE")->IsNull() && Lines->Active() && Lines->State() == dsBrowse &&
        Lines->ChangeCount() == 0 && QLines->ParamByName(QStringLiteral("BL"))->AsInteger() == TicketCode())
        return;
    Lines->Close();
    QLines->ParamByName(QStringLiteral("BL"))->setAsInteger(TicketCode());
    // A ticket given its code but not yet written (its first post, whose write follows) has no
    // line: its first line is not kept waiting on a read that can find none.
    if (HasTicket() && VC->UpdateStatus() == usInserted && !F(VC, "CODE")->IsNull())
        Lines->OpenEmpty();
    else
        Lines->Open();
    // The discount column says what the number is: a rate with "%", or an amount.
    F(Lines, "REMISE")->OnGetText = [](TField *Sender, QString &Text, bool DisplayText) {
        if (DisplayText && Sender->DataSet())
            Text = DiscountText(Sender->AsFloat(), F(Sender->DataSet(), "TREMISE")->AsInteger());
    };
}

int TVACData::NewTicketTable() const
{
    if (!VC->Active() || VC->State() != dsInsert)
        return 0;
    const TField *table = F(VC, "TTABLE");
    return table->IsNull() || table->AsInteger() <= 0 ? 0 : table->AsInteger();
}

int TVACData::TableTicket(int Table) const
{
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=?"), {Table})
        .toInt();
}

bool TVACData::PaidInFull(int Ticket)
{
    const QVector<QVariant> row = CommittedReads::FirstRow(
        TDM::SQLConName,
        QStringLiteral(
            "SELECT B.TTC, (SELECT COUNT(*) FROM DETAILS_C D WHERE D.DOCUMENT=3 AND D.NUMERO=B.CODE), "
            "(SELECT SUM(D.MONTANT) FROM DETAILS_C D WHERE D.DOCUMENT=3 AND D.NUMERO=B.CODE) FROM BL B "
            "WHERE B.CODE=?"),
        {Ticket}, 3);
    if (row.isEmpty() || row.value(1).toInt() == 0)
        return false;
    return PaidInFullBy(row.value(0).toDouble(), row.value(2).toDouble());
}

QPair<int, int> TVACData::MaxLine()
{
    // Asked of the database at every line, as committed now: another till may have added lines
    // to the ticket.
    const QVector<QVariant> row = CommittedReads::FirstRow(
        TDM::SQLConName, QStringLiteral("SELECT MAX(NAUTO), MAX(ITEM)\rFROM DETAILBL\rWHERE (BL=?)"),
        {TicketCode()}, 2);
    const QVariant n = row.value(0), i = row.value(1);
    return {n.isNull() ? 1 : n.toInt() + 1, i.isNull() ? 1 : i.toInt() + 1};
}

void TVACData::PostLine()
{
    if (!Lines->Active() || F(Lines, "PRODUIT")->AsInteger() == NoneKey)
        return;
    if (Editing(Lines))
        Lines->Post();
    CalcBL();
}

std::optional<TLineOutcome> TVACData::lineQuestions(int Produit, const TLineAnswers &A)
{
    const ProductInfo &info = Product(Produit);
    if (info.Nature == 4 && !A.Formula)
        return TLineOutcome::ask(TLineOutcome::Formula, {}, Produit);
    if (info.Lot == 1 && !A.Lot) {
        TLineOutcome o = TLineOutcome::ask(TLineOutcome::Lot, {}, Produit);
        o.LotKind = 0;
        return o;
    }
    if (info.Nature == 4) {
        const QVariant origine = F(Codes, "Origine")->Value();
        for (const KitLots::TComponent &c :
             KitLots::Components(Produit, A.Formula.value_or(0), origine.toInt()))
            if (!A.ComponentLots.contains(c.Product)) {
                TLineOutcome o = TLineOutcome::ask(TLineOutcome::ComponentLot, {}, c.Product);
                o.LotRequest = KitLots::Request(c);
                return o;
            }
    }
    return std::nullopt;
}

void TVACData::appendLine(const TLineAnswers &A, const std::function<void()> &Fill)
{
    const CalcFieldsHeld calculatedLater(Lines);
    Lines->Append();
    try {
        Fill();
        if (!F(Codes, "Origine")->IsNull())
            F(Lines, "ORIGINE")->setValue(F(Codes, "Origine")->Value());
        if (A.ComponentLots.isEmpty()) {
            PostLine();
        } else {
            // The components' lots with the line, or neither.
            TActionTransaction action(TDM::SQLConName);
            Lines->Post();
            KitLots::Write(KitLots::SoldKit, F(Lines, "BL")->Value(), F(Lines, "NAUTO")->Value(),
                           A.ComponentLots);
            CommitAction(action);
            CalcBL();
        }
    } catch (...) {
        if (Editing(Lines))
            Lines->Cancel();
        throw;
    }
}

TLineOutcome TVACData::withHeaderHeld(bool &Started, const std::function<TLineOutcome()> &RingIt)
{
    // A ticket is written at its first line: its header and that line go to the folder at one
    // commit's cost (each commit waits for the disk), the header held until the line joins it.
    // A line refused, or a question asked first, leaves the header written alone.
    std::optional<CommittedReads::Together> together;
    if (!Started && VC->Active() && (VC->State() == dsInsert || VC->IsEmpty()))
        together.emplace(TDM::SQLConName);
    struct HeldHeader {
        TVACData &d;
        ~HeldHeader()
        {
            d.m_headerHeld = nullptr;
            d.m_heldTicket = 0;
        }
    } heldHeader{*this};
    m_headerHeld = together ? &*together : nullptr;
    // The new ticket is read back once, with its first line's total, not also at its own post.
    std::optional<TReadBackLater> readBack;
    if (together)
        readBack.emplace(VC);
    const auto readOwed = [&] {
        if (readBack && readBack->Owed() && !together->FirstRefused() && VC->State() == dsBrowse)
            RefreshRecordSafe(VC);
    };
    const int lastSaved = LastBLCode;
    // A header refused in the end, after the ticket took it as written, is not in the folder:
    // the ticket is shown unsaved again, as typed, and its next line begins it anew (a line
    // stored meanwhile would belong to no ticket).
    const auto takenBack = [&] {
        if (!together || !together->FirstRefused() || VC->State() != dsBrowse)
            return;
        Started = false;
        LastBLCode = lastSaved;
        const TControlsHeld ticketHeld(VC);
        VC->ResumeChange(VC->TakeBackAppliedInsert());
    };
    TLineOutcome o;
    try {
        o = RingIt();
        if (together)
            together->Finish();
        readOwed();
    } catch (...) {
        // What the line met afterwards (its ticket missing) is not the cause.
        const QString refusal = together ? together->FirstRefusal() : QString();
        readOwed();
        takenBack();
        if (!refusal.isEmpty())
            throw Exception(PostRefusedText(refusal));
        throw;
    }
    takenBack();
    return o;
}

TLineOutcome TVACData::Ring(TTillRing &E)
{
    return withHeaderHeld(E.Started, [&] { return ringProduct(E); });
}

TLineOutcome TVACData::ringProduct(TTillRing &E)
{
    // A ring sets a dozen fields, posts the line and re-reads the ticket: the grid, the line's
    // band and the total follow it once, when it ends, rather than at every field and re-read
    // (each would recount the grid and lay its scroll bars out again while the operator waits).
    const TControlsHeld ticketHeld(VC), linesHeld(Lines);
    // Each statement of a ring runs in a transaction of its own: in one transaction around
    // the ring, its snapshot would hide the lines another till rang meanwhile on the same
    // ticket, and the line would take a number already given. (A new ticket's header, held
    // for its first line, is no one else's yet: see withHeaderHeld.)
    // The ring passes the edit lock once (below, or the window's check of a barcode): its
    // posts of the ticket and of the line do not ask again.
    struct Checked {
        bool &flag;
        ~Checked() { flag = false; }
    } checked{m_lockChecked};
    // The barcode is read in the line's own transaction; an unknown one begins no ticket.
    E.UnknownBarcode = false;
    if (E.Produit == 0 && !E.Barcode.isEmpty()) {
        E.Produit = ProductOfCode(E.Barcode);
        if (E.Produit == 0) {
            E.UnknownBarcode = true;
            return TLineOutcome::unchanged();
        }
    }
    if (!E.Started) {
        if (E.FromBarcode && VC->Active() && VC->IsEmpty() && VC->State() != dsInsert) {
            VC->Append();
            F(VC, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime()));
        }
        if (!HasTicket())
            return TLineOutcome::refused(QStringLiteral("Aucune table n'est sélectionnéé."));
        if (!E.LockChecked && CanBL() != 0)
            return TLineOutcome::refused(LockedTicketText(0, false));
        m_lockChecked = true;
        E.Remembered = Lines->Active() && !Lines->IsEmpty() ? F(Lines, "NAUTO")->Value() : QVariant();
        PostBL();
        // The first line of a new ticket: its lines are those of the code it just got.
        if (!Lines->Active() || QLines->ParamByName(QStringLiteral("BL"))->AsInteger() != TicketCode())
            OpenDetails();
        E.Started = true;
    }
    const ProductInfo &info = Product(E.Produit);
    if (!info.Found)
        return TLineOutcome::unchanged();
    if (info.Nature == 2) {
        if (E.Remembered.isNull() || !Lines->Locate(QStringLiteral("NAUTO"), E.Remembered))
            return TLineOutcome::unchanged();
        ChangeLine([&] { F(Lines, "ASSORTIMENT")->setAsInteger(E.Produit); });
        return TLineOutcome::written();
    }
    if (!E.Price) {
        PriceResult p;
        GetPrice(F(VC, "CLIENT")->AsInteger(), E.Produit, F(VC, "PRIX")->AsInteger(), p);
        E.Price = p;
    }
    const PriceResult &p = *E.Price;
    if (OptTypeGest[Gest::ForbidBelowMinimumPrice] && p.PrixMin > p.Prix)
        return TLineOutcome::refused(QStringLiteral("Vente impossible\rPrix : ") +
                                         QLocale(QLocale::French).toString(p.Prix, 'f', 2) +
                                         QStringLiteral(" n'est pas autorisé"),
                                     TLineField::Price);
    if (p.Prix == 0 && !E.Answers.ZeroPrice)
        return TLineOutcome::ask(TLineOutcome::ZeroPrice,
                                 QStringLiteral("Vous avez introduit un prix nul\rDésirez-vous continuer ?"));
    if (p.Prix == 0 && !*E.Answers.ZeroPrice)
        return TLineOutcome::declined(TLineField::Price);
    if (std::optional<TLineOutcome> ask = lineQuestions(E.Produit, E.Answers))
        return *ask;
    const int lot = E.Answers.Lot ? E.Answers.Lot->eLot : 0;
    double qte = p.QX == 0 ? 1 : p.QX;
    m_lockChecked = true;
    if (info.Jumelable == 1) {
        qte = 1;
        if (Lines->Locate(QStringLiteral("PRODUIT;LOT"), QVariantList{E.Produit, lot})) {
            ChangeLine([&] { F(Lines, "QTE")->setAsFloat(F(Lines, "QTE")->AsFloat() + 1); });
            return TLineOutcome::written();
        }
    }
    appendLine(E.Answers, [&] {
        F(Lines, "NOMENCLATURE")->setAsInteger(E.Answers.Formula.value_or(0));
        F(Lines, "PRODUIT")->setAsInteger(E.Produit);
        F(Lines, "LOT")->setAsInteger(lot);
        F(Lines, "PUHT")->setAsFloat(p.Prix);
        F(Lines, "REMISE")->setAsFloat(p.Remise);
        F(Lines, "QTE")->setAsFloat(qte);
    });
    TLineOutcome o = TLineOutcome::written();
    // Neither price nor default quantity: the price is typed next.
    if (p.QX == 0 && p.Prix == 0)
        o.Focus = TLineField::Price;
    return o;
}

TLineOutcome TVACData::RingOrderLine(TTillOrderRing &E)
{
    return withHeaderHeld(E.Started, [&] { return ringOrderLine(E); });
}

TLineOutcome TVACData::ringOrderLine(TTillOrderRing &E)
{
    if (!E.Started && CanBL() != 0)
        return TLineOutcome::refused(LockedTicketText(0, false));
    if (!DBCC->Active() || DBCC->IsEmpty() || E.Qte <= 0)
        return TLineOutcome::unchanged();
    const int produit = F(DBCC, "PRODUIT")->AsInteger();
    if (!E.Started) {
        if (VC->IsEmpty() && VC->State() != dsInsert) {
            VC->Append();
            F(VC, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime()));
        }
        PostBL();
        if (!Lines->Active() || QLines->ParamByName(QStringLiteral("BL"))->AsInteger() != TicketCode())
            OpenDetails();
        E.Started = true;
    }
    if (std::optional<TLineOutcome> ask = lineQuestions(produit, E.Answers))
        return *ask;
    appendLine(E.Answers, [&] {
        F(Lines, "PRODUIT")->setAsInteger(produit);
        F(Lines, "LOT")->setAsInteger(E.Answers.Lot ? E.Answers.Lot->eLot : 0);
        F(Lines, "LINE")->setAsInteger(F(DBCC, "NAUTO")->AsInteger());
        F(Lines, "DOCUMENT")->setAsInteger(-F(DBCC, "CODE")->AsInteger());
        F(Lines, "PUHT")->setAsFloat(F(DBCC, "PUHT")->AsFloat());
        F(Lines, "QTE")->setAsFloat(E.Qte);
        F(Lines, "NOMENCLATURE")->setAsInteger(E.Answers.Formula.value_or(0));
    });
    // The order keeps its own quantities: only the list shows less left to deliver.
    DBCC->Edit();
    F(DBCC, "QTE")->setAsFloat(F(DBCC, "QTE")->AsFloat() - E.Qte);
    DBCC->Post();
    return TLineOutcome::written();
}

std::optional<double> TVACData::TicketDiscount()
{
    // Spread over the lines the folder holds, other workstations' too.
    ReadTicketAsStored();
    if (!VC->Active() || VC->IsEmpty() || F(VC, "MHT")->AsFloat() == 0)
        return std::nullopt;
    if (CanBL() != 0)
        throw Exception(LockedTicketText(0, false));
    return F(VC, "REMISE")->AsFloat();
}

bool TVACData::SpreadTicketDiscount(double Value)
{
    if (!VC->Active() || VC->IsEmpty())
        return false;
    if (!TicketDiscountRate(Value, F(VC, "MHT")->AsFloat()))
        return false;
    const TControlsHeld held(Lines);
    // The discount is the amount typed, to the cent: each line's share is worked out as the
    // database rounds it, not as a rate that its rounding line by line would drift from.
    QList<ShownLine> shown;
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        if (!IsRealProduct(F(Lines, "PRODUIT")->AsInteger()))
            continue;
        shown << ShownLineOf(Lines);
    }
    const QList<double> remise = SpreadDiscount(shown, Value, PriceFactor());
    if (remise.isEmpty())
        return false;
    // Each line is stored as the cursor moves on; the ticket is read again once, at the end, and
    // also when a line is refused (over the price limit): the lines stored before it count.
    try {
        int i = 0;
        for (Lines->First(); !Lines->Eof() && i < remise.size(); Lines->Next()) {
            if (!IsRealProduct(F(Lines, "PRODUIT")->AsInteger()))
                continue;
            Lines->Edit();
            F(Lines, "REMISE")->setAsFloat(remise.at(i++));
            Lines->Post();
        }
    } catch (...) {
        if (Editing(Lines))
            Lines->Cancel();
        CalcBL();
        throw;
    }
    CalcBL();
    return true;
}

bool TVACData::AssignCustomer(int Client)
{
    if (!VC->Active() || Client == 0 || Client == F(VC, "CLIENT")->AsInteger())
        return false;
    if (VC->State() == dsBrowse)
        VC->Edit();
    // The database sees the retail flag cleared and set again around the change of customer.
    const bool retail = F(VC, "DETAIL")->AsInteger() == 1;
    if (retail)
        F(VC, "DETAIL")->setAsInteger(0);
    F(VC, "CLIENT")->setAsInteger(Client);
    F(VC, "PRIX")->setAsInteger(DM ? DM->PrixClient(Client) : 1);
    const bool inserting = VC->State() == dsInsert;
    if (!inserting)
        PostBL();
    if (retail) {
        if (!inserting)
            VC->Edit();
        F(VC, "DETAIL")->setAsInteger(1);
        if (!inserting)
            PostBL();
    }
    return true;
}

void TVACData::TypePrice(const QString &Text)
{
    if (const int reason = CanBL(); reason != 0)
        throw Exception(LockedTicketText(reason, true));
    bool ok = false;
    const double typed = EntryNumber(Text, &ok);
    if (!ok)
        throw Exception(QStringLiteral("Prix invalide"));
    const double puht = PriceWithoutTax(std::abs(typed), F(Lines, "TVA")->AsFloat());
    // A price typed below zero takes the product back: the line's quantity turns negative (its
    // stock comes back, its amount is refunded), its price stays the product's.
    const double qte = F(Lines, "QTE")->AsFloat();
    ChangeLine([&] {
        F(Lines, "PUHT")->setAsFloat(puht);
        if (typed < 0 && qte > 0)
            F(Lines, "QTE")->setAsFloat(-qte);
    });
}

TKitchenSlips TVACData::KitchenSlips()
{
    TKitchenSlips k;
    if (!VC->Active() || VC->IsEmpty() || VC->State() == dsInsert || !Lines->Active() || Lines->IsEmpty())
        return k;
    // The slips take the lines up to the last one entered, by their line number: lines typed
    // at the till and lines taken from orders alike.
    QList<SlipLine> lines;
    for (int r = 0; r < Lines->RecordCount(); ++r)
        lines.append(
            {Lines->valueAt(r, F(Lines, "ITEM")).toInt(), Lines->valueAt(r, F(Lines, "NAUTO")).toInt()});
    k.LastLine = SlipLimit(lines);
    k.Ticket = TicketCode();
    k.Table = F(VC, "TTABLE")->Value();
    SelectedKitchen->Close();
    SelectedKitchen->ParamByName(QStringLiteral("BL"))->setAsInteger(k.Ticket);
    SelectedKitchen->ParamByName(QStringLiteral("LASTLINE"))->setAsInteger(k.LastLine);
    SelectedKitchen->Open();
    QList<int> kitchens;
    for (; !SelectedKitchen->Eof(); SelectedKitchen->Next())
        kitchens << SelectedKitchen->Fields().first()->AsInteger();
    SelectedKitchen->Close();
    for (int kitchen : kitchens)
        k.Slips.append({kitchen, LoadPrinter(kitchen)});
    return k;
}

void TVACData::MarkSentToKitchen(int LastLine)
{
    // Exactly the lines the slips took are marked as sent.
    const TBookmark here = Lines->GetBookmark();
    Lines->DisableControls();
    struct Restore {
        TDataSet *d;
        TBookmark b;
        ~Restore()
        {
            if (b >= 0 && d->BookmarkValid(b))
                d->GotoBookmark(b);
            d->EnableControls();
        }
    } restore{Lines, here};
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        const SlipLine line{0, F(Lines, "NAUTO")->AsInteger(), F(Lines, "PRINTED")->AsInteger() != 0,
                            Product(F(Lines, "PRODUIT")->AsInteger()).PrintOn != 0};
        if (!SentOnSlips(line, LastLine))
            continue;
        Lines->Edit();
        F(Lines, "PRINTED")->setAsInteger(1);
        Lines->Post();
    }
}

void TVACData::ChangeLine(const std::function<void()> &Change)
{
    const TControlsHeld ticketHeld(VC), linesHeld(Lines);
    if (!Editing(Lines))
        Lines->Edit();
    try {
        Change();
        PostLine();
    } catch (...) {
        if (Editing(Lines))
            Lines->Cancel();
        throw;
    }
}

void TVACData::CalcBL()
{
    if (VC->Active() && !VC->IsEmpty() && VC->State() == dsBrowse) {
        VC->RefreshRecord();
        ReadBackDone(VC);
        // Another workstation ringing on the same ticket shows in its totals, read back here
        // anyway: its lines are read only then, not at every ring.
        if (!LinesMakeTicket())
            readLinesAgain();
    }
    Line1 = PadRight20(QStringLiteral("TOTAL :") + QString::number(TotalTTC(), 'f', 2));
    Line2 = PadRight20(QStringLiteral("MERCI DE VOTRE VISITE    ") + (DM ? DM->GetRS() : QString()));
    TextPosition = 0;
}

void TVACData::ReadTicketAsStored()
{
    if (!VC->Active() || VC->IsEmpty() || VC->State() != dsBrowse)
        return;
    VC->RefreshRecord();
    ReadBackDone(VC);
    readLinesAgain();
}

bool TVACData::LinesMakeTicket() const
{
    if (!VC->Active() || VC->IsEmpty() || !Lines->Active())
        return true;
    QList<ShownLine> shown;
    const TField *qte = F(Lines, "QTE"), *puht = F(Lines, "PUHT"), *remise = F(Lines, "REMISE"),
                 *tremise = F(Lines, "TREMISE"), *mprix = F(Lines, "MPRIX"), *mqx = F(Lines, "MQX"),
                 *produit = F(Lines, "PRODUIT");
    const int count = Lines->RecordCount();
    shown.reserve(count);
    for (int r = 0; r < count; ++r) {
        if (Lines->valueAt(r, produit).toInt() == NoneKey)
            continue;
        ShownLine l;
        l.Qte = Lines->valueAt(r, qte).toDouble();
        l.Puht = Lines->valueAt(r, puht).toDouble();
        l.Remise = Lines->valueAt(r, remise).toDouble();
        l.TRemise = Lines->valueAt(r, tremise).toInt();
        l.MPrix = Lines->valueAt(r, mprix);
        l.MQx = Lines->valueAt(r, mqx);
        shown.append(l);
    }
    return ::LinesMakeTicket(SumLines(shown, PriceFactor()), F(VC, "MHT")->AsFloat(),
                             F(VC, "REMISE")->AsFloat());
}

void TVACData::readLinesAgain()
{
    // Only lines at rest: a line being typed or not yet stored stays as it is.
    if (!Lines->Active() || Lines->State() != dsBrowse || Lines->ChangeCount() != 0 || TicketCode() == 0)
        return;
    const QVariant current = Lines->IsEmpty() ? QVariant() : F(Lines, "NAUTO")->Value();
    OpenDetails();
    if (!current.isNull())
        Lines->Locate(QStringLiteral("NAUTO"), current);
}

bool TVACData::HasLineToDelete()
{
    if (VC->State() == dsEdit)
        VC->Post();
    return Lines->Active() && !Lines->IsEmpty();
}

void TVACData::DeleteLine()
{
    if (!Lines->Active() || Lines->IsEmpty())
        return;
    if (CanBL() != 0)
        throw Exception(QStringLiteral("Impossible de modifier le présent bon"));
    Lines->Delete();
    CalcBL();
}

void TVACData::LibererTable()
{
    FreeTable(F(VC, "TTABLE")->Value());
}

void TVACData::FreeTable(const QVariant &Table)
{
    // The occupancy is the database's: the rows are read again before the table is freed.
    if (Tables->Active())
        Tables->Refresh();
    else
        Tables->Open();
    if (!Tables->Locate(QStringLiteral("CODE"), Table))
        return;
    Tables->Edit();
    F(Tables, "TICKET")->Clear();
    Tables->Post();
}

QString TVACData::KitchenPrintersKey()
{
    return FolderKeyPath() + QStringLiteral("/Printers/KitchenList");
}

QString TVACData::LoadPrinter(int KitchenCode)
{
    if (!Kitchen->Active())
        Kitchen->CreateDataSet();
    if (Kitchen->Locate(QStringLiteral("CODE"), KitchenCode))
        return F(Kitchen, "PRINTER")->AsString();
    Registry reg;
    reg.OpenKey(KitchenPrintersKey(), true);
    const QString printer = reg.ReadString(QString::number(KitchenCode));
    Kitchen->AppendRecord({KitchenCode, printer});
    return printer;
}

void TVACData::PostPrinter(int KitchenCode, const QString &Printer)
{
    if (!Kitchen->Active())
        Kitchen->CreateDataSet();
    if (Kitchen->Locate(QStringLiteral("CODE"), KitchenCode)) {
        if (F(Kitchen, "PRINTER")->AsString() == Printer)
            return;
        Kitchen->Edit();
        F(Kitchen, "PRINTER")->setAsString(Printer);
        Kitchen->Post();
    } else {
        Kitchen->AppendRecord({KitchenCode, Printer});
    }
    Registry reg;
    reg.OpenKey(KitchenPrintersKey(), true);
    reg.WriteString(QString::number(KitchenCode), Printer);
}

namespace
{
// The product's columns the till needs, from Column on: REF, D, NATURE, LOT, JUMELABLE, PRINTON.
TVACData::ProductInfo productInfoAt(const QVector<QVariant> &Row, int Column)
{
    TVACData::ProductInfo info;
    info.Found = true;
    info.Ref = Row.value(Column).toString();
    info.D = Row.value(Column + 1).toString();
    info.Nature = Row.value(Column + 2).toInt();
    info.Lot = Row.value(Column + 3).toInt();
    info.Jumelable = Row.value(Column + 4).toInt();
    info.PrintOn = Row.value(Column + 5).toInt();
    return info;
}
} // namespace

// The till's lookups by key are read as committed when they run (CommittedReads): a product or
// a barcode created meanwhile is found, and a new line never takes a number already given.
const TVACData::ProductInfo &TVACData::Product(int Code)
{
    auto it = m_products.find(Code);
    if (it != m_products.end())
        return *it;
    ProductInfo info;
    if (IsRealProduct(Code)) {
        const QVector<QVariant> row = CommittedReads::FirstRow(
            TDM::SQLConName,
            QStringLiteral("SELECT REF, D, NATURE, LOT, JUMELABLE, PRINTON FROM PRODUITS WHERE CODE=?"),
            {Code}, 6);
        if (!row.isEmpty())
            info = productInfoAt(row, 0);
    }
    return *m_products.insert(Code, info);
}

QString TVACData::CustomerName(int Code)
{
    if (Code == 0 || Code == NoneKey)
        return QString();
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"), {Code})
        .toString();
}

int TVACData::ProductOfCode(const QString &Barcode)
{
    if (Barcode.trimmed().isEmpty())
        return NoneKey;
    // The product is read with its barcode: the line rung next asks for it by code.
    const QVector<QVariant> row = CommittedReads::FirstRow(
        TDM::SQLConName,
        QStringLiteral("SELECT C.PRODUIT, P.CODE, P.REF, P.D, P.NATURE, P.LOT, P.JUMELABLE, "
                       "P.PRINTON FROM CODEBARRE C LEFT JOIN PRODUITS P ON P.CODE = C.PRODUIT "
                       "WHERE C.CODEBARRE=?"),
        {Barcode.trimmed().toUpper()}, 8);
    if (row.isEmpty())
        return 0;
    const int product = row.value(0).toInt();
    if (IsRealProduct(product))
        m_products.insert(product, row.value(1).isNull() ? ProductInfo() : productInfoAt(row, 2));
    return product;
}

bool TVACData::HasTicket() const
{
    return VC->Active() && (!VC->IsEmpty() || VC->State() == dsInsert);
}

int TVACData::TicketCode() const
{
    return VC->Active() ? F(VC, "CODE")->AsInteger() : 0;
}

double TVACData::TotalTTC() const
{
    return VC->Active() ? F(VC, "TotalTTC")->AsFloat() : 0;
}

// ---- Handlers ---------------------------------------------------------------------------------

void TVACData::VCBeforePost(TDataSet *)
{
    // The edit lock is checked by the frame's rule (WireEditLock); a ticket locked after
    // payment or printing (3) may still be posted.
}

void TVACData::VCCalcFields(TDataSet *D)
{
    const double mht = F(D, "MHT")->AsFloat(), tva = F(D, "TVA")->AsFloat(), tic = F(D, "TIC")->AsFloat(),
                 remise = F(D, "REMISE")->AsFloat();
    F(D, "TotalTTC")->setAsFloat(mht + (1 - F(D, "NOTVA")->AsInteger()) * tva + tic - remise);
    if (DM) {
        const int commercial = F(D, "COMMERCIAL")->AsInteger();
        if (m_etabliParCode != commercial) {
            m_etabliPar = DM->NomDuCommercial(commercial);
            m_etabliParCode = commercial;
        }
        F(D, "EtabliPar")->setAsString(m_etabliPar);
    }
    const int table = F(D, "TTABLE")->AsInteger();
    F(D, "Table")->setAsString(table == 0 ? QString() : DiningTableName(table));
    F(D, "Denomination")->setAsString(CustomerName(F(D, "CLIENT")->AsInteger()));
}

void TVACData::LinesBeforeEdit(TDataSet *DataSet)
{
    if (!IsAdmin() && RightBit(Rights::LastTicketLineOnly) && DataSet->RecNo() != DataSet->RecordCount())
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à modifier cette ligne."));
}

void TVACData::LinesBeforePost(TDataSet *DataSet)
{
    const int reason = m_lockChecked ? 0 : CanBL();
    if (reason == 1 || reason == 2) {
        DataSet->Cancel();
        throw Exception(EditLockMessage(reason));
    }
    if (F(DataSet, "BL")->IsNull()) {
        F(DataSet, "BL")->setAsInteger(TicketCode());
        // A header not committed yet is no other till's to add lines to.
        const bool firstOfHeld = m_headerHeld && m_heldTicket == TicketCode() && m_headerHeld->Holding();
        const auto next = firstOfHeld ? QPair<int, int>(1, 1) : MaxLine();
        F(DataSet, "NAUTO")->setAsInteger(next.first);
        F(DataSet, "ITEM")->setAsInteger(next.second);
    }
    if (DataSet->State() == dsEdit) {
        if (MaxPX > 0 && F(DataSet, "PUHT")->AsFloat() > MaxPX)
            throw Exception(QStringLiteral("Vous n'êtes pas autorisé à vendre à ce prix"));
        if (MaxQX > 0 && F(DataSet, "QTE")->AsFloat() > MaxQX)
            throw Exception(QStringLiteral("Vous n'êtes pas autorisé à vendre cette quantité"));
    }
}

void TVACData::LinesBeforeDelete(TDataSet *)
{
    if ((!IsAdmin() && RightBit(Rights::LastTicketLineOnly)) || CanBL() != 0)
        throw Exception(QStringLiteral("Suppression impossible."));
}

void TVACData::LinesCalcFields(TDataSet *D)
{
    const int produit = F(D, "PRODUIT")->AsInteger();
    const ProductInfo &p = Product(produit);
    F(D, "REF")->setAsString(p.Ref);
    F(D, "Designation")->setAsString(p.D);
    const double puht = F(D, "PUHT")->AsFloat();
    const double mprix = F(D, "MPRIX")->IsNull() ? 1 : F(D, "MPRIX")->AsFloat();
    const double mqx = F(D, "MQX")->IsNull() ? 1 : F(D, "MQX")->AsFloat();
    const double mht = RoundHalfUp(PriceFactor(), puht * F(D, "QTE")->AsFloat() * mprix * mqx);
    const double rate = F(D, "TVA")->AsFloat() / 100 + 1;
    F(D, "MHT")->setAsFloat(mht);
    F(D, "PUTTC")->setAsFloat(rate * puht);
    // As the database counts the line in the ticket's total: the amount including tax of
    // the units, rounded, so that the total is the sum of the lines shown.
    F(D, "MTTC")->setAsFloat(RoundHalfUp(PriceFactor(), puht * F(D, "QTE")->AsFloat() * mprix * mqx * rate));
    const int lot = F(D, "LOT")->AsInteger();
    F(D, "NUMERO")->setAsString(lot == 0 ? QString() : LotNumber(produit, lot));
}

void TVACData::PrixCalcFields(TDataSet *D)
{
    F(D, "eCOULEUR")
        ->setAsString(F(D, "COULEUR")->IsNull() ? QString() : ColourName(F(D, "COULEUR")->AsInteger()));
    F(D, "eTAILLE")
        ->setAsString(F(D, "TAILLE")->IsNull() ? QString() : SizeName(F(D, "TAILLE")->AsInteger()));
    PriceRow row;
    row.Nature = F(D, "NATURE")->AsInteger();
    row.Valeur = F(D, "VALEUR")->IsNull() ? QVariant() : QVariant(F(D, "VALEUR")->AsFloat());
    row.Tva = F(D, "TVA")->AsFloat();
    row.Tic = F(D, "TIC")->AsFloat();
    row.Cmup = F(D, "CMUP")->AsFloat();
    row.PrixRef = F(D, "PRIX_REF")->AsFloat();
    row.Prix = F(D, "PRIX")->AsFloat();
    QVariant ht, ttc;
    TariffPrices(row, PriceFactor(), ht, ttc);
    F(D, "HT")->setValue(ht);
    F(D, "TTC")->setValue(ttc);
}

void TVACData::DBCCCalcFields(TDataSet *D)
{
    F(D, "NUMERO")->setAsInteger(NumberFromCode(F(D, "CODE")->AsFloat()));
}

void TVACData::InstancesCalcFields(TDataSet *D)
{
    F(D, "DENOMINATION")->setAsString(CustomerName(F(D, "CLIENT")->AsInteger()));
}
