/*
 * Holds the data behind incoming transfer notes: the list of notes (CR), the lines of the current
 * one (DetailsBE), the products to choose from and the one-row search criteria. OpenList fills the
 * criteria and FindCriteria opens the list from them, then the current note's lines. A line
 * belongs to a stored note, so typed entry and file import both go through PostCR before they
 * write lines. The handlers set in the constructor run CanBE before a line is posted or deleted,
 * and they give a new line its note and number. Names shown in the lists are cached until the next
 * FindCriteria.
 */
#include "stock/documents/CRData.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "documents/DocumentActions.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "components/qoTypes.h"
#include "platform/data/DataSource.h"
#include "platform/Exceptions.h"
#include "platform/UserFiles.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/EntryEdits.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace
{
const QString LockedText = QStringLiteral(
    "Enregistrement verrouillé.\rLa modification, l'ajout et la suppression ne sont pas autorisés.");

// Key of the current note, or 0 while it is being inserted or when the list is empty. A new note
// already has its CODE during insertion, but no line can hang on it yet, so the lines query gets 0
// and finds the placeholder row.
int codeOf(TDataSet *d)
{
    return d->State() == dsInsert || d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("CODE"))->AsInteger();
}
} // namespace

TCRData::TCRData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    // The list's text comes from the search template, by number: it is read a screen at a
    // time from its end and opens on its last row. This one only describes the columns.
    Triplet h =
        AddDataSet(QStringLiteral("CR"), QStringLiteral("SELECT *\nFROM CR"), TDM::ppRandomKeys, false);
    QCR = h.Query;
    CR = h.Data;
    dsCR = h.Source;
    CR->setTag(-1);
    CR->setPacketRecords(100);
    CR->AddField(QStringLiteral("EtabliPar"), ftString, 100, fkCalculated);
    CR->AddField(QStringLiteral("Unité"), ftString, 100, fkCalculated);
    CR->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO;OPDATE"));
    CR->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    // The timestamp is filled only when missing, so a later edit of the note keeps the first one.
    CR->BeforePost = [](TDataSet *D) {
        TField *dt = D->FieldByName(QStringLiteral("DT"));
        if (dt->IsNull())
            dt->setAsDateTime(QDateTime::currentDateTime());
    };
    CR->OnCalcFields = [this](TDataSet *D) {
        if (DM)
            D->FieldByName(QStringLiteral("EtabliPar"))
                ->setAsString(m_users.Text(D->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger()));
        D->FieldByName(QStringLiteral("Unité"))
            ->setAsString(m_units.Text(D->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger()));
    };
    // The placeholder row is that of the note 0: named by its key, it is found through it, where
    // its product alone would have every line of the year read.
    Triplet l =
        AddDataSet(QStringLiteral("DetailsBE"),
                   QStringLiteral("SELECT * FROM DETAILSCR WHERE (BE=:BE)OR((BE=0)AND(PRODUIT=2147483647))"),
                   TDM::ppIncrementedKeys, false);
    QDetailsBE = l.Query;
    DetailsBE = l.Data;
    dsDetailsBE = l.Source;
    DetailsBE->setTag(-1);
    DetailsBE->AddIndex(QStringLiteral("NL"), QStringLiteral("ITEM;NL"));
    DetailsBE->setIndexName(QStringLiteral("NL"));
    for (const char *f : {"REF", "REF_O", "D", "NUMERO"})
        DetailsBE->AddField(QString::fromLatin1(f), ftString, 100, fkCalculated);
    DetailsBE->AddField(QStringLiteral("MHT"), ftFloat, 0, fkCalculated);
    // Runs for each row shown. The placeholder gets only its invitation text, and a row being
    // typed is skipped, so its names and amount are worked out once it is back in browse state.
    DetailsBE->OnCalcFields = [this](TDataSet *D) {
        const int produit = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        if (produit == 2147483647) {
            D->FieldByName(QStringLiteral("D"))
                ->setAsString(QStringLiteral("Cliquez ici pour insérer un nouveau produit (F4)"));
            return;
        }
        if (D->State() == dsInsert || D->State() == dsEdit)
            return;
        const QVariantList names = productNames(produit);
        D->FieldByName(QStringLiteral("REF"))->setAsString(names.value(0).toString());
        D->FieldByName(QStringLiteral("REF_O"))->setAsString(names.value(1).toString());
        D->FieldByName(QStringLiteral("D"))->setAsString(names.value(2).toString());
        const int lot = D->FieldByName(QStringLiteral("LOT"))->AsInteger();
        if (lot != 0)
            D->FieldByName(QStringLiteral("NUMERO"))->setAsString(LotNumber(produit, lot));
        // A null multiplier counts as 1, not 0: a price of 12.5 and a quantity of 4 give 50, and
        // with a multiplier of 6 they give 300.
        TField *mqx = D->FieldByName(QStringLiteral("MQX"));
        D->FieldByName(QStringLiteral("MHT"))
            ->setAsFloat(D->FieldByName(QStringLiteral("PUHT"))->AsFloat() *
                         (mqx->IsNull() ? 1 : mqx->AsFloat()) *
                         D->FieldByName(QStringLiteral("QTE"))->AsFloat());
    };
    DetailsBE->BeforeDelete = [this](TDataSet *) { CanBE(); };
    OrderedLines.Setup = {.Lines = DetailsBE,
                          .Key = QStringLiteral("NL"),
                          .Placeholder = [this] { return IsPlaceholder(); },
                          .CheckLock = [this] { CanBE(); },
                          .Remove = [this] { removeLine(); },
                          .NoteField = QStringLiteral("INFOSBE")};
    // Only a line without a note takes the current note's key and the next number; an edited line
    // keeps both. The note must be stored by then, because codeOf gives 0 during its insertion and
    // the line would land beside the placeholder.
    DetailsBE->BeforePost = [this](TDataSet *D) {
        CanBE();
        if (D->FieldByName(QStringLiteral("BE"))->IsNull() ||
            D->FieldByName(QStringLiteral("BE"))->AsInteger() == 0) {
            D->FieldByName(QStringLiteral("BE"))->setAsInteger(codeOf(CR));
            D->FieldByName(QStringLiteral("NL"))->setAsInteger(NextLine());
        }
    };

    // Only described here. The rows are read later, by FindCriteria when ListOpensProducts is set,
    // or by ConfirmLine when a new line needs them.
    auto *p =
        ProductList(this,
                    QStringLiteral("SELECT CODE, REF, D, REF_O, STOCK, CMUP, LOT, RECEP, TAILLE, COULEUR "
                                   "FROM PRODUITS WHERE (NATURE IN (1, 2)) AND   (ETAT=0)"),
                    {QStringLiteral("REF"), QStringLiteral("D"), QStringLiteral("REF_O")});
    Produits = p;
    dsProduits = new TDataSource(this);
    dsProduits->setObjectName(QStringLiteral("dsProduits"));
    dsProduits->setDataSet(Produits);

    // Lives in memory and never reaches the database. OpenList keeps it at one row, whose fields
    // are handed to the search template when the list is opened.
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    QList<TFieldDef> defs;
    for (const char *f : {"UNIT", "PRODUIT"})
        defs << TFieldDef(QString::fromLatin1(f), ftInteger);
    defs << TFieldDef(QStringLiteral("DEBUT"), ftDateTime) << TFieldDef(QStringLiteral("FIN"), ftDateTime);
    for (const char *f : {"CX", "CB", "DCX", "FCX", "ACX", "UID", "EXERCICE"})
        defs << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() = defs;
    Criteria->CreateDataSet();
}

// UNIT and PRODUIT are left null, which stands for no restriction. The row must be posted before
// FindCriteria is called, since that method returns at once while the criteria are still being
// inserted.
void TCRData::OpenList()
{
    // Made again: a new fiscal year starts from the whole year, every unit and product.
    Criteria->EmptyDataSet();
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("CB"))->setAsInteger(1);
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(FiscalYearStart(), QTime(0, 0)));
    Criteria->FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(FiscalYearEnd(), QTime(0, 0)));
    Criteria->Post();
    FindCriteria();
}

// Rereads the list from the criteria as they stand, and does nothing when there is no posted
// criteria row. A note being typed is cancelled, not stored, so callers who want to keep it must
// post it first.
void TCRData::FindCriteria()
{
    if (!Criteria->Active() || Criteria->IsEmpty() || Criteria->State() == dsInsert)
        return;
    WirePostingHandlers();
    if (CR->State() == dsInsert || CR->State() == dsEdit)
        CR->Cancel();
    // Emptied on each search, so that users, units and products renamed since the last one show
    // their new names.
    m_users.Clear();
    m_units.Clear();
    m_products.clear();
    // The year's series: its index walks the numbers of that year alone.
    if (Criteria->FieldByName(QStringLiteral("EXERCICE"))->AsInteger() != CurrentYear) {
        Criteria->Edit();
        Criteria->FieldByName(QStringLiteral("EXERCICE"))->setAsInteger(CurrentYear);
        Criteria->Post();
    }
    // On the newest note, the last listed.
    OpenTemplate(Criteria, CR, ExeFolder + QStringLiteral("LocateQueries/CR.sql"), true);
    // A new note belongs to the user who creates it; CanBE later compares this field to tell
    // whether the note is someone else's.
    CR->FieldByName(QStringLiteral("COMMERCIAL"))->setDefaultExpression(QString::number(UserCode));
    if (ListOpensProducts && !Produits->Active())
        Produits->Open();
    OpenDetailsBE();
}

// Each product is read from the database once and then served from the cache, because the
// calculated fields ask for it again whenever a row is redrawn.
QVariantList TCRData::productNames(int Produit)
{
    auto it = m_products.constFind(Produit);
    if (it == m_products.cend())
        it = m_products.insert(Produit, m_productRead.Row(Produit));
    return *it;
}

// Must follow every change of the current note or of its state, since the lines query is bound to
// the key at opening time. With key 0 it shows the placeholder row instead of a note's lines.
void TCRData::OpenDetailsBE()
{
    DetailsBE->Close();
    QDetailsBE->ParamByName(QStringLiteral("BE"))->setAsInteger(codeOf(CR));
    DetailsBE->Open();
    WirePostingHandlers();
}

// Numbers follow one another within a fiscal year, so the next one is sought among the notes of
// CurrentYear alone.
int TCRData::MaxCR() const
{
    return NextNumber(QStringLiteral("CR"), QStringLiteral("EXERCICE=?"), {CurrentYear});
}

int TCRData::NextLine() const
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT MAX(NL) FROM DETAILSCR WHERE BE=?"));
    q.addBindValue(codeOf(CR));
    return q.exec() && q.next() ? q.value(0).toInt() + 1 : 1;
}

// Throws when the note may not be changed, and otherwise returns silently. It gathers the facts
// and leaves the verdict to EditLockReason. Both the stored date and the one being typed are
// passed on, so that changing the date on screen does not hide the date the note was stored with.
void TCRData::CanBE() const
{
    EditLock l;
    l.Unlocked = IsAdmin();
    l.Inserting = CR->State() == dsInsert;
    if (!CR->IsEmpty() || l.Inserting) {
        l.OthersDocument = IsOthersDocument(CR->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger());
        TField *d = CR->FieldByName(QStringLiteral("OPDATE"));
        l.StoredDate = d->OldValue().toDateTime().date();
        l.EnteredDate = d->AsDateTime().date();
    }
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *f = DM->Agents->FindField(QStringLiteral("BLOCAGE")))
            l.Delay = f->IsNull() ? QVariant() : f->Value();
    l.LockDate = LockDate();
    if (EditLockReason(l) != LockNone)
        throw Exception(LockedText);
}

// Nothing is written here: the note stays in insertion until PostCR. The lines are reopened at
// once so that those of the previously selected note disappear and the placeholder takes their
// place.
void TCRData::NewNote()
{
    if (!CR->Active())
        OpenList();
    CR->Append();
    const QDateTime day(WorkingDate(), QTime(0, 0));
    CR->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(day);
    CR->FieldByName(QStringLiteral("DATER"))->setAsDateTime(day);
    CR->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    OpenDetailsBE();
}

// Number counts only for a new note: 57 gives it number 57, while 0 or less takes the next free
// one at the last moment before posting. An existing note keeps its number, and nothing happens
// when no change is pending. The lines are reopened because a new note's key replaces the 0 they
// were opened with.
void TCRData::PostCR(int Number)
{
    if (CR->State() == dsInsert)
        CR->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Number > 0 ? Number : MaxCR());
    if (CR->State() == dsInsert || CR->State() == dsEdit) {
        CR->Post();
        OpenDetailsBE();
    }
}

// Works in two passes: the whole file is read and checked into a list, then the note and its lines
// are written in one transaction. A refusal in the first pass therefore comes before the database
// has been touched.
TCRData::ImportResult TCRData::ImportFile(const QString &FileName, int Number)
{
    // A transfer note's file: its lines, far below this whatever the note.
    constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    QByteArray bytes = ReadUserFile(FileName, MaxBytes);
    TClientDataSet exp;
    try {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        exp.LoadFromStream(&in);
    } catch (const std::exception &) {
        throw Exception(
            QStringLiteral("Ce fichier n'est pas un fichier de cession valide :\n%1").arg(FileName));
    }
    // The four fields of a transfer file, in their order, and nothing else.
    const QList<TField *> &f = exp.Fields();
    const bool layout = f.size() == 4 &&
                        f[0]->FieldName().compare(QLatin1String("REF"), Qt::CaseInsensitive) == 0 &&
                        f[0]->DataType() == ftString;
    // Starting from layout keeps the loop from indexing fields that are not there, and leaves one
    // flag that answers for all four. Whole-number columns are accepted as well as decimal ones.
    bool numbers = layout;
    for (int i = 1; numbers && i < 4; ++i)
        numbers = f[i]->FieldName().compare(QLatin1String(i == 1   ? "QTE"
                                                          : i == 2 ? "MQX"
                                                                   : "PUHT"),
                                            Qt::CaseInsensitive) == 0 &&
                  (f[i]->DataType() == ftFloat || f[i]->DataType() == ftInteger);
    if (!numbers)
        throw Exception(
            QStringLiteral("Ce fichier n'est pas un fichier de cession valide :\n%1").arg(FileName));
    // References of this folder (the whole reference, exactly).
    QHash<QString, int> products;
    {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT REF, CODE FROM PRODUITS WHERE REF IS NOT NULL")))
            throw Exception(
                QStringLiteral("Les produits de ce dossier n'ont pas pu être lus : rien n'a été importé."));
        // Matching is exact, so case and spaces count. If two products share a reference, the one
        // read last is kept.
        while (q.next())
            products.insert(q.value(0).toString(), q.value(1).toInt());
    }
    // Every line checked before anything is written, by the rules a typed line obeys: a
    // transfer brings goods in, at a price, and half a transfer would be a stock nobody can
    // tell from the right one.
    struct FileLine {
        int Produit;
        double Qte;
        QVariant Mqx; // null: the line has none (the file says 0), the column's default applies
        double Puht;
    };
    QList<FileLine> lines;
    int n = 0;
    for (exp.First(); !exp.Eof(); exp.Next()) {
        ++n;
        const QString ref = exp.FieldByName(QStringLiteral("REF"))->AsString();
        const auto refused = [&](const QString &Why) {
            return Exception(
                QStringLiteral("Le fichier de cession %1 est refusé.\nLigne %2%3 : %4\nRien n'a été "
                               "importé.")
                    .arg(FileName)
                    .arg(n)
                    .arg(ref.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ref.left(50)), Why));
        };
        double v[3];
        const char *names[3] = {"QTE", "MQX", "PUHT"};
        for (int i = 0; i < 3; ++i) {
            TField *value = exp.FieldByName(QString::fromLatin1(names[i]));
            // A null value is read as 0: a missing quantity is then refused further down, and a
            // missing multiplier means none. Infinite and NaN values are stopped here because the
            // comparisons below would let some of them through.
            v[i] = value->IsNull() ? 0 : value->AsFloat();
            if (!std::isfinite(v[i]))
                throw refused(QStringLiteral("la valeur de %1 n'est pas un nombre.")
                                  .arg(QString::fromLatin1(names[i])));
        }
        // A comment line of the note: nothing to receive.
        if (ref.isEmpty())
            continue;
        const auto it = products.constFind(ref);
        if (it == products.constEnd())
            throw refused(QStringLiteral("aucun produit de ce dossier n'a cette référence."));
        if (v[1] < 0)
            throw refused(QStringLiteral("multiplicateur négatif."));
        // The quantity is first checked as written, then multiplied out: 40 packages of 12 are
        // checked as 40 and then as 480 units. A multiplier of 0 counts as 1, so the second check
        // sees 40 again.
        if (const std::optional<TLineOutcome> no = RefusedValues(v[0], v[2]))
            throw refused(no->Text);
        // The units the line brings, whatever their packages.
        const QString tooMany = LineQuantityRefusal(v[0] * (v[1] > 0 ? v[1] : 1));
        if (!tooMany.isEmpty())
            throw refused(tooMany);
        lines << FileLine{it.value(), v[0], v[1] > 0 ? QVariant(v[1]) : QVariant(), v[2]};
    }
    if (lines.isEmpty())
        throw Exception(
            QStringLiteral(
                "Le fichier de cession %1 ne contient aucune ligne de produit.\nRien n'a été importé.")
                .arg(FileName));

    CanBE();
    // The note and its lines are written together: a line refused leaves no half note.
    TActionTransaction action(TDM::SQLConName);
    // The note is stored first, so that its lines have a header to belong to.
    PostCR(Number);
    // Without a note there is nothing to attach the lines to: the action is left uncommitted and
    // the result counts no line.
    if (CR->IsEmpty())
        return {};
    // Asked again because the note is now a stored row, no longer one being inserted, and the lock
    // depends on that state and on the stored date.
    CanBE();
    ImportResult r;
    for (const FileLine &l : std::as_const(lines)) {
        // BE and NL are not set here; the BeforePost handler fills them when the line is posted.
        DetailsBE->Append();
        DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(l.Produit);
        if (!l.Mqx.isNull())
            DetailsBE->FieldByName(QStringLiteral("MQX"))->setAsFloat(l.Mqx.toDouble());
        DetailsBE->FieldByName(QStringLiteral("PUHT"))->setAsFloat(l.Puht);
        DetailsBE->FieldByName(QStringLiteral("QTE"))->setAsFloat(l.Qte);
        PostOrCancel(DetailsBE);
        ++r.Written;
    }
    CommitAction(action);
    // The lines are committed by now, so a failed refresh of the list must not be reported as a
    // failed import.
    try {
        CR->RefreshRecord();
    } catch (...) {
    }
    return r;
}

// The rules shared by typed and imported lines. The quantity test is written as a negation so that
// NaN, which is not greater than 0, is refused too. A price of 0 passes: ConfirmLine handles it
// separately, and an import accepts it.
std::optional<TLineOutcome> TCRData::RefusedValues(double Quantity, double Price)
{
    if (!(Quantity > 0))
        return TLineOutcome::refused(QStringLiteral("Quantité invalide"), TLineField::Quantity);
    const QString tooMany = LineQuantityRefusal(Quantity);
    if (!tooMany.isEmpty())
        return TLineOutcome::refused(tooMany, TLineField::Quantity);
    if (Price < 0)
        return TLineOutcome::refused(QStringLiteral("Erreur ! Prix négatif"), TLineField::Price);
    return std::nullopt;
}

QString TCRData::ImportMessage(const ImportResult &)
{
    return QStringLiteral("Procédure d'importation réussie.");
}

bool TCRData::IsPlaceholder() const
{
    return !DetailsBE->IsEmpty() &&
           DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647;
}

// Quantity and price already entered for this product on the current note, taken from the first
// row found, or two zeros when there is none.
QPair<double, double> TCRData::InfosBE(int Produit) const
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT QTE, PUHT FROM DETAILSCR WHERE (BE=?)AND(PRODUIT=?)"));
    q.addBindValue(codeOf(CR));
    q.addBindValue(Produit);
    if (q.exec() && q.next())
        return {q.value(0).toDouble(), q.value(1).toDouble()};
    return {0, 0};
}

void TCRData::PostDetailsBE()
{
    // Read before posting, since the current row may be another one afterwards.
    const int produit = DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (DetailsBE->State() == dsInsert || DetailsBE->State() == dsEdit) {
        // A refused line leaves nothing pending behind its message, whether or not the
        // window lists its product.
        PostOrCancel(DetailsBE);
    }
    // Rereads the product so that its row, STOCK and CMUP included, shows what the database holds
    // once the line is stored.
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), produit))
        RefreshRecordSafe(Produits);
    try {
        CR->RefreshRecord();
    } catch (...) {
    }
}

// Works without opening any window: when a question must be put to the user, it returns the
// question as its outcome, and the caller calls again with the reply in E.Answers. The second call
// goes through the same checks, and PostCR then finds nothing left to store.
TLineOutcome TCRData::ConfirmLine(const CRLineEntry &E, int Number)
{
    const bool placeholder = IsPlaceholder();
    if (CR->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() == 0)
        return TLineOutcome::refused(
            QStringLiteral("Vous devrez saisir l'unité cédante pour pouvoir continuer"), TLineField::Header);
    if (placeholder && (E.SearchEmpty || E.Produit == 0))
        return TLineOutcome::unchanged();
    // A line confirmed with the price and quantity it already has is left alone, and this comes
    // before PostCR, so that merely passing through the fields does not store the note.
    if (E.Price == DetailsBE->FieldByName(QStringLiteral("PUHT"))->AsFloat() &&
        E.Quantity == DetailsBE->FieldByName(QStringLiteral("QTE"))->AsFloat())
        return TLineOutcome::unchanged();
    // From here the note is stored even if the line is then refused or a question is returned.
    PostCR(Number);
    if (CR->IsEmpty())
        return TLineOutcome::declined(TLineField::Price);
    CanBE();
    if (const std::optional<TLineOutcome> no = RefusedValues(E.Quantity, E.Price))
        return *no;
    if (const std::optional<TLineOutcome> zero = TLineOutcome::zeroPrice(E.Price, E.Answers))
        return *zero;
    const int produit =
        placeholder ? E.Produit : DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    // A line with a quantity is changed in place: 3 retyped as 5 stays one line. The placeholder,
    // or a line whose quantity is 0, leads to a new line instead.
    if (!placeholder && DetailsBE->FieldByName(QStringLiteral("QTE"))->AsFloat() != 0) {
        DetailsBE->Edit();
    } else {
        // Read by the document page; a note typed through the frame alone reads it here.
        if (!Produits->Active())
            Produits->Open();
        // A product that is not in the list is treated as having no lot, and its line gets LOT 0.
        const bool withLot = Produits->Locate(QStringLiteral("CODE"), produit) &&
                             Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() != 0;
        if (withLot && !E.Answers.Lot)
            return TLineOutcome::ask(TLineOutcome::Lot, {}, produit);
        DetailsBE->Append();
        DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
        DetailsBE->FieldByName(QStringLiteral("LOT"))->setAsInteger(withLot ? E.Answers.Lot->eLot : 0);
    }
    DetailsBE->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Quantity);
    DetailsBE->FieldByName(QStringLiteral("PUHT"))->setAsFloat(E.Price);
    PostDetailsBE();
    return TLineOutcome::written();
}

void TCRData::removeLine()
{
    // Read before the deletion, which moves the cursor off the line; the product is then refreshed
    // as it is after a posting.
    const int produit = DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    DetailsBE->Delete();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), produit))
        RefreshRecordSafe(Produits);
    try {
        CR->RefreshRecord();
    } catch (...) {
    }
}

const QString TCRData::DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?");

// First half of a deletion. A note never stored is dropped without a question, and Ask tells the
// caller to confirm and then call DeleteNote. The lock is checked first, so nobody is asked about
// a note that cannot be deleted.
TDeletion TCRData::PrepareDelete()
{
    if (!CR->Active())
        return TDeletion::Nothing;
    if (CR->State() == dsInsert) {
        CR->Cancel();
        OpenDetailsBE();
        return TDeletion::Dropped;
    }
    if (CR->IsEmpty())
        return TDeletion::Nothing;
    CanBE();
    return TDeletion::Ask;
}

void TCRData::DeleteNote()
{
    // A pending edit is abandoned first, as there is no point in storing changes to a note about
    // to go.
    if (CR->State() == dsEdit)
        CR->Cancel();
    // One DELETE: the database removes the lines with their note, so both go or neither.
    CR->Delete();
    // The current note is now another one, or none, so the lines have to follow.
    OpenDetailsBE();
}

TReportRequest TCRData::PrintRequest()
{
    // Pending changes are stored first, which also gives a new note its number and a key its lines
    // can be found by. An empty list yields an empty request.
    if (CR->State() == dsInsert || CR->State() == dsEdit)
        PostCR();
    if (CR->IsEmpty())
        return {};
    return BindDocumentForPrint(CR, QStringLiteral("CR"), QStringLiteral("BE"));
}
