// A product made in one step behind an unknown barcode, and the opening stock dialog: the
// right the creation needs, what the operator is told when a part of the product could not be
// written, the dialog's columns. (The card and the opening stock typed by keys through the
// main window: operator.tst_product_windows.)

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "stock/products/Lots.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"
#include "tests/stock/StockFixture.h"
#include "tests/stock/products/ProductRecordStandIn.h"

#include <QComboBox>
#include <QLineEdit>

// Runs the creation service and the opening stock dialog against a StockFixture that signIn builds
// for the test at hand. The creation tests act on the modal product form from a WhenModal
// callback, because CreateProduct comes back only once that form is closed. The column test opens
// the dialog directly, over a dataset found inside the product record made by the FormRegistry.
// The dialog only points at its datasets, which belong to record and product, so the order in
// which the members are released matters.
class TestQuickCreation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusedWithoutProductsRight();
    void failedPartsAreShown_data();
    void failedPartsAreShown();
    void openingStockColumns_data();
    void openingStockColumns();

private:
    std::unique_ptr<StockFixture> f;
    void signIn(int user, const QStringList &setup = {});
    // The dataset is a child of record, so the pointer is good only until record is reset, by
    // cleanup or by another call.
    TqoDataSet *stockRows(int product);
    // The opening-stock dialog over a product's rows, as the card opens it (shown).
    TInitialStore &openingStock(int product);
    // Declared after f and before dialog: members are destroyed in reverse, so the dialog would go
    // first and the fixture last even without cleanup.
    std::unique_ptr<QObject> record;
    std::unique_ptr<TSimpleDataSet> product;
    std::unique_ptr<TInitialStore> dialog;
};

void TestQuickCreation::init() {}

// Releases users before what they use: the dialog points at both datasets, and the datasets read
// the fixture's database. In tests that never open the dialog the first three are null and reset
// does nothing.
void TestQuickCreation::cleanup()
{
    dialog.reset();
    product.reset();
    record.reset();
    f.reset();
}

// init is empty because the user and the setup statements differ by test, so a test calls this
// before anything else; f is null until then.
void TestQuickCreation::signIn(int user, const QStringList &setup)
{
    f = std::make_unique<StockFixture>(user, setup);
    QVERIFY(f->sign.folder.isValid());
    standin::registerProductRecord();
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (10, 'VIN', 'Vin rouge', 1)"));
    // Only barcode 123 is known, which leaves the 4567 given to CreateProduct unknown.
    QVERIFY(f->exec("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('123', 10)"));
}

void TestQuickCreation::refusedWithoutProductsRight()
{
    // With these values user 2 is refused; failedPartsAreShown gives the same user V3=256 and
    // V1=0, and the creation goes through.
    signIn(2, {"UPDATE COMMERCIAUX SET V3=1, V1=64 WHERE CODE=2"});
    bool shown = false;
    // If the form did open, it is noted and closed with 2, so the test fails on shown instead of
    // waiting for an operator.
    QPointer<QTimer> watch = WhenModal<TQProductsF>([&shown](TQProductsF *d) {
        shown = true;
        d->done(2);
    });
    QVERIFY_THROWS_EXCEPTION(Exception, Service<IQuickProduct>::Get()->CreateProduct("4567", nullptr));
    QVERIFY(!shown);
    // The refusal came before any form, so the watcher is still pending. If the timer were already
    // gone, QPointer would give null and the delete would do nothing.
    delete watch.data();
    // Even a dialog opened otherwise refuses to write.
    TQProductsF d;
    d.eREF->setText("NEW");
    d.eD->setText("Nouveau");
    QVERIFY_THROWS_EXCEPTION(Exception, d.qoSaveClick());
    QCOMPARE(f->count("SELECT COUNT(*) FROM PRODUITS WHERE REF='NEW'"), 0);
}

// The texts are beginnings, compared with startsWith; the barcode one contains the 4567 passed to
// CreateProduct.
void TestQuickCreation::failedPartsAreShown_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("said");
    QTest::newRow("price") << "PRIXPRODUITS"
                           << "son prix de vente n'a pas été enregistré.";
    QTest::newRow("barcode") << "CODEBARRE"
                             << "son code à barres 4567 n'a pas été enregistré";
}

void TestQuickCreation::failedPartsAreShown()
{
    QFETCH(QString, table);
    QFETCH(QString, said);
    signIn(2, {"UPDATE COMMERCIAUX SET V3=256, V1=0 WHERE CODE=2"});
    // Each insert into the chosen table raises, while PRODUITS still accepts the product. Firebird
    // fires lower positions first, so position 9 lets triggers placed earlier run before the
    // refusal.
    QVERIFY(f->exec(QStringLiteral("CREATE TRIGGER REFUSE_%1 FOR %1 ACTIVE BEFORE INSERT POSITION 9 AS "
                                   "BEGIN EXCEPTION E_REFUS 'REFUS'; END")
                        .arg(table)));
    QStringList failures;
    WhenModal<TQProductsF>([&failures](TQProductsF *d) {
        d->eREF->setText("NEW");
        d->eD->setText("Nouveau");
        d->ePRIX_VENTE->setText("12.5");
        Guarded([d] { d->qoSaveClick(); });
        // Copied while the callback still has the form, as d is not used once CreateProduct has
        // returned.
        failures = d->Failures();
        if (d->isVisible())
            d->done(2);
    });
    const std::optional<int> code = Service<IQuickProduct>::Get()->CreateProduct("4567", nullptr);
    // The product stays; the operator is told what is missing.
    QVERIFY2(code.has_value(), qPrintable(f->refusals.join('|') + f->questions.join('|')));
    // One entry only: a refused price must not get the barcode reported as well, nor the reverse.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(said), qPrintable(failures.first()));
    QCOMPARE(f->questions.size(), 1);
    QVERIFY(f->questions.first().startsWith(QStringLiteral("Le produit a été créé, mais :\r") + said));
}

TqoDataSet *TestQuickCreation::stockRows(int product)
{
    record.reset(FormRegistry::instance().createObject("TDataProduitsF", "Data", nullptr));
    auto *stock = record->findChild<TqoDataSet *>("StockInitial");
    auto *q = qobject_cast<TSQLQuery *>(stock->DataSet());
    // The parameter is set before Open, which runs the query with it. The defaults below then
    // apply to new rows: for product 10 they start with PRODUIT 10 and LOT 0.
    q->ParamByName("PRODUIT")->setAsInteger(product);
    stock->Open();
    stock->FieldByName("PRODUIT")->setDefaultExpression(QString::number(product));
    stock->FieldByName("LOT")->setDefaultExpression("0");
    DM->AttachPostingHandlers(stock, TDM::ppPlainTables);
    return stock;
}

TInitialStore &TestQuickCreation::openingStock(int code)
{
    TqoDataSet *stock = stockRows(code);
    product = std::make_unique<TSimpleDataSet>();
    product->setConnectionName(TDM::SQLConName);
    product->setCommandText(QStringLiteral("SELECT CODE, LOT FROM PRODUITS WHERE CODE=%1").arg(code));
    product->Open();
    dialog = std::make_unique<TInitialStore>();
    dialog->DataSet = stock;
    dialog->Produits = product.get();
    dialog->show();
    return *dialog;
}

// Options count only with lots: with lot 0 they are all on, and still just QTE and PRIX are
// expected.
void TestQuickCreation::openingStockColumns_data()
{
    QTest::addColumn<int>("lot");
    QTest::addColumn<bool>("options");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("without lots") << 0 << true << QStringList{"QTE", "PRIX"};
    QTest::newRow("lots, no option") << 1 << false << QStringList{"QTE", "PRIX", "NUMERO"};
    QTest::newRow("lots, every option")
        << 1 << true << QStringList{"QTE", "PRIX", "NUMERO", "Extension", "Couleur", "Taille", "EXPDATE"};
}

void TestQuickCreation::openingStockColumns()
{
    QFETCH(int, lot);
    QFETCH(bool, options);
    QFETCH(QStringList, columns);
    signIn(1);
    // Written before openingStock, which reads LOT when it opens the product dataset.
    QVERIFY(f->exec(QStringLiteral("UPDATE PRODUITS SET LOT=%1 WHERE CODE=10").arg(lot)));
    // OptLot outlives the test. A failed comparison returns before the clearing at the end, so
    // this one keeps the options of one data row out of the next.
    OptLot = {};
    if (options)
        for (int i = 0; i < 5; ++i)
            OptLot[i] = true;
    TInitialStore &s = openingStock(10);
    QStringList shown;
    for (int i = 0; i < s.GStock->Columns().Count(); ++i)
        shown << s.GStock->Columns()[i]->FieldName();
    // The lists are compared in order, so a column that moved fails as much as a missing one.
    QCOMPARE(shown, columns);
    OptLot = {};
}

QTEST_MAIN(TestQuickCreation)
#include "tst_quickcreation.moc"
