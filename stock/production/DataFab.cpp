/*
 * Holds production orders, the lines each order makes, and the components and resources the
 * current line consumes. FindCriteria opens the orders, OpenLines the lines of the current order,
 * and OpenKITFab the consumption of the current line, so a change at one level must be followed by
 * the call for the level below. The confirm methods open no dialog: they return a question as an
 * outcome, and the caller calls again with the answer. Consumption and costs are made by the
 * database, hence the rows read back after a post. CODEFAB remembers whose lines are loaded, and
 * PendingLot carries a lot from ConfirmerFab to AcceptCopy.
 */
#include "stock/production/DataFab.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/DocumentActions.h"
#include "documents/KitLots.h"
#include "documents/editor/DocumentWidgets.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/services/LotChoice.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "stock/production/DataNomenclature.h"
#include "stock/production/FrameSets.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlQuery>

using namespace StockFrames;

namespace
{
int intOf(TDataSet *d, const char *f)
{
    return d->FieldByName(QString::fromLatin1(f))->AsInteger();
}

// The cursor of D stands on a stored row, not on the entry row nor in an empty list.
bool onStoredRow(TDataSet *d, const char *key)
{
    return !d->IsEmpty() && intOf(d, key) != TDataFabF::None;
}

// Read from the database at each call, so a changed option counts at once. A failed query or a
// missing row means no.
bool acceptsEmptyRecipes()
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    return q.exec(QStringLiteral("SELECT NULL_FORMULAS FROM COMPANY_OPTIONS")) && q.next() &&
           q.value(0).toInt() != 0;
}

const QString EntryText = QStringLiteral("cliquez ici pour insérer un produit.");
const QString ZeroCostQuestion =
    QStringLiteral("Le prix de revient de la composition est nul : les produits fabriqués entreront en stock "
                   "à un coût de 0. Continuer ?");
} // namespace

TDataFabF::TDataFabF(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    addSet(this, QStringLiteral("Fab"), QStringLiteral("SELECT *\nFROM FABRICATION"), TDM::ppIncrementedKeys,
           QFab, Fab, dsFab);
    Fab->AddField(QStringLiteral("Utilisateur"), ftString, 100, fkCalculated);
    Fab->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
    Fab->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    // The template lists the orders by number: the list is read a screen at a time from its
    // end and opens on its last row, without the year read or sorted here before it.
    Fab->setPacketRecords(100);
    Fab->BeforePost = [this](TDataSet *D) { fabBeforePost(D); };
    // The user's name comes from m_users, which FindCriteria empties before each new read. It is
    // blank when the order has no user or DM does not exist.
    Fab->OnCalcFields = [this](TDataSet *D) {
        TField *u = D->FieldByName(QStringLiteral("UID"));
        D->FieldByName(QStringLiteral("Utilisateur"))
            ->setAsString(DM && !u->IsNull() ? m_users.Text(u->AsInteger()) : QString());
    };

    // The placeholder rows are those of the order 0 (and its line 0): named by their keys, they
    // are found through them, where their product or line number alone would have every row of
    // the year read.
    addSet(this, QStringLiteral("Lines"),
           QStringLiteral("SELECT *\nFROM DETAILSFABRICATION\nWHERE (FABRICATION=:FABRICATION)\n"
                          "OR    ((FABRICATION=0) AND (NL=2147483647))"),
           TDM::ppIncrementedKeys, QLines, Lines, dsLines);
    addTextLookups(Lines, {"REF", "D", "NUMERO", "Extension"});
    sortBy(Lines, QStringLiteral("NL"));
    // Deleting a line moves the cursor to another one, so the consumption has to be read again for
    // the line now current.
    OrderedLines.Setup = {.Lines = Lines,
                          .Key = QStringLiteral("NL"),
                          .Placeholder = [this] { return OnEntryLine(); },
                          .Remove =
                              [this] {
                                  Lines->Delete();
                                  OpenKITFab();
                              }};
    Lines->BeforePost = [this](TDataSet *D) { linesBeforePost(D); };
    Lines->OnCalcFields = [this](TDataSet *D) { linesCalcFields(D); };

    // The consumption and the resources of the current line: in their order, each row
    // checked against its line before it is posted.
    auto lineRows = [this](const QString &Name, const QString &Sql,
                           std::initializer_list<const char *> Lookups, TSQLQuery *&Query, TqoDataSet *&Data,
                           TDataSource *&Source, void (TDataFabF::*Calc)(TDataSet *)) {
        addSet(this, Name, Sql, TDM::ppPlainTables, Query, Data, Source);
        addTextLookups(Data, Lookups);
        sortBy(Data, QStringLiteral("LINE"));
        Data->BeforePost = [this](TDataSet *D) { childBeforePost(D); };
        // Calc is captured by copy, because the handler runs long after this helper lambda has
        // returned.
        Data->OnCalcFields = [this, Calc](TDataSet *D) { (this->*Calc)(D); };
    };
    // The second half of the condition brings the entry row into the result whatever order and
    // line are asked for. The resources below are read the same way.
    lineRows(
        QStringLiteral("KitFab"),
        QStringLiteral("SELECT *\nFROM KITFAB\nWHERE (    (FABRICATION=:FABRICATION)\n"
                       "        AND(NL=:NL))\nOR    ((FABRICATION=0) AND (NL=0) AND (PRODUIT=2147483647))"),
        {"REF", "D", "eNature", "NUMERO", "Extension"}, QKITFAB, KitFab, dsKitFab, &TDataFabF::kitCalcFields);
    // The quantity consumed by the whole line, worked out in kitCalcFields and not stored.
    KitFab->AddField(QStringLiteral("LIV"), ftFloat, 0, fkCalculated);
    lineRows(QStringLiteral("Ressources"),
             QStringLiteral("SELECT *\nFROM RESSOURCESFABRICATION\nWHERE ((FABRICATION=:FABRICATION)"
                            "AND(NL=:NL))OR((FABRICATION=0)AND(NL=0)AND(RESSOURCE=2147483647))"),
             {"REF", "LIBELLE"}, QRessources, Ressources, dsRessources, &TDataFabF::ressourcesCalcFields);
    setupConsumptionLines();

    Formules = productList(this, "Formules", QStringLiteral("SELECT *\nFROM FORMULES"), {"REF", "D"});
    // The main window names the list to read (FORMULES, or FORMULAS when empty recipes are
    // accepted) as the table of the list's provider when the tab becomes active.
    Formules->BeforeOpen = [](TDataSet *D) {
        auto *s = static_cast<TSimpleDataSet *>(D);
        const QString table = s->Provider() ? s->Provider()->UpdateTableName().toUpper() : QString();
        // Any other table name leaves the command text as it was, so an unset provider does not
        // produce a broken SELECT.
        if (table == QLatin1String("FORMULES") || table == QLatin1String("FORMULAS"))
            s->setCommandText(QStringLiteral("SELECT *\nFROM ") + table);
    };
    dsFormules = sourceOf(this, "dsFormules", Formules);
    // Read a packet at a time and searched on the server, as the stock documents' products: an
    // order kept here would read every product that can be made before the first screen.
    Produits = ProductList(this, QStringLiteral("SELECT *\r\nFROM P_FAB"), {});
    dsProduits = sourceOf(this, "dsProduits", Produits);

    Criteria =
        memoryTable(this, "Criteria",
                    {TFieldDef(QStringLiteral("PRODUIT"), ftInteger),
                     TFieldDef(QStringLiteral("DEBUT"), ftDate), TFieldDef(QStringLiteral("FIN"), ftDate)});
    dsCriteria = sourceOf(this, "dsCriteria", Criteria);
    // A memory table with a single posted row, so controls bound to dsCodes have a record to stand
    // on.
    Codes = memoryTable(this, "Codes", {TFieldDef(QStringLiteral("NATURE"), ftInteger)});
    Codes->Append();
    Codes->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
    Codes->Post();
    dsCodes = sourceOf(this, "dsCodes", Codes);
    Natures = memoryTable(
        this, "Natures",
        {TFieldDef(QStringLiteral("CODE"), ftInteger), TFieldDef(QStringLiteral("LIBELLE"), ftString, 10)});
    // The same coding as kitCalcFields shows for GROUPE: 1 is "Oui" and 0 is "Non".
    Natures->AppendRecord({0, QStringLiteral("Non")});
    Natures->AppendRecord({1, QStringLiteral("Oui")});
    dsNatures = sourceOf(this, "dsNatures", Natures);
}

// ---- Orders -----------------------------------------------------------------------------

int TDataFabF::NextNumero() const
{
    // The number is sought among the orders of the current year alone, so each year has its own
    // numbering.
    return NextNumber(QStringLiteral("FABRICATION"), QStringLiteral("EXERCICE=?"), {CurrentYear});
}

// Writes the order being typed, if there is one; in browse it does nothing. The key and the number
// are set on insertion alone, so an edited order keeps its own. A Numero of 0 or less takes the
// next free number.
void TDataFabF::PostFabrication(int Numero)
{
    if (Fab->State() == dsInsert) {
        Fab->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
        Fab->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Numero > 0 ? Numero : NextNumero());
    }
    if (Fab->State() == dsInsert || Fab->State() == dsEdit) {
        Fab->Post();
        // While the order was being inserted its code counted as 0. It now has a real one, so
        // OpenLines sees a change and reads its lines.
        OpenLines();
    }
}

// Date and user are filled in just when they are empty, so a later edit does not replace those of
// the order's creation.
void TDataFabF::fabBeforePost(TDataSet *D)
{
    TField *dt = D->FieldByName(QStringLiteral("DT"));
    if (dt->IsNull())
        dt->setAsDateTime(QDateTime::currentDateTime());
    TField *uid = D->FieldByName(QStringLiteral("UID"));
    if (uid->IsNull())
        uid->setAsInteger(UserCode);
}

// Closing and creating the memory table again empties it, so exactly one criteria row is left: the
// whole fiscal year, with no product chosen. The search then runs at once.
void TDataFabF::PrepareCriteria()
{
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setValue(FiscalYearStart());
    Criteria->FieldByName(QStringLiteral("FIN"))->setValue(FiscalYearEnd());
    Criteria->Post();
    FindCriteria();
}

void TDataFabF::FindCriteria()
{
    // A criteria row still being inserted is not ready to search with. One under edit is posted
    // first, so the query sees the values just typed.
    if (Criteria->IsEmpty() || Criteria->State() == dsInsert)
        return;
    if (Criteria->State() == dsEdit)
        Criteria->Post();
    WirePostingHandlers();
    Fab->Close();
    // Names are cached between repaints. Emptying both caches here lets a renamed user or product
    // show at the next search.
    m_users.Clear();
    m_productNames.clear();
    // The lines are read again for the list read: the window, told of the last order as the
    // list opens, reads them then, and they are not read a second time below.
    CODEFAB = -1;
    OpenTemplate(Criteria, Fab, ExeFolder + QStringLiteral("LocateQueries/Fabrication.sql"), true);
    Fab->FieldByName(QStringLiteral("UID"))->setDefaultExpression(QString::number(UserCode));
    OpenLines();
}

// The code of the current order, or 0 when there is no stored one. An order being inserted counts
// as 0, since its CODE is set later, in PostFabrication. Callers use 0 as a query parameter, which
// selects the placeholder rows, or as a sign to stop.
int TDataFabF::headerCode() const
{
    if (!Fab->Active() || Fab->State() == dsInsert || Fab->IsEmpty())
        return 0;
    return intOf(Fab, "CODE");
}

// Reads the lines of the current order, and returns at once if they are already loaded. To force a
// new read for the same order, set CODEFAB to -1 first, as FindCriteria and OrderDeleted do.
void TDataFabF::OpenLines()
{
    const int code = headerCode();
    if (code == CODEFAB && Lines->Active())
        return;
    CODEFAB = code;
    Lines->Close();
    QLines->ParamByName(QStringLiteral("FABRICATION"))->setAsInteger(code);
    Lines->Open();
    // Lines are sorted by NL and the entry line has the largest 32-bit integer as its number, so
    // the last row is the entry line.
    Lines->Last();
    OpenKITFab();
}

// Reads components and resources for the current line. Unlike OpenLines it does so even when the
// line has not changed, because callers use it to show what the database has just recomputed.
// Without a current line, NL is 0.
void TDataFabF::OpenKITFab()
{
    const int code = headerCode();
    const int nl = Lines->Active() && !Lines->IsEmpty() ? intOf(Lines, "NL") : 0;
    for (TqoDataSet *d : {KitFab, Ressources}) {
        d->Close();
        TSQLQuery *q = d == KitFab ? QKITFAB : QRessources;
        q->ParamByName(QStringLiteral("FABRICATION"))->setAsInteger(code);
        q->ParamByName(QStringLiteral("NL"))->setAsInteger(nl);
        d->Open();
        d->Last();
    }
}

// Chooses between the two recipe tables by the company option, then makes sure the product list is
// open and up to date.
void TDataFabF::OpenFormules()
{
    Formules->Close();
    const QString table = acceptsEmptyRecipes() ? QStringLiteral("FORMULAS") : QStringLiteral("FORMULES");
    // The BeforeOpen handler rebuilds the command text from this name. If it were left on the
    // other table, opening would undo the choice made here.
    if (Formules->Provider())
        Formules->Provider()->setUpdateTableName(table);
    Formules->setCommandText(QStringLiteral("SELECT *\nFROM ") + table);
    Formules->Open();
    if (Produits->Active())
        Produits->Refresh();
    else
        Produits->Open();
}

// Starts an order, opening the list for the fiscal year if needed. Unsaved changes to a stored
// order are cancelled, whereas an insertion already under way is kept and gets its date and cost
// mode set again.
void TDataFabF::NewOrder()
{
    if (!Fab->Active())
        PrepareCriteria();
    if (Fab->State() == dsEdit)
        Fab->Cancel();
    if (Fab->State() != dsInsert)
        Fab->Append();
    Fab->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    // With 1 the cost is left to the database; with 0 costTyped is true and the entry supplies it.
    Fab->FieldByName(QStringLiteral("AUTOPRICE"))
        ->setAsInteger(OptTypeGest[Gest::AutomaticProductionCost] ? 1 : 0);
    // The header is not stored yet, so its code counts as 0 and the list shows the placeholder
    // rows instead of the previous order's lines.
    OpenLines();
}

// Counts in the database, leaving out the entry line's number. No stored order or a failed query
// gives 0.
int TDataFabF::LineCount() const
{
    const int code = headerCode();
    if (code == 0)
        return 0;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(
        QStringLiteral("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE (FABRICATION=?) AND (NL<>2147483647)"));
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool TDataFabF::OnEntryLine() const
{
    return Lines->Active() && !Lines->IsEmpty() && intOf(Lines, "NL") == None;
}

// ---- Lines ------------------------------------------------------------------------------

void TDataFabF::linesBeforePost(TDataSet *D)
{
    TField *f = D->FieldByName(QStringLiteral("FABRICATION"));
    // An empty order code marks a new line. A line already stored keeps its order and its number.
    if (!f->IsNull())
        return;
    // The order must be stored by now, since its CODE becomes the line's key; ConfirmerFab posts
    // the header first for that reason. NL is numbered within the order.
    const int code = intOf(Fab, "CODE");
    D->FieldByName(QStringLiteral("NL"))
        ->setAsInteger(NextNumber(QStringLiteral("DETAILSFABRICATION"), QStringLiteral("FABRICATION=?"),
                                  {code}, QStringLiteral("NL")));
    f->setAsInteger(code);
}

void TDataFabF::linesCalcFields(TDataSet *D)
{
    const int p = intOf(D, "PRODUIT");
    const int lot = intOf(D, "LOT");
    // The entry row shows the prompt in place of a name. Product 0, as on a line with no product
    // set yet, is not looked up, and lot 0 means no lot, so its fields stay blank.
    const bool entry = p == None;
    const QPair<QString, QString> names = entry || p == 0 ? QPair<QString, QString>() : productNames(p);
    D->FieldByName(QStringLiteral("REF"))->setAsString(names.first);
    D->FieldByName(QStringLiteral("D"))->setAsString(entry ? EntryText : names.second);
    D->FieldByName(QStringLiteral("NUMERO"))->setAsString(entry || lot == 0 ? QString() : LotNumber(p, lot));
    D->FieldByName(QStringLiteral("Extension"))
        ->setAsString(entry || lot == 0 ? QString() : LotExtension(p, lot));
}

QPair<QString, QString> TDataFabF::productNames(int Produit)
{
    // Each product read by its key once: a line is calculated again at every repaint.
    auto it = m_productNames.constFind(Produit);
    if (it == m_productNames.cend()) {
        // A product that is not found gives an empty row, hence two empty strings. They are cached
        // too, so it is not searched again before the next FindCriteria.
        const QVariantList row = m_productRead.Row(Produit);
        it = m_productNames.insert(Produit, {row.value(0).toString(), row.value(1).toString()});
    }
    return *it;
}

// True when the current order has AUTOPRICE at 0, meaning the cost of a line is written from the
// entry or its recipe.
bool TDataFabF::costTyped() const
{
    return Fab->Active() && !Fab->IsEmpty() && intOf(Fab, "AUTOPRICE") == 0;
}

// The cost to propose for the recipe under the cursor. There is none when the order is costed
// automatically or no recipe is current.
std::optional<double> TDataFabF::OfferedCost() const
{
    if (!costTyped() || !Formules->Active() || Formules->IsEmpty())
        return std::nullopt;
    return TNomenclatureData::CompositionCost(TDM::SQLConName, intOf(Formules, "CODE"),
                                              intOf(Formules, "FORMULE"));
}

// No outcome means go on, with Cost ready to write. Otherwise the caller must return the outcome
// and write nothing. When the order is costed automatically, Cost stays 0 and is not written.
std::optional<TLineOutcome> TDataFabF::typedCost(int Produit, int Formule, const LineEntry &E,
                                                 double &Cost) const
{
    Cost = 0;
    if (!costTyped())
        return std::nullopt;
    // A cost given in the entry wins, even a 0. Without one the recipe's cost is used, and a
    // recipe whose cost is unknown counts as 0.
    Cost = E.UnitCost ? *E.UnitCost
                      : TNomenclatureData::CompositionCost(TDM::SQLConName, Produit, Formule).value_or(0);
    // The cost is what the made product enters stock at: a 0 values every unit made at nothing
    // while its components left stock at their cost.
    if (Cost != 0 || E.Answers.ZeroPrice.value_or(false))
        return std::nullopt;
    // Three cases for a zero cost: no answer yet asks the question, yes has already returned
    // above, and no sends the operator back to the price. So a first call with cost 0 asks, and a
    // second one with yes goes on with 0.
    if (E.Answers.ZeroPrice)
        return TLineOutcome::declined(TLineField::Price);
    return TLineOutcome::ask(TLineOutcome::ZeroPrice, ZeroCostQuestion);
}

void TDataFabF::writeLine(int Produit, int Formule, int Lot, const LineEntry &E, double Cost,
                          const QHash<int, int> &ComponentLots)
{
    // The database makes the consumption from the recipe with the line; the components' lots go
    // in the same transaction, so that no component ever stays consumed from lot 0.
    TActionTransaction action(TDM::SQLConName);
    Lines->Append();
    Lines->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Produit);
    Lines->FieldByName(QStringLiteral("NOMENCLATURE"))->setAsInteger(Formule);
    Lines->FieldByName(QStringLiteral("LOT"))->setAsInteger(Lot);
    Lines->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Quantity);
    if (costTyped())
        Lines->FieldByName(QStringLiteral("PMP"))->setAsFloat(Cost);
    // The post has to come before the lots: linesBeforePost sets NL during it, and the component
    // rows that receive the lots are made along with the line.
    postOrDrop(Lines);
    if (!ComponentLots.isEmpty())
        KitLots::Write(KitLots::MadeProduct, headerCode(), Lines->FieldByName(QStringLiteral("NL"))->Value(),
                       ComponentLots);
    CommitAction(action);
    // The database made the consumption and the costs: read them back.
    RefreshRecordSafe(Lines);
    OpenKITFab();
}

// Returns the next question while a component still lacks a lot, and nothing once Chosen is
// complete. The depot is read from the stored order, so the header must be posted before. An order
// without a depot gives 0.
std::optional<TLineOutcome> TDataFabF::componentLots(int Produit, int Formule, const TLineAnswers &Answers,
                                                     QHash<int, int> &Chosen) const
{
    const int depot =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT COALESCE(DEPOT, 0) FROM FABRICATION WHERE CODE=?"), {headerCode()})
            .toInt();
    return KitLots::Unanswered(KitLots::Components(Produit, Formule, depot, true), Answers, Chosen);
}

// Enters a new line or changes the current one. A new line goes through its questions in a fixed
// order: the lot of the made product, a zero cost, then the component lots, and nothing is written
// to the lines until all are answered. Each question ends the call, and the next call starts again
// from the top with the answers so far.
TLineOutcome TDataFabF::ConfirmerFab(const LineEntry &E)
{
    // Back to the quantity once there is an order to type it into.
    const auto declined = [this] {
        return TLineOutcome::declined(Fab->Active() && !Fab->IsEmpty() ? TLineField::Quantity
                                                                       : TLineField::None);
    };
    int produit = 0, formule = 0;
    bool lots = false;
    // The recipe is checked before the header is posted, so a missing recipe does not create an
    // order.
    if (E.NewLine) {
        if (!Formules->Active() || Formules->IsEmpty())
            return declined();
        produit = intOf(Formules, "CODE");
        formule = intOf(Formules, "FORMULE");
        lots = intOf(Formules, "LOT") != 0;
    }
    // The line needs the order's CODE, so the header is stored first, and it stays stored if the
    // line is then declined. A second call with answers finds it in browse and does not post it
    // again.
    if (Fab->State() == dsInsert || Fab->State() == dsEdit)
        PostFabrication(E.Number);
    if (headerCode() == 0)
        return declined();
    if (E.Quantity <= 0) {
        QApplication::beep();
        return declined();
    }
    if (E.NewLine) {
        if (lots && !E.Answers.Lot) {
            TLineOutcome ask = TLineOutcome::ask(TLineOutcome::Lot, {}, produit);
            ask.LotKind = 0;
            return ask;
        }
        // A product not managed by lots is written with lot 0.
        const int lot = lots ? E.Answers.Lot->eLot : 0;
        // The operator wants to change the recipe first. The lot already chosen is set aside and
        // no line is written; AcceptCopy finishes the entry. Cost and component lots are asked
        // there, as both depend on the edited copy.
        if (E.EditRecipe) {
            PendingLot = lot;
            CopyWaiting = true;
            return TLineOutcome::declined();
        }
        double cost = 0;
        if (const std::optional<TLineOutcome> ask = typedCost(produit, formule, E, cost))
            return *ask;
        QHash<int, int> chosen;
        if (const std::optional<TLineOutcome> ask = componentLots(produit, formule, E.Answers, chosen))
            return *ask;
        writeLine(produit, formule, lot, E, cost, chosen);
        return TLineOutcome::written();
    }
    // The entry line has no stored line behind it whose quantity could be changed.
    if (OnEntryLine())
        return declined();
    double cost = 0;
    if (const std::optional<TLineOutcome> ask =
            typedCost(intOf(Lines, "PRODUIT"), intOf(Lines, "NOMENCLATURE"), E, cost))
        return *ask;
    // Product, recipe and lot stay as they were: just the quantity and, where it is typed, the
    // cost change.
    Lines->Edit();
    Lines->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Quantity);
    if (costTyped())
        Lines->FieldByName(QStringLiteral("PMP"))->setAsFloat(cost);
    postOrDrop(Lines);
    // The row is read back and its consumption reopened, so the list shows the values the database
    // holds after the post.
    RefreshRecordSafe(Lines);
    OpenKITFab();
    return TLineOutcome::written();
}

// Ends the entry ConfirmerFab left waiting, asking its cost and component lot questions against
// the edited copy. PendingLot is cleared after the write alone, so a call that returns a question
// still finds the lot when it is repeated.
TLineOutcome TDataFabF::AcceptCopy(int Produit, int Copy, const LineEntry &E)
{
    double cost = 0;
    if (const std::optional<TLineOutcome> ask = typedCost(Produit, Copy, E, cost))
        return *ask;
    QHash<int, int> chosen;
    if (const std::optional<TLineOutcome> ask = componentLots(Produit, Copy, E.Answers, chosen))
        return *ask;
    writeLine(Produit, Copy, PendingLot, E, cost, chosen);
    // The line holds its own consumption now; the copy is never read again.
    DropCopy(Produit, Copy);
    PendingLot = 0;
    return TLineOutcome::written();
}

// The HIDDEN=1 condition limits the delete to a hidden copy, so passing the number of an ordinary
// recipe removes nothing.
void TDataFabF::DropCopy(int Produit, int Num)
{
    if (Produit == 0 || Num == 0)
        return;
    // The line is written already: a copy the server would not delete stays hidden.
    Statements::Run(QSqlDatabase::database(TDM::SQLConName),
                    QStringLiteral("DELETE FROM LESFORMULES WHERE (PC=?) AND (NUM=?) AND (HIDDEN=1)"),
                    {Produit, Num}, nullptr);
}

void TDataFabF::OrderDeleted()
{
    // One statement: the database deletes the lines with their order, so both go or neither.
    CODEFAB = -1;
    OpenLines();
}

// An order still being typed is stored first, with the next free number if it is new, so the
// report prints what is on screen. Without an order the request is empty.
TReportRequest TDataFabF::PrintRequest()
{
    if (Fab->State() == dsInsert || Fab->State() == dsEdit)
        PostFabrication(0);
    if (!Fab->Active() || Fab->IsEmpty())
        return {};
    return BindDocumentForPrint(Fab, QStringLiteral("Fabrication"), QStringLiteral("Fabrication"));
}

void TDataFabF::refreshLine()
{
    RefreshRecordSafe(Lines);
}

// ---- Consumption --------------------------------------------------------------------------

void TDataFabF::childBeforePost(TDataSet *D)
{
    // A new row takes its keys from the line under the cursor, so Lines must still stand on the
    // line whose consumption is open.
    if (D->FieldByName(QStringLiteral("FABRICATION"))->IsNull())
        D->FieldByName(QStringLiteral("FABRICATION"))->setAsInteger(intOf(Lines, "FABRICATION"));
    if (D->FieldByName(QStringLiteral("NL"))->IsNull())
        D->FieldByName(QStringLiteral("NL"))->setAsInteger(intOf(Lines, "NL"));
}

void TDataFabF::kitCalcFields(TDataSet *D)
{
    // A row being edited or inserted keeps its calculated texts as they are; they are worked out
    // again once it is back in browse.
    if (D->State() == dsEdit || D->State() == dsInsert)
        return;
    const int p = intOf(D, "PRODUIT");
    const int lot = intOf(D, "LOT");
    const bool entry = p == None;
    const bool cumul = intOf(D, "GROUPE") == 1;
    const double q = D->FieldByName(QStringLiteral("QTE"))->AsFloat();
    D->FieldByName(QStringLiteral("REF"))->setAsString(entry ? QString() : ProductRef(p));
    D->FieldByName(QStringLiteral("D"))->setAsString(entry ? EntryText : ProductDesignation(p));
    D->FieldByName(QStringLiteral("eNature"))
        ->setAsString(entry   ? QString()
                      : cumul ? QStringLiteral("Oui")
                              : QStringLiteral("Non"));
    // With GROUPE at 1, QTE is already the total for the line; otherwise it is per unit made. For
    // a QTE of 2 on a line making 5, the total is 10, or 2 when GROUPE is 1. The entry row shows
    // nothing.
    if (entry)
        D->FieldByName(QStringLiteral("LIV"))->Clear();
    else
        D->FieldByName(QStringLiteral("LIV"))
            ->setAsFloat(
                cumul ? q : q * (Lines->Active() ? Lines->FieldByName(QStringLiteral("QTE"))->AsFloat() : 0));
    D->FieldByName(QStringLiteral("NUMERO"))->setAsString(entry || lot == 0 ? QString() : LotNumber(p, lot));
    D->FieldByName(QStringLiteral("Extension"))
        ->setAsString(entry || lot == 0 ? QString() : LotExtension(p, lot));
}

void TDataFabF::ressourcesCalcFields(TDataSet *D)
{
    if (D->State() == dsEdit || D->State() == dsInsert)
        return;
    const int r = intOf(D, "RESSOURCE");
    QString ref, libelle;
    if (r == None) {
        libelle = QStringLiteral("cliquez ici pour insérer une ressource.");
    } else if (DataG) {
        // This moves the shared RessourceX dataset to another resource. One that is not found
        // leaves both texts empty.
        DataG->OpenRessourceX(QStringLiteral("REF, LIBELLE"), r);
        if (!DataG->RessourceX->IsEmpty()) {
            ref = DataG->RessourceX->FieldByName(QStringLiteral("REF"))->AsString();
            libelle = DataG->RessourceX->FieldByName(QStringLiteral("LIBELLE"))->AsString();
        }
    }
    D->FieldByName(QStringLiteral("REF"))->setAsString(ref);
    D->FieldByName(QStringLiteral("LIBELLE"))->setAsString(libelle);
}

// Consumption can be changed on a stored line of a stored order, not on the entry line. The right
// is a prohibition: a user who has the bit set is refused, unless they are an administrator.
bool TDataFabF::CanEditConsumption() const
{
    if (!Lines->Active() || Lines->IsEmpty())
        return false;
    const int nl = intOf(Lines, "NL");
    if (nl == 0 || nl == None || headerCode() == 0)
        return false;
    return !RightBit(Rights::NoConsumptionEdits) || IsAdmin();
}

namespace
{
void checkConsumptionRight(bool Allowed)
{
    if (!Allowed)
        throw Exception(
            QStringLiteral("Vous n'êtes pas autorisé(e) à modifier la composition de cette production."));
}
} // namespace

// Adds the product under the Produits cursor when EntryRow is set, or else changes the quantity of
// the current component. The right is checked first, before any question is asked.
TLineOutcome TDataFabF::ConfirmKit(bool EntryRow, double Quantity, int Cumul, const TLineAnswers &Answers)
{
    checkConsumptionRight(CanEditConsumption());
    if (Quantity <= 0)
        return TLineOutcome::declined();
    if (EntryRow) {
        if (!Produits->Active() || Produits->IsEmpty())
            return TLineOutcome::declined();
        // Products of any other NATURE are turned away with a message before a lot is asked for.
        if (intOf(Produits, "NATURE") != 1)
            throw Exception(QStringLiteral("Option non implémenté\rImpossible d'insérer"));
        const int produit = intOf(Produits, "CODE");
        int lot = 0;
        if (intOf(Produits, "LOT") != 0) {
            // Consumed from a lot chosen or created in the dialog; without one nothing is
            // written, and the operator is told why.
            const QString none = QString::fromUtf8(ILotDialog::NoLotChosen);
            if (!Answers.Lot)
                return TLineOutcome::ask(TLineOutcome::Lot, none, produit);
            lot = Answers.Lot->eLot;
            if (lot == 0)
                return TLineOutcome::refused(none);
        }
        // Product and lot together identify a component. The same product from another lot becomes
        // a row of its own, while the same pair asks whether to update the existing row.
        if (const std::optional<TLineOutcome> ask = editOrAppend(
                KitFab, QStringLiteral("PRODUIT;LOT"), QVariantList{produit, lot},
                QStringLiteral("Le produit inséré existe déja. Désirez-vous le mettre à jour ?"), Answers))
            return *ask;
        // These fields are set on a new row alone. An updated component keeps its own GROUPE
        // whatever Cumul says.
        if (KitFab->State() == dsInsert) {
            KitFab->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
            KitFab->FieldByName(QStringLiteral("GROUPE"))->setAsInteger(Cumul);
            KitFab->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
        }
    } else if (onStoredRow(KitFab, "PRODUIT")) {
        KitFab->Edit();
    } else {
        return TLineOutcome::declined();
    }
    KitFab->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    // Read from the row itself, which serves the added and the changed component alike.
    const int produit = intOf(KitFab, "PRODUIT");
    postConsumption(KitFab, QStringLiteral("PRODUIT;LOT"), QVariantList{produit, intOf(KitFab, "LOT")});
    // The product's row is read again after the consumption changed. This leaves the Produits
    // cursor on that product.
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), produit))
        RefreshRecordSafe(Produits);
    return TLineOutcome::written();
}

// No outcome means D is now inserting or editing, and the caller must fill it in and post it. An
// outcome means nothing was opened: the first call on an existing key asks, and the second, with
// the question agreed to, edits the row found.
std::optional<TLineOutcome> TDataFabF::editOrAppend(TDataSet *D, const QString &Fields, const QVariant &Key,
                                                    const QString &Question, const TLineAnswers &Answers)
{
    if (!D->Locate(Fields, Key)) {
        D->Append();
        return std::nullopt;
    }
    if (!Answers.agreed(Question))
        return TLineOutcome::ask(TLineOutcome::YesNo, Question);
    D->Edit();
    return std::nullopt;
}

void TDataFabF::postConsumption(TDataSet *D, const QString &Fields, const QVariant &Key)
{
    postOrDrop(D);
    // The database re-costed the line: read it back, and show the consumption on the row.
    refreshLine();
    OpenKITFab();
    // Reopening put the cursor on the last row; this brings it back to the one just written.
    D->Locate(Fields, Key);
}

// Sets up deletion for both consumption lists. They share one lock check, which throws when the
// line may not be changed, and both treat an empty list like the entry row, with nothing to
// delete.
void TDataFabF::setupConsumptionLines()
{
    const auto right = [this] { checkConsumptionRight(CanEditConsumption()); };
    KitLines.Setup = {.Lines = KitFab,
                      .Key = QStringLiteral("PRODUIT"),
                      .Placeholder = [this] { return !onStoredRow(KitFab, "PRODUIT"); },
                      .DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?"),
                      .CheckLock = right,
                      .Remove = [this] { removeComponent(); }};
    ResourceLines.Setup = {.Lines = Ressources,
                           .Key = QStringLiteral("RESSOURCE"),
                           .Placeholder = [this] { return !onStoredRow(Ressources, "RESSOURCE"); },
                           .DeleteQuestion =
                               QStringLiteral("Êtes vous sûr de vouloir supprimer cette ressource ?"),
                           .CheckLock = right,
                           .Remove =
                               [this] {
                                   // Resources have no minimum count, so the last one can go,
                                   // unlike the last component.
                                   Ressources->Delete();
                                   refreshLine();
                                   OpenKITFab();
                               }};
}

// Deletes the current component unless it is the last one and the company does not accept empty
// recipes.
void TDataFabF::removeComponent()
{
    // Counted in the database without the entry row. A failed count stays 0 and so blocks the
    // deletion like a single component does: with 2 components one may go, with 1 or 0 the option
    // decides.
    int components = 0;
    {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM KITFAB WHERE (FABRICATION=?) AND (NL=?) AND (PRODUIT<>2147483647)"));
        q.addBindValue(intOf(Lines, "FABRICATION"));
        q.addBindValue(intOf(Lines, "NL"));
        components = q.exec() && q.next() ? q.value(0).toInt() : 0;
    }
    if (components <= 1 && !acceptsEmptyRecipes())
        throw Exception(
            QStringLiteral("Impossible de supprimer cette ligne.\rIl doit y avoir au moins un produit "
                           "dans la composition du produit, objet de modification."));
    // Kept before the delete, because the cursor then stands on another row.
    const int produit = intOf(KitFab, "PRODUIT");
    KitFab->Delete();
    if (Produits->Active() && Produits->Locate(QStringLiteral("CODE"), produit))
        RefreshRecordSafe(Produits);
    refreshLine();
    OpenKITFab();
}

// Follows the same path as ConfirmKit, without lots: the resource code alone identifies a row, so
// adding one already present offers to update it.
TLineOutcome TDataFabF::ConfirmRessource(bool EntryRow, double Quantity, double Unit,
                                         const TLineAnswers &Answers)
{
    checkConsumptionRight(CanEditConsumption());
    if (Quantity <= 0)
        return TLineOutcome::declined();
    if (EntryRow) {
        if (!DataG || !DataG->Ressources->Active() || DataG->Ressources->IsEmpty())
            return TLineOutcome::declined();
        // The resource to add is the one under the cursor of the shared resource list.
        const int ressource = DataG->Ressources->FieldByName(QStringLiteral("CODE"))->AsInteger();
        if (const std::optional<TLineOutcome> ask = editOrAppend(
                Ressources, QStringLiteral("RESSOURCE"), ressource,
                QStringLiteral("La ressource insérée existe déja. Désirez-vous la mettre à jour ?"), Answers))
            return *ask;
        if (Ressources->State() == dsInsert)
            Ressources->FieldByName(QStringLiteral("RESSOURCE"))->setAsInteger(ressource);
    } else if (onStoredRow(Ressources, "RESSOURCE")) {
        Ressources->Edit();
    } else {
        return TLineOutcome::declined();
    }
    Ressources->FieldByName(QStringLiteral("QTE"))->setAsFloat(Quantity);
    // A Unit of 0 means none was given, and the row's UNITE is left as it is.
    if (Unit != 0)
        Ressources->FieldByName(QStringLiteral("UNITE"))->setAsFloat(Unit);
    // The key is read from the row because a changed resource did not go through the entry branch
    // above.
    postConsumption(Ressources, QStringLiteral("RESSOURCE"), intOf(Ressources, "RESSOURCE"));
    return TLineOutcome::written();
}
