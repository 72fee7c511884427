// A product made in one step behind an unknown barcode, and the opening stock typed for it:
// what is written, what is refused before anything is written, and what the operator is
// told when a part of the product could not be written.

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

class TestQuickCreation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void creation_data();
    void creation();
    void typedByTheOperator();
    void refusedWithoutProductsRight();
    void failedPartsAreShown_data();
    void failedPartsAreShown();
    void openingStockWithoutLots();
    void openingStockWithLots();
    void openingStockColumns_data();
    void openingStockColumns();

private:
    std::unique_ptr<StockFixture> f;
    void signIn(int user, const QStringList &setup = {});
    // The quick creation as the till runs it, the questions answered Oui unless said.
    std::optional<int> create(const QString &barcode, const QString &ref, const QString &price,
                              const std::function<void(TQProductsF *)> &more = {});
    TqoDataSet *stockRows(int product);
    // The opening-stock dialog over a product's rows, as the card opens it (shown).
    TInitialStore &openingStock(int product);
    std::unique_ptr<QObject> record;
    std::unique_ptr<TSimpleDataSet> product;
    std::unique_ptr<TInitialStore> dialog;
};

void TestQuickCreation::init() {}

void TestQuickCreation::cleanup()
{
    dialog.reset();
    product.reset();
    record.reset();
    f.reset();
}

void TestQuickCreation::signIn(int user, const QStringList &setup)
{
    f = std::make_unique<StockFixture>(user, setup);
    QVERIFY(f->sign.folder.isValid());
    standin::registerProductRecord();
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (10, 'VIN', 'Vin rouge', 1)"));
    QVERIFY(f->exec("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('123', 10)"));
}

std::optional<int> TestQuickCreation::create(const QString &barcode, const QString &ref, const QString &price,
                                             const std::function<void(TQProductsF *)> &more)
{
    WhenModal<TQProductsF>([=](TQProductsF *d) {
        d->eREF->setText(ref);
        d->eD->setText(QStringLiteral("Produit ") + ref);
        d->ePRIX_VENTE->setText(price);
        if (more)
            more(d);
        Guarded([d] { d->qoSaveClick(); }); // as "&Valider" runs it
        if (d->isVisible())
            d->done(2);
    });
    return Service<IQuickProduct>::Get()->CreateProduct(barcode, nullptr);
}

void TestQuickCreation::creation_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("answer"); // to every question
    QTest::addColumn<bool>("created");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("prices");   // PRIXPRODUITS of the new product
    QTest::addColumn<QString>("barcodes"); // CODEBARRE of the new product
    const QString blank = QStringLiteral("Le code à barres est vide.\rDésirez-vous continuer ?");
    const QString badPrice =
        QStringLiteral("Le prix que vous avez introduit n'est pas valide.\rDésirez-vous continuer ?");
    QTest::newRow("price 12.5") << " 4567 "
                                << "12.5" << 6 << true << QStringList{} << "1,1,12.5"
                                << "4567";
    QTest::newRow("price 0, Oui") << "4567"
                                  << "0" << 6 << true << QStringList{badPrice} << ""
                                  << "4567";
    QTest::newRow("price 0, Non") << "4567"
                                  << "0" << 7 << false << QStringList{badPrice} << ""
                                  << "";
    QTest::newRow("no price, Oui") << "4567"
                                   << "" << 6 << true << QStringList{badPrice} << ""
                                   << "4567";
    QTest::newRow("blank barcode, Oui") << "  "
                                        << "3" << 6 << true << QStringList{blank} << "1,1,3"
                                        << "";
    QTest::newRow("blank barcode, Non") << ""
                                        << "3" << 7 << false << QStringList{blank} << ""
                                        << "";
    QTest::newRow("barcode taken") << "123"
                                   << "3" << 6 << false << QStringList{} << ""
                                   << "";
}

void TestQuickCreation::creation()
{
    QFETCH(QString, barcode);
    QFETCH(QString, price);
    QFETCH(int, answer);
    QFETCH(bool, created);
    QFETCH(QStringList, questions);
    QFETCH(QString, prices);
    QFETCH(QString, barcodes);
    // A user with the "Produits" right and without right 107: no opening stock is asked.
    signIn(2, {"UPDATE COMMERCIAUX SET V3=256, V1=0 WHERE CODE=2"});
    f->answer = [answer](const QString &) { return answer; };
    const std::optional<int> code = create(barcode, QStringLiteral("NEW"), price);
    QCOMPARE(code.has_value(), created);
    QCOMPARE(f->questions, questions);
    const int count = f->count("SELECT COUNT(*) FROM PRODUITS WHERE REF='NEW'");
    QCOMPARE(count, created ? 1 : 0);
    if (barcode == QLatin1String("123"))
        QCOMPARE(f->refusals, QStringList{"Code à barres en double ...\rImpossible de continuer"});
    if (!created)
        return;
    QCOMPARE(f->value("SELECT CODE FROM PRODUITS WHERE REF='NEW'").toInt(), *code);
    QCOMPARE(f->value(QStringLiteral("SELECT NATURE FROM PRODUITS WHERE CODE=%1").arg(*code)).toInt(), 1);
    QSqlQuery q(f->sign.folder.open());
    QVERIFY(
        q.exec(QStringLiteral("SELECT TARIF, NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1").arg(*code)));
    QString got;
    while (q.next())
        got += QStringLiteral("%1,%2,%3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toDouble());
    QCOMPARE(got, prices);
    QCOMPARE(
        f->value(QStringLiteral("SELECT CODEBARRE FROM CODEBARRE WHERE PRODUIT=%1").arg(*code)).toString(),
        barcodes);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=%1").arg(*code)), 0);
    QVERIFY(f->refusals.isEmpty());
}

void TestQuickCreation::typedByTheOperator()
{
    signIn(2, {"UPDATE COMMERCIAUX SET V3=256, V1=0 WHERE CODE=2"});
    QVERIFY(f->exec("INSERT INTO MARQUES (CODE, MARQUE) VALUES (5, 'Maison')"));
    std::optional<int> code;
    WhenModal<TQProductsF>([](TQProductsF *d) {
        d->activateWindow();
        QCOMPARE(d->eCB->text(), QStringLiteral("999"));
        d->eREF->setFocus();
        QTest::keyClicks(d->eREF, "JUS");
        QTest::keyClick(d->eREF, Qt::Key_Return);
        QCOMPARE(d->focusWidget(), d->eD);
        QTest::keyClicks(d->eD, "Jus d'orange");
        d->eMARQUE->setCurrentIndex(d->eMARQUE->findText("Maison"));
        d->eTVA->setText("9");
        d->ePRIX_VENTE->setFocus();
        QTest::keyClicks(d->ePRIX_VENTE, "2.5");
        QTest::keyClick(d->qoSave, Qt::Key_Space);
    });
    code = Service<IQuickProduct>::Get()->CreateProduct(QStringLiteral(" 999 "), nullptr);
    QVERIFY(code.has_value());
    QCOMPARE(f->value(QStringLiteral("SELECT REF || '|' || D || '|' || MARQUE || '|' || CAST(TVA AS INTEGER) "
                                     "FROM PRODUITS WHERE CODE=%1")
                          .arg(*code))
                 .toString(),
             QStringLiteral("JUS|Jus d'orange|5|9"));
    QCOMPARE(ProductOfBarcode("999"), *code);
}

void TestQuickCreation::refusedWithoutProductsRight()
{
    signIn(2, {"UPDATE COMMERCIAUX SET V3=1, V1=64 WHERE CODE=2"});
    bool shown = false;
    QPointer<QTimer> watch = WhenModal<TQProductsF>([&shown](TQProductsF *d) {
        shown = true;
        d->done(2);
    });
    QVERIFY_THROWS_EXCEPTION(Exception, Service<IQuickProduct>::Get()->CreateProduct("4567", nullptr));
    QVERIFY(!shown);
    delete watch.data();
    // Even a dialog opened otherwise refuses to write.
    TQProductsF d;
    d.eREF->setText("NEW");
    d.eD->setText("Nouveau");
    QVERIFY_THROWS_EXCEPTION(Exception, d.qoSaveClick());
    QCOMPARE(f->count("SELECT COUNT(*) FROM PRODUITS WHERE REF='NEW'"), 0);
}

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
    QVERIFY(f->exec(QStringLiteral("CREATE TRIGGER REFUSE_%1 FOR %1 ACTIVE BEFORE INSERT POSITION 9 AS "
                                   "BEGIN EXCEPTION E_REFUS 'REFUS'; END")
                        .arg(table)));
    QStringList failures;
    WhenModal<TQProductsF>([&failures](TQProductsF *d) {
        d->eREF->setText("NEW");
        d->eD->setText("Nouveau");
        d->ePRIX_VENTE->setText("12.5");
        Guarded([d] { d->qoSaveClick(); });
        failures = d->Failures();
        if (d->isVisible())
            d->done(2);
    });
    const std::optional<int> code = Service<IQuickProduct>::Get()->CreateProduct("4567", nullptr);
    // The product stays; the operator is told what is missing.
    QVERIFY2(code.has_value(), qPrintable(f->refusals.join('|') + f->questions.join('|')));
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

void TestQuickCreation::openingStockWithoutLots()
{
    signIn(1);
    // The administrator is asked the opening stock of the new product.
    WhenModal<TQProductsF>([](TQProductsF *d) {
        d->eREF->setText("NEW");
        d->eD->setText("Nouveau");
        d->ePRIX_VENTE->setText("3");
        WhenModal<TInitialStore>([](TInitialStore *s) {
            QTRY_COMPARE(s->focusWidget(), s->eQTE);
            QTest::keyClicks(s->eQTE, "5");
            QTest::keyClick(s->eQTE, Qt::Key_Return);
            QCOMPARE(s->focusWidget(), s->ePRIX);
            s->ePRIX->selectAll();
            QTest::keyClicks(s->ePRIX, "2");
            QVERIFY(s->Ok->isEnabled());
            QTest::keyClick(s->ePRIX, Qt::Key_Return); // posts lot 0 and closes
        });
        Guarded([d] { d->qoSaveClick(); });
    });
    const std::optional<int> code = Service<IQuickProduct>::Get()->CreateProduct("4567", nullptr);
    QVERIFY(code.has_value());
    QCOMPARE(f->value(QStringLiteral("SELECT LOT || '|' || CAST(QTE AS DECIMAL(9,1)) || '|' || CAST(PRIX AS "
                                     "DECIMAL(9,1)) FROM STOCKINITIAL WHERE PRODUIT=%1")
                          .arg(*code))
                 .toString(),
             QStringLiteral("0|5.0|2.0"));
    QCOMPARE(f->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(*code)).toDouble(), 5.0);
}

void TestQuickCreation::openingStockWithLots()
{
    signIn(1);
    QVERIFY(f->exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (11, 'FAR', 'Farine', 1, 1)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (11, 5, 'F-1', 0)"));
    QVERIFY(f->exec("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (11, 6, 'F-2', 1)"));
    TInitialStore &s = openingStock(11);
    TDataSet *stock = s.DataSet;
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QTest::keyClicks(s.eQTE, "4");
    QTest::keyClick(s.eQTE, Qt::Key_Return);
    QTest::keyClicks(s.ePRIX, "1.5");
    // Cancelling the lot leaves the row in insertion, nothing written.
    WhenModal<TFLots>([](TFLots *l) { l->AnnulerClick(); });
    QTest::keyClick(s.ePRIX, Qt::Key_Return);
    QCOMPARE(stock->State(), dsInsert);
    QCOMPARE(f->count("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=11"), 0);
    // Choosing a lot (any nature: the card's kind) posts the row and opens the next one.
    WhenModal<TFLots>([](TFLots *l) {
        QCOMPARE(l->LK, -1);
        QVERIFY(l->Lots->Locate("LOT", 6));
        l->OKClick();
    });
    QTest::keyClick(s.ePRIX, Qt::Key_Return);
    QCOMPARE(f->value("SELECT LOT || '|' || CAST(QTE AS DECIMAL(9,1)) || '|' || CAST(PRIX AS DECIMAL(9,1)) "
                      "FROM STOCKINITIAL WHERE PRODUIT=11")
                 .toString(),
             QStringLiteral("6|4.0|1.5"));
    QCOMPARE(stock->State(), dsInsert);
    QCOMPARE(s.CurrentColumn(), 0);
    // The next row's lot dialog cancelled by "&Enregistrer et fermer": the row goes, the dialog closes.
    QTest::keyClicks(s.eQTE, "2");
    WhenModal<TFLots>([](TFLots *l) { l->AnnulerClick(); });
    s.OkClick();
    QCOMPARE(s.result(), 2);
    QCOMPARE(f->count("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=11"), 1);
}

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
    QVERIFY(f->exec(QStringLiteral("UPDATE PRODUITS SET LOT=%1 WHERE CODE=10").arg(lot)));
    OptLot = {};
    if (options)
        for (int i = 0; i < 5; ++i)
            OptLot[i] = true;
    TInitialStore &s = openingStock(10);
    QStringList shown;
    for (int i = 0; i < s.GStock->Columns().Count(); ++i)
        shown << s.GStock->Columns()[i]->FieldName();
    QCOMPARE(shown, columns);
    OptLot = {};
}

QTEST_MAIN(TestQuickCreation)
#include "tst_quickcreation.moc"
