/*
 * Holds the reintegration notes and their lines, from the search that lists them to their
 * printing. Criteria feeds the search template that fills RL; OpenRL then loads the current note's
 * lines into DetailsRL, whose calculated columns draw on two caches filled by readLineFacts. Lines
 * are written by ConfirmRL when typed and by Reintegrate when taken from an issue note. Both check
 * the beneficiary, store the note through PostRL so that code() gives a real key, and post each
 * line through PostDetails. A change of note or lines has to be followed by a fresh readLineFacts,
 * directly or through OpenRL.
 */
#include "stock/documents/ReintegrationData.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "documents/DocumentActions.h"
#include "core/services/LotChoice.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "documents/editor/DocumentWidgets.h"
#include "stock/documents/StockDocumentData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>
#include <QTimer>
#include <QSqlQuery>

namespace
{
int intOf(TDataSet *d, const char *f)
{
    return d->FieldByName(QString::fromLatin1(f))->AsInteger();
}

double floatOf(TDataSet *d, const char *f)
{
    return d->FieldByName(QString::fromLatin1(f))->AsFloat();
}

// The cost the goods left with: the average of the issue's day for the product and lot.
double issueCost(int Produit, int Lot, int BS)
{
    // The day is matched by equal OPDATE between the stock movement and the issue note. With no
    // such row the cost is 0, not an error.
    const QVariant v =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT A.CMUP FROM INPUTOUTPUT A, BS B WHERE (A.PRODUIT=?) "
                                   "AND   (A.LOT=?) AND   (B.CODE=?) AND   (A.OPDATE=B.OPDATE)"),
                    {Produit, Lot, BS});
    return v.isNull() ? 0.0 : v.toDouble();
}
} // namespace

// Wires the datasets, their handlers and the product list. Criteria and BSMCriteria only get their
// field definitions here; their single record is made by PrepareCriteria and OpenBSM.
TDataReintegration::TDataReintegration(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    // The list's text comes from the search template, by number, read a screen at a time
    // from its end: the list opens on its last row without the period read, or sorted here,
    // before it. This text only describes the columns.
    Triplet h = AddDataSet(QStringLiteral("RL"), QStringLiteral("SELECT * FROM REINTEGRATION"),
                           TDM::ppRandomKeys, false);
    QRL = h.Query;
    RL = h.Data;
    dsRL = h.Source;
    RL->setTag(-1);
    RL->setPacketRecords(100);
    RL->AddField(QStringLiteral("Dénomination"), ftString, 100, fkCalculated);
    RL->AddField(QStringLiteral("EstablishedBy"), ftString, 100, fkCalculated);
    RL->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
    RL->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    // Only a missing DT is filled, so editing a stored note keeps its first time stamp.
    RL->BeforePost = [](TDataSet *D) {
        TField *dt = D->FieldByName(QStringLiteral("DT"));
        if (dt->IsNull())
            dt->setAsDateTime(QDateTime::currentDateTime());
    };
    RL->OnCalcFields = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("Dénomination"))->setAsString(m_thirdParties.Text(intOf(D, "CLIENT")));
        if (DM)
            D->FieldByName(QStringLiteral("EstablishedBy"))
                ->setAsString(m_users.Text(intOf(D, "COMMERCIAL")));
    };

    // Besides the note's own lines, the query brings the row stored under the Placeholder key,
    // which serves as the new-line row whichever note is current.
    Triplet l = AddDataSet(QStringLiteral("DetailsRL"),
                           QStringLiteral("SELECT * FROM REINTEGRATIONS WHERE (  (REINTEGRATION=:RL)        "
                                          "OR(REINTEGRATION=2147483647))"),
                           TDM::ppIncrementedKeys, false);
    QDetailsRL = l.Query;
    DetailsRL = l.Data;
    dsDetailsRL = l.Source;
    // The deletion goes through removeLine rather than a bare Delete, so that the caches, the
    // product and the note are read again.
    OrderedLines.Setup = {.Lines = DetailsRL,
                          .Key = QStringLiteral("ID"),
                          .Placeholder = [this] { return IsPlaceholder(); },
                          .DeleteQuestion =
                              QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"),
                          .Remove = [this] { removeLine(); }};
    for (const char *f : {"REF", "DESIGNATION", "eLot"})
        DetailsRL->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    DetailsRL->AddField(QStringLiteral("PUHT"), ftFloat, 0, fkCalculated);
    DetailsRL->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    DetailsRL->AddIndex(QStringLiteral("LINE"), QStringLiteral("ID"));
    // Lines show in the order of their keys. 2147483647 is the largest int, so a row with that ID
    // sorts last.
    DetailsRL->setIndexName(QStringLiteral("LINE"));
    DetailsRL->OnCalcFields = [this](TDataSet *D) {
        // The new-line row shows only its invitation; returning here also spares it the product
        // and cost reads.
        if (intOf(D, "REINTEGRATION") == Placeholder) {
            D->FieldByName(QStringLiteral("DESIGNATION"))
                ->setAsString(QStringLiteral("Cliquez ici pour insérer un nouveau produit (F4)"));
            return;
        }
        const int produit = intOf(D, "PRODUIT");
        const int lot = intOf(D, "LOT");
        const QPair<QString, QString> names = productNames(produit);
        D->FieldByName(QStringLiteral("REF"))->setAsString(names.first);
        D->FieldByName(QStringLiteral("DESIGNATION"))->setAsString(names.second);
        if (lot != 0)
            D->FieldByName(QStringLiteral("eLot"))->setAsString(LotNumber(produit, lot));
        // A line being inserted may not have its cost, issue note or quantity yet, so price and
        // amount stay unset until it is posted.
        if (D->State() == dsInsert)
            return;
        // A cost stored on the line wins, even 0, since the test is for null. Without one, the
        // price is that of the issue note named in BL.
        const double pu = D->FieldByName(QStringLiteral("PMP"))->IsNull()
                              ? lineIssueCost(produit, lot, intOf(D, "BL"))
                              : floatOf(D, "PMP");
        TField *mqx = D->FieldByName(QStringLiteral("MQX"));
        D->FieldByName(QStringLiteral("PUHT"))->setAsFloat(pu);
        // QTE counts packages of MQX units while the price is per unit: 3 packages of 12 at 2.5
        // give 3 * 2.5 * 12 = 90. A null MQX counts as 1.
        D->FieldByName(QStringLiteral("MHT"))
            ->setAsFloat(floatOf(D, "QTE") * pu * (mqx->IsNull() ? 1.0 : mqx->AsFloat()));
    };
    // Last chance to complete a line: one without a note joins the current one, and one without a
    // key takes the next of the sequence just before it is stored.
    DetailsRL->BeforePost = [this](TDataSet *D) {
        if (D->FieldByName(QStringLiteral("REINTEGRATION"))->IsNull() || intOf(D, "REINTEGRATION") == 0)
            D->FieldByName(QStringLiteral("REINTEGRATION"))->setAsInteger(code());
        if (D->FieldByName(QStringLiteral("ID"))->IsNull())
            D->FieldByName(QStringLiteral("ID"))->setAsInteger(NextLineId());
    };

    auto *p = ProductList(
        this,
        QStringLiteral("SELECT CODE, REF, D, STOCK, CMUP, LOT, LIV, QTE_EXT, NATURE FROM PRODUITS "
                       "WHERE NATURE IN (0, 1, 2, 4, 5)"),
        {QStringLiteral("REF"), QStringLiteral("D")});
    Produits = p;
    dsProduits = new TDataSource(this);
    dsProduits->setDataSet(Produits);

    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    QList<TFieldDef> defs;
    for (const char *f : {"STRUCTURE", "PRODUIT", "CX", "DCX", "RCX", "FCX", "ACX", "CB", "UID"})
        defs << TFieldDef(QString::fromLatin1(f), ftInteger);
    defs << TFieldDef(QStringLiteral("DEBUT"), ftDateTime) << TFieldDef(QStringLiteral("FIN"), ftDateTime);
    Criteria->FieldDefs() = defs;
    dsCriteria = new TDataSource(this);
    dsCriteria->setDataSet(Criteria);

    BSMCriteria = new TClientDataSet(this);
    BSMCriteria->setObjectName(QStringLiteral("BSMCriteria"));
    BSMCriteria->FieldDefs() = {TFieldDef(QStringLiteral("TX"), ftInteger),
                                TFieldDef(QStringLiteral("DEBUT"), ftDateTime),
                                TFieldDef(QStringLiteral("FIN"), ftDateTime)};
    BSM = new TSQLQuery(this);
    BSM->setObjectName(QStringLiteral("BSM"));
    BSM->setConnectionName(TDM::SQLConName);
    BSM->setPacketRecords(-1);
}

// A note being inserted counts as 0 although NewNote has already given it a CODE: no line may
// refer to it until it is stored.
int TDataReintegration::code() const
{
    return RL->State() == dsInsert || RL->IsEmpty() ? 0 : intOf(RL, "CODE");
}

void TDataReintegration::PrepareCriteria()
{
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(FiscalYearStart(), QTime(0, 0)));
    Criteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(FiscalYearEnd(), QTime(0, 0)));
    Criteria->Post();
    // A lookup writes its choice into the record and leaves the post to its owner: the search
    // runs once the lookup is done with the record.
    for (const char *f : {"STRUCTURE", "PRODUIT"})
        Criteria->FieldByName(QString::fromLatin1(f))->OnChange = [this](TField *) {
            // One search serves several changes: if STRUCTURE and PRODUIT both change before the
            // event loop runs again, the second finds the flag set and leaves.
            if (m_searchQueued)
                return;
            m_searchQueued = true;
            QTimer::singleShot(0, this, GuardSlot([this] {
                                   // Cleared before the post and the search, so that an exception
                                   // in either does not block later searches.
                                   m_searchQueued = false;
                                   // SetCriterion posts and searches by itself. The change it made
                                   // also queued this call, which then finds the record already
                                   // posted and does nothing.
                                   if (Criteria->State() == dsEdit || Criteria->State() == dsInsert) {
                                       Criteria->Post();
                                       FindCriteria();
                                   }
                               }));
        };
    FindCriteria();
}

void TDataReintegration::OpenList(const QDate &Debut, const QDate &Fin)
{
    if (!Criteria->Active())
        PrepareCriteria();
    Criteria->Edit();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(Debut, QTime(0, 0)));
    Criteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(Fin, QTime(0, 0)));
    Criteria->Post();
    FindCriteria();
}

void TDataReintegration::SetCriterion(const QString &Name, const QVariant &Value)
{
    if (!Criteria->Active())
        PrepareCriteria();
    Criteria->Edit();
    Criteria->FieldByName(Name)->setValue(Value);
    Criteria->Post();
    FindCriteria();
}

// Every listing ends up here. The user's restrictions are written into Criteria before the
// template reads it, and an unsaved insertion or edit of a note is dropped, not posted.
void TDataReintegration::FindCriteria()
{
    SetUserRestrictions(Criteria);
    WirePostingHandlers();
    if (RL->State() == dsInsert || RL->State() == dsEdit)
        RL->Cancel();
    // Forgets the names read so far, so a structure or user renamed meanwhile shows its new name
    // in the new list.
    m_users.Clear();
    m_thirdParties.Clear();
    // On the newest note, the last listed.
    OpenTemplate(Criteria, RL, ExeFolder + QStringLiteral("LocateQueries/REINTEGRATION.sql"), true);
    // New notes appended to this list start with the signed-in user as their author.
    RL->FieldByName(QStringLiteral("COMMERCIAL"))->setDefaultExpression(QString::number(UserCode));
    if (ListOpensProducts && !Produits->Active())
        Produits->Open();
    OpenRL();
}

void TDataReintegration::OpenBSM(int TX, const QDate &Debut, const QDate &Fin)
{
    BSMCriteria->Close();
    BSMCriteria->CreateDataSet();
    BSMCriteria->Append();
    BSMCriteria->FieldByName(QStringLiteral("TX"))->setAsInteger(TX);
    BSMCriteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(Debut, QTime(0, 0)));
    BSMCriteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(Fin, QTime(0, 0)));
    BSMCriteria->Post();
    OpenTemplate(BSMCriteria, BSM, ExeFolder + QStringLiteral("LocateQueries/ReliquatsBSM.sql"), true);
}

// Loads the lines of the current note; to be called whenever another note becomes current. The
// caches are filled before Open because opening calculates the lines, which would otherwise read
// their names and costs one by one.
void TDataReintegration::OpenRL()
{
    DetailsRL->Close();
    readLineFacts();
    QDetailsRL->ParamByName(QStringLiteral("RL"))->setAsInteger(code());
    DetailsRL->Open();
    WirePostingHandlers();
}

void TDataReintegration::readLineFacts()
{
    // The names and costs of all the note's lines in one statement, rather than one read of
    // each per line shown: a line is calculated again at every repaint of the grid.
    m_names.clear();
    // Both caches are emptied before the early returns below, so nothing of the previous note
    // survives. If the statement fails they just stay empty, and productNames and lineIssueCost
    // read by key.
    m_issueCosts.clear();
    const int note = code();
    if (note == 0)
        return;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.setForwardOnly(true);
    // The outer join keeps a line whose product no longer exists, with empty names. The inner
    // SELECT repeats the rule of issueCost and must stay in step with it.
    q.prepare(QStringLiteral(
        "SELECT L.PRODUIT, L.LOT, L.BL, P.REF, P.D, (SELECT A.CMUP FROM INPUTOUTPUT A, BS B WHERE "
        "(A.PRODUIT=L.PRODUIT) AND (A.LOT=L.LOT) AND (B.CODE=L.BL) AND (A.OPDATE=B.OPDATE)) "
        "FROM REINTEGRATIONS L LEFT JOIN PRODUITS P ON (P.CODE=L.PRODUIT) WHERE (L.REINTEGRATION=?)"));
    q.addBindValue(note);
    if (!q.exec())
        return;
    while (q.next()) {
        const int produit = q.value(0).toInt();
        m_names.insert(produit, {q.value(3).toString(), q.value(4).toString()});
        // The key has the same shape as in lineIssueCost: product and lot, then issue note. A
        // missing cost arrives as null and becomes 0.0, as in issueCost.
        m_issueCosts.insert({{produit, q.value(1).toInt()}, q.value(2).toInt()}, q.value(5).toDouble());
    }
}

// A miss is read once and kept, even when the product is not found: value() then yields empty
// strings, and the next repaint does not ask again.
QPair<QString, QString> TDataReintegration::productNames(int Produit)
{
    auto it = m_names.constFind(Produit);
    if (it == m_names.cend()) {
        const QVariantList row = m_productRead.Row(Produit);
        it = m_names.insert(Produit, {row.value(0).toString(), row.value(1).toString()});
    }
    return *it;
}

// A cost of 0 is cached like any other, so a line without a matching issue costs one query and not
// one per repaint.
double TDataReintegration::lineIssueCost(int Produit, int Lot, int BS)
{
    const QPair<QPair<int, int>, int> key{{Produit, Lot}, BS};
    auto it = m_issueCosts.constFind(key);
    if (it == m_issueCosts.cend())
        it = m_issueCosts.insert(key, issueCost(Produit, Lot, BS));
    return *it;
}

int TDataReintegration::NextRL() const
{
    return NextNumber(QStringLiteral("REINTEGRATION"), QStringLiteral("EXERCICE=?"), {CurrentYear});
}

int TDataReintegration::NextLineId() const
{
    // The key 2147483647 is left out of the maximum: counted in, it would make the addition below
    // overflow.
    const QVariant m = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT MAX(ID) FROM REINTEGRATIONS WHERE ID<>2147483647"), {});
    // The sequence starts one above the smallest 32-bit integer and climbs through the negative
    // keys first.
    if (m.isNull() || m.toInt() == 0)
        return -2147483647;
    const int next = m.toInt() + 1;
    // The sequence steps over the keys that mean "none".
    return next >= -1 && next <= 1 ? 2 : next;
}

// Starts a note in memory only; it reaches the database with PostRL. OpenRL then shows no line of
// the previous note, since code() is 0 during an insertion.
void TDataReintegration::NewNote()
{
    if (!RL->Active())
        OpenList(FiscalYearStart(), FiscalYearEnd());
    RL->Append();
    RL->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    RL->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    OpenRL();
}

bool TDataReintegration::PostRL(int Numero)
{
    if (RL->State() == dsInsert) {
        // The number is taken when the note is stored, not when it is begun, so an abandoned note
        // uses none up.
        RL->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Numero >= 1 ? Numero : NextRL());
        // Replaces the key set by NewNote; no line has been written under that one yet.
        RL->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    }
    if (RL->State() == dsInsert || RL->State() == dsEdit) {
        // Noted before Post, which ends the insert state. Only a new note needs its lines
        // reopened, as they were opened with the key 0.
        const bool wasNew = RL->State() == dsInsert;
        RL->Post();
        if (wasNew)
            OpenRL();
    }
    return RL->State() != dsInsert && !RL->IsEmpty();
}

bool TDataReintegration::IsPlaceholder() const
{
    return !DetailsRL->IsEmpty() && intOf(DetailsRL, "REINTEGRATION") == Placeholder;
}

void TDataReintegration::PostDetails()
{
    // Read first: if the post is refused and the line cancelled, the current row may no longer be
    // this one.
    const int produit = intOf(DetailsRL, "PRODUIT");
    if (DetailsRL->State() == dsInsert || DetailsRL->State() == dsEdit) {
        // Posted whether or not the window lists the product: nothing stays pending.
        PostOrCancel(DetailsRL);
        // The line may have changed the average cost of its own day.
        readLineFacts();
    }
    // The product's stock is read again only where the list is open and holds it.
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), produit))
        RefreshRecordSafe(Produits);
    // The line is already stored at this point, so a failure to read the note again is ignored and
    // the note keeps the values it showed.
    try {
        RL->RefreshRecord();
    } catch (...) {
    }
}

// Raises before anything is written, first for a note without a beneficiary, then for a blocked
// one. ConfirmRL and Reintegrate both begin with it.
void TDataReintegration::requireStructure() const
{
    const int client = intOf(RL, "CLIENT");
    if (client == 0)
        throw Exception(QStringLiteral(
            "Vous devriez renseigner le bénificiaire du présent document avant de pouvoir poursuivre"));
    if (IsClientBlocked(client))
        throw Exception(QStringLiteral("Il n'est pas possible d'établir ce document pour ce client."));
}

TLineOutcome TDataReintegration::ConfirmRL(const LineEntry &E, int Numero)
{
    const int Produit = E.Produit;
    const double Quantity = E.Quantity;
    const std::optional<double> &Cost = E.Cost;
    requireStructure();
    // Kept in a variable because PostRL may reopen the lines and so change the current row.
    const bool placeholder = IsPlaceholder();
    // Tested before the quantity, otherwise leaving an untouched new-line row would be refused for
    // its zero quantity.
    if (placeholder && (E.SearchEmpty || Produit == 0))
        return TLineOutcome::unchanged();
    if (Cost && *Cost < 0)
        return TLineOutcome::refused(QStringLiteral("Erreur ! Prix négatif"), TLineField::Price);
    if (Quantity <= 0)
        return TLineOutcome::refused(QStringLiteral("Quantité invalide"), TLineField::Quantity);
    // Retyping what the line holds, say 5 at 10.0 over 5 at 10.0, writes nothing. When the cost
    // edit is hidden only the quantity is compared.
    if ((!Cost || *Cost == floatOf(DetailsRL, "PMP")) && Quantity == floatOf(DetailsRL, "QTE"))
        return TLineOutcome::unchanged();
    // The note has to be stored before its line, which needs its key. After a lot question the
    // second call finds nothing pending here and goes straight on.
    PostRL(Numero);
    const int produit = placeholder ? Produit : intOf(DetailsRL, "PRODUIT");
    if (placeholder) {
        int lot = 0;
        // Read by the document page; a note typed through the frame alone reads it here.
        if (!Produits->Active())
            Produits->Open();
        if (Produits->Locate(QStringLiteral("CODE"), produit) && intOf(Produits, "LOT") != 0) {
            // The question is returned before Append, so no half-made line is pending while the
            // operator answers. The caller then calls again with Answers.Lot filled.
            if (!E.Answers.Lot) {
                TLineOutcome ask = TLineOutcome::ask(TLineOutcome::Lot, {}, produit);
                ask.LotKind = 0;
                return ask;
            }
            lot = E.Answers.Lot->eLot;
        }
        DetailsRL->Append();
        DetailsRL->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
        DetailsRL->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
        DetailsRL->FieldByName(QStringLiteral("REINTEGRATION"))->setAsInteger(code());
    } else {
        // An existing line keeps its product, lot and issue note; only the quantity and, if given,
        // the cost change.
        DetailsRL->Edit();
    }
    DetailsRL->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    if (Cost)
        DetailsRL->FieldByName(QStringLiteral("PMP"))->setAsFloat(*Cost);
    PostDetails();
    return TLineOutcome::written();
}

QList<OpenIssueLine> TDataReintegration::OpenLines(int BS) const
{
    QList<OpenIssueLine> r;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    // The open quantity is what was issued less what has already moved: 24 issued and 10 moved
    // leave 14. Fully used lines and the rows with product 0 or 2147483647 are left out.
    q.prepare(QStringLiteral(
        "SELECT A.ITEM, A.LINE, A.PRODUIT, A.LOT, A.MX, A.QX-A.MOVEMENT AS QX FROM DETAILSBS A "
        "WHERE (BS=?) AND  (PRODUIT<>0) AND (PRODUIT<>2147483647) AND  (QX>MOVEMENT) "
        "ORDER BY A.ITEM, A.LINE"));
    q.addBindValue(BS);
    if (!q.exec())
        return r;
    while (q.next()) {
        OpenIssueLine l;
        l.BS = BS;
        l.Line = q.value(1).toInt();
        l.Produit = q.value(2).toInt();
        l.Lot = q.value(3).toInt();
        // A line without a multiplier counts one unit per package.
        l.MX = q.value(4).isNull() || q.value(4).toDouble() == 0 ? 1.0 : q.value(4).toDouble();
        l.QX = q.value(5).toDouble();
        r << l;
    }
    return r;
}

int TDataReintegration::Reintegrate(const QList<OpenIssueLine> &Lines, bool Whole, bool UseMult, int Numero)
{
    requireStructure();
    // Every choice is checked before the first line is written.
    for (const OpenIssueLine &l : Lines) {
        // In packages when the multipliers are used: 24 units open at 12 per package allow 2.
        // OpenLines turns a null or zero MX into 1, which keeps this division valid.
        const double open = UseMult ? l.QX / l.MX : l.QX;
        // The small margin absorbs rounding in the division, so choosing exactly the open quantity
        // is accepted. Chosen is ignored when whole lines are taken.
        if (!Whole && l.Chosen > open + 1e-9)
            throw Exception(QStringLiteral("La quantité choisie pour %1 (%2) dépasse le reliquat (%3).")
                                .arg(ProductDesignation(l.Produit))
                                .arg(l.Chosen)
                                .arg(open));
    }
    if (!PostRL(Numero))
        return 0;
    int written = 0;
    for (const OpenIssueLine &l : Lines) {
        // With 30 units open at 12 per package, a whole line is written as 2.5 packages with MQX
        // 12, which again makes 30 units.
        const double qte = Whole ? (UseMult ? l.QX / l.MX : l.QX) : l.Chosen;
        if (qte <= 0)
            continue;
        DetailsRL->Append();
        DetailsRL->FieldByName(QStringLiteral("REINTEGRATION"))->setAsInteger(code());
        // The link to the issue note also gives the line its price: PMP is left unset here, so the
        // calculation falls back on the cost of that issue.
        DetailsRL->FieldByName(QStringLiteral("BL"))->setAsInteger(l.BS);
        DetailsRL->FieldByName(QStringLiteral("NL"))->setAsInteger(l.Line);
        DetailsRL->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(l.Produit);
        DetailsRL->FieldByName(QStringLiteral("LOT"))->setAsInteger(l.Lot);
        DetailsRL->FieldByName(QStringLiteral("QTE"))->setAsFloat(qte);
        DetailsRL->FieldByName(QStringLiteral("MQX"))->setAsFloat(UseMult ? l.MX : 1.0);
        PostDetails();
        ++written;
    }
    return written;
}

void TDataReintegration::removeLine()
{
    // Read before Delete, after which the current row is another line.
    const int produit = intOf(DetailsRL, "PRODUIT");
    DetailsRL->Delete();
    readLineFacts();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), produit))
        RefreshRecordSafe(Produits);
    try {
        RL->RefreshRecord();
    } catch (...) {
    }
}

const QString TDataReintegration::DeleteQuestion =
    QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de retour ?");

TDeletion TDataReintegration::PrepareDelete() const
{
    // A note being inserted counts as one to delete even when the list holds no other.
    return RL->Active() && (!RL->IsEmpty() || RL->State() == dsInsert) ? TDeletion::Ask : TDeletion::Nothing;
}

void TDataReintegration::DeleteNote()
{
    if (RL->State() == dsInsert) {
        RL->Cancel();
    } else {
        // Pending edits are dropped first, as the note is going anyway.
        if (RL->State() == dsEdit)
            RL->Cancel();
        // One DELETE: the database removes the lines with their note.
        RL->Delete();
    }
    // Shows the lines of whichever note is now current, or none of any note when the list is
    // empty.
    OpenRL();
}

TReportRequest TDataReintegration::PrintRequest()
{
    // Pending changes are stored first, a new note taking the next number, so the report has a
    // stored note to work from.
    if (RL->State() == dsInsert || RL->State() == dsEdit)
        PostRL();
    if (RL->IsEmpty())
        return {};
    return BindDocumentForPrint(RL, QStringLiteral("Réintégration"), QStringLiteral("RL"));
}
