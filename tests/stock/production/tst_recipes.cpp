// Recipes as the product card uses them: the cost of a recipe, its copies (one-off and
// duplicated), its application to past production and what the database keeps of them. (The
// recipe typed by keys on the card, its entry lines and the lot of a component:
// operator.tst_recipes_keys; the product refused as its own component and the recipe choice at
// sale: operator.tst_production_day.)

#include "components/RxToolEdit.h"
#include "core/session/OptionNames.h"
#include "components/qoDataSet.h"
#include "core/datamodule/QueriesXI.h"
#include "core/dialogs/TwoDates.h"
#include "stock/production/DataNomenclature.h"
#include "stock/production/Nomenclatures.h"
#include "tests/stock/StockFixture.h"

#include <QLineEdit>
#include <QSqlRecord>
#include "components/ProGrid.h"
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

// Checks recipes against a real database: the tests seed rows by SQL or through the editor, act
// through TFNomenclatures or its data frame, then read the tables back with rows() and f->count().
// init() creates kit 20, its components 21 and 22, resource 30 and the owner's dataset bd, but no
// recipe. openEditor() must come before component() and resource(), which write into the editor's
// current recipe. applySecondFormulaOverMarch() opens the editor itself and needs a recipe 2
// already stored.
class TestRecipes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cost_data();
    void cost();
    void costThatCannotBeReadShowsNoFigure();
    void oneOffCopyIsHiddenAndItsNumberReused();
    void deletedRecipeTakesItsRows();
    void duplication();
    void failedDuplicationRemovesTheEmptyRecipe();
    void applyToPastProduction();
    void applyKeepsEachLineComponentLot_data();
    void applyKeepsEachLineComponentLot();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TClientDataSet> bd; // the owner's product row
    // Null until openEditor() runs. It is given a plain pointer to bd, so cleanup() destroys it
    // before bd.
    std::unique_ptr<TFNomenclatures> editor;
    void openEditor(int product);
    // Product 20's second recipe applied to the productions of March 2024.
    void applySecondFormulaOverMarch();
    // A component and a resource of the current recipe, written by the frame as the entry rows
    // have them written.
    void component(int product, double qte);
    void resource(int ressource, double qte);
    QString rows(const QString &sql);
};

void TestRecipes::init()
{
    f = std::make_unique<StockFixture>();
    QVERIFY(f->sign.folder.isValid());
    // Kit 20 made of components 21 (CMUP 10) and 22 (lot-managed, CMUP 4).
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'KIT', 'Coffret', 4)"));
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (21, 'SUC', 'Sucre', 1, 10)"));
    QVERIFY(f->exec(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LOT) VALUES (22, 'FAR', 'Farine', 1, 4, 1)"));
    // Two lots of flour, so that the lot tests can tell a line that stays on lot 5 from one moved
    // to lot 6 by the recipe.
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (22, 5, 'F-1', 0)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (22, 6, 'F-2', 1)"));
    QVERIFY(f->exec(
        "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (30, 'MO', 'Main d''oeuvre', 1.5)"));
    // An in-memory row with the two columns the recipe frames are given; AppendRecord() fills them
    // in this order, so {20, 2} means product 20, recipe 2.
    bd = std::make_unique<TClientDataSet>();
    bd->FieldDefs() = {TFieldDef("CODE", ftInteger), TFieldDef("FORMULE", ftInteger)};
    bd->CreateDataSet();
}

void TestRecipes::cleanup()
{
    editor.reset();
    bd.reset();
    f.reset();
}

// Opens the recipes of a product in a new editor. The owner's row must be in bd before
// Initialiser() receives it, and navFormulesScroll() is called by hand after the recipes are
// opened, as it is again after a Locate(), to bring the editor to the current recipe.
void TestRecipes::openEditor(int product)
{
    // A test may have put its own row in bd, as the one-off copy test does with {20, 2}; emptying
    // it first leaves {product, 0} as the sole row.
    bd->EmptyDataSet();
    bd->AppendRecord({product, 0});
    editor = std::make_unique<TFNomenclatures>();
    editor->resize(900, 400);
    editor->Initialiser(bd.get());
    editor->Data->OpenFormules();
    editor->navFormulesScroll();
}

// A failed QCOMPARE here returns from this helper alone: the test is marked as failed, but the
// caller's next lines still run. The same holds for resource().
void TestRecipes::component(int product, double qte)
{
    TNomenclatureData::ComponentEntry e;
    e.EntryLine = true;
    e.Produit = product;
    e.Quantity = qte;
    QCOMPARE(editor->Data->ConfirmComponent(e).What, TLineOutcome::Written);
}

void TestRecipes::resource(int ressource, double qte)
{
    TNomenclatureData::ResourceEntry e;
    e.EntryLine = true;
    e.Ressource = ressource;
    e.Quantity = qte;
    QCOMPARE(editor->Data->ConfirmResource(e).What, TLineOutcome::Written);
}

// Stores nothing itself if recipe 2 is missing: the QVERIFY on Locate() leaves before the global
// dialog pointer is set. The caller reads the outcome from f->questions and from the tables.
void TestRecipes::applySecondFormulaOverMarch()
{
    openEditor(20);
    QVERIFY(editor->Data->Formules->Locate("NUM", 2));
    editor->navFormulesScroll();
    TDeuxDates dates;
    // The global points at a local dialog, so it has to be cleared again before this method
    // returns.
    DeuxDates = &dates;
    // Armed before ApplyFormula(), because the modal dialog blocks inside that call until done()
    // ends it. The dates run from the first to the last day of March, so an order of 10 March
    // falls inside and one of 10 May outside.
    WhenModal<TDeuxDates>([](TDeuxDates *d) {
        d->eDebut->setDate(QDate(2024, 3, 1));
        d->eFin->setDate(QDate(2024, 3, 31));
        d->done(1);
    });
    editor->ApplyFormula();
    DeuxDates = nullptr;
}

// Flattens a result into one string, columns joined by commas and rows by semicolons: two rows of
// two columns give "1,0;2,0". No row gives an empty string. A query that fails gives the server's
// error text, which then shows up in the failed comparison.
QString TestRecipes::rows(const QString &sql)
{
    QSqlQuery q(f->sign.folder.open());
    QStringList out;
    if (!q.exec(sql))
        return q.lastError().text();
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(',');
    }
    return out.join(';');
}

// The expected cost is the sum of QTE / DIVIDER x CMUP over the components plus QTE x UNITE over
// the resources. For "both": 2 / 4 x 10 = 5, 1 / 1 x 4 = 4 and 3 x 1.5 = 4.5, together 13.5. A
// divider of 0 or below leaves the quantity undivided: 2 x 10 = 20.
void TestRecipes::cost_data()
{
    QTest::addColumn<QStringList>("components"); // PRODUIT, QTE, DIVIDER
    QTest::addColumn<QStringList>("resources");  // RESSOURCE, QTE
    QTest::addColumn<double>("expected");
    QTest::newRow("empty recipe") << QStringList{} << QStringList{} << 0.0;
    QTest::newRow("2 / 4 at 10") << QStringList{"21,2,4"} << QStringList{} << 5.0;
    QTest::newRow("resource 3 x 1.5") << QStringList{} << QStringList{"30,3"} << 4.5;
    QTest::newRow("both") << QStringList{"21,2,4", "22,1,1"} << QStringList{"30,3"} << 13.5;
    QTest::newRow("divider 0 counts as 1") << QStringList{"21,2,0"} << QStringList{} << 20.0;
    QTest::newRow("negative divider counts as 1") << QStringList{"21,1,-3"} << QStringList{} << 10.0;
}

// Checks the same figure twice, first as RecipeCost() computes it from the stored rows, then as
// the editor shows it when opened on that recipe.
void TestRecipes::cost()
{
    QFETCH(QStringList, components);
    QFETCH(QStringList, resources);
    QFETCH(double, expected);
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'A')"));
    int nl = 0;
    // The data strings are pasted into the SQL as they are, so "21,2,4" becomes VALUES (20, 1, 1,
    // 21, 2, 4); NL is counted up from 1 to keep the lines distinct.
    for (const QString &c : components)
        QVERIFY(f->exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) "
                                       "VALUES (20, 1, %1, %2)")
                            .arg(++nl)
                            .arg(c)));
    for (const QString &r : resources)
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, %1)")
                .arg(r)));
    std::optional<double> value = TNomenclatureData::RecipeCost(TDM::SQLConName, 20, 1);
    // An empty recipe costs 0 and must still hold a value; an empty optional is kept for a cost
    // that could not be computed.
    QVERIFY(value.has_value());
    QCOMPARE(*value, expected);
    openEditor(20);
    // Formatted with the same default locale on both sides, so the decimal separator of the
    // machine does not matter.
    QCOMPARE(editor->ValeurPC->text(), QLocale().toString(expected, 'f', 2));
    // The entry lines always show and never count.
    QCOMPARE(editor->Data->Formule->RecordCount(), components.size() + 1);
    QCOMPARE(editor->Data->Ressources->RecordCount(), resources.size() + 1);
    // Lines read from the database show their product and resource at once.
    editor->Data->Formule->First();
    if (!components.isEmpty())
        QCOMPARE(editor->Data->Formule->FieldByName("REF")->AsString(), QStringLiteral("SUC"));
    editor->Data->Ressources->First();
    if (!resources.isEmpty())
        QCOMPARE(editor->Data->Ressources->FieldByName("LIBELLE")->AsString(),
                 QStringLiteral("Main d'oeuvre"));
}

void TestRecipes::costThatCannotBeReadShowsNoFigure()
{
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'A')"));
    QVERIFY(
        f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 1, 1, 21, 2, 1)"));
    // Overflows the server's arithmetic: the cost cannot be computed at all.
    QVERIFY(f->exec(
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (20, 1, 2, 22, 1e300, 1)"));
    // Quantity and price each fit a double, but 1e300 x 1e300 = 1e600 is far beyond its limit of
    // about 1.8e308.
    QVERIFY(f->exec("UPDATE PRODUITS SET CMUP=1e300 WHERE CODE=22"));
    // The first line alone would be worth 2 x 10 = 20, yet no partial sum may come back: one line
    // that cannot be computed leaves the whole cost without a value, and the editor's field blank
    // instead of at zero.
    QVERIFY(!TNomenclatureData::RecipeCost(TDM::SQLConName, 20, 1).has_value());
    openEditor(20);
    QCOMPARE(editor->ValeurPC->text(), QString());
}

// Follows the number 3 through its two uses: first for the hidden copy of recipe 2, then, once
// that copy is deleted, for an ordinary recipe entered in the editor.
void TestRecipes::oneOffCopyIsHiddenAndItsNumberReused()
{
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'A')"));
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'B')"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 2, 4, 21, 2, 3, 0, 1)"));
    // Makes recipe 2 the owner's choice; it is the recipe that gets copied below.
    bd->AppendRecord({20, 2});
    TNomenclatureData frame;
    frame.BD = bd.get();
    frame.PrepareData();
    // OpenFormulas() and OpenFormules() differ by one letter but not in a small way: this one
    // creates the hidden copy under the next number, 2 + 1 = 3, and stands on it, while the other
    // lists the visible recipes.
    frame.OpenFormulas();
    QCOMPARE(rows("SELECT NUM, HIDDEN FROM LESFORMULES WHERE PC=20 ORDER BY NUM"),
             QStringLiteral("1,0;2,0;3,1"));
    // The copied line keeps its own NL of 4 and its group; it is not renumbered from 1.
    QCOMPARE(rows("SELECT NL, PRODUIT, QTE, DIVIDER, GROUPE FROM FORMULE WHERE PC=20 AND FORMULE=3"),
             QStringLiteral("4,21,2,3,1"));
    QCOMPARE(frame.Formules->FieldByName("NUM")->AsInteger(), 3);
    frame.OpenFormules();
    QCOMPARE(frame.Formules->RecordCount(), 2); // the copy is never listed
    // Used and deleted, its number is free again.
    QVERIFY(f->exec("DELETE FROM LESFORMULES WHERE PC=20 AND NUM=3"));
    openEditor(20);
    // InsertFormula() followed by ValidateFormula() stores the new recipe; it must get 3, the
    // number just freed, and be visible.
    editor->InsertFormula();
    editor->ValidateFormula();
    QCOMPARE(rows("SELECT NUM, HIDDEN FROM LESFORMULES WHERE PC=20 ORDER BY NUM"),
             QStringLiteral("1,0;2,0;3,0"));
    // Deleting the hidden recipe must have taken its lines along, or the new recipe 3 would start
    // with the sugar line of the old copy.
    QCOMPARE(f->count("SELECT COUNT(*) FROM FORMULE WHERE PC=20 AND FORMULE=3"), 0);
}

// No recipe is inserted by hand here: the component and the resource are entered in the editor for
// a product that has none stored, so that deleting has rows to remove in three tables.
void TestRecipes::deletedRecipeTakesItsRows()
{
    openEditor(20);
    component(21, 1);
    resource(30, 2);
    QCOMPARE(f->count("SELECT COUNT(*) FROM FORMULE WHERE PC=20"), 1);
    // The confirmation is asked during this call; the fixture keeps its text in questions, and the
    // deletion goes ahead without any further answer from the test.
    editor->DeleteFormula();
    QCOMPARE(f->questions.last(), QStringLiteral("Êtes vous sûr de vouloir supprimer cette formule ?"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM FORMULE WHERE PC=20"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM RESSOURCESFORMULE WHERE PC=20"), 0);
    // The placeholder rows stay.
    QCOMPARE(f->count("SELECT COUNT(*) FROM FORMULE WHERE PRODUIT=2147483647"), 1);
    // These rows carry the largest 32-bit integer as their key and do not belong to product 20, so
    // a deletion that was not limited to the product's recipe would show here.
    QCOMPARE(f->count("SELECT COUNT(*) FROM RESSOURCESFORMULE WHERE RESSOURCE=2147483647"), 1);
}

// Duplicates a recipe through the name dialog, after a first attempt with nothing to copy.
void TestRecipes::duplication()
{
    openEditor(20);
    // Nothing to copy yet: the button does nothing, no name is asked.
    int asked = 0;
    DialogAnswerer answerer;
    // Set up before the first call on purpose: a dialog opened too early would be answered and
    // counted in asked, and the check for 0 would catch it.
    answerer.ExpectDialog(QStringLiteral("xiQuery"), [&asked](QDialog *q) {
        ++asked;
        q->findChild<QLineEdit *>(QStringLiteral("eEdit"))->setText("  Grande taille  ");
        DialogAnswerer::Press(q, QStringLiteral("OK"));
    });
    editor->DuplicateFormula();
    QCOMPARE(asked, 0);
    component(21, 2);
    resource(30, 4);
    editor->DuplicateFormula();
    QCOMPARE(asked, 1);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QVERIFY(f->refusals.isEmpty());
    // The name was typed with two spaces on either side and is stored without them. Recipe 1 with
    // its name "1e formule" comes from the editor, not from an insert in this test.
    QCOMPARE(rows("SELECT NUM, DESCRIPTION FROM LESFORMULES WHERE PC=20 ORDER BY NUM"),
             QStringLiteral("1,1e formule;2,Grande taille"));
    QCOMPARE(rows("SELECT PRODUIT, QTE FROM FORMULE WHERE PC=20 AND FORMULE=2"), QStringLiteral("21,2"));
    QCOMPARE(rows("SELECT RESSOURCE, QTE FROM RESSOURCESFORMULE WHERE PC=20 AND FORMULE=2"),
             QStringLiteral("30,4"));
    QCOMPARE(editor->Data->Formule->RecordCount(), 2); // the copy's component and the entry line
}

void TestRecipes::failedDuplicationRemovesTheEmptyRecipe()
{
    // Replaces the copying procedure with one that raises an exception, so the failure comes after
    // the name has been accepted in the dialog.
    QVERIFY(f->exec("CREATE OR ALTER PROCEDURE DUPLIQUER_FORMULE (PC INTEGER = NULL, FORMULE INTEGER = NULL, "
                    "N_FORMULE INTEGER = NULL) AS BEGIN EXCEPTION E_REFUS 'REFUS'; END"));
    openEditor(20);
    component(21, 2);
    DialogAnswerer answerer;
    answerer.ExpectDialog(QStringLiteral("xiQuery"), [](QDialog *q) {
        q->findChild<QLineEdit *>(QStringLiteral("eEdit"))->setText("Copie");
        DialogAnswerer::Press(q, QStringLiteral("OK"));
    });
    QString message;
    // DuplicateFormula() reports the failure by throwing. If it did not throw, message would stay
    // empty and the check on its beginning would fail.
    try {
        editor->DuplicateFormula();
    } catch (const Exception &e) {
        message = e.Message;
    }
    QVERIFY2(message.startsWith(QStringLiteral(
                 "La formule n'a pas pu être dupliquée ; la nouvelle formule a été supprimée.")),
             qPrintable(message));
    // The recipe created for the copy must be gone from the table, and the editor's list must
    // agree with it: one recipe in both.
    QCOMPARE(rows("SELECT NUM, DESCRIPTION FROM LESFORMULES WHERE PC=20"), QStringLiteral("1,1e formule"));
    QCOMPARE(editor->Data->Formules->RecordCount(), 1);
}

// Applies recipe 2 to March 2024 and checks both sides of the period, then repeats the call with a
// database procedure that refuses.
void TestRecipes::applyToPastProduction()
{
    // Recipe 2 of kit 20; two production lines of the kit, one inside the period, one after, both
    // first made on recipe 1, which is empty.
    QVERIFY(f->exec("UPDATE ENTREPRISE SET NULL_FORMULAS=1"));
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'B')"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 2, 1, 21, 3, 2, 0, 0)"));
    QVERIFY(f->exec("INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 2, 30, 5)"));
    QVERIFY(f->exec("INSERT INTO FABRICATION (CODE, NUMERO, OPDATE) VALUES (100, 1, '2024-03-10')"));
    QVERIFY(f->exec("INSERT INTO FABRICATION (CODE, NUMERO, OPDATE) VALUES (101, 2, '2024-05-10')"));
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 0, 4, 1)"));
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, NOMENCLATURE) "
                    "VALUES (101, 1, 20, 0, 4, 1)"));
    // Consumption recorded earlier for the March line: 9 of flour from lot 5. Applying recipe 2,
    // which has no flour, must replace this row and not add to it.
    QVERIFY(f->exec("INSERT INTO KITFAB (FABRICATION, NL, PRODUIT, LOT, QTE) VALUES (100, 1, 22, 5, 9)"));
    applySecondFormulaOverMarch();
    QCOMPARE(f->questions.last(), QStringLiteral("Opération réussie."));
    QCOMPARE(rows("SELECT FABRICATION, NOMENCLATURE FROM DETAILSFABRICATION WHERE FABRICATION>0 ORDER BY 1"),
             QStringLiteral("100,2;101,1"));
    // The stored quantity is per unit made: 3 / 2 = 1.5 of sugar, not multiplied by the 4 units of
    // the production line.
    QCOMPARE(rows("SELECT PRODUIT, LOT, QTE FROM KITFAB WHERE FABRICATION=100"), QStringLiteral("21,0,1.5"));
    // The quantity 5 comes from the recipe and the 1.5 from the resource's own UNITE.
    QCOMPARE(rows("SELECT RESSOURCE, QTE, UNITE FROM RESSOURCESFABRICATION WHERE FABRICATION=100"),
             QStringLiteral("30,5,1.5"));
    // The order of 10 May lies after the period: it stays on recipe 1 and gains no consumption.
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION=101"), 0);
    // A refusal of the database is shown as such.
    QVERIFY(
        f->exec("CREATE OR ALTER PROCEDURE FORMULE_FABRICATION (PC INTEGER = NULL, FORMULE INTEGER = NULL, "
                "DEBUT DATE = NULL, FIN DATE = NULL) AS BEGIN EXCEPTION E_REFUS 'REFUS'; END"));
    TDeuxDates again;
    DeuxDates = &again;
    // No dates are entered this time, since the replaced procedure raises its exception whatever
    // the period is.
    WhenModal<TDeuxDates>([](TDeuxDates *d) { d->done(1); });
    editor->ApplyFormula();
    DeuxDates = nullptr;
    // Only the fixed heading up to the carriage return is compared; the database's own text
    // follows it.
    QVERIFY(f->questions.last().startsWith(QStringLiteral("La procédure n'a pas pu être réalisée.\r")));
}

// The four cases cover where the flour's lot comes from. A lot named by the recipe wins (6 over
// 5); with 0 in the recipe, the single lot the line had used is kept. With no lot or two lots on
// the line there is no one answer, so the whole operation is refused and kitfab stays empty
// because it is not read.
void TestRecipes::applyKeepsEachLineComponentLot_data()
{
    QTest::addColumn<int>("recipeLot");    // the lot recipe 2 gives flour (0: none)
    QTest::addColumn<QList<int>>("taken"); // the lots the line took its flour from
    QTest::addColumn<QString>("kitfab");   // the line's flour afterwards (PRODUIT, LOT, QTE)
    QTest::addColumn<QString>("refusal");  // the end of the message shown, when refused
    QTest::newRow("kept on its lot") << 0 << QList<int>{5} << QStringLiteral("22,5,1") << QString();
    QTest::newRow("the recipe's own lot") << 6 << QList<int>{5} << QStringLiteral("22,6,1") << QString();
    QTest::newRow("line took it from no lot")
        << 0 << QList<int>{} << QString() << QStringLiteral("du 10/03/2024 ne l'a pris d'aucun lot");
    QTest::newRow("line took it from two lots")
        << 0 << QList<int>{5, 6} << QString() << QStringLiteral("du 10/03/2024 l'a pris de plusieurs lots");
}

// Recipe 2 of kit 20 (sugar, and flour, managed by lot) applied to a line made on recipe 1: the
// flour the line took from a lot stays on that lot, never lot 0; a line that does not say which lot
// refuses the whole, nothing changed.
void TestRecipes::applyKeepsEachLineComponentLot()
{
    QFETCH(int, recipeLot);
    QFETCH(QList<int>, taken);
    QFETCH(QString, kitfab);
    QFETCH(QString, refusal);
    const bool lots = OptLot[LotField::Extension];
    OptLot[LotField::Extension] = true;
    // QVERIFY and QCOMPARE return from the test at the first failure, so the global option is put
    // back by a guard and not by a last line that might never be reached.
    const auto restore = qScopeGuard([lots] { OptLot[LotField::Extension] = lots; });
    QVERIFY(f->exec("UPDATE ENTREPRISE SET NULL_FORMULAS=1"));
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'B')"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 2, 1, 21, 3, 2, 0, 0)"));
    QVERIFY(
        f->exec(QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                               "VALUES (20, 2, 2, 22, 1, 1, %1, 0)")
                    .arg(recipeLot)));
    QVERIFY(f->exec("INSERT INTO FABRICATION (CODE, NUMERO, OPDATE) VALUES (100, 1, '2024-03-10')"));
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 0, 4, 1)"));
    // One row of quantity 1 per lot: none for an empty list, two for {5, 6}, which is what makes
    // the line's lot undecided.
    for (int lot : taken)
        QVERIFY(
            f->exec(QStringLiteral(
                        "INSERT INTO KITFAB (FABRICATION, NL, PRODUIT, LOT, QTE) VALUES (100, 1, 22, %1, 1)")
                        .arg(lot)));
    const auto lotStocks = [this] {
        return rows("SELECT LOT, STOCK FROM LOTS WHERE PRODUIT=22 ORDER BY LOT");
    };
    // Both snapshots are taken once the consumption rows are in, so a later difference can come
    // only from applying the recipe.
    const QString stocksBefore = lotStocks();
    const QString consumedBefore =
        rows("SELECT PRODUIT, LOT, QTE FROM KITFAB WHERE FABRICATION=100 ORDER BY 1, 2");
    applySecondFormulaOverMarch();
    QVERIFY(!f->questions.isEmpty());
    const QString shown = f->questions.last();
    // An empty refusal marks the cases that must succeed.
    if (refusal.isEmpty()) {
        QCOMPARE(shown, QStringLiteral("Opération réussie."));
        QCOMPARE(rows("SELECT NOMENCLATURE FROM DETAILSFABRICATION WHERE FABRICATION=100"),
                 QStringLiteral("2"));
        QCOMPARE(rows("SELECT PRODUIT, LOT, QTE FROM KITFAB WHERE FABRICATION=100 AND PRODUIT=22"), kitfab);
        // When the flour stays on lot 5, 1 is taken before and 1 / 1 = 1 after, so the stocks must
        // not move. With lot 6 in the recipe the consumption changes lot, and this comparison
        // would not hold.
        if (recipeLot == 0)
            QCOMPARE(lotStocks(), stocksBefore);
    } else {
        QVERIFY2(
            shown.startsWith(QStringLiteral("La procédure n'a pas pu être réalisée.\rLe composant « FAR » "
                                            "est géré par lot")),
            qPrintable(shown));
        // The pieces join into "la production n° 1 du 10/03/2024 ..." followed by the reason, so
        // the user learns which order blocks the operation.
        QVERIFY2(shown.contains(QStringLiteral("la production n° 1 ") + refusal), qPrintable(shown));
        QCOMPARE(rows("SELECT NOMENCLATURE FROM DETAILSFABRICATION WHERE FABRICATION=100"),
                 QStringLiteral("1"));
        // The sugar line of recipe 2 has no lot problem, yet it must not have been written either:
        // a refusal leaves consumption, recipe number and lot stocks as they were.
        QCOMPARE(rows("SELECT PRODUIT, LOT, QTE FROM KITFAB WHERE FABRICATION=100 ORDER BY 1, 2"),
                 consumedBefore);
        QCOMPARE(lotStocks(), stocksBefore);
    }
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE PRODUIT=22 AND LOT=0"), 0);
    // Checked after success and refusal alike. SUM over no rows gives NULL, which COALESCE turns
    // into the 0 expected here.
    QCOMPARE(
        f->value("SELECT COALESCE(SUM(SORTIES), 0) FROM INPUTOUTPUT WHERE PRODUIT=22 AND LOT=0").toDouble(),
        0.0);
}

QTEST_MAIN(TestRecipes)
#include "tst_recipes.moc"
