// Production orders as the operator makes them through the order's frame: numbering, lines with
// a typed or a computed cost, lots, the one-off recipe copy, the consumption changed by hand with
// its questions, refusals and right, and the deletion of an order.

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "stock/production/DataFab.h"
#include "tests/stock/StockFixture.h"
#include "tests/stock/production/Rows.h"

#include <QSqlRecord>

class TestProduction : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numbering();
    void lines_data();
    void lines();
    void typedCost_data();
    void typedCost();
    void quantityNotAboveZeroWritesNothing();
    void lotManagedProduct();
    void emptyRecipeRefusedThroughTheLine();
    void recipeCopy();
    void consumption_data();
    void consumption();
    void repeatedComponentAsks();
    void lastComponent_data();
    void lastComponent();
    void otherNatureRefused();
    void consumptionRight_data();
    void consumptionRight();
    void deletion();
    void recipeListNamedByTheMainWindow();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TDataFabF> data;
    // The operator's answer to the lot question (none: he cancels it), and the lot kind of every
    // question asked.
    std::optional<int> lot;
    QList<int> lotKinds;
    void start(int user = 1, const QStringList &setup = {});
    void newOrder(int autoprice = 1, int number = 0);
    TLineOutcome::Kind line(int produit, double qte, double pu = 0, int formule = 1, bool editRecipe = false);
    double num(const QString &sql) { return f->value(sql).toDouble(); }
    static QString rows(const QString &sql) { return Rows(sql); }
};

void TestProduction::init()
{
    lot.reset();
    lotKinds.clear();
}

void TestProduction::cleanup()
{
    data.reset();
    f.reset();
}

void TestProduction::start(int user, const QStringList &setup)
{
    // Product 20 made of 21 (100 at 10, 1.5 a unit) and 22 (lot 5, 50 at 4, 2 a line), resource 30
    // at 1.5 twice; 23 (lot-managed, lot 7) made of 21; 24 a packaging item.
    QStringList all{
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain', 1)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (21, 'SUC', 'Sucre', 1)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (22, 'FAR', 'Farine', 1, 1)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (23, 'GAT', 'Gateau', 1, 1)",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (24, 'CAI', 'Caisse', 2)",
        "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (22, 5, 'F-1', 0)",
        "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (23, 7, 'G-7', 0)",
        "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (21, 0, 100, 10)",
        "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (22, 5, 50, 4)",
        "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (30, 'MO', 'Main', 1.5)",
        "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Base')",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 1, 21, 3, "
        "2, 0, 0)",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (20, 1, 2, 22, 2, "
        "1, 5, 1)",
        "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (20, 1, 30, 2)",
        "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (23, 1, 'G')",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) VALUES (23, 1, 1, 21, 1, "
        "1, 0, 0)",
    };
    all << setup;
    f = std::make_unique<StockFixture>(user, all);
    QVERIFY(f->sign.folder.isValid());
    data = std::make_unique<TDataFabF>();
    data->OpenFormules();
    data->PrepareCriteria();
}

void TestProduction::newOrder(int autoprice, int number)
{
    data->NewOrder();
    data->Fab->FieldByName("AUTOPRICE")->setAsInteger(autoprice);
    data->PostFabrication(number);
}

TLineOutcome::Kind TestProduction::line(int produit, double qte, double pu, int formule, bool editRecipe)
{
    if (!data->Formules->Locate("CODE;FORMULE", QVariantList{produit, formule}))
        qWarning("recipe %d/%d not listed", produit, formule);
    TDataFabF::LineEntry e;
    e.Quantity = qte;
    e.UnitCost = pu;
    e.EditRecipe = editRecipe;
    TLineOutcome o = data->ConfirmerFab(e);
    if (o.What == TLineOutcome::Ask && o.Asked == TLineOutcome::Lot) {
        lotKinds << o.LotKind;
        if (!lot)
            return TLineOutcome::Refused;
        e.Answers.Lot = LotStockChoice{*lot, 0, false};
        o = data->ConfirmerFab(e);
    }
    return o.What;
}

void TestProduction::numbering()
{
    start();
    QCOMPARE(data->NextNumero(), 1);
    newOrder();
    QCOMPARE(data->Fab->FieldByName("NUMERO")->AsInteger(), 1);
    QCOMPARE(data->Fab->FieldByName("UID")->AsInteger(), 1);
    QVERIFY(!data->Fab->FieldByName("DT")->IsNull());
    newOrder(1, 7); // a number typed before the first post
    QCOMPARE(data->Fab->FieldByName("NUMERO")->AsInteger(), 7);
    QCOMPARE(data->NextNumero(), 8);
    QCOMPARE(f->count("SELECT COUNT(*) FROM FABRICATION WHERE EXERCICE=2024"), 2);
    // The list of the year shows both, on the last.
    data->FindCriteria();
    QCOMPARE(data->Fab->RecordCount(), 2);
    QCOMPARE(data->Fab->FieldByName("NUMERO")->AsInteger(), 7);
    // Orders of one product only.
    QCOMPARE(line(20, 2), TLineOutcome::Written);
    data->Criteria->Edit();
    data->Criteria->FieldByName("PRODUIT")->setAsInteger(20);
    data->Criteria->Post();
    data->FindCriteria();
    QCOMPARE(data->Fab->RecordCount(), 1);
    QCOMPARE(data->Fab->FieldByName("NUMERO")->AsInteger(), 7);
}

void TestProduction::lines_data()
{
    QTest::addColumn<int>("autoprice");
    QTest::addColumn<double>("pmp");
    QTest::addColumn<double>("prix");
    // The cost price: the composition typed (or computed) plus 3 of resources.
    QTest::newRow("cost typed") << 0 << 99.0 << 102.0;
    QTest::newRow("cost computed") << 1 << 20.0 << 20.0;
}

void TestProduction::lines()
{
    QFETCH(int, autoprice);
    QFETCH(double, pmp);
    QFETCH(double, prix);
    start();
    newOrder(autoprice);
    QCOMPARE(line(20, 4, 99), TLineOutcome::Written);
    // The line read back with what the database computed.
    QCOMPARE(data->Lines->FieldByName("NL")->AsInteger(), 1);
    QCOMPARE(data->Lines->FieldByName("PMP")->AsFloat(), pmp);
    QCOMPARE(data->Lines->FieldByName("PRIX")->AsFloat(), prix);
    QCOMPARE(data->Lines->FieldByName("RESSOURCES")->AsFloat(), 3.0);
    QCOMPARE(data->Lines->FieldByName("REF")->AsString(), QStringLiteral("PAIN"));
    QCOMPARE(data->KitFab->RecordCount(), 3); // two components and the entry row
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=20"), 4.0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 94.0);
    // A second line numbered after it; a change of quantity re-applies the consumption.
    QCOMPARE(line(20, 2, 50), TLineOutcome::Written);
    QCOMPARE(data->Lines->FieldByName("NL")->AsInteger(), 2);
    TDataFabF::LineEntry e;
    e.NewLine = false;
    e.Quantity = 8;
    e.UnitCost = 60;
    QCOMPARE(data->ConfirmerFab(e).What, TLineOutcome::Written);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 82.0); // 6 + 12
    QCOMPARE(rows("SELECT QTE, PMP FROM DETAILSFABRICATION WHERE NL=2"),
             QStringLiteral("8,%1").arg(autoprice ? 19 : 60));
    QCOMPARE(data->LineCount(), 2);
}

void TestProduction::typedCost_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<double>("typed");   // below 0: the edit left as offered
    QTest::addColumn<int>("zeroAgreed"); // the answer to the zero cost (-1: none yet)
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("pmp"); // the line's composition cost, when written
    // The recipe's components at their average cost: 3 ÷ 2 of sugar at 10, 2 of flour at 4;
    // the resources (2 × 1.5) are the line's own and added to the cost price, not to it.
    QTest::newRow("left to the recipe") << QStringList() << -1.0 << -1 << int(TLineOutcome::Written) << 23.0;
    QTest::newRow("typed") << QStringList() << 7.5 << -1 << int(TLineOutcome::Written) << 7.5;
    QTest::newRow("0 typed, asked") << QStringList() << 0.0 << -1 << int(TLineOutcome::Ask) << 0.0;
    QTest::newRow("0 typed, declined") << QStringList() << 0.0 << 0 << int(TLineOutcome::Refused) << 0.0;
    QTest::newRow("0 typed, agreed") << QStringList() << 0.0 << 1 << int(TLineOutcome::Written) << 0.0;
    // Components that cost nothing yet: the recipe's cost is 0 and is not taken silently.
    const QStringList free{"UPDATE FORMULE SET PRODUIT=24 WHERE PC=20 AND FORMULE=1 AND NL=1",
                           "DELETE FROM FORMULE WHERE PC=20 AND FORMULE=1 AND NL=2"};
    QTest::newRow("recipe costing 0, asked") << free << -1.0 << -1 << int(TLineOutcome::Ask) << 0.0;
    QTest::newRow("recipe costing 0, agreed") << free << -1.0 << 1 << int(TLineOutcome::Written) << 0.0;
}

// An order that does not compute its cost offers the recipe's and takes it when the operator
// leaves it; a cost of 0, typed or taken, is written only once agreed: the units made would
// enter stock at nothing while their components left at their cost.
void TestProduction::typedCost()
{
    QFETCH(QStringList, setup);
    QFETCH(double, typed);
    QFETCH(int, zeroAgreed);
    QFETCH(int, outcome);
    QFETCH(double, pmp);
    start(1, setup);
    newOrder(1);
    QVERIFY(data->Formules->Locate("CODE;FORMULE", QVariantList{20, 1}));
    QVERIFY(!data->OfferedCost()); // the order computes it
    newOrder(0);
    QVERIFY(data->Formules->Locate("CODE;FORMULE", QVariantList{20, 1}));
    QCOMPARE(data->OfferedCost().value_or(-1), setup.isEmpty() ? 23.0 : 0.0);
    TDataFabF::LineEntry e;
    e.Quantity = 4;
    if (typed >= 0)
        e.UnitCost = typed;
    if (zeroAgreed >= 0)
        e.Answers.ZeroPrice = zeroAgreed == 1;
    const TLineOutcome o = data->ConfirmerFab(e);
    QCOMPARE(int(o.What), outcome);
    if (o.What == TLineOutcome::Ask)
        QCOMPARE(o.Asked, TLineOutcome::ZeroPrice);
    if (o.What != TLineOutcome::Written) {
        QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
        QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 100.0);
        return;
    }
    QCOMPARE(rows("SELECT PMP, PRIX FROM DETAILSFABRICATION WHERE NL<>2147483647"),
             QStringLiteral("%1,%2").arg(pmp).arg(pmp + 3));
    // The units made enter stock at that cost.
    QCOMPARE(num("SELECT CMUP FROM PRODUITS WHERE CODE=20"), pmp + 3);
}

void TestProduction::quantityNotAboveZeroWritesNothing()
{
    start();
    newOrder();
    QCOMPARE(line(20, 0), TLineOutcome::Refused);
    QCOMPARE(line(20, -3), TLineOutcome::Refused);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
}

void TestProduction::lotManagedProduct()
{
    start(1, {"UPDATE ENTREPRISE SET MODULES=512"}); // lots in use
    newOrder();
    QCOMPARE(line(23, 2), TLineOutcome::Refused);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
    lot = 7;
    QCOMPARE(line(23, 2), TLineOutcome::Written);
    QCOMPARE(lotKinds, (QList<int>{0, 0})); // lots of resale and production only
    QCOMPARE(data->Lines->FieldByName("NUMERO")->AsString(), QStringLiteral("G-7"));
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=23 AND LOT=7"), 2.0);
}

void TestProduction::emptyRecipeRefusedThroughTheLine()
{
    start(1, {"UPDATE ENTREPRISE SET NULL_FORMULAS=1",
              "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'Vide')"});
    data->OpenFormules(); // FORMULAS lists the empty recipe
    QVERIFY(data->Formules->Locate("CODE;FORMULE", QVariantList{20, 2}));
    QVERIFY(f->exec("UPDATE ENTREPRISE SET NULL_FORMULAS=0"));
    newOrder();
    bool refused = false;
    try {
        line(20, 4, 0, 2);
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(data->Lines->State(), dsBrowse);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=20"), 0.0);
}

void TestProduction::recipeCopy()
{
    start();
    newOrder();
    // The window opens the copy in the editor; here the copy is the one the editor would make.
    QCOMPARE(line(20, 4, 0, 1, true), TLineOutcome::Refused);
    QVERIFY(data->CopyWaiting);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 9, 'Copie', 1)"));
    QVERIFY(f->exec("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
                    "VALUES (20, 9, 1, 21, 1, 1, 0, 0)"));
    TDataFabF::LineEntry e;
    e.Quantity = 4;
    data->AcceptCopy(20, 9, e);
    QCOMPARE(rows("SELECT NOMENCLATURE, QTE FROM DETAILSFABRICATION WHERE NL<>2147483647"),
             QStringLiteral("9,4"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND NUM=9"), 0);
    QCOMPARE(rows("SELECT PRODUIT, QTE FROM KITFAB WHERE FABRICATION<>0"), QStringLiteral("21,1"));
    // A later change of quantity is re-applied from the line's own rows.
    e.NewLine = false;
    e.Quantity = 10;
    QCOMPARE(data->ConfirmerFab(e).What, TLineOutcome::Written);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 90.0);
    // A copy dropped (cancelled, another action, closing) goes; a visible recipe never does.
    QVERIFY(f->exec("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (20, 10, 'Copie', 1)"));
    TDataFabF::DropCopy(20, 10);
    TDataFabF::DropCopy(20, 1);
    QCOMPARE(rows("SELECT NUM FROM LESFORMULES WHERE PC=20"), QStringLiteral("1"));
}

void TestProduction::consumption_data()
{
    QTest::addColumn<int>("cumul");
    QTest::addColumn<double>("lineQte");
    QTest::addColumn<double>("expected"); // consumption shown and taken from the stock
    QTest::newRow("Non × 4") << 0 << 4.0 << 12.0;
    QTest::newRow("Oui × 4") << 1 << 4.0 << 3.0;
    QTest::newRow("Non × 0.5") << 0 << 0.5 << 1.5;
    QTest::newRow("Oui × 0.5") << 1 << 0.5 << 3.0;
}

void TestProduction::consumption()
{
    QFETCH(int, cumul);
    QFETCH(double, lineQte);
    QFETCH(double, expected);
    start(1, {"INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (24, 0, 20, 2)",
              "UPDATE PRODUITS SET NATURE=1 WHERE CODE=24"});
    newOrder();
    QCOMPARE(line(20, lineQte), TLineOutcome::Written);
    QVERIFY(data->CanEditConsumption());
    QVERIFY(data->Produits->Locate("CODE", 24));
    QCOMPARE(data->ConfirmKit(true, 3, cumul).What, TLineOutcome::Written);
    QVERIFY(data->KitFab->Locate("PRODUIT", 24));
    QCOMPARE(data->KitFab->FieldByName("LIV")->AsFloat(), expected);
    QCOMPARE(data->KitFab->FieldByName("eNature")->AsString(),
             cumul ? QStringLiteral("Oui") : QStringLiteral("Non"));
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=24"), 20 - expected);
    // The line's cost follows: it is read back at once.
    const double prix = data->Lines->FieldByName("PRIX")->AsFloat();
    QCOMPARE(prix, num("SELECT PRIX FROM DETAILSFABRICATION WHERE NL=1 AND FABRICATION<>0"));
}

void TestProduction::repeatedComponentAsks()
{
    start();
    newOrder();
    QCOMPARE(line(20, 4), TLineOutcome::Written);
    QVERIFY(data->Produits->Locate("CODE", 21));
    // Asked, nothing written until the operator agrees ("Non" leaves the line as it is).
    const TLineOutcome asked = data->ConfirmKit(true, 5, 0);
    QCOMPARE(asked.What, TLineOutcome::Ask);
    QCOMPARE(asked.Asked, TLineOutcome::YesNo);
    QCOMPARE(asked.Text, QStringLiteral("Le produit inséré existe déja. Désirez-vous le mettre à jour ?"));
    QCOMPARE(num("SELECT QTE FROM KITFAB WHERE PRODUIT=21 AND FABRICATION<>0"), 1.5);
    TLineAnswers yes;
    yes.Agreed << asked.Text;
    QCOMPARE(data->ConfirmKit(true, 5, 0, yes).What, TLineOutcome::Written);
    QCOMPARE(num("SELECT QTE FROM KITFAB WHERE PRODUIT=21 AND FABRICATION<>0"), 5.0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 80.0);
    // The same on a resource.
    QVERIFY(DataG->Ressources->Active() || (DataG->Ressources->Open(), true));
    QVERIFY(DataG->Ressources->Locate("CODE", 30));
    const TLineOutcome again = data->ConfirmRessource(true, 4, 0);
    QCOMPARE(again.Text, QStringLiteral("La ressource insérée existe déja. Désirez-vous la mettre à jour ?"));
    yes.Agreed = {again.Text};
    QCOMPARE(data->ConfirmRessource(true, 4, 0, yes).What, TLineOutcome::Written);
    QCOMPARE(rows("SELECT QTE, UNITE FROM RESSOURCESFABRICATION WHERE FABRICATION<>0"),
             QStringLiteral("4,1.5"));
    QCOMPARE(data->Lines->FieldByName("RESSOURCES")->AsFloat(), 6.0);
}

void TestProduction::lastComponent_data()
{
    QTest::addColumn<int>("nullFormulas");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("refused") << 0 << false;
    QTest::newRow("empty recipes accepted") << 1 << true;
}

void TestProduction::lastComponent()
{
    QFETCH(int, nullFormulas);
    QFETCH(bool, deleted);
    start();
    newOrder();
    QCOMPARE(line(20, 4), TLineOutcome::Written);
    QVERIFY(f->exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=%1").arg(nullFormulas)));
    // The first of two goes whatever the option.
    QVERIFY(data->KitFab->Locate("PRODUIT", 22));
    QVERIFY(data->KitLines.RemoveLine());
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 50.0);
    QVERIFY(data->KitFab->Locate("PRODUIT", 21));
    bool refused = false;
    try {
        data->KitLines.RemoveLine();
    } catch (const std::exception &) {
        refused = true;
    }
    QCOMPARE(refused, !deleted);
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION<>0"), deleted ? 0 : 1);
}

void TestProduction::otherNatureRefused()
{
    start();
    newOrder();
    QCOMPARE(line(20, 4), TLineOutcome::Written);
    QVERIFY(data->Produits->Locate("CODE", 24));
    QString refusal;
    try {
        data->ConfirmKit(true, 1, 0);
    } catch (...) {
        refusal = ExceptionText(std::current_exception());
    }
    QCOMPARE(refusal, QStringLiteral("Option non implémenté\rImpossible d'insérer"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE PRODUIT=24"), 0);
}

void TestProduction::consumptionRight_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("v7");
    QTest::addColumn<bool>("allowed");
    // right 703 is bit 2 of V7
    QTest::newRow("administrator") << 1 << 4 << true;
    QTest::newRow("user without 703") << 2 << 0 << true;
    QTest::newRow("user under 703") << 2 << 4 << false;
}

void TestProduction::consumptionRight()
{
    QFETCH(int, user);
    QFETCH(int, v7);
    QFETCH(bool, allowed);
    start(user, {QStringLiteral("UPDATE COMMERCIAUX SET V7=%1").arg(v7)});
    newOrder();
    QCOMPARE(line(20, 4), TLineOutcome::Written);
    QCOMPARE(data->CanEditConsumption(), allowed);
    // Every consumption entry checks it, not only the page's state.
    QVERIFY(data->KitFab->Locate("PRODUIT", 21));
    int refusals = 0;
    for (const std::function<void()> &step : std::initializer_list<std::function<void()>>{
             [this] { data->ConfirmKit(false, 2, 0); }, [this] { data->KitLines.RemoveLine(); },
             [this] {
                 data->Ressources->Locate("RESSOURCE", 30);
                 data->ConfirmRessource(false, 3, 0);
             }}) {
        try {
            step();
        } catch (const std::exception &) {
            ++refusals;
        }
    }
    QCOMPARE(refusals, allowed ? 0 : 3);
    // Allowed: changed to 2, then deleted; refused: as the recipe gave it.
    QCOMPARE(rows("SELECT QTE FROM KITFAB WHERE PRODUIT=21 AND FABRICATION<>0"),
             allowed ? QString() : QStringLiteral("1.5"));
    QCOMPARE(rows("SELECT QTE FROM RESSOURCESFABRICATION WHERE FABRICATION<>0"),
             allowed ? QStringLiteral("3") : QStringLiteral("2"));
}

void TestProduction::deletion()
{
    start();
    newOrder();
    QCOMPARE(line(20, 4), TLineOutcome::Written);
    QCOMPARE(line(20, 1), TLineOutcome::Written);
    // The navigator deletes the order once its question is agreed (one statement), then the
    // frame follows: the lines, their consumption and the stock went with it.
    data->Fab->Delete();
    data->OrderDeleted();
    QCOMPARE(f->count("SELECT COUNT(*) FROM FABRICATION"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION<>0"), 0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 100.0);
    QCOMPARE(data->LineCount(), 0);
}

void TestProduction::recipeListNamedByTheMainWindow()
{
    // An empty recipe is listed only from FORMULAS; the main window names the list on activation
    // as the table of the list's provider, then re-reads it.
    start(1, {"INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 2, 'Vide')"});
    QVERIFY(!data->Formules->Locate("CODE;FORMULE", QVariantList{20, 2}));
    data->Formules->Close();
    data->Formules->Provider()->setUpdateTableName(QStringLiteral("FORMULAS"));
    data->Formules->Open();
    QVERIFY(data->Formules->Locate("CODE;FORMULE", QVariantList{20, 2}));
    // Anything else leaves the list as it was.
    data->Formules->Close();
    data->Formules->Provider()->setUpdateTableName(QStringLiteral("PRODUITS; DROP TABLE SP"));
    data->Formules->Open();
    QVERIFY(data->Formules->Locate("CODE;FORMULE", QVariantList{20, 2}));
}

QTEST_MAIN(TestProduction)
#include "tst_production.moc"
