// Production orders as the operator makes them through the order's frame: numbering, lines with
// a typed or a computed cost, lots, the one-off recipe copy, the consumption changed by hand with
// its questions, refusals and right, and the deletion of an order.

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "stock/production/DataFab.h"
#include "tests/stock/StockFixture.h"
#include "tests/stock/production/Rows.h"

#include <QSqlRecord>

namespace
{
// Answers the lot dialog with a fixed lot, or cancels it (no value).
class LotAnswer : public ILotDialog
{
public:
    std::optional<int> Lot;
    QList<int> Kinds; // the lot kind of every call
    std::optional<int> OpenLots(int, int LotKind, QWidget *) override
    {
        Kinds << LotKind;
        return Lot;
    }
};
} // namespace

class TestProduction : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numbering();
    void lines_data();
    void lines();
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
    std::shared_ptr<LotAnswer> lots;
    std::unique_ptr<ScopedService<ILotDialog>> lotService;
    void start(int user = 1, const QStringList &setup = {});
    void newOrder(int autoprice = 1, int number = 0);
    TDataFabF::Entry line(int produit, double qte, double pu = 0, int formule = 1, bool editRecipe = false);
    double num(const QString &sql) { return f->value(sql).toDouble(); }
    static QString rows(const QString &sql) { return Rows(sql); }
};

void TestProduction::init()
{
    lots = std::make_shared<LotAnswer>();
    lotService = std::make_unique<ScopedService<ILotDialog>>(lots);
}

void TestProduction::cleanup()
{
    data.reset();
    f.reset();
    lotService.reset();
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

TDataFabF::Entry TestProduction::line(int produit, double qte, double pu, int formule, bool editRecipe)
{
    if (!data->Formules->Locate("CODE;FORMULE", QVariantList{produit, formule}))
        qWarning("recipe %d/%d not listed", produit, formule);
    TDataFabF::LineEntry e;
    e.Quantity = qte;
    e.UnitCost = pu;
    e.EditRecipe = editRecipe;
    return data->ConfirmerFab(e);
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
    QCOMPARE(line(20, 2), TDataFabF::Entry::Written);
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
    QCOMPARE(line(20, 4, 99), TDataFabF::Entry::Written);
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
    QCOMPARE(line(20, 2, 50), TDataFabF::Entry::Written);
    QCOMPARE(data->Lines->FieldByName("NL")->AsInteger(), 2);
    TDataFabF::LineEntry e;
    e.NewLine = false;
    e.Quantity = 8;
    e.UnitCost = 60;
    QCOMPARE(data->ConfirmerFab(e), TDataFabF::Entry::Written);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 82.0); // 6 + 12
    QCOMPARE(rows("SELECT QTE, PMP FROM DETAILSFABRICATION WHERE NL=2"),
             QStringLiteral("8,%1").arg(autoprice ? 19 : 60));
    QCOMPARE(data->LineCount(), 2);
}

void TestProduction::quantityNotAboveZeroWritesNothing()
{
    start();
    newOrder();
    QCOMPARE(line(20, 0), TDataFabF::Entry::Refused);
    QCOMPARE(line(20, -3), TDataFabF::Entry::Refused);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
}

void TestProduction::lotManagedProduct()
{
    start(1, {"UPDATE ENTREPRISE SET MODULES=512"}); // lots in use
    newOrder();
    lots->Lot.reset();
    QCOMPARE(line(23, 2), TDataFabF::Entry::Cancelled);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
    lots->Lot = 7;
    QCOMPARE(line(23, 2), TDataFabF::Entry::Written);
    QCOMPARE(lots->Kinds, (QList<int>{0, 0})); // lots of resale and production only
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
    QCOMPARE(line(20, 4, 0, 1, true), TDataFabF::Entry::CopyOpened);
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
    QCOMPARE(data->ConfirmerFab(e), TDataFabF::Entry::Written);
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
    QCOMPARE(line(20, lineQte), TDataFabF::Entry::Written);
    QVERIFY(data->CanEditConsumption());
    QVERIFY(data->Produits->Locate("CODE", 24));
    QVERIFY(data->ConfirmKit(true, 3, cumul));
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
    QCOMPARE(line(20, 4), TDataFabF::Entry::Written);
    QVERIFY(data->Produits->Locate("CODE", 21));
    f->answer = [](const QString &) { return 7; };
    QVERIFY(!data->ConfirmKit(true, 5, 0));
    QCOMPARE(f->questions.last(),
             QStringLiteral("Le produit inséré existe déja. Désirez-vous le mettre à jour ?"));
    QCOMPARE(num("SELECT QTE FROM KITFAB WHERE PRODUIT=21 AND FABRICATION<>0"), 1.5);
    f->answer = [](const QString &) { return 6; };
    QVERIFY(data->ConfirmKit(true, 5, 0));
    QCOMPARE(num("SELECT QTE FROM KITFAB WHERE PRODUIT=21 AND FABRICATION<>0"), 5.0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 80.0);
    // The same on a resource.
    QVERIFY(DataG->Ressources->Active() || (DataG->Ressources->Open(), true));
    QVERIFY(DataG->Ressources->Locate("CODE", 30));
    QVERIFY(data->ConfirmRessource(true, 4, 0));
    QCOMPARE(f->questions.last(),
             QStringLiteral("La ressource insérée existe déja. Désirez-vous la mettre à jour ?"));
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
    QCOMPARE(line(20, 4), TDataFabF::Entry::Written);
    QVERIFY(f->exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=%1").arg(nullFormulas)));
    // The first of two goes whatever the option.
    QVERIFY(data->KitFab->Locate("PRODUIT", 22));
    QVERIFY(data->MinusKit());
    QCOMPARE(num("SELECT STOCK FROM LOTS WHERE PRODUIT=22 AND LOT=5"), 50.0);
    QVERIFY(data->KitFab->Locate("PRODUIT", 21));
    bool refused = false;
    try {
        data->MinusKit();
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
    QCOMPARE(line(20, 4), TDataFabF::Entry::Written);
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
    QCOMPARE(line(20, 4), TDataFabF::Entry::Written);
    QCOMPARE(data->CanEditConsumption(), allowed);
    // Every consumption entry checks it, not only the page's state.
    QVERIFY(data->KitFab->Locate("PRODUIT", 21));
    int refusals = 0;
    for (const std::function<void()> &step : std::initializer_list<std::function<void()>>{
             [this] { data->ConfirmKit(false, 2, 0); }, [this] { data->MinusKit(); },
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
    QCOMPARE(line(20, 4), TDataFabF::Entry::Written);
    QCOMPARE(line(20, 1), TDataFabF::Entry::Written);
    f->answer = [](const QString &) { return 7; };
    QVERIFY(!data->DeleteOrder());
    QCOMPARE(f->questions,
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de production ?")});
    QCOMPARE(data->LineCount(), 2);
    f->answer = [](const QString &) { return 6; };
    QVERIFY(data->DeleteOrder());
    QCOMPARE(f->questions.size(), 2); // once per deletion
    QCOMPARE(f->count("SELECT COUNT(*) FROM FABRICATION"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM KITFAB WHERE FABRICATION<>0"), 0);
    QCOMPARE(num("SELECT STOCK FROM PRODUITS WHERE CODE=21"), 100.0);
    // A new order not yet stored is only cancelled.
    data->NewOrder();
    QVERIFY(data->DeleteOrder());
    QCOMPARE(data->Fab->State(), dsBrowse);
    QCOMPARE(f->questions.size(), 2);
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
