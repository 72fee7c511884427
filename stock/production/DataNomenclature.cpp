/*
 * Holds the recipes of one product: the list of recipes, the component and resource lines of the
 * current one, and the cost they add up to. OpenFormules reads the list and OpenFormule the two
 * sets of lines, each bound to the product code and recipe number, which then serve as defaults
 * for the rows added. ConfirmComponent and ConfirmResource check an entry and hand it to
 * writeLine, which makes sure a recipe exists, posts the row and shows the cost again through
 * FormulaValue. ApplyToProduction works apart from these datasets: it has the database rebuild the
 * consumption of past production from a recipe, and puts back the lots chosen there.
 */
#include "stock/production/DataNomenclature.h"

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/services/LotChoice.h"
#include "core/session/Rights.h"
#include "documents/KitLots.h"
#include "platform/data/DataSource.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace
{

// Hidden recipes are left out, so the copy OpenFormulas appends stays in the list only until the
// next read.
const QString FormulesSql = QStringLiteral("SELECT *\nFROM LESFORMULES\nWHERE (PC=:PC)\nAND   (HIDDEN=0)");
// The OR brings the placeholder row (PRODUIT=2147483647) whatever the recipe, so the entry line
// shows even when the recipe has no component.
const QString FormuleSql =
    QStringLiteral("SELECT *\nFROM FORMULE\nWHERE (   (PC=:PC)\nAND(FORMULE=:Formule))\n"
                   "OR    (PRODUIT=2147483647)");
// The placeholder here is the row whose RESSOURCE is 2147483647.
const QString RessourcesSql = QStringLiteral("select *\nFROM RESSOURCESFORMULE\nWHERE (   (PC=:PC)\n"
                                             "AND(FORMULE=:Formule))\nOR(RESSOURCE=2147483647)");
// A divider of 0 or less in the data counts as 1: the editor never writes one, but a divider
// of 0 made the whole cost fail.
const QString ComponentsCostSql = QStringLiteral(
    "SELECT A.QTE*B.CMUP/IIF(COALESCE(A.DIVIDER, 1)<1, 1, A.DIVIDER) AS VALEUR\nFROM FORMULE A, PRODUITS B\n"
    "WHERE (A.PRODUIT=B.CODE)\nAND   (A.FORMULE=:FORMULE)\nAND   (A.PC=:PC)");
// UNION ALL, because UNION would merge equal values: two lines worth 12.50 each must add 25, not
// 12.50. FORMULE and PC now occur once in each SELECT, hence the 2 that RecipeCost passes to
// sumCost.
const QString CostSql =
    ComponentsCostSql +
    QStringLiteral(
        "\nUNION ALL\n"
        "SELECT A.QTE*B.UNITE AS VALEUR\nFROM RESSOURCESFORMULE A, RESSOURCES B\nWHERE (A.RESSOURCE=B.CODE)\n"
        "AND   (A.FORMULE=:FORMULE)\nAND   (A.PC=:PC)");

// The dataset's fields in the order the posting repairs expect: a clash repair changes the
// first field (the number of the row).
void declare(TDataSet *d, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        d->AddField(QString::fromLatin1(n), ftUnknown);
}

TDataSource *source(QObject *owner, const QString &name, TDataSet *d)
{
    auto *s = new TDataSource(owner);
    s->setObjectName(name);
    s->setDataSet(d);
    return s;
}

// Gives 0 for a null dataset or a field it does not have, so callers need no test of their own.
int intOf(TDataSet *d, const char *field)
{
    TField *f = d ? d->FindField(QString::fromLatin1(field)) : nullptr;
    return f ? f->AsInteger() : 0;
}

} // namespace

// Sets up the datasets with their SQL, indexes and handlers. The reading is left to OpenFormules,
// OpenFormule and PrepareData.
TNomenclatureData::TNomenclatureData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));

    // The owners wire the components and resources themselves (the recipe editor).
    Triplet t = AddDataSet(QStringLiteral("Formules"), FormulesSql, TDM::ppIncrementedKeys, false);
    QFormules = t.Query;
    Formules = t.Data;
    dsFormules = t.Source;
    declare(Formules, {"NUM", "PC", "DESCRIPTION", "HIDDEN"});
    Formules->AddIndex(QStringLiteral("NUM"), QStringLiteral("NUM"));
    Formules->setIndexName(QStringLiteral("NUM"));
    Formules->BeforePost = [this](TDataSet *D) { FormulesBeforePost(D); };

    t = AddDataSet(QStringLiteral("Formule"), FormuleSql, TDM::ppIncrementedKeys, false);
    QFormule = t.Query;
    Formule = t.Data;
    dsFormule = t.Source;
    declare(Formule, {"NL", "PC", "FORMULE", "PRODUIT", "QTE", "DIVIDER", "LOT", "GROUPE"});
    // The calculated fields are filled by FormuleCalcFields and not stored; OpenFormulas skips
    // them when it copies lines.
    Formule->AddField(QStringLiteral("REF"), ftString, 50, fkCalculated);
    Formule->AddField(QStringLiteral("D"), ftString, 100, fkCalculated);
    Formule->AddField(QStringLiteral("PMP"), ftFloat, 0, fkCalculated)
        ->setDisplayFormat(QStringLiteral("#,##0.00")); // grouped thousands, two decimals
    Formule->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    Formule->AddField(QStringLiteral("Groupage"), ftString, 30, fkCalculated);
    Formule->AddIndex(QStringLiteral("NL"), QStringLiteral("NL"));
    Formule->setIndexName(QStringLiteral("NL"));
    Formule->BeforePost = [this](TDataSet *D) { FormuleBeforePost(D); };
    Formule->OnCalcFields = [this](TDataSet *D) { FormuleCalcFields(D); };

    t = AddDataSet(QStringLiteral("Ressources"), RessourcesSql, TDM::ppPlainTables, false);
    QRessources = t.Query;
    Ressources = t.Data;
    dsRessources = t.Source;
    declare(Ressources, {"FORMULE", "PC", "RESSOURCE", "QTE", "NL"});
    Ressources->AddField(QStringLiteral("UNITE"), ftFloat, 0, fkCalculated);
    Ressources->AddField(QStringLiteral("REF"), ftString, 20, fkCalculated);
    Ressources->AddField(QStringLiteral("LIBELLE"), ftString, 100, fkCalculated);
    Ressources->AddIndex(QStringLiteral("NL"), QStringLiteral("NL"));
    Ressources->setIndexName(QStringLiteral("NL"));
    Ressources->OnCalcFields = [this](TDataSet *D) { RessourcesCalcFields(D); };
    // The deletion rules shared by components and resources, which differ only in dataset and key
    // field. Lines and key are captured by value because the stored functions run long after this
    // constructor has returned. The row whose key is None is the entry line, and the cost is shown
    // again after each deletion.
    const auto lines = [this](TqoDataSet *Lines, const char *Key) {
        const QString key = QString::fromLatin1(Key);
        return TOrderedLines::TLinesSetup{
            .Lines = Lines,
            .Key = key,
            .Placeholder = [Lines, key] { return Lines->FieldByName(key)->AsInteger() == None; },
            .DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"),
            .Remove =
                [this, Lines] {
                    Lines->Delete();
                    FormulaValue();
                }};
    };
    ComponentLines.Setup = lines(Formule, "PRODUIT");
    ResourceLines.Setup = lines(Ressources, "RESSOURCE");

    Produits = new TSimpleDataSet(this);
    Produits->setObjectName(QStringLiteral("Produits"));
    Produits->setConnectionName(TDM::SQLConName);
    // Only products of nature 1 or 2 are offered as components. LOT is read with them because
    // ConfirmComponent decides from it whether to ask for a lot.
    Produits->setCommandText(
        QStringLiteral("SELECT CODE, REF, D, CMUP, LOT\r\nFROM PRODUITS\r\nWHERE NATURE IN (1, 2)"));
    Produits->AddIndex(QStringLiteral("REF"), QStringLiteral("REF"), ixCaseInsensitive);
    Produits->AddIndex(QStringLiteral("D"), QStringLiteral("D"), ixCaseInsensitive);
    dsProduits = source(this, QStringLiteral("dsProduits"), Produits);

    // The choices made on the entry line: a component in CODE, a resource in RESSOURCE.
    // PrepareData gives it its row and writeLine clears the field just used.
    Codes = new TClientDataSet(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    Codes->FieldDefs() = {TFieldDef(QStringLiteral("CODE"), ftInteger),
                          TFieldDef(QStringLiteral("RESSOURCE"), ftInteger),
                          TFieldDef(QStringLiteral("GROUPE"), ftSmallint)};
    dsCodes = source(this, QStringLiteral("dsCodes"), Codes);

    Natures = new TClientDataSet(this);
    Natures->setObjectName(QStringLiteral("Natures"));
    Natures->FieldDefs() = {TFieldDef(QStringLiteral("CODE"), ftInteger),
                            TFieldDef(QStringLiteral("NATURE"), ftString, 20)};
    dsNatures = source(this, QStringLiteral("dsNatures"), Natures);
}

TNomenclatureData::~TNomenclatureData() = default;

// Asked of BD at each call rather than kept, and 0 while BD is not set.
int TNomenclatureData::productCode() const
{
    return intOf(BD, "CODE");
}

// May be called again: Codes is created once, while the lists already in use are read afresh.
void TNomenclatureData::PrepareData()
{
    if (!Codes->Active())
        Codes->CreateDataSet();
    // One blank row has to exist, since writeLine edits the current row of Codes and does not
    // append one.
    if (Codes->IsEmpty()) {
        Codes->Append();
        Codes->Post();
    }
    // The component products (every product of a large folder) are read when the entry line
    // is first used, not while the product card opens.
    if (Produits->Active())
        TDataG::RefreshWithFilter(Produits, QString());
    if (DataG)
        TDataG::RefreshWithFilter(DataG->Ressources, QString());
}

// To be called before OpenFormule, which takes the recipe number from the row current here.
void TNomenclatureData::OpenFormules()
{
    WirePostingHandlers();
    Formules->Close();
    const int pc = productCode();
    QFormules->ParamByName(QStringLiteral("PC"))->setAsInteger(pc);
    Formules->Open();
    // EnsureRecipe and OpenFormulas append recipes without setting PC; this default supplies it.
    Formules->FieldByName(QStringLiteral("PC"))->setDefaultExpression(QString::number(pc));
}

// Reads one set of lines for the current recipe. Without a recipe the number bound is -1, which
// matches no recipe numbered here, as those start at 1, and leaves the placeholder alone.
void TNomenclatureData::reopenLines(TqoDataSet *Lines, TSQLQuery *Query)
{
    Lines->Close();
    const bool hasRecipe = Formules->Active() && !Formules->IsEmpty() && Formules->State() != dsInsert;
    const int pc = hasRecipe ? intOf(Formules, "PC") : productCode();
    // A recipe being inserted has no number yet: only the entry line shows.
    const QVariant num = hasRecipe && !Formules->FieldByName(QStringLiteral("NUM"))->IsNull()
                             ? QVariant(intOf(Formules, "NUM"))
                             : QVariant(-1);
    Query->ParamByName(QStringLiteral("PC"))->setAsInteger(pc);
    Query->ParamByName(QStringLiteral("Formule"))->setValue(num);
    Lines->Open();
    Lines->FieldByName(QStringLiteral("PC"))->setDefaultExpression(QString::number(productCode()));
    // writeLine sets only the key and the entered values, so a new line gets its recipe from this
    // default. After a first recipe is written the lines must be reopened, or the default would
    // still be -1.
    Lines->FieldByName(QStringLiteral("FORMULE"))->setDefaultExpression(num.toString());
}

// Both sets are left on their last row, the entry line, and the cost shown is that of the recipe
// just opened.
void TNomenclatureData::OpenFormule()
{
    reopenLines(Formule, QFormule);
    reopenLines(Ressources, QRessources);
    Formule->Last();
    Ressources->Last();
    FormulaValue();
}

// Components and resources together. With 3 of a component at CMUP 10 and divider 2, and 2 of a
// resource at UNITE 5, the cost is 15 + 10 = 25.
std::optional<double> TNomenclatureData::RecipeCost(const QString &Connection, int Pc, int Num)
{
    return sumCost(Connection, CostSql, 2, Pc, Num);
}

// Components alone: 15 in the example of RecipeCost, the resource not counted.
std::optional<double> TNomenclatureData::CompositionCost(const QString &Connection, int Pc, int Num)
{
    return sumCost(Connection, ComponentsCostSql, 1, Pc, Num);
}

// Adds up the first column of Sql. A recipe without lines costs 0, while a read that fails gives
// no value, so callers can tell the two apart. Selects must be the number of SELECTs in Sql that
// name FORMULE and PC.
std::optional<double> TNomenclatureData::sumCost(const QString &Connection, const QString &Sql, int Selects,
                                                 int Pc, int Num)
{
    QSqlQuery q(ConnectionByName(Connection));
    q.setForwardOnly(true);
    QStringList names;
    // One bound value per occurrence, in the statement's order (FORMULE, PC, FORMULE, PC).
    const QString sql = ParseSqlParams(Sql, &names);
    if (!q.prepare(sql))
        return std::nullopt;
    // The number goes before the product, the reverse of the arguments: recipe 3 of product 120
    // with two SELECTs binds 3, 120, 3, 120.
    for (int i = 0; i < Selects; ++i) {
        q.addBindValue(Num);
        q.addBindValue(Pc);
    }
    if (!q.exec())
        return std::nullopt;
    double sum = 0;
    while (q.next())
        sum += q.value(0).toDouble();
    // next() returns false on an error as well as at the end; without this test a partial sum
    // would pass for the cost.
    if (q.lastError().isValid())
        return std::nullopt;
    return sum;
}

// Two decimals with the separators of the default locale.
QString TNomenclatureData::CostText(double Cost)
{
    return QLocale().toString(Cost, 'f', 2);
}

// Shows the cost of the current recipe in PCValue, when there is one to write to: 0 without a
// recipe, blank when the cost cannot be read. The cost comes from the database and not from the
// rows of Formule, so changes have to be posted before this is called.
void TNomenclatureData::FormulaValue()
{
    std::optional<double> cost;
    if (Formules->Active() && !Formules->IsEmpty() && Formules->State() != dsInsert)
        cost = RecipeCost(TDM::SQLConName, intOf(Formules, "PC"), intOf(Formules, "NUM"));
    else
        cost = 0.0;
    // Pending events such as repaints are handled here, but keys and clicks stay queued, so the
    // operator cannot start another action in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (PCValue)
        PCValue->setText(cost ? CostText(*cost) : QString());
}

// Numbers a new recipe within its product.
void TNomenclatureData::FormulesBeforePost(TDataSet *DataSet)
{
    TField *num = DataSet->FieldByName(QStringLiteral("NUM"));
    // A recipe being edited keeps its number, which its lines refer to.
    if (!num->IsNull())
        return;
    // Hidden copies count: their numbers stay taken while they exist.
    const QVariant max = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT MAX(NUM)\nFROM LESFORMULES\nWHERE PC=?"), {productCode()});
    // With no recipe yet MAX is null, which converts to 0, and the first gets 1; after 4 comes 5.
    num->setAsInteger(max.toInt() + 1);
}

// Numbers a new line after the highest of its recipe: with 1, 2 and 5 present the next is 6. A
// line that already has its NL keeps it, so the lines OpenFormulas copies stay in their order.
void TNomenclatureData::FormuleBeforePost(TDataSet *DataSet)
{
    TField *nl = DataSet->FieldByName(QStringLiteral("NL"));
    if (!nl->IsNull())
        return;
    const QVariant max = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT MAX(NL)\nFROM FORMULE\nWHERE (PC=?)\nAND   (FORMULE=?)"),
        {intOf(Formules, "PC"), intOf(Formules, "NUM")});
    nl->setAsInteger(max.toInt() + 1);
}

// Fills what a component row shows beyond its stored fields. The placeholder gets only its
// invitation text and returns before the product is looked up.
void TNomenclatureData::FormuleCalcFields(TDataSet *DataSet)
{
    const int produit = DataSet->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (produit == None) {
        DataSet->FieldByName(QStringLiteral("D"))
            ->setAsString(QStringLiteral("Cliquez ici pour insérer un nouveau produit"));
        return;
    }
    DataSet->FieldByName(QStringLiteral("Groupage"))
        ->setAsString(DataSet->FieldByName(QStringLiteral("GROUPE"))->AsInteger() != 0
                          ? QStringLiteral("Oui")
                          : QStringLiteral("Non"));
    if (DM && DM->Produits) {
        DM->LocateProduct(produit);
        // The row found is compared with the product asked for. When it is another one, the
        // reference, designation and PMP stay empty instead of showing those of a different
        // product.
        if (DM->Produits->Active() &&
            DM->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger() == produit) {
            DataSet->FieldByName(QStringLiteral("REF"))
                ->setAsString(DM->Produits->FieldByName(QStringLiteral("REF"))->AsString());
            DataSet->FieldByName(QStringLiteral("D"))
                ->setAsString(DM->Produits->FieldByName(QStringLiteral("D"))->AsString());
            DataSet->FieldByName(QStringLiteral("PMP"))
                ->setValue(DM->Produits->FieldByName(QStringLiteral("CMUP"))->Value());
        }
    }
    DataSet->FieldByName(QStringLiteral("NUMERO"))
        ->setAsString(LotNumber(produit, DataSet->FieldByName(QStringLiteral("LOT"))->AsInteger()));
}

// Reads the texts and unit cost of a resource row through the RessourceX query of DataG, opened
// and closed again for each row calculated.
void TNomenclatureData::RessourcesCalcFields(TDataSet *DataSet)
{
    const int ressource = DataSet->FieldByName(QStringLiteral("RESSOURCE"))->AsInteger();
    if (ressource == None) {
        DataSet->FieldByName(QStringLiteral("LIBELLE"))
            ->setAsString(QStringLiteral("Cliquez ici pour insérer une ressource."));
        return;
    }
    if (!DataG)
        return;
    DataG->OpenRessourceX(QStringLiteral("REF, LIBELLE, UNITE"), ressource);
    TSQLQuery *x = DataG->RessourceX;
    if (x->Active() && !x->IsEmpty()) {
        // Read by position, so 0, 1 and 2 must follow the order of the field list given to
        // OpenRessourceX.
        DataSet->FieldByName(QStringLiteral("REF"))->setAsString(x->Fields().at(0)->AsString());
        DataSet->FieldByName(QStringLiteral("LIBELLE"))->setAsString(x->Fields().at(1)->AsString());
        DataSet->FieldByName(QStringLiteral("UNITE"))->setValue(x->Fields().at(2)->Value());
    }
    DataG->CloseRessourceX();
}

// Makes a hidden copy of the recipe named by BD's FORMULE field and leaves it as the current
// recipe, its lines open in Formule.
void TNomenclatureData::OpenFormulas()
{
    const int pc = productCode();
    const int source = intOf(BD, "FORMULE");
    Formules->Close();
    QFormules->ParamByName(QStringLiteral("PC"))->setAsInteger(pc);
    Formules->Open();
    Formules->FieldByName(QStringLiteral("PC"))->setDefaultExpression(QString::number(pc));
    WirePostingHandlers();

    // A query of its own, because Formule is about to be reopened on the copy and can't serve as
    // the source too.
    TSQLQuery rows;
    rows.setConnectionName(TDM::SQLConName);
    rows.setSQL(
        QStringLiteral("SELECT *\rFROM FORMULE\rWHERE (FORMULE=:FORMULE)\rAND   (PC=:PC)\rORDER BY NL"));
    rows.ParamByName(QStringLiteral("FORMULE"))->setAsInteger(source);
    rows.ParamByName(QStringLiteral("PC"))->setAsInteger(pc);
    rows.Open();

    Formules->Append();
    Formules->FieldByName(QStringLiteral("HIDDEN"))->setAsInteger(1);
    Formules->Post();
    // Known only after Post, when FormulesBeforePost has given the number.
    const int num = intOf(Formules, "NUM");
    // Opens the still empty lines of the copy; this has to come before the loop that appends to
    // them.
    OpenFormule();

    for (rows.First(); !rows.Eof(); rows.Next()) {
        Formule->Append();
        for (TField *f : Formule->Fields()) {
            if (f->FieldKind() != fkData)
                continue;
            // Matched by name, so a field the source does not have is left as it is.
            if (TField *src = rows.FindField(f->FieldName()))
                f->setValue(src->Value());
        }
        // The loop has just copied the source's recipe number; unless it is replaced afterwards
        // the line would go to the original recipe.
        Formule->FieldByName(QStringLiteral("FORMULE"))->setAsInteger(num);
        Formule->Post();
    }
}

// Leaves a posted recipe for lines to hang on. An empty list gets a first one, a recipe being
// typed or changed is posted, and one merely browsed is untouched.
void TNomenclatureData::EnsureRecipe()
{
    TDataSet *f = Formules;
    if (f->IsEmpty() && f->State() != dsInsert) {
        f->Append();
        f->FieldByName(QStringLiteral("DESCRIPTION"))->setAsString(QStringLiteral("1e formule"));
    }
    if (f->State() == dsInsert || f->State() == dsEdit)
        f->Post();
}

// A half-typed row is cancelled, not posted: the values to write come in the entry structure.
// False when the lines are closed or BD is not set.
bool TNomenclatureData::readyFor(TDataSet *Lines)
{
    if (!Lines->Active() || !BD)
        return false;
    if (Lines->State() == dsEdit || Lines->State() == dsInsert)
        Lines->Cancel();
    return true;
}

// Writes the entry line as a new component, or changes the current row when E.EntryLine is false.
// Refusals and the lot question come before any write, so the caller can call again with the
// answer in E.Answers.
TLineOutcome TNomenclatureData::ConfirmComponent(const ComponentEntry &E)
{
    TDataSet *formule = Formule;
    if (!readyFor(formule))
        return TLineOutcome::declined();
    // Kept apart from E.EntryLine: an entry that matches an existing row becomes a change, yet
    // writeLine must still return to the entry line.
    bool isNew = E.EntryLine;
    int lot = 0;
    if (isNew) {
        // Nothing chosen on the entry line: nothing to write (a row for product 0 would be a
        // component that does not exist).
        if (E.Produit == 0 || E.Produit == None)
            return TLineOutcome::declined();
        if (E.Produit == productCode())
            return TLineOutcome::refused(
                QStringLiteral("Le produit que vous tentez d'introduire est identique au produit dont "
                               "vous saisissez la nomenclature.\rImpossible de continuer."),
                TLineField::Product);
        // First use of the entry line: PrepareData left the list closed.
        if (!Produits->Active())
            TDataG::RefreshWithFilter(Produits, QString());
        if (Produits->Locate(QStringLiteral("CODE"), E.Produit) &&
            Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() != 0) {
            // A component managed by lot goes into the recipe with its lot (chosen, or created in
            // the dialog); without one nothing is written, and the operator is told why.
            if (!E.Answers.Lot) {
                // Nothing has been written at this point; the same entry comes back with the
                // chosen lot.
                TLineOutcome ask = TLineOutcome::ask(TLineOutcome::Lot,
                                                     QString::fromUtf8(ILotDialog::NoLotChosen), E.Produit);
                ask.LotKind = 1;
                return ask;
            }
            lot = E.Answers.Lot->eLot;
        }
        // The lot is part of the key: product 12 from lot 3 and product 12 from lot 4 are two
        // lines. For the same pair, Locate stands on the row that writeLine then edits, and its
        // quantity is replaced, not added to.
        if (formule->Locate(QStringLiteral("PRODUIT;LOT"), QVariantList{E.Produit, lot}))
            isNew = false;
    }
    return writeLine(
        formule, isNew, E.EntryLine, QStringLiteral("PRODUIT;LOT"), {E.Produit, lot}, QStringLiteral("CODE"),
        [&](TDataSet *Row) {
            Row->FieldByName(QStringLiteral("GROUPE"))->setAsInteger(E.Groupe);
            // Keeps the stored divider at 1 or more, since the cost divides by it.
            Row->FieldByName(QStringLiteral("DIVIDER"))->setAsInteger(E.Divider < 1 ? 1 : E.Divider);
            // A quantity of 0 or less is written as 1.
            Row->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Quantity <= 0 ? 1 : E.Quantity);
        });
}

// The writing shared by components and resources. When IsNew is false Lines must already stand on
// the row to change. KeyFields and Key go together in order, and ChosenField is the field of Codes
// to clear.
TLineOutcome TNomenclatureData::writeLine(TDataSet *Lines, bool IsNew, bool FromEntryLine,
                                          const QString &KeyFields, const QVariantList &Key,
                                          const QString &ChosenField,
                                          const std::function<void(TDataSet *)> &Fill)
{
    // Has to be read before EnsureRecipe, which posts and so changes the state. A recipe still
    // being inserted or edited counts as not there, and its lines are reopened.
    const bool hadRecipe = !Formules->IsEmpty() && Formules->State() == dsBrowse;
    EnsureRecipe();
    if (!hadRecipe) {
        // A recipe just written: its (empty) lines replace the entry lines of "no recipe".
        OpenFormule();
        if (!IsNew)
            Lines->Locate(KeyFields, Key);
    }
    if (IsNew) {
        Lines->Append();
        const QStringList fields = KeyFields.split(QLatin1Char(';'));
        // "PRODUIT;LOT" with 12 and 3 sets PRODUIT to 12 and LOT to 3.
        for (int i = 0; i < fields.size(); ++i)
            Lines->FieldByName(fields[i])->setValue(Key.value(i));
    } else {
        Lines->Edit();
    }
    Fill(Lines);
    Lines->Post();
    // Only after Post, as the cost is read back from the database.
    FormulaValue();
    if (!FromEntryLine)
        return TLineOutcome::written();
    // Back on the entry line, nothing chosen on it, also when what was typed there went onto
    // the row already holding it: the next one typed is a new choice.
    Lines->Last();
    Codes->Edit();
    Codes->FieldByName(ChosenField)->Clear();
    Codes->Post();
    return TLineOutcome::written();
}

// Like ConfirmComponent but without lots: a resource appears once in a recipe, and entering it
// again changes the quantity of its line.
TLineOutcome TNomenclatureData::ConfirmResource(const ResourceEntry &E)
{
    TDataSet *res = Ressources;
    if (!readyFor(res))
        return TLineOutcome::declined();
    bool isNew = E.EntryLine;
    if (isNew) {
        if (E.Ressource == 0 || E.Ressource == None)
            return TLineOutcome::declined(); // nothing chosen: nothing to write
        if (res->Locate(QStringLiteral("RESSOURCE"), E.Ressource))
            isNew = false;
    }
    return writeLine(
        res, isNew, E.EntryLine, QStringLiteral("RESSOURCE"), {E.Ressource}, QStringLiteral("RESSOURCE"),
        [&](TDataSet *Row) {
            Row->FieldByName(QStringLiteral("QTE"))->setAsFloat(E.Quantity <= 0 ? 1 : E.Quantity);
        });
}

// Works in two stages. First it notes the lot each production line used for the components to
// which the recipe gives none, and stops if one is not certain; then, in one transaction, it has
// the lines rebuilt and writes those lots back.
void TNomenclatureData::ApplyToProduction(int Pc, int Num, const QDate &From, const QDate &To)
{
    // The database makes each line's consumption again from the recipe, where a component the
    // recipe gives no lot of would leave lot 0: the lot the operator chose for it on the line
    // would be lost and the stock of that lot given back in silence.
    struct TKept {
        // Together they identify the production line.
        QVariant Fabrication, Nl;
        QHash<int, int> Lots; // component -> the lot the line took it from
    };
    QList<TKept> kept;
    // Without lots there is nothing to preserve, and the lines are rebuilt directly.
    if (LotsEnabled()) {
        QSqlQuery components(ConnectionByName(TDM::SQLConName));
        components.setForwardOnly(true);
        // Selects the components at risk: managed by lot, stocked, and given no lot by the recipe.
        components.prepare(QStringLiteral(
            "SELECT DISTINCT F.PRODUIT, TRIM(P.REF)\nFROM FORMULE F JOIN PRODUITS P ON P.CODE=F.PRODUIT\n"
            "WHERE (F.PC=?) AND (F.FORMULE=?) AND (F.PRODUIT<>2147483647) AND (COALESCE(F.LOT, 0)=0)\n"
            "AND (COALESCE(P.LOT, 0)<>0) AND (STOCKED(F.PRODUIT)=1)"));
        components.addBindValue(Pc);
        components.addBindValue(Num);
        if (!components.exec())
            RaiseSqlError(components.lastError());
        QSqlQuery lines(ConnectionByName(TDM::SQLConName));
        lines.setForwardOnly(true);
        // Column 4 counts the different lots the line took the component from and column 5 gives
        // the lowest. The order's date is compared without its time, so orders of both the From
        // and To days are included, whatever the hour.
        lines.prepare(QStringLiteral(
            "SELECT D.FABRICATION, D.NL, H.NUMERO, CAST(H.OPDATE AS DATE),\n"
            "  (SELECT COUNT(DISTINCT K.LOT) FROM KITFAB K WHERE (K.FABRICATION=D.FABRICATION) AND "
            "(K.NL=D.NL)\n"
            "   AND (K.PRODUIT=?) AND (K.LOT<>0)),\n"
            "  (SELECT MIN(K.LOT) FROM KITFAB K WHERE (K.FABRICATION=D.FABRICATION) AND (K.NL=D.NL)\n"
            "   AND (K.PRODUIT=?) AND (K.LOT<>0))\n"
            "FROM DETAILSFABRICATION D JOIN FABRICATION H ON H.CODE=D.FABRICATION\n"
            "WHERE (D.PRODUIT=?) AND (D.NL<>2147483647) AND (CAST(H.OPDATE AS DATE) BETWEEN ? AND ?)\n"
            "ORDER BY H.OPDATE, H.NUMERO, D.NL"));
        while (components.next()) {
            const int component = components.value(0).toInt();
            // In the order of the question marks: the component for each of the two subqueries,
            // then the product made and the two dates.
            for (const QVariant &v : QVariantList{component, component, Pc, From, To})
                lines.addBindValue(v);
            if (!lines.exec())
                RaiseSqlError(lines.lastError());
            while (lines.next()) {
                // Exactly one lot is needed to know what to put back. Rows from lots 7 and 7 count
                // as 1 and pass; 7 and 9 count as 2, and no lot as 0, and both stop here, before
                // the transaction is opened.
                if (lines.value(4).toInt() != 1)
                    throw Exception(
                        QStringLiteral(
                            "Le composant « %1 » est géré par lot et la formule ne lui donne aucun "
                            "lot : la production n° %2 du %3 %4.\rDonnez-lui un lot dans la formule. "
                            "Aucune production n'a été modifiée.")
                            .arg(components.value(1).toString(), lines.value(2).toString(),
                                 lines.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                 lines.value(4).toInt() == 0 ? QStringLiteral("ne l'a pris d'aucun lot")
                                                             : QStringLiteral("l'a pris de plusieurs lots")));
                // A line may come up once per component, so its entry is looked for first:
                // component 12 from lot 3 and component 15 from lot 8 end up in the same Lots.
                auto at = std::find_if(kept.begin(), kept.end(), [&](const TKept &k) {
                    return k.Fabrication == lines.value(0) && k.Nl == lines.value(1);
                });
                if (at == kept.end()) {
                    kept.append(TKept{lines.value(0), lines.value(1), {}});
                    // append may move the list's elements, so the iterator is taken again.
                    at = std::prev(kept.end());
                }
                // With a single lot counted, the minimum is that lot.
                at->Lots.insert(component, lines.value(5).toInt());
            }
        }
    }
    // The rebuild and the lots are committed together, so no consumption is committed without the
    // lots it had.
    TActionTransaction action(TDM::SQLConName);
    ExecSql(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE FORMULE_FABRICATION(?, ?, ?, ?)"),
            {Pc, Num, From, To});
    // Has to follow the procedure, which makes the consumption again; lots written before it would
    // be lost.
    for (const TKept &k : kept)
        KitLots::Write(KitLots::MadeProduct, k.Fabrication, k.Nl, k.Lots);
    CommitAction(action);
}
