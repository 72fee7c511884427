// What the database keeps of production and of the bulk product tools: a production line's
// consumption copied from its recipe, the stock and costs of the product made and of its components,
// their recomputation, deletions, and the margin, minimum-stock and discount procedures.

#include "tests/stock/StockFixture.h"
#include "tests/stock/production/Rows.h"

#include <QSqlRecord>

// Each test writes rows with plain SQL, lets the database react, then reads the results back and
// compares them with hand-computed figures, so stock and cost logic is checked with no application
// class in between. init() builds a fresh fixture holding one product, its recipe and its
// components, and cleanup() drops it, so tests share the starting figures but no changes. A
// typical test calls order() first, since a production line refers to its order by code, then
// inserts a line into DETAILSFABRICATION. Expected values throughout derive from the quantities
// and prices set in init(); changing one there shifts most of them.
class TestProductionDb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lineTakesItsRecipe_data();
    void lineTakesItsRecipe();
    void quantityChangeReappliesPerUnitRows();
    void consumptionByHandRecosts();
    void emptyRecipe_data();
    void emptyRecipe();
    void hiddenCopyDeletedAfterTheLine();
    void orderDeletionGivesStockBack();
    void placeAndDateMoveTheConsumption();
    void recipeAppliedToPastProduction();
    void familyCyclesRefused_data();
    void familyCyclesRefused();
    void marginsPerFamily();
    void minimumStockGridAndDiscount();
    void quickPricesStreamTheViewsRows_data();
    void quickPricesStreamTheViewsRows();

private:
    // Owned for the length of one test or one data row: init() creates it and cleanup() destroys
    // it.
    std::unique_ptr<StockFixture> f;
    // Gives the result as text, columns parted by commas and rows by semicolons, so one comparison
    // covers values, row count and order. Queries that can return several rows need an ORDER BY to
    // stay comparable.
    static QString rows(const QString &sql) { return Rows(sql); }
    double num(const QString &sql) { return f->value(sql).toDouble(); }
    void order(int code, int autoprice, const QString &date = QStringLiteral("2024-03-10"), int depot = 0);
};

// Qt Test runs this before each test function and before each data row. QVERIFY returns at the
// first failed insert, and the test function is then skipped rather than run on half the data.
void TestProductionDb::init()
{
    f = std::make_unique<StockFixture>();
    QVERIFY(f->sign.folder.isValid());
    // Product 20 made of 21 (100 in stock at 10) and 22 on lot 5 (50 at 4), with resource 30 at 1.5.
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain', 1)"));
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (21, 'SUC', 'Sucre', 1)"));
    // LOT=1 makes 22 the lot-managed component: the tests read its stock from LOTS for lot 5,
    // whereas that of 21 is read from PRODUITS.
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (22, 'FAR', 'Farine', 1, 1)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (22, 5, 'F-1', 0)"));
    // These opening stocks are the reference for every later figure: 100 of 21 and 50 of 22, less
    // what production consumes. Their prices, 10 and 4, are the unit costs in the computed cost.
    QVERIFY(f->exec("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (21, 0, 100, 10)"));
    QVERIFY(f->exec("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (22, 5, 50, 4)"));
    QVERIFY(f->exec("INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (30, 'MO', 'Main', 1.5)"));
    // Recipe 1: 3/2 of 21 per unit, 2 of 22 lot 5 per line ("Cumul"), 2 of resource 30.
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Base')"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 1, 1, 21, 3, 2, 0, 0)"));
    // GROUPE=1 makes the quantity a fixed amount for the whole line: 2 are consumed whether 4 or 8
    // are made. With GROUPE=0, as for 21, it is multiplied by the quantity made.
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 1, 2, 22, 2, 1, 5, 1)"));
    // Resources count per unit made: 2 at 1.5 add 3 to the cost of one unit, whatever the line's
    // quantity.
    QVERIFY(f->exec("INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, 30, 2)"));
}

// Runs after a failed test too. Releasing the fixture here matters because assigning a new one in
// init() would otherwise construct it while the previous one still existed.
void TestProductionDb::cleanup()
{
    f.reset();
}

// Inserts an order header without lines; the code doubles as its number. An autoprice of 1 has the
// cost computed from the consumption, 0 keeps the typed one. A depot of 0 is written as NULL, not
// as a place with code 0. A failed QVERIFY here returns from this helper only: the calling test
// carries on, already marked as failed.
void TestProductionDb::order(int code, int autoprice, const QString &date, int depot)
{
    QVERIFY(f->exec(QStringLiteral("INSERT INTO FABRICATION (CODE, NUMERO, OPDATE, AUTOPRICE, DEPOT) "
                                   "VALUES (%1, %1, '%2', %3, %4)")
                        .arg(code)
                        .arg(date)
                        .arg(autoprice)
                        .arg(depot ? QString::number(depot) : QStringLiteral("NULL"))));
}

void TestProductionDb::lineTakesItsRecipe_data()
{
    QTest::addColumn<int>("autoprice");
    QTest::addColumn<double>("pmp");
    QTest::addColumn<double>("prix");
    // Typed: 99 + 3 of resources. Computed: 4 made: 6 of 21 at 10 + 2 of 22 at 4 = 68, 17 a unit, + 3 = 20.
    QTest::newRow("cost typed") << 0 << 99.0 << 102.0;
    QTest::newRow("cost computed") << 1 << 20.0 << 20.0;
}

// Inserts one line for 4 units that names recipe 1, then checks what the database derived from it:
// copied components and resources, costs, and stock on both sides. The typed PMP of 99 is sent in
// both data rows; it survives with autoprice 0 and is replaced by 20 with autoprice 1.
void TestProductionDb::lineTakesItsRecipe()
{
    QFETCH(int, autoprice);
    QFETCH(double, pmp);
    QFETCH(double, prix);
    order(100, autoprice);
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE, PMP) "
                    "VALUES (100, 1, 20, 4, 1, 99)"));
    // The recipe's 3 with divider 2 is stored as 1.5, already divided, and LINE numbers the rows
    // in recipe order.
    QCOMPARE(rows("SELECT PRODUIT, LOT, QTE, GROUPE, LINE FROM KITFAB WHERE FABRICATION=100 ORDER BY LINE"),
             QStringLiteral("21,0,1.5,0,1;22,5,2,1,2"));
    QCOMPARE(rows("SELECT RESSOURCE, QTE, UNITE, LINE FROM RESSOURCESFABRICATION WHERE FABRICATION=100"),
             QStringLiteral("30,2,1.5,1"));
    // With a typed cost, PMP stays at 99 and only PRIX takes the 3 of resources, giving 102. With
    // a computed cost, both hold the full 20.
    QCOMPARE(rows("SELECT RESSOURCES, PRIX, PMP FROM DETAILSFABRICATION WHERE FABRICATION=100"),
             QStringLiteral("3,%1,%2").arg(prix).arg(pmp));
    // The product made enters at its cost price; the components leave.
    QCOMPARE(rows("SELECT STOCK, CMUP FROM PRODUITS WHERE CODE=20"), QStringLiteral("4,%1").arg(prix));
    // 4 units at 1.5 take 6 of the 100, while the per-line component below loses just 2 of its 50.
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 94.0);
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 48.0);
    // order() never writes EXERCICE; the database fills it in, here with the year of the order's
    // date.
    QCOMPARE(f->value("SELECT EXERCICE FROM FABRICATION WHERE CODE=100").toInt(), 2024);
}

// Doubling a line from 4 to 8 must double what is taken of 21 but not of 22. The unit cost falls
// from 20 to 19 because the fixed 8 spent on 22 is spread over twice as many units: 1 each instead
// of 2.
void TestProductionDb::quantityChangeReappliesPerUnitRows()
{
    order(100, 1);
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 4, 1)"));
    QVERIFY(f->exec("UPDATE DETAILSFABRICATION SET QTE=8 WHERE FABRICATION=100 AND NL=1"));
    // 12 of 21, still 2 of 22 (per line): (120 + 8) / 8 + 3 = 19.
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 88.0);
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 48.0);
    QCOMPARE(rows("SELECT PRIX, PMP FROM DETAILSFABRICATION WHERE FABRICATION=100"), QStringLiteral("19,19"));
    QCOMPARE(rows("SELECT STOCK, CMUP FROM PRODUITS WHERE CODE=20"), QStringLiteral("8,19"));
    // The rows hold per-unit quantities: they are not rewritten.
    QCOMPARE(rows("SELECT QTE FROM KITFAB WHERE FABRICATION=100 ORDER BY LINE"), QStringLiteral("1.5;2"));
}

// Edits the copied rows directly, as opposed to the recipe. Every step must carry through to the
// component's stock, the line's cost and the average cost of the product made, without the line
// itself being touched.
void TestProductionDb::consumptionByHandRecosts()
{
    order(100, 1);
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 4, 1)"));
    // 1 of 21 a unit instead of 1.5: 40 + 8 = 48, 12 a unit + 3.
    QVERIFY(f->exec("UPDATE KITFAB SET QTE=1 WHERE FABRICATION=100 AND NL=1 AND PRODUIT=21"));
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 96.0);
    QCOMPARE(num("SELECT PRIX FROM DETAILSFABRICATION WHERE FABRICATION=100"), 15.0);
    // Without the lot-managed component and with twice the resource.
    QVERIFY(f->exec("DELETE FROM KITFAB WHERE FABRICATION=100 AND NL=1 AND PRODUIT=22"));
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 50.0);
    QVERIFY(f->exec("UPDATE RESSOURCESFABRICATION SET QTE=4 WHERE FABRICATION=100 AND NL=1"));
    QCOMPARE(rows("SELECT RESSOURCES, PRIX, PMP FROM DETAILSFABRICATION WHERE FABRICATION=100"),
             QStringLiteral("6,16,16"));
    QCOMPARE(rows("SELECT STOCK, CMUP FROM PRODUITS WHERE CODE=20"), QStringLiteral("4,16"));
    // A row typed by hand comes last.
    QVERIFY(f->exec(
        "INSERT INTO KITFAB (FABRICATION, NL, PRODUIT, LOT, QTE, GROUPE) VALUES (100, 1, 22, 5, 4, 1)"));
    QCOMPARE(rows("SELECT PRODUIT, LINE FROM KITFAB WHERE FABRICATION=100 ORDER BY LINE"),
             QStringLiteral("21,1;22,2"));
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 46.0);
}

void TestProductionDb::emptyRecipe_data()
{
    QTest::addColumn<int>("nullFormulas");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("refused") << 0 << false;
    QTest::newRow("empty recipes accepted") << 1 << true;
}

// Recipe 2 has a header but no component. Whether a line may use it depends on NULL_FORMULAS in
// ENTREPRISE: with 0 the insert fails with an error naming K1, with 1 the product enters stock and
// nothing is consumed.
void TestProductionDb::emptyRecipe()
{
    QFETCH(int, nullFormulas);
    QFETCH(bool, accepted);
    QVERIFY(f->exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=%1").arg(nullFormulas)));
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'Vide')"));
    order(100, 1);
    // A query of its own, because the failure is an expected outcome here: the result is compared
    // with the data row and the error text is read afterwards.
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    const bool ok = q.exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                           "VALUES (100, 1, 20, 4, 2)");
    QCOMPARE(ok, accepted);
    if (!ok)
        QVERIFY2(q.lastError().text().contains(QLatin1String("K1")), qPrintable(q.lastError().text()));
    // A refused line must leave no trace: stock stays at 0 and, as checked next, no consumption
    // row remains.
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=20"), accepted ? 4.0 : 0.0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION=100"), 0);
}

// A line must live on after its recipe is gone. The consumption was copied when the line was
// inserted, so a later quantity change works from KITFAB: 10 units at 1 each take 10 of the 100.
void TestProductionDb::hiddenCopyDeletedAfterTheLine()
{
    // The window's one-off copy: 21 only, one a unit.
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 7, 'Copie', 1)"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 7, 1, 21, 1, 1, 0, 0)"));
    order(100, 1);
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 4, 7)"));
    QVERIFY(f->exec("DELETE FROM LESFORMULES WHERE PC=20 AND NUM=7"));
    QCOMPARE(rows("SELECT PRODUIT, QTE FROM KITFAB WHERE FABRICATION=100"), QStringLiteral("21,1"));
    QVERIFY(f->exec("UPDATE DETAILSFABRICATION SET QTE=10 WHERE FABRICATION=100 AND NL=1"));
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 90.0);
    // Recipe 7 has no resources, so the cost is that of 21 alone.
    QCOMPARE(num("SELECT PRIX FROM DETAILSFABRICATION WHERE FABRICATION=100"), 10.0);
}

// Deletes from the bottom up: first one line, then the order with the line it still has. Together
// the lines take 9 of 21, 6 and 3; deleting the second returns 3, giving 94, and deleting the
// order returns the rest.
void TestProductionDb::orderDeletionGivesStockBack()
{
    order(100, 1);
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 4, 1)"));
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 2, 20, 2, 1)"));
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=20"), 6.0);
    // One line deleted: its consumption goes with it.
    QVERIFY(f->exec("DELETE FROM DETAILSFABRICATION WHERE FABRICATION=100 AND NL=2"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION=100 AND NL=2"), 0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 94.0);
    QVERIFY(f->exec("DELETE FROM FABRICATION WHERE CODE=100"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE FABRICATION=100"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION=100"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM RESSOURCESFABRICATION WHERE FABRICATION=100"), 0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=20"), 0.0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 100.0);
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 50.0);
    // The placeholder rows stay.
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL=2147483647"), 1);
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE PRODUIT=2147483647"), 1);
}

// Changes the order's header after its line was recorded. The movements already made must follow
// to the new place and the new day, with none left at the old ones.
void TestProductionDb::placeAndDateMoveTheConsumption()
{
    QVERIFY(f->exec("INSERT INTO CLIENTS (CODE, RSOUNOM, FRCLT, DELEGUE) VALUES (500, 'Atelier', 2, 0)"));
    order(100, 1);
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 4, 1)"));
    QVERIFY(f->exec("UPDATE FABRICATION SET DEPOT=500 WHERE CODE=100"));
    // The components now leave the workshop; the product made still enters the main store.
    QCOMPARE(num("SELECT STOCK FROM STOCKDOT WHERE PRODUIT=21 AND TIERS=500"), -6.0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 94.0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=20"), 4.0);
    QVERIFY(f->exec("UPDATE FABRICATION SET OPDATE='2024-04-02' WHERE CODE=100"));
    // This production was the only movement of 20 that day, so the old day's row must vanish, not
    // just drop to zero.
    QCOMPARE(f->count("SELECT COUNT(*) FROM INPUTOUTPUT WHERE PRODUIT=20 AND OPDATE='2024-03-10'"), 0);
    QCOMPARE(num("SELECT STOCK FROM INPUTOUTPUT WHERE PRODUIT=20 AND OPDATE='2024-04-02'"), 4.0);
    QCOMPARE(num("SELECT SORTIES FROM INPUTOUTPUT WHERE PRODUIT=21 AND OPDATE='2024-04-02'"), 6.0);
}

// FORMULE_FABRICATION takes the product, the recipe and the first and last day of the period. Only
// lines dated inside it are switched to the new recipe and have their consumption rebuilt.
void TestProductionDb::recipeAppliedToPastProduction()
{
    // Recipe 2: 2 of 21 a unit; applied to March: the March line rebuilt, the May line kept.
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'B')"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 2, 1, 21, 2, 1, 0, 0)"));
    order(100, 1);
    order(101, 1, QStringLiteral("2024-05-10"));
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (100, 1, 20, 4, 1)"));
    QVERIFY(f->exec("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, QTE, NOMENCLATURE) "
                    "VALUES (101, 1, 20, 4, 1)"));
    QVERIFY(f->exec("EXECUTE PROCEDURE FORMULE_FABRICATION(20, 2, '2024-03-01', '2024-03-31')"));
    // Both recipes happen to cost 20: 17 + 3 for recipe 1, 2 x 10 without resources for recipe 2.
    // The price therefore cannot show which one was applied; NOMENCLATURE here and the KITFAB rows
    // below do.
    QCOMPARE(
        rows("SELECT FABRICATION, NOMENCLATURE, PRIX FROM DETAILSFABRICATION WHERE FABRICATION>0 ORDER BY 1"),
        QStringLiteral("100,2,20;101,1,20"));
    QCOMPARE(rows("SELECT PRODUIT, QTE FROM KITFAB WHERE FABRICATION=100"), QStringLiteral("21,2"));
    // 8 + 6 of 21 gone, 22 only by the May line.
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 86.0);
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 48.0);
}

void TestProductionDb::familyCyclesRefused_data()
{
    // Tree: 0 > 1 > 2 > 3, and 0 > 4.
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("master");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("under itself") << 2 << 2 << false;
    QTest::newRow("under its child") << 1 << 2 << false;
    QTest::newRow("under a grandchild") << 1 << 3 << false;
    QTest::newRow("under a sibling branch") << 2 << 4 << true;
    QTest::newRow("one level up") << 3 << 1 << true;
    QTest::newRow("to the top") << 3 << 0 << true;
}

// Moves one family under another and expects a refusal whenever the new parent is the family
// itself or lies beneath it, at any depth. A refused update must leave the old parent in place.
void TestProductionDb::familyCyclesRefused()
{
    QFETCH(int, family);
    QFETCH(int, master);
    QFETCH(bool, accepted);
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (1, 'A', 0, 0)"));
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (2, 'B', 1, 0)"));
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (3, 'C', 2, 0)"));
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (4, 'D', 0, 0)"));
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    QCOMPARE(q.exec(QStringLiteral("UPDATE FAMILLE SET MASTER=%1 WHERE CODE=%2").arg(master).arg(family)),
             accepted);
    // count() serves here to read a single integer. The old parent equals family - 1 for families
    // 1 to 3 only; family 4 hangs from 0, so a data row that moves it and is refused would need
    // another expectation.
    QCOMPARE(f->count(QStringLiteral("SELECT MASTER FROM FAMILLE WHERE CODE=%1").arg(family)),
             accepted ? master : family - 1);
}

// Rates are set on family 1 alone, so product 20 in family 2 shows that they reach down the tree,
// and 22 that a product without a family is left out.
void TestProductionDb::marginsPerFamily()
{
    // Families 1 > 2; products 20 (family 2, supplier 600), 21 (family 1), 22 (no family).
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (1, 'A', 0, 0)"));
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (2, 'B', 1, 0)"));
    QVERIFY(f->exec("UPDATE PRODUITS SET FAMILLE=2 WHERE CODE=20"));
    QVERIFY(f->exec("UPDATE PRODUITS SET FAMILLE=1 WHERE CODE=21"));
    QVERIFY(f->exec("INSERT INTO FOURPRODUITS (PRODUIT, FOURNISSEUR) VALUES (20, 600)"));
    QVERIFY(f->exec("INSERT INTO TAUXFAMILLE (FAMILLE, TARIF, TAUX, NATURE) VALUES (1, 1, 30, 3)"));
    QVERIFY(f->exec("INSERT INTO TAUXFAMILLE (FAMILLE, TARIF, TAUX, NATURE) VALUES (1, 2, 20, 2)"));
    // An existing price that the procedure must overwrite: the row ends up with nature 3 and value
    // 30 instead of 0 and 500.
    QVERIFY(f->exec("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (21, 1, 0, 500)"));
    QVERIFY(f->exec("EXECUTE PROCEDURE APPLIQUER_MARGE(1, 0, 1, 0, 6)"));
    QCOMPARE(rows("SELECT PRODUIT, TARIF, NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT IN (20, 21, 22) "
                  "ORDER BY 1, 2"),
             QStringLiteral("20,1,3,30;20,2,2,20;21,1,3,30;21,2,2,20"));
    // One base for every rate, only the supplier's products.
    QVERIFY(f->exec("EXECUTE PROCEDURE APPLIQUER_MARGE(0, 600, 1, 0, 5)"));
    // Sorted by nature, not by category, so 21 reads 2 then 3 although its first category holds 3.
    // Its rows are unchanged, since only 20 belongs to supplier 600.
    QCOMPARE(rows("SELECT PRODUIT, NATURE FROM PRIXPRODUITS WHERE PRODUIT IN (20, 21) ORDER BY 1, 2"),
             QStringLiteral("20,5;20,5;21,2;21,3"));
}

// Covers both uses of APPLIQUER_MIN: copying a grid's quantities into STOCKMIN, and setting a
// discount on price rows. The calls with four arguments do the first, the one with six the second.
void TestProductionDb::minimumStockGridAndDiscount()
{
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (1, 'A', 0, 0)"));
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (2, 'B', 1, 0)"));
    QVERIFY(f->exec("UPDATE PRODUITS SET FAMILLE=2, STOCKMIN=1 WHERE CODE IN (20, 21)"));
    QVERIFY(f->exec("UPDATE PRODUITS SET MARQUE=9 WHERE CODE=21"));
    QVERIFY(f->exec("INSERT INTO STOCKS_MIN (CODE, LIBELLE) VALUES (5, 'Hiver')"));
    QVERIFY(f->exec("INSERT INTO DETAILS_MIN (PARENT, PRODUIT, QTE, NL) VALUES (5, 20, 12, 1)"));
    // A quantity of 0 is a real value: it must replace the minimum of 1 set above, not be skipped
    // as empty.
    QVERIFY(f->exec("INSERT INTO DETAILS_MIN (PARENT, PRODUIT, QTE, NL) VALUES (5, 21, 0, 2)"));
    QVERIFY(f->exec("INSERT INTO DETAILS_MIN (PARENT, PRODUIT, QTE, NL) VALUES (5, 22, 7, 3)"));
    // Family 1 and below, brand 9 only: product 21 alone.
    QVERIFY(f->exec("EXECUTE PROCEDURE APPLIQUER_MIN(1, 0, 5, 9)"));
    // 20 is in the grid and in the right family but has no brand 9, so it keeps 1. 22 has not been
    // given its 7 yet.
    QCOMPARE(rows("SELECT CODE, STOCKMIN FROM PRODUITS WHERE CODE IN (20, 21, 22) ORDER BY 1"),
             QStringLiteral("20,1;21,0;22,0"));
    // Zeros for family and brand lift those filters, so the whole grid applies, including 22,
    // which has no family.
    QVERIFY(f->exec("EXECUTE PROCEDURE APPLIQUER_MIN(0, 0, 5, 0)"));
    QCOMPARE(rows("SELECT CODE, STOCKMIN FROM PRODUITS WHERE CODE IN (20, 21, 22) ORDER BY 1"),
             QStringLiteral("20,12;21,0;22,7"));
    // The other form: a discount on every price row of the family's products.
    QVERIFY(f->exec("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (20, 1, 0, 50)"));
    QVERIFY(f->exec("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (22, 1, 0, 50)"));
    QVERIFY(f->exec("EXECUTE PROCEDURE APPLIQUER_MIN(0, 0, 0, 0, 1, 7.5)"));
    // Product 20 is reached through family 2 under family 1; 22 has a price row as well but no
    // family, and keeps a discount of 0.
    QCOMPARE(rows("SELECT PRODUIT, REMISE FROM PRIXPRODUITS WHERE PRODUIT IN (20, 22) ORDER BY 1"),
             QStringLiteral("20,7.5;22,0"));
    // A grid deleted takes its rows; the placeholder stays.
    QVERIFY(f->exec("DELETE FROM STOCKS_MIN WHERE CODE=5"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILS_MIN WHERE PARENT=5"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILS_MIN WHERE NL=2147483647"), 1);
}

// 0 asks for all categories at once. 77 exists nowhere and must give an empty list.
void TestProductionDb::quickPricesStreamTheViewsRows_data()
{
    QTest::addColumn<int>("tarif");
    QTest::newRow("every category") << 0;
    QTest::newRow("one category") << 53;
    QTest::newRow("unknown category") << 77;
}

// The quick price list reads a procedure that walks the reference index: it must give exactly the
// rows of TARIFS, in its order (reference, then category), charges and other natures left out.
void TestProductionDb::quickPricesStreamTheViewsRows()
{
    // The products added cover the awkward cases: a reference sorting first, a missing reference,
    // one with TIC amounts, and two natures to leave out.
    QFETCH(int, tarif);
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (23, 'AAA', 'Avant', 0)"));
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (24, NULL, 'Sans ref', 2)"));
    QVERIFY(
        f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TIC, UTIC) VALUES (25, 'ZZ', 'Taxe', 5, 2, 3)"));
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (26, 'CH', 'Charge', 10)"));
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (27, 'KIT', 'Nature 7', 7)"));
    // 53 goes in before 52, so a list in insertion order would differ from one in category order.
    QVERIFY(f->exec("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (53, 'Gros', 1)"));
    QVERIFY(f->exec("INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (52, 'Détail', 0)"));
    QVERIFY(f->exec(
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR, REMISE) VALUES (23, 53, 2, 30, 5)"));
    const QString columns =
        QStringLiteral("TARIF, LIBELLE, PRODUIT, REF, REF_O, D, CMUP, TVA, NATURE, VALEUR, "
                       "PRIX_REF, PRIX, TIC, REMISE, STOCK, DPA");
    const QString view = QStringLiteral("SELECT %1 FROM TARIFS %2 ORDER BY REF, TARIF")
                             .arg(columns, tarif ? QStringLiteral("WHERE TARIF=%1").arg(tarif) : QString());
    // No ORDER BY here, on purpose for the check: the order comes from the procedure itself, and
    // comparing the texts verifies it along with the values.
    const QString streamed =
        rows(QStringLiteral("SELECT %1 FROM TARIFS_PAR_REF(%2)").arg(columns).arg(tarif));
    QCOMPARE(streamed, rows(view));
    // Two empty results would also compare equal; this makes sure the first two data rows really
    // returned something.
    QCOMPARE(streamed.isEmpty(), tarif == 77);
}

// Supplies main(), which runs the private slots as tests. The moc file has to be included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestProductionDb)
#include "tst_production_db.moc"
