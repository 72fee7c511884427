/*
 * Does the shared data work of the stock documents: the header list, the lines of the current
 * header, the products and the search criteria. A StockDocumentKind gives the tables, key fields
 * and switches, and the three classes at the end supply one each and override what differs.
 * FindCriteria reads the headers, then FollowDetails opens the lines that belong to the current
 * one. EnterLine stores the header before the line, since a line carries its header's key. Names,
 * costs of the day and document values are kept in maps for the calculated fields, so whatever
 * changes a line also has to drop the entries it affects. CanEdit is asked before posts and
 * deletions.
 */
#include "stock/documents/StockDocumentData.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/datamodule/Routines.h"
#include "core/services/LotChoice.h"
#include "platform/Exceptions.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/editor/DocumentWidgets.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace
{
int intOf(TDataSet *d, const QString &f)
{
    return d->FieldByName(f)->AsInteger();
}

// The entries already in c come first, so callers pass the blank choice in it; without a data set
// they are all that is returned. A closed list is opened and stays open, and its current row is
// moved.
TStockDocumentData::Choices choicesOf(TDataSet *d, const QString &Label, TStockDocumentData::Choices c)
{
    if (d && !d->Active())
        d->Open();
    if (!d)
        return c;
    for (d->First(); !d->Eof(); d->Next())
        c.append({d->FieldByName(QStringLiteral("CODE"))->AsInteger(), d->FieldByName(Label)->AsString()});
    return c;
}
} // namespace

TStockDocumentData::TStockDocumentData(const StockDocumentKind &Kind, QObject *parent)
    : TDataFrame(parent), m_kind(Kind)
{
    setObjectName(QStringLiteral("Data"));
    // The list's text comes from the search template; this one only describes the columns.
    Triplet h = AddDataSet(Kind.Header, QStringLiteral("SELECT *\nFROM %1").arg(Kind.Header),
                           TDM::ppRandomKeys, false);
    QHeader = h.Query;
    Header = h.Data;
    dsHeader = h.Source;
    Header->setTag(-1);
    // These three are not columns of the table: HeaderCalcFields fills them for each row.
    Header->AddField(QStringLiteral("EtabliPar"), ftString, 200, fkCalculated);
    Header->AddField(QStringLiteral("Structure"), ftString, 100, fkCalculated);
    Header->AddField(QStringLiteral("TotalHT"), ftFloat, 0, fkCalculated);
    Header->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
    Header->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    // A list read in packets of 100 gets no local order here, since sorting on this side would
    // need the whole list. The other kinds are ordered by NUMERO.
    if (Kind.ReadFromEnd)
        Header->setPacketRecords(100);
    else
        Header->setIndexName(QStringLiteral("NUMERO"));
    Header->BeforePost = [this](TDataSet *D) { HeaderBeforePost(D); };
    Header->OnCalcFields = [this](TDataSet *D) { HeaderCalcFields(D); };

    // The two placeholder rows are those of the headers 0 and 1: named by their key, they are
    // found through it, where their product alone would have every line of the year read.
    Triplet l = AddDataSet(Kind.Lines,
                           QStringLiteral("SELECT *\nFROM %1\nWHERE (%2=:%2)\n"
                                          "OR    ((%2 IN (0, 1)) AND (PRODUIT=2147483647))")
                               .arg(Kind.Lines, Kind.LineHeaderKey),
                           TDM::ppRandomKeys, false);
    QLines = l.Query;
    Lines = l.Data;
    dsLines = l.Source;
    for (const char *f : {"REF", "REF_O", "D", "eDEPOT", "eDestination", "LotNumber"})
        Lines->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    Lines->AddField(QStringLiteral("PMP"), ftFloat, 0, fkCalculated);
    Lines->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    Lines->AddIndex(QStringLiteral("ITEM"), QStringLiteral("ITEM"));
    Lines->setIndexName(QStringLiteral("ITEM"));
    Lines->BeforePost = [this](TDataSet *D) { LinesBeforePost(D); };
    Lines->OnCalcFields = [this](TDataSet *D) { LinesCalcFields(D); };
    // Throwing before the deletion is what stops it, whichever path asked for it.
    Lines->BeforeDelete = [this](TDataSet *) {
        if (CanEdit() != LockNone)
            throw Exception(QStringLiteral("Suppression impossible."));
    };
    // Tells the shared line operations how this table works: LINE identifies a row, placeholder
    // rows are recognised, and a removal goes through removeLine so that the kept costs and totals
    // follow.
    OrderedLines.Setup = {.Lines = Lines,
                          .Key = QStringLiteral("LINE"),
                          .Placeholder = [this] { return IsPlaceholder(); },
                          .Remove = [this] { removeLine(); }};

    auto *p = ProductList(
        this,
        QStringLiteral("SELECT CODE, LOT, REF, D, REF_O, STOCK, CMUP, MARQUE, FAMILLE, LIV, QTE_EXT, "
                       "COULEUR, TAILLE FROM PRODUITS WHERE (NATURE IN (1, 2))"),
        {});
    // Read a packet at a time and searched on the server: an order kept here would need every
    // product read before the first screen. The lines take their names from their own reading.
    Produits = p;
    dsProduits = new TDataSource(this);
    dsProduits->setObjectName(QStringLiteral("dsProduits"));
    dsProduits->setDataSet(Produits);

    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    QList<TFieldDef> defs;
    // The fields depend on the kind. With the UNIT criterion they begin UNIT, CLIENT, PRODUIT,
    // DEBUT, FIN; a kind with neither criterion nor restrictions, such as PV, has the last three.
    // SetCriterion can set no other name than those defined here.
    if (!Kind.CounterpartCriterion.isEmpty())
        defs << TFieldDef(Kind.CounterpartCriterion, ftInteger);
    if (Kind.CounterpartCriterion == QLatin1String("UNIT"))
        defs << TFieldDef(QStringLiteral("CLIENT"), ftInteger);
    defs << TFieldDef(QStringLiteral("PRODUIT"), ftInteger) << TFieldDef(QStringLiteral("DEBUT"), ftDateTime)
         << TFieldDef(QStringLiteral("FIN"), ftDateTime);
    if (Kind.UserRestrictions)
        for (const char *f : {"CX", "CB", "DCX", "FCX", "ACX", "UID"})
            defs << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() = defs;
    Criteria->CreateDataSet();
    // The criteria are one row, added here once and edited in place afterwards.
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(FiscalYearStart(), QTime(0, 0)));
    Criteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(FiscalYearEnd(), QTime(0, 0)));
    Criteria->Post();
}

void SetUserRestrictions(TDataSet *Criteria)
{
    Criteria->Edit();
    // These two start at 1 and are then replaced by the agent's own value where it has one. The
    // other three have no starting value here: when the agent's field is missing or null, they
    // keep what the row held before.
    for (const char *f : {"CX", "CB"})
        Criteria->FieldByName(QString::fromLatin1(f))->setAsInteger(1);
    if (DM && DM->Agents && DM->Agents->Active())
        for (const char *f : {"CX", "CB", "DCX", "FCX", "ACX"})
            if (TField *a = DM->Agents->FindField(QString::fromLatin1(f)); a && !a->IsNull())
                Criteria->FieldByName(QString::fromLatin1(f))->setValue(a->Value());
    Criteria->FieldByName(QStringLiteral("UID"))->setAsInteger(UserCode);
    Criteria->Post();
}

void TStockDocumentData::OpenList(const QDate &Debut, const QDate &Fin)
{
    // Both dates are set in one edit, so the list is read once for the new period. The other
    // criteria stay as they are.
    Criteria->Edit();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(Debut, QTime(0, 0)));
    Criteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(Fin, QTime(0, 0)));
    Criteria->Post();
    FindCriteria();
}

void TStockDocumentData::SetCriterion(const QString &Name, const QVariant &Value)
{
    Criteria->Edit();
    Criteria->FieldByName(Name)->setValue(Value);
    Criteria->Post();
    // The list is read again at each call: setting two criteria this way costs two readings.
    FindCriteria();
}

void TStockDocumentData::FindCriteria()
{
    // What the signed-in user may see travels with every search: his row may have changed.
    if (m_kind.UserRestrictions)
        SetUserRestrictions(Criteria);
    WirePostingHandlers();
    // A header still being typed is dropped, not stored, when the list is read again. Callers that
    // want to keep it must post it first.
    if (Header->State() == dsInsert || Header->State() == dsEdit)
        Header->Cancel();
    // What was kept for the previous reading is forgotten, so names and totals changed elsewhere
    // show up after a search.
    m_users.Clear();
    m_thirdParties.Clear();
    m_values.clear();
    // Marks the lines as out of date for FollowDetails, even when the same document is current
    // again after the search.
    ++m_listReads;
    // The search text is a file named after the header table, for example LocateQueries/BS.sql for
    // BS.
    OpenTemplate(Criteria, Header, ExeFolder + QStringLiteral("LocateQueries/%1.sql").arg(m_kind.Header),
                 true);
    // New headers start with the signed-in user as owner and the current year as prefix.
    Header->FieldByName(m_kind.OwnerField)->setDefaultExpression(QString::number(UserCode));
    Header->FieldByName(QStringLiteral("PREFIXE"))->setDefaultExpression(QString::number(CurrentYear));
    if (ListOpensProducts && !Produits->Active())
        Produits->Open();
    FollowDetails();
}

int TStockDocumentData::MaxNumber() const
{
    // Gives the number for a new document, counted within the current year alone; PostHeader takes
    // it when none was typed.
    return NextNumber(m_kind.Header, QStringLiteral("PREFIXE=?"), {CurrentYear});
}

// Gathers what the lock depends on and leaves the decision to EditLockReason. LockNone means the
// document can be changed; another value is the reason that EditLockMessage puts into words.
int TStockDocumentData::CanEdit() const
{
    EditLock l;
    l.Unlocked = IsAdmin() || (PrintingFlag && m_kind.PrintingUnlocks);
    // A header being inserted is judged too, although the list may still be empty. Without a
    // document, owner and dates keep their defaults.
    if ((Header->Active() && !Header->IsEmpty()) || Header->State() == dsInsert) {
        l.OthersDocument = IsOthersDocument(intOf(Header, m_kind.OwnerField));
        l.Inserting = Header->State() == dsInsert;
        TField *d = Header->FieldByName(QStringLiteral("OPDATE"));
        // The date before the edit and the date typed are both passed on, so typing another date
        // does not hide the one the document is stored under.
        l.StoredDate = d->OldValue().toDateTime().date();
        l.EnteredDate = d->AsDateTime().date();
    }
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *f = DM->Agents->FindField(m_kind.LockDelayField))
            l.Delay = f->IsNull() ? QVariant() : f->Value();
    l.LockDate = LockDate();
    return EditLockReason(l);
}

void TStockDocumentData::FollowDetails()
{
    // The lines are read again when they are closed, when the list was read since, or when another
    // document is current. Moving about without such a change costs no query.
    if (!Lines->Active() || m_linesRead != m_listReads || m_linesCode != currentCode())
        OpenDetails();
}

int TStockDocumentData::currentCode() const
{
    // A header being inserted has no key until PostHeader gives it one. It counts as 0, as an
    // empty list does, and 0 still brings up the placeholder rows.
    return Header->State() == dsInsert || Header->IsEmpty() ? 0 : intOf(Header, QStringLiteral("CODE"));
}

void TStockDocumentData::OpenDetails()
{
    const int code = currentCode();
    // Records which reading and which document the lines belong to; FollowDetails compares with
    // these two.
    m_linesRead = m_listReads;
    m_linesCode = code;
    Lines->Close();
    m_cmup.clear();
    m_names.clear();
    // The average costs of the document's day and the names of its products for all its
    // lines, in one statement rather than one per line shown.
    if (code != 0) {
        // The day is set along with the map it belongs to. cmupOf, called while the lines open
        // below, would otherwise see another day and empty what was just read.
        m_cmupDay = Header->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date();
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.setForwardOnly(true);
        // One row per product and lot, without comment lines and placeholders. The outer joins
        // keep a product that has no cost on that day: its null is kept as 0, so it is not asked
        // for again line by line.
        q.prepare(QStringLiteral("SELECT DISTINCT B.PRODUIT, B.LOT, C.CMUP, P.REF, P.D FROM %1 B LEFT JOIN "
                                 "INPUTOUTPUT C ON (C.PRODUIT=B.PRODUIT) AND (C.LOT=B.LOT) AND (C.OPDATE=?) "
                                 "LEFT JOIN PRODUITS P ON (P.CODE=B.PRODUIT) WHERE (B.%2=?) AND "
                                 "(B.PRODUIT<>0) AND (B.PRODUIT<>%3)")
                      .arg(m_kind.Lines, m_kind.LineHeaderKey)
                      .arg(Placeholder));
        q.addBindValue(m_cmupDay);
        q.addBindValue(code);
        // When the statement fails the maps stay empty, and cmupOf and productNames read what they
        // need one at a time.
        if (q.exec())
            while (q.next()) {
                m_cmup.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toDouble());
                m_names.insert(q.value(0).toInt(), {q.value(3).toString(), q.value(4).toString()});
            }
    }
    QLines->ParamByName(m_kind.LineHeaderKey)->setAsInteger(code);
    Lines->Open();
    Lines->FieldByName(m_kind.LineHeaderKey)->setDefaultExpression(QString::number(code));
    WirePostingHandlers();
}

void TStockDocumentData::NewDocument()
{
    // A header can be added only to an open list, so the whole fiscal year is listed first if
    // nothing was.
    if (!Header->Active())
        OpenList(FiscalYearStart(), FiscalYearEnd());
    Header->Append();
    Header->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    // The new header has no key yet, so this replaces the previous document's lines with the
    // placeholder rows.
    OpenDetails();
}

void TStockDocumentData::PostHeader(int Number)
{
    // Number and key are given at the moment of storing, not when the document is begun. A Number
    // of 0 or less means the next one of the year.
    if (Header->State() == dsInsert) {
        Header->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Number > 0 ? Number : MaxNumber());
        Header->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    }
    // Does nothing when no change is pending, so the other methods call this first without
    // testing.
    if (Header->State() == dsInsert || Header->State() == dsEdit) {
        // Read before Post, which ends the insertion. The lines of a new document were opened for
        // key 0 and have to be opened again for the real one.
        const bool wasNew = Header->State() == dsInsert;
        Header->Post();
        if (wasNew)
            OpenDetails();
    }
}

void TStockDocumentData::PostLine()
{
    if (Lines->State() != dsInsert && Lines->State() != dsEdit)
        return;
    // A refused line leaves nothing pending behind its message.
    PostOrCancel(Lines);
    // The header's total depends on its lines, so the value kept for it no longer holds.
    forgetValue();
}

bool TStockDocumentData::IsPlaceholder() const
{
    // Placeholder rows carry a product number that stands for none. An empty set has no such row,
    // hence the first test.
    return !Lines->IsEmpty() && intOf(Lines, QStringLiteral("PRODUIT")) == Placeholder;
}

bool TStockDocumentData::IsCommentRow() const
{
    // The two placeholder rows have the same product and are told apart by their header key.
    return IsPlaceholder() && intOf(Lines, m_kind.LineHeaderKey) == CommentRow;
}

bool TStockDocumentData::IsCommentLine() const
{
    // A comment is stored as a line with product 0.
    return !Lines->IsEmpty() && !IsPlaceholder() && intOf(Lines, QStringLiteral("PRODUIT")) == 0;
}

int TStockDocumentData::LineCount() const
{
    if (Header->IsEmpty() || Header->State() == dsInsert)
        return 0;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    // Counts what is stored, comment lines included. A new document or a failed query gives 0.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2=?) AND (PRODUIT<>2147483647)")
                  .arg(m_kind.Lines, m_kind.LineHeaderKey));
    q.addBindValue(intOf(Header, QStringLiteral("CODE")));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QVariant TStockDocumentData::QuantityOf(int Produit) const
{
    if (Header->IsEmpty() || Header->State() == dsInsert)
        return {};
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT QTE FROM %1 WHERE (%2=?) AND (PRODUIT=?)")
                  .arg(m_kind.Lines, m_kind.LineHeaderKey));
    q.addBindValue(intOf(Header, QStringLiteral("CODE")));
    q.addBindValue(Produit);
    // An empty value means the product is not on the document, which differs from a stored
    // quantity of 0.
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

bool TStockDocumentData::locateLine(int Produit)
{
    const int code = intOf(Header, QStringLiteral("CODE"));
    // Moves the current row to the line when it is found. With the header's own key in the search,
    // a placeholder row is not taken for a line.
    return Lines->Locate(QStringLiteral("%1;PRODUIT").arg(m_kind.LineHeaderKey), QVariantList{code, Produit});
}

double TStockDocumentData::cmupOf(int Produit, int Lot)
{
    // The average cost of the document's day, read once per product and lot: a line is
    // calculated again at every value typed into it and at every repaint of the grid.
    const QDate day = Header->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date();
    // Typing another date on the header makes the kept costs those of the wrong day, so all are
    // dropped at once.
    if (day != m_cmupDay) {
        m_cmup.clear();
        m_cmupDay = day;
    }
    const QPair<int, int> key{Produit, Lot};
    auto it = m_cmup.constFind(key);
    if (it == m_cmup.cend())
        it = m_cmup.insert(key, CmupAtDate(Produit, Lot, day));
    return it.value();
}

QPair<QString, QString> TStockDocumentData::productNames(int Produit)
{
    // Read with the document's lines; a product added since is read once: a line is
    // calculated again at every repaint of the grid.
    auto it = m_names.constFind(Produit);
    if (it == m_names.cend())
        it = m_names.insert(Produit, {ProductRef(Produit), ProductDesignation(Produit)});
    return it.value();
}

bool TStockDocumentData::locateProduct(int Produit)
{
    // Where each product stood in the list when last looked at; the list's order changes
    // with its search field, so a place that no longer holds the product is read again.
    const TField *code = Produits->FieldByName(QStringLiteral("CODE"));
    auto it = m_rowOf.constFind(Produit);
    // A remembered place counts only if that row still holds the product; otherwise the map is
    // built anew from the rows read so far.
    if (it == m_rowOf.cend() || Produits->valueAt(it.value(), code).toInt() != Produit) {
        m_rowOf.clear();
        for (int row = 0; row < Produits->RecordCount(); ++row)
            m_rowOf.insert(Produits->valueAt(row, code).toInt(), row);
        it = m_rowOf.constFind(Produit);
        // The products arrive in packets, so one that is not among the rows read is left to
        // Locate.
        if (it == m_rowOf.cend())
            return Produits->Locate(QStringLiteral("CODE"), Produit);
    }
    // The map counts rows from 0 and RecNo from 1: row 4 is record 5.
    Produits->setRecNo(it.value() + 1);
    return true;
}

void TStockDocumentData::forgetCost(int Produit)
{
    // Drops the cost of each lot of the product. erase returns the following entry, so the loop
    // header has no step of its own.
    for (auto it = m_cmup.begin(); it != m_cmup.end();)
        it = it.key().first == Produit ? m_cmup.erase(it) : std::next(it);
}

void TStockDocumentData::RefreshProduct(int Produit)
{
    // Comment and placeholder rows have no product to refresh, and a closed list stays closed.
    // When the product is found, the list's current row moves to it.
    if (Produit != 0 && Produit != 2147483647 && Produits->Active() && locateProduct(Produit)) {
        Produits->RefreshRecord();
        // The product's names as read again; the others stay as they are.
        if (m_names.contains(Produit))
            m_names.insert(Produit, {Produits->FieldByName(QStringLiteral("REF"))->AsString(),
                                     Produits->FieldByName(QStringLiteral("D"))->AsString()});
    }
}

// Writes one typed line, or returns a question without writing it; the caller then calls again
// with the answer in E.Answers. The header is stored before the questions are asked, so a new
// document already exists when one comes back.
TLineOutcome TStockDocumentData::EnterLine(const StockLineEntry &E)
{
    const bool onNewRow = IsPlaceholder();
    double typed = E.Quantity;
    // Without a quantity, some documents take the whole stock left of the product.
    if (typed <= 0 && onNewRow && m_kind.ProposeStock && E.Produit != 0 && locateProduct(E.Produit)) {
        // A negative stock counts as 0 and is then refused below. With multipliers the quantity is
        // in packages: a stock of 24 with LIV at 6 proposes 4.
        typed = std::max(0.0, Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat());
        const double liv = Produits->FieldByName(QStringLiteral("LIV"))->AsFloat();
        if (E.UseMultipliers && liv > 0)
            typed /= liv;
    }
    if (typed <= 0)
        return TLineOutcome::refused(QStringLiteral("Quantité invalide"), TLineField::Quantity);
    if (onNewRow && E.Produit == 0)
        return TLineOutcome::unchanged();
    CheckLineQuantity(typed);
    // An existing line keeps its own product; the one in E counts only on the new-product row.
    int produit = onNewRow ? E.Produit : intOf(Lines, QStringLiteral("PRODUIT"));
    double qte = typed;
    // Same quantity and same assignment: leaving here avoids storing the header and writing the
    // line for nothing.
    if (!onNewRow && Lines->FieldByName(QStringLiteral("QTE"))->AsFloat() == qte &&
        (m_kind.AssignmentField.isEmpty() || intOf(Lines, m_kind.AssignmentField) == E.Destination))
        return TLineOutcome::unchanged();

    PostHeader();
    bool editExisting = !onNewRow;
    // locateLine moves to the line that already has this product, so the quantity read here is
    // that line's. A line at 0 is not treated as a duplicate.
    if (onNewRow && !SkipDuplicateLineDialog && locateLine(produit) &&
        Lines->FieldByName(QStringLiteral("QTE"))->AsFloat() != 0) {
        if (!E.Answers.Duplicate) {
            // The line is confirmed again from the new-product row once the operator chose.
            Lines->Locate(QStringLiteral("%1;PRODUIT").arg(m_kind.LineHeaderKey),
                          QVariantList{int(NewProductRow), Placeholder});
            return TLineOutcome::ask(TLineOutcome::Duplicate);
        }
        // Answer 1 adds: 3 on the line and 2 typed make 5. Another answer replaces the 3 with 2.
        // Either way the existing line is edited and no second one is added.
        if (*E.Answers.Duplicate == 1)
            qte += Lines->FieldByName(QStringLiteral("QTE"))->AsFloat();
        editExisting = true;
    }
    // The line is valued once stored, not while its fields are set.
    m_writingLine = true;
    // Lowers the flag on every way out, including the return that asks for a lot and an exception
    // from the post.
    const auto written = qScopeGuard([this] { m_writingLine = false; });
    if (editExisting) {
        Lines->Edit();
    } else {
        // LOT and LIV below are read from the product list's current row, which must therefore be
        // this product's.
        locateProduct(produit);
        int lot = 0;
        if (Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() > 0) {
            if (!E.Answers.Lot) {
                TLineOutcome ask = TLineOutcome::ask(TLineOutcome::StockLot, {}, produit);
                ask.LotRequest.iProduit = produit;
                // Lots are looked for at the place the header names, for kinds that have such a
                // field, and otherwise at the depot of the entry.
                ask.LotRequest.iTiers =
                    m_kind.LotDepotField.isEmpty() ? E.Depot : intOf(Header, m_kind.LotDepotField);
                if (E.UseMultipliers) {
                    const double liv = Produits->FieldByName(QStringLiteral("LIV"))->AsFloat();
                    // A missing or zero LIV counts as a multiplier of 1.
                    ask.LotRequest.MX = liv > 0 ? liv : 1;
                }
                return ask;
            }
            const LotStockChoice &c = *E.Answers.Lot;
            // Taking the whole lot replaces the typed quantity. Otherwise the lot is the ceiling:
            // 10 typed on a lot of 6 gives 6. A lot quantity of 0 acts as a ceiling only for kinds
            // with AlwaysCapAtLot.
            if (c.AllLot)
                qte = c.QteLot;
            if (c.QteLot > 0 || m_kind.AlwaysCapAtLot)
                qte = std::min(qte, c.QteLot);
            lot = c.eLot;
        }
        Lines->Append();
        Lines->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
        Lines->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
        // Typed in units, the line gets a multiplier of 1; with multipliers, MX is not set here.
        if (!E.UseMultipliers)
            Lines->FieldByName(QStringLiteral("MX"))->setAsFloat(1);
        if (m_kind.WithDepot && E.Depot != 0)
            Lines->FieldByName(QStringLiteral("DEPOT"))->setAsInteger(E.Depot);
    }
    // Applies to new and edited lines alike.
    if (!m_kind.AssignmentField.isEmpty())
        Lines->FieldByName(m_kind.AssignmentField)->setAsInteger(E.Destination);
    Lines->FieldByName(QStringLiteral("QTE"))->setAsFloat(qte);
    PostLine();
    m_writingLine = false;
    // The line's movement may have given the product its first cost of the day.
    forgetCost(produit);
    // The flag is lowered and the old cost dropped before this, so that the lines calculated from
    // here on get their value with the cost as it is after the movement.
    Lines->Resync();
    RefreshProduct(produit);
    return TLineOutcome::written();
}

void TStockDocumentData::AddComment(const QString &Text)
{
    PostHeader();
    Lines->Append();
    Lines->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(0);
    Lines->FieldByName(m_kind.CommentField)->setAsString(Text);
    PostLine();
    // Goes back to the comment placeholder, ready for another comment.
    Lines->Locate(QStringLiteral("%1;PRODUIT").arg(m_kind.LineHeaderKey),
                  QVariantList{int(CommentRow), Placeholder});
}

void TStockDocumentData::removeLine()
{
    // Read before the deletion, after which the current row is another line.
    const int produit = intOf(Lines, QStringLiteral("PRODUIT"));
    Lines->Delete();
    forgetCost(produit);
    forgetValue();
    Lines->Resync();
    // The line is already gone at this point, so a product that cannot be read again is not
    // reported as a failed removal.
    try {
        RefreshProduct(produit);
    } catch (...) {
    }
}

TDeletion TStockDocumentData::PrepareDelete() const
{
    // A document being inserted can be given up although the list is empty, so it is asked about
    // as well.
    if (!Header->Active() || (Header->IsEmpty() && Header->State() != dsInsert))
        return TDeletion::Nothing;
    if (CanEdit() != LockNone)
        throw Exception(QStringLiteral("Suppression impossible."));
    return TDeletion::Ask;
}

void TStockDocumentData::DeleteDocument()
{
    if (Header->State() == dsInsert) {
        // Nothing of this document is in the database yet, so dropping the insertion is enough.
        Header->Cancel();
    } else {
        if (Header->State() == dsEdit)
            Header->Cancel();
        // One DELETE: the database removes the lines with their header, so either both go
        // or neither does.
        Header->Delete();
    }
    // Another header, or none, is now current, and its lines take the place of the deleted ones.
    OpenDetails();
}

TReportRequest TStockDocumentData::PrintRequest()
{
    // Pending changes to the header are stored first, so that what is printed matches what is on
    // the screen.
    if (Header->State() == dsInsert || Header->State() == dsEdit)
        PostHeader();
    if (Header->IsEmpty())
        return {};
    return BindDocumentForPrint(Header, m_kind.ReportFolder, m_kind.ReportName, false);
}

void TStockDocumentData::HeaderBeforePost(TDataSet *D)
{
    TField *dt = D->FieldByName(QStringLiteral("DT"));
    if (dt->IsNull())
        dt->setAsDateTime(QDateTime::currentDateTime());
    const int reason = CanEdit();
    if (reason != LockNone) {
        // The edit is given up before the message, so the refused header does not stay pending
        // with its typed values.
        D->Cancel();
        throw Exception(EditLockMessage(reason));
    }
}

TStockDocumentData::Choices TStockDocumentData::CounterpartChoices() const
{
    return choicesOf(DM ? DM->Structures : nullptr, QStringLiteral("RSOUNOM"), {{0, QString()}});
}

TStockDocumentData::Choices TStockDocumentData::AssignmentChoices() const
{
    return choicesOf(DM ? DM->Destinations : nullptr, QStringLiteral("LIBELLE"), {{0, QString()}});
}

QString TStockDocumentData::AssignmentName(int Code) const
{
    return DestinationName(Code);
}

namespace
{
// The value of a document's lines at the average costs of the day Day (a date or a parameter).
QString valueSql(const StockDocumentKind &Kind, const QString &Code, const QString &Day)
{
    return QStringLiteral("SELECT SUM(%3) FROM %1 B, INPUTOUTPUT C WHERE (B.%2=%4) AND (B.PRODUIT<>0) "
                          "AND (B.PRODUIT=C.PRODUIT) AND (B.LOT=C.LOT) AND (C.OPDATE=%5)")
        .arg(Kind.Lines, Kind.LineHeaderKey, Kind.ValueExpression, Code, Day);
}
} // namespace

double TStockDocumentData::DocumentValue(int Code, const QDateTime &OpDate) const
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(valueSql(m_kind, QStringLiteral("?"), QStringLiteral("?")));
    // Bound in the order of the question marks: document, then day. A document without valued
    // lines, or a failed query, gives 0.
    q.addBindValue(Code);
    q.addBindValue(OpDate.date());
    return q.exec() && q.next() ? q.value(0).toDouble() : 0.0;
}

double TStockDocumentData::listedValue(int Code, const QDate &Day)
{
    auto it = m_values.constFind(Code);
    // A kept value counts only for the day it was worked out for, so a new date on the header
    // leads to a new calculation.
    if (it != m_values.cend() && it->first == Day)
        return it->second;
    // A grid paints its rows from the top: this row and the listed rows after it whose values
    // are not known yet (a screen) are valued together, each on its stored day, by a statement
    // kept prepared for two sizes of the list of codes (filled up with this row's).
    constexpr int Batch = 30;
    QList<int> codes{Code};
    const TField *key = Header->FieldByName(QStringLiteral("CODE"));
    const int count = Header->RecordCount();
    // Finds this document's row; the next loop goes on from the row after it. If it is not in the
    // list, that loop does not run and this document is valued alone.
    int row = 0;
    while (row < count && Header->valueAt(row, key).toInt() != Code)
        ++row;
    for (++row; row < count && codes.size() < Batch; ++row) {
        const int c = Header->valueAt(row, key).toInt();
        if (c != 0 && !m_values.contains(c) && !codes.contains(c))
            codes << c;
    }
    // The number of question marks is 10 or 30 whatever was collected, so there are two statement
    // texts in all. With 12 codes it is 30, the last 18 being this document's code again, which
    // changes nothing in an IN list.
    const qsizetype size = codes.size() <= 10 ? 10 : Batch;
    QVariantList values;
    for (qsizetype i = 0; i < size; ++i)
        values << (i < codes.size() ? codes.at(i) : Code);
    const QString sql =
        QStringLiteral("SELECT H.CODE, CAST(H.OPDATE AS DATE), (%1) FROM %2 H WHERE H.CODE IN (%3)")
            .arg(valueSql(m_kind, QStringLiteral("H.CODE"), QStringLiteral("CAST(H.OPDATE AS DATE)")),
                 m_kind.Header, QStringList(size, QStringLiteral("?")).join(QLatin1Char(',')));
    // Not examined: when the reading fails, the value is missing from the map and DocumentValue is
    // used below.
    QSqlError error;
    CommittedReads::Select(
        TDM::SQLConName, sql, values, 3,
        [this](const QVector<QVariant> &Row) {
            m_values.insert(Row[0].toInt(), {Row[1].toDate(), Row[2].toDouble()});
            return true;
        },
        &error);
    it = m_values.constFind(Code);
    if (it != m_values.cend() && it->first == Day)
        return it->second;
    // A day typed and not posted yet, or a document the statement could not read.
    const double value = DocumentValue(Code, QDateTime(Day, QTime(0, 0)));
    // Kept with the day typed, so repaints before the post do not ask again.
    m_values.insert(Code, {Day, value});
    return value;
}

void TStockDocumentData::HeaderCalcFields(TDataSet *D)
{
    if (DM)
        D->FieldByName(QStringLiteral("EtabliPar"))->setAsString(m_users.Text(intOf(D, m_kind.OwnerField)));
    if (m_kind.CounterpartField == QLatin1String("TIERS") || m_kind.CounterpartField == QLatin1String("UNIT"))
        D->FieldByName(QStringLiteral("Structure"))
            ->setAsString(m_thirdParties.Text(intOf(D, m_kind.CounterpartField)));
    // The place a write-off leaves: the company's own stock when none is named.
    if (m_kind.CounterpartField == QLatin1String("ORIGINE")) {
        const int place = intOf(D, QStringLiteral("ORIGINE"));
        D->FieldByName(QStringLiteral("Structure"))
            ->setAsString(place == 0 ? QStringLiteral("STOCK") : m_thirdParties.Text(place));
    }
    // A header being inserted has no key to value lines by, so its total stays empty.
    if (D->State() != dsInsert)
        D->FieldByName(QStringLiteral("TotalHT"))
            ->setAsFloat(listedValue(intOf(D, QStringLiteral("CODE")),
                                     D->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date()));
}

void TStockDocumentData::LinesBeforePost(TDataSet *D)
{
    const int reason = CanEdit();
    if (reason != LockNone) {
        // The refused line is dropped before the message, as HeaderBeforePost does for the header.
        D->Cancel();
        throw Exception(EditLockMessage(reason));
    }
    if (D->State() == dsInsert) {
        const int code = intOf(Header, QStringLiteral("CODE"));
        // The header must have been posted by now: its key is given in PostHeader.
        D->FieldByName(m_kind.LineHeaderKey)->setAsInteger(code);
        if (m_kind.SequentialLineKeys) {
            QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
            q.prepare(QStringLiteral("SELECT MAX(LINE), MAX(ITEM) FROM %1 WHERE %2=?")
                          .arg(m_kind.Lines, m_kind.LineHeaderKey));
            q.addBindValue(code);
            // With 4 as the highest number the new line gets 5. A document without lines gives
            // null, which reads as 0 and makes 1; a failed query gives 1 as well.
            const bool ok = q.exec() && q.next();
            D->FieldByName(QStringLiteral("LINE"))->setAsInteger(ok ? q.value(0).toInt() + 1 : 1);
            // Kinds with ItemFromDatabase leave ITEM unset here.
            if (!m_kind.ItemFromDatabase)
                D->FieldByName(QStringLiteral("ITEM"))->setAsInteger(ok ? q.value(1).toInt() + 1 : 1);
        } else {
            D->FieldByName(QStringLiteral("LINE"))->setAsInteger(RandomPositiveKey());
        }
    }
}

void TStockDocumentData::LinesCalcFields(TDataSet *D)
{
    const int produit = intOf(D, QStringLiteral("PRODUIT"));
    auto set = [D](const char *f, const QString &v) {
        D->FieldByName(QString::fromLatin1(f))->setAsString(v);
    };
    // Placeholder rows show an invitation in D, chosen by their header key, and have neither cost
    // nor value.
    if (produit == Placeholder) {
        set("D", intOf(D, m_kind.LineHeaderKey) == NewProductRow
                     ? QStringLiteral("Cliquez ici pour insérer un nouveau produit (F4)")
                     : QStringLiteral("Cliquez ici pour insérer un commentaire"));
        return;
    }
    // A comment line shows its text where a product shows its designation.
    if (produit == 0) {
        set("D", D->FieldByName(m_kind.CommentField)->AsString());
        return;
    }
    const auto [ref, designation] = productNames(produit);
    set("REF", ref);
    set("D", designation);
    if (m_kind.WithDepot)
        set("eDEPOT", DepotName(intOf(D, QStringLiteral("DEPOT"))));
    if (!m_kind.AssignmentField.isEmpty())
        set("eDestination", AssignmentName(intOf(D, m_kind.AssignmentField)));
    const int lot = intOf(D, QStringLiteral("LOT"));
    if (lot != 0)
        set("LotNumber", LotNumber(produit, lot));
    // A line being written is valued once stored: its own movement may give the product its
    // first cost of the day, read then (EnterLine), not twice.
    if (m_writingLine)
        return;
    const double pmp = cmupOf(produit, lot);
    D->FieldByName(QStringLiteral("PMP"))->setAsFloat(pmp);
    // A null multiplier counts as 1. A cost of 2.5 for a quantity of 4 with a multiplier of 6
    // makes 60.
    const double mx =
        D->FieldByName(QStringLiteral("MX"))->IsNull() ? 1 : D->FieldByName(QStringLiteral("MX"))->AsFloat();
    const double mht = pmp * D->FieldByName(QStringLiteral("QTE"))->AsFloat() * mx;
    D->FieldByName(QStringLiteral("MHT"))
        ->setAsFloat(m_kind.RoundLineValue ? RoundHalfUp(PriceFactor(), mht) : mht);
}

namespace
{
// The strings are matched to the fields of StockDocumentKind by position, so their order must
// follow that type. Fields not set here keep its defaults.
StockDocumentKind bsKind()
{
    StockDocumentKind k{QStringLiteral("BS"),
                        QStringLiteral("DETAILSBS"),
                        QStringLiteral("BS"),
                        QStringLiteral("BS"),
                        QStringLiteral("BS"),
                        QStringLiteral("Voulez-vous supprimer ce bon de sortie et toutes ses lignes ?")};
    k.ReadFromEnd = true;
    return k;
}
} // namespace

TData_BS::TData_BS(QObject *parent) : TStockDocumentData(bsKind(), parent) {}

namespace
{
StockDocumentKind pvKind()
{
    StockDocumentKind k{QStringLiteral("PV"), QStringLiteral("DETAILSPV"),
                        QStringLiteral("PV"), QStringLiteral("PV"),
                        QStringLiteral("PV"), QStringLiteral("Êtes vous sûr de vouloir supprimer ce PV ?")};
    k.OwnerField = QStringLiteral("COMMERCIAL");
    k.CounterpartField = QStringLiteral("ORIGINE");
    // With the criterion cleared and the restrictions off, the search row is left with the product
    // and the period.
    k.CounterpartCriterion.clear();
    k.UserRestrictions = false;
    k.CommentField = QStringLiteral("TEXTE");
    k.AssignmentField = QStringLiteral("NATURE");
    // No assignment is coded as the placeholder number, not 0. AssignmentName and
    // AssignmentChoices in TData_PV use the same code for their blank entry.
    k.NoAssignment = TStockDocumentData::Placeholder;
    k.WithDepot = false;
    k.SequentialLineKeys = true;
    k.ValueExpression = QStringLiteral("B.QTE*B.MX*C.CMUP");
    k.RoundLineValue = true;
    // Makes EnterLine apply the lot's quantity as a ceiling even when it is 0.
    k.AlwaysCapAtLot = true;
    k.ProposeStock = true;
    // Lots are offered from the place named in the header, not from a depot on the line.
    k.LotDepotField = QStringLiteral("ORIGINE");
    k.ListTitle = QStringLiteral("Liste des PV");
    k.DateCaption = QStringLiteral("Date du PV");
    k.LinesHint = QStringLiteral(
        "Cet espace affiche les articles ayant fait l'objet de casse ou manquants dans le présent PV");
    k.CounterpartCaption = QStringLiteral("Lieu de déstockage :");
    k.CounterpartInList = false;
    k.CarrierFields = false;
    k.ReadFromEnd = true;
    return k;
}
} // namespace

TData_PV::TData_PV(QObject *parent) : TStockDocumentData(pvKind(), parent)
{
    Triplet s =
        AddDataSet(QStringLiteral("Signataires"), QStringLiteral("SELECT * FROM SIGNATAIRES WHERE PV=:PV"),
                   TDM::ppIncrementedKeys, false);
    QSignataires = s.Query;
    Signataires = s.Data;
    dsSignataires = s.Source;
    // The lock that governs the report governs who signs it.
    Signataires->BeforePost = [this](TDataSet *D) {
        // A signatory carries the report's key, so the report has to be posted before one is
        // added; the lock is asked for first.
        const int reason = CanEdit();
        if (reason != LockNone) {
            D->Cancel();
            throw Exception(EditLockMessage(reason));
        }
        if (D->State() == dsInsert) {
            const int code = Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
            D->FieldByName(QStringLiteral("PV"))->setAsInteger(code);
            QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
            q.prepare(QStringLiteral("SELECT MAX(LINE) FROM SIGNATAIRES WHERE PV=?"));
            q.addBindValue(code);
            // Signatories are numbered within their report, from 1, each taking the highest number
            // plus one.
            D->FieldByName(QStringLiteral("LINE"))
                ->setAsInteger(q.exec() && q.next() ? q.value(0).toInt() + 1 : 1);
        }
    };
    Signataires->BeforeDelete = [this](TDataSet *) {
        if (CanEdit() != LockNone)
            throw Exception(QStringLiteral("Suppression impossible."));
    };
}

void TData_PV::OpenDetails()
{
    TStockDocumentData::OpenDetails();
    // The signatories follow the same rule as the lines: key 0 for a report being inserted or an
    // empty list.
    const int code = Header->State() == dsInsert || Header->IsEmpty()
                         ? 0
                         : Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    Signataires->Close();
    QSignataires->ParamByName(QStringLiteral("PV"))->setAsInteger(code);
    Signataires->Open();
    Signataires->FieldByName(QStringLiteral("PV"))->setDefaultExpression(QString::number(code));
    WirePostingHandlers();
}

QString TData_PV::AssignmentName(int Code) const
{
    // This code means that nothing was assigned, so no query is made for it.
    if (Code == Placeholder)
        return {};
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT LIBELLE FROM TCASSE WHERE CODE=?"));
    q.addBindValue(Code);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

TStockDocumentData::Choices TStockDocumentData::PlaceChoices()
{
    // The leading colons reach the free function of the same name; without them the method would
    // look to itself.
    return ::PlaceChoices(QStringLiteral("STOCK"));
}

TStockDocumentData::Choices TData_PV::CounterpartChoices() const
{
    return PlaceChoices();
}

TStockDocumentData::Choices TData_PV::AssignmentChoices() const
{
    // The blank choice carries the code that AssignmentName shows as empty.
    Choices c{{Placeholder, QString()}};
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    if (q.exec(QStringLiteral("SELECT CODE, LIBELLE FROM TCASSE ORDER BY LIBELLE")))
        while (q.next())
            c.append({q.value(0).toInt(), q.value(1).toString()});
    return c;
}

namespace
{
StockDocumentKind cfKind()
{
    StockDocumentKind k{
        QStringLiteral("CF"), QStringLiteral("DETAILSCF"),
        QStringLiteral("CF"), QStringLiteral("CF"),
        QStringLiteral("CF"), QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de cession ?")};
    k.OwnerField = QStringLiteral("COMMERCIAL");
    k.CounterpartField = QStringLiteral("UNIT");
    // This criterion also makes the base constructor add a CLIENT field to the search row.
    k.CounterpartCriterion = QStringLiteral("UNIT");
    k.CommentField = QStringLiteral("INFOSCF");
    // Without this field EnterLine compares and writes no assignment, and LinesCalcFields shows
    // none.
    k.AssignmentField.clear();
    k.WithDepot = false;
    k.SequentialLineKeys = true;
    k.ItemFromDatabase = true;
    k.ProposeStock = true;
    k.LotDepotField = QStringLiteral("ORIGINE");
    k.OriginField = QStringLiteral("ORIGINE");
    // Lets CanEdit treat the document as unlocked while PrintingFlag is set.
    k.PrintingUnlocks = true;
    k.ListTitle = QStringLiteral("Liste des cessions");
    k.CounterpartCaption = QStringLiteral("Unité :");
    k.CounterpartTitle = QStringLiteral("Unité");
    k.CounterpartControl = QStringLiteral("eUNIT");
    k.ReadFromEnd = true;
    return k;
}
} // namespace

TData_CF::TData_CF(QObject *parent) : TStockDocumentData(cfKind(), parent) {}

TStockDocumentData::Choices TData_CF::CounterpartChoices() const
{
    return choicesOf(DM ? DM->Units : nullptr, QStringLiteral("RSOUNOM"), {{0, QString()}});
}

void TData_CF::CheckExportable()
{
    // What is being typed is stored first, so the check covers it too.
    PostLine();
    PostHeader();
    // Stops at the first row that is not a placeholder; a comment line is enough for the transfer
    // not to count as empty.
    for (Lines->First(); !Lines->Eof(); Lines->Next())
        if (!IsPlaceholder())
            return;
    throw Exception(QStringLiteral("Cession vide"));
}

void TData_CF::ExportTo(const QString &FileName)
{
    PostLine();
    PostHeader();
    // Lives in memory for the length of this call; the file is made from it at the end.
    TClientDataSet exp;
    // The whole reference: a cut one would match another product, or none, at the unit.
    exp.FieldDefs() = {TFieldDef(QStringLiteral("REF"), ftString, 50),
                       TFieldDef(QStringLiteral("QTE"), ftFloat), TFieldDef(QStringLiteral("MQX"), ftFloat),
                       TFieldDef(QStringLiteral("PUHT"), ftFloat)};
    exp.CreateDataSet();
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        if (IsPlaceholder())
            continue;
        // A comment line is exported too, with an empty reference and a price of 0.
        const bool product = intOf(Lines, QStringLiteral("PRODUIT")) != 0;
        exp.Append();
        exp.FieldByName(QStringLiteral("REF"))
            ->setAsString(product ? Lines->FieldByName(QStringLiteral("REF"))->AsString() : QString());
        exp.FieldByName(QStringLiteral("QTE"))
            ->setAsFloat(Lines->FieldByName(QStringLiteral("QTE"))->AsFloat());
        // The names change in the file: MX goes out as MQX, and the cost PMP as PUHT.
        exp.FieldByName(QStringLiteral("MQX"))
            ->setAsFloat(Lines->FieldByName(QStringLiteral("MX"))->AsFloat());
        exp.FieldByName(QStringLiteral("PUHT"))
            ->setAsFloat(product ? Lines->FieldByName(QStringLiteral("PMP"))->AsFloat() : 0.0);
        exp.Post();
    }
    // Tested before saving, so an empty transfer does not write a file.
    if (exp.IsEmpty())
        throw Exception(QStringLiteral("Cession vide"));
    // A failure to save is turned into the application's own exception, with the cause added to
    // the message.
    try {
        exp.SaveToFile(FileName);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Le fichier de cession n'a pas pu être enregistré :\n%1")
                            .arg(QString::fromUtf8(e.what())));
    }
}
