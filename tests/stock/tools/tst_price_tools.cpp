// The quick price entry and the minimum-stock grids: prices and margins worked out, grids of
// minimum stocks applied with criteria. (Prices typed, changed, given back, deleted and
// refused, barcodes known and unknown, and a grid's row typed by original reference, by keys
// through the main window: operator.tst_price_windows.)

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "stock/tools/FamillesProduits.h"
#include "stock/tools/SaisieMin.h"
#include "stock/tools/SaisiePrix.h"
#include "tests/stock/StockFixture.h"

#include <QComboBox>
#include <QLineEdit>

// Checks the price arithmetic of TSaisiePrixData::Compute by itself, then follows a grid of
// minimum stocks from its first refused entry to its deletion. Compute gets all its figures as
// arguments and needs no window. The grid test works through the Data of a TSaisieMinF window: the
// product located in Produits is the one a quantity is entered for, under the current row of
// Parents. TFChangeTaux then copies that grid's quantities to the products.
class TestPriceTools : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void compute_data();
    void compute();
    void minimumStockGrids();

private:
    std::unique_ptr<StockFixture> f;
    template <class T> std::unique_ptr<T> show(T *w)
    {
        std::unique_ptr<T> p(w);
        p->resize(1100, 600);
        p->show();
        // The lambda takes the bare return of a failing QVERIFY, which this function could not
        // compile since it returns a pointer.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(p.get())); }();
        return p;
    }
};

void TestPriceTools::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{
               "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, CMUP) VALUES (20, 'AAA', 'Eau', 1, 20, 8)",
               "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, CMUP) VALUES (21, 'BBB', 'Jus', 1, 10, 8)",
               "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('3000000000021', 21)"});
    QVERIFY(f->sign.folder.isValid());
}

void TestPriceTools::cleanup()
{
    f.reset();
}

// Natures 0 and 1 start from a price, 2 to 5 from a margin in percent on one of the three bases. A
// margin of 25 on cost 8 gives 10 before VAT, and 11 with VAT at 10.
void TestPriceTools::compute_data()
{
    QTest::addColumn<int>("nature");
    QTest::addColumn<double>("valeur");
    QTest::addColumn<double>("tva");
    QTest::addColumn<double>("tic");
    QTest::addColumn<double>("ht");
    QTest::addColumn<double>("ttc");
    // cost 8, last purchase price 9, reference price 12
    QTest::newRow("price with VAT") << 0 << 120.0 << 20.0 << 0.0 << 100.0 << 120.0;
    // The tax is added after VAT and carries none: 121 less 1 is 120, and 120 / 1.2 gives 100.
    QTest::newRow("price with VAT and tax") << 0 << 121.0 << 20.0 << 1.0 << 100.0 << 121.0;
    QTest::newRow("price before VAT") << 1 << 100.0 << 20.0 << 1.0 << 100.0 << 121.0;
    QTest::newRow("margin on cost") << 2 << 25.0 << 10.0 << 0.0 << 10.0 << 11.0;
    QTest::newRow("margin on last purchase") << 3 << 10.0 << 0.0 << 0.0 << 9.9 << 9.9;
    // The larger of cost 8 and last purchase 9 is 9, so 10 percent gives 9.9, as in the row above.
    QTest::newRow("margin on the larger") << 4 << 10.0 << 0.0 << 0.0 << 9.9 << 9.9;
    QTest::newRow("margin on reference") << 5 << 50.0 << 0.0 << 0.0 << 18.0 << 18.0;
    // Only the price before VAT is rounded to cents. The price with VAT is still 10.005, so it is
    // not worked out from the rounded 10.01.
    QTest::newRow("rounded half up") << 1 << 10.005 << 0.0 << 0.0 << 10.01 << 10.005;
}

void TestPriceTools::compute()
{
    QFETCH(int, nature);
    QFETCH(double, valeur);
    QFETCH(double, tva);
    QFETCH(double, tic);
    QFETCH(double, ht);
    QFETCH(double, ttc);
    const auto p = TSaisiePrixData::Compute(nature, valeur, tva, tic, 8, 9, 12, 100);
    QCOMPARE(p.HT.toDouble(), ht);
    QCOMPARE(p.TTC.toDouble(), ttc);
    // No value gives no price: the result is null, not 0, whatever the nature.
    QVERIFY(TSaisiePrixData::Compute(nature, QVariant(), tva, tic, 8, 9, 12, 100).HT.isNull());
}

void TestPriceTools::minimumStockGrids()
{
    QVERIFY(f->exec("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES (1, 'Boissons', 0, 0)"));
    QVERIFY(f->exec("UPDATE PRODUITS SET FAMILLE=1 WHERE CODE=20"));
    // Both products start at 3, a quantity the grid never contains, so a product left alone can be
    // told from one that was updated.
    QVERIFY(f->exec("UPDATE PRODUITS SET ETAT=0, STOCKMIN=3"));
    auto w = show(new TSaisieMinF);
    // No grid yet: a quantity is refused with the grid's message.
    QVERIFY(w->Data->OnEntryLine());
    QVERIFY(w->Data->Produits->Locate("CODE", 20));
    QString refusal;
    try {
        w->Data->EnterQuantity(5);
    } catch (...) {
        refusal = ExceptionText(std::current_exception());
    }
    QCOMPARE(refusal, QStringLiteral("La grille doit avoir un libellé."));
    // A grid, two products, one replaced, a 0 stored.
    w->Data->Parents->Append();
    w->Data->Parents->FieldByName("LIBELLE")->setAsString(QStringLiteral("Hiver"));
    // The test never posts the new grid itself; entering the first quantity is enough to have rows
    // stored under it.
    QVERIFY(w->Data->EnterQuantity(5));
    w->Data->Details->Last();
    QVERIFY(w->Data->Produits->Locate("CODE", 21));
    QVERIFY(w->Data->EnterQuantity(0));
    w->Data->Details->Last();
    QVERIFY(w->Data->Produits->Locate("CODE", 20));
    // Product 20 is entered a second time: 12 replaces its 5, so the grid keeps two rows and no
    // line number 3 is used.
    QVERIFY(w->Data->EnterQuantity(12));
    // A negative quantity is turned down by returning false, without an exception, unlike the
    // missing label. A quantity of 0 is accepted.
    QVERIFY(!w->Data->EnterQuantity(-1));
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILS_MIN WHERE PARENT<>0"), 2);
    QCOMPARE(f->value("SELECT QTE FROM DETAILS_MIN WHERE PRODUIT=20 AND PARENT<>0").toDouble(), 12.0);
    QCOMPARE(f->value("SELECT QTE FROM DETAILS_MIN WHERE PRODUIT=21 AND PARENT<>0").toDouble(), 0.0);
    QCOMPARE(f->count("SELECT MAX(NL) FROM DETAILS_MIN WHERE PARENT<>0"), 2);
    // Applied to family 1 only: product 20 alone.
    TFChangeTaux dlg;
    // The dialog applies the grid that is current in Parents.
    dlg.DataSet = w->Data->Parents;
    dlg.eFamille->setCurrentIndex(dlg.eFamille->findData(1));
    dlg.StockMin();
    QCOMPARE(f->value("SELECT STOCKMIN FROM PRODUITS WHERE CODE=20").toDouble(), 12.0);
    // The grid holds 0 for product 21, so 3 shows that the family criterion kept it out.
    QCOMPARE(f->value("SELECT STOCKMIN FROM PRODUITS WHERE CODE=21").toDouble(), 3.0);
    // A deleted grid takes its rows.
    w->Data->Parents->Delete();
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILS_MIN WHERE PARENT<>0"), 0);
}

QTEST_MAIN(TestPriceTools)
#include "tst_price_tools.moc"
