// The product card on a real folder copy: marking and replacement, barcodes, multipliers, the
// nature list and the rights. (Creation by keys, the duplicate-reference prompt and the copy
// through the main window: operator.tst_product_windows.)

#include "tests/stock/products/ProductsFixture.h"

#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "platform/data/SqlDataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Products.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

class TestProductsF : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void natureList();
    void replacement_data();
    void replacement();
    void barcodes();
    void multiplierWithoutWeight();
    void placeOfADepotAlreadyListed();
    void packagingQuantities();
    void rights_data();
    void rights();
    void oneProductVariant();

private:
    std::unique_ptr<ProductsFixture> fx;
    std::unique_ptr<TProductsF> form;
    void open(int user = 1, std::function<void()> before = {});
    TDataSet *P() const { return form->Data->Produits; }
};

void TestProductsF::cleanup()
{
    form.reset();
    fx.reset();
}

void TestProductsF::open(int user, std::function<void()> before)
{
    form.reset();
    fx.reset();
    fx = std::make_unique<ProductsFixture>();
    QVERIFY(fx->folder.isValid());
    fx->product(10, QStringLiteral("CAF"), QStringLiteral("Café"));
    fx->product(11, QStringLiteral("THE"), QStringLiteral("Thé"));
    fx->product(12, QStringLiteral("MENU"), QStringLiteral("Menu du jour"), 4);
    if (before)
        before();
    fx->signInDirectly(user);
    form = std::make_unique<TProductsF>();
    form->resize(1200, 760);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestProductsF::natureList()
{
    open(1, [this] { fx->folder.exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES=MODULES+8")); });
    TClientDataSet *N = form->Data->Natures;
    auto labels = [N] {
        QStringList l;
        for (N->First(); !N->Eof(); N->Next())
            l << N->FieldByName(QStringLiteral("LIBELLE"))->AsString();
        return l;
    };
    const QStringList expected = {QStringLiteral("Prestation"), QStringLiteral("Produit"),
                                  QStringLiteral("Assortiment"), QStringLiteral("Kit")};
    QCOMPARE(labels(), expected);
    form->CreateNatures();
    QCOMPARE(labels(), expected);
}

void TestProductsF::replacement_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("owner"); // product of the barcode afterwards
    QTest::newRow("product by product")
        << 10 << 11 << QStringLiteral("Opération de substitution de produit réussie") << 11;
    QTest::newRow("kit by product") << 12 << 11
                                    << QStringLiteral("Opération de substitution de produit réussie") << 11;
    QTest::newRow("product by kit refused") << 10 << 12 << QStringLiteral("Opération non supportée.") << 10;
}

void TestProductsF::replacement()
{
    QFETCH(int, marked);
    QFETCH(int, kept);
    QFETCH(QString, message);
    QFETCH(int, owner);
    open(1, [this, marked] {
        fx->folder.exec(
            QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('M1', %1)").arg(marked));
    });
    QVERIFY(form->Data->PositionAt(marked));
    QVERIFY(!form->actRemplacer->isEnabled());
    form->actMarquer->trigger();
    QCOMPARE(form->actMarquer->text(), QStringLiteral("Fin de marquage"));
    QVERIFY(form->actRemplacer->isEnabled());
    QVERIFY(form->Data->PositionAt(kept));
    fx->dialogs.clear();
    QString error;
    try {
        form->ReplaceProductClick();
    } catch (const Exception &e) {
        error = e.Message;
    }
    QCOMPARE(error.isEmpty() ? fx->dialogs.value(0) : error, message);
    QCOMPARE(fx->value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='M1'")).toInt(), owner);
    if (error.isEmpty())
        QCOMPARE(form->actMarquer->text(), QStringLiteral("Marquer"));
}

void TestProductsF::barcodes()
{
    open(1, [this] { fx->folder.exec(QStringLiteral("UPDATE ENTREPRISE SET PREFIXE='613', CB=1")); });
    QVERIFY(form->Data->PositionAt(10));
    form->PageProduit->setCurrentIndex(TProductsF::pgCB);
    QTest::keyClicks(form->eNewCB, QStringLiteral(" 3330 "));
    QTest::keyClick(form->eNewCB, Qt::Key_Return);
    QCOMPARE(fx->value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='3330'")).toInt(), 10);
    QVERIFY(form->eNewCB->text().isEmpty());
    form->GenerateBarcode();
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM CODEBARRE WHERE PRODUIT=10")).toInt(), 2);
    QCOMPARE(fx->value(QStringLiteral("SELECT MAX(CHAR_LENGTH(CODEBARRE)) FROM CODEBARRE WHERE PRODUIT=10"))
                 .toInt(),
             13);
}

void TestProductsF::multiplierWithoutWeight()
{
    open(1, [this] {
        fx->folder.exec(QStringLiteral("UPDATE PRODUITS SET RECEP=6, LONGUEUR=2 WHERE CODE=10"));
    });
    QVERIFY(form->Data->PositionAt(10));
    form->MultiplierClick(0);     // receipt quantity
    form->MultiplierItemClick(7); // 1/Poids, no weight
    QCOMPARE(P()->State(), dsBrowse);
    QCOMPARE(P()->FieldByName(QStringLiteral("RECEP"))->AsFloat(), 6.0);
    form->MultiplierItemClick(6); // 1/Longueur
    QCOMPARE(P()->State(), dsEdit);
    QCOMPARE(P()->FieldByName(QStringLiteral("RECEP"))->AsFloat(), 0.5);
    form->Navigator->ChData(8);
}

void TestProductsF::placeOfADepotAlreadyListed()
{
    open(1, [this] {
        fx->folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                       "VALUES (500, 3, 'D1', 'Dépôt nord')"));
    });
    QVERIFY(form->Data->PositionAt(10));
    form->PageProduit->setCurrentIndex(TProductsF::pgDepots);
    form->cbDisponible->setChecked(false);
    TDataSet *D = form->Data->Dotations;
    for (const char *shelf : {"A1", "B2"}) {
        QVERIFY(D->Locate(QStringLiteral("PRODUIT"), 2147483647));
        form->Data->Codes->Edit();
        form->Data->Codes->FieldByName(QStringLiteral("DEPOT"))->setAsInteger(500);
        form->Data->Codes->Post();
        form->eRayon->setFocus();
        form->eRayon->clear();
        QTest::keyClicks(form->eRayon, QString::fromLatin1(shelf));
        QTest::keyClick(form->eRayon, Qt::Key_Return);
        QVERIFY(form->eQteDot->hasFocus());
        form->eQteDot->clear();
        QTest::keyClicks(form->eQteDot, QStringLiteral("4"));
        QTest::keyClick(form->eQteDot, Qt::Key_Return);
    }
    // the second confirmation updated the depot's row of lot 0
    QCOMPARE(
        fx->value(QStringLiteral("SELECT COUNT(*) FROM STOCKDOT WHERE PRODUIT=10 AND TIERS=500")).toInt(), 1);
    QCOMPARE(
        fx->value(QStringLiteral("SELECT RAYON FROM STOCKDOT WHERE PRODUIT=10 AND TIERS=500")).toString(),
        QStringLiteral("B2"));
    QCOMPARE(
        fx->value(QStringLiteral("SELECT QTEINIT FROM STOCKDOT WHERE PRODUIT=10 AND TIERS=500")).toDouble(),
        4.0);
}

void TestProductsF::packagingQuantities()
{
    open(1, [this] {
        fx->folder.exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES=MODULES+8"));
        fx->product(20, QStringLiteral("CAS"), QStringLiteral("Casier"), 2);
    });
    QVERIFY(form->PageProduit->isTabVisible(TProductsF::pgEmballages));
    QVERIFY(form->Data->PositionAt(10));
    form->PageProduit->setCurrentIndex(TProductsF::pgEmballages);
    TDataSet *E = form->Data->EmbProduits;
    const auto choose = [this](int code) {
        form->Data->Codes->Edit();
        form->Data->Codes->FieldByName(QStringLiteral("Emballage"))->setAsInteger(code);
        form->Data->Codes->Post();
    };
    // nothing chosen: nothing written
    QVERIFY(E->Locate(QStringLiteral("PRODUIT"), 2147483647));
    form->eQteEmb->setText(QStringLiteral("6"));
    QTest::keyClick(form->eQteEmb, Qt::Key_Return);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM EMB_PRODUITS WHERE PRODUIT=10")).toInt(), 0);
    // a new packaging, then the same one again from the entry line: the row is updated
    for (const char *qty : {"6", "12"}) {
        QVERIFY(E->Locate(QStringLiteral("PRODUIT"), 2147483647));
        choose(20);
        form->eQteEmb->setText(QString::fromLatin1(qty));
        QTest::keyClick(form->eQteEmb, Qt::Key_Return);
    }
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM EMB_PRODUITS WHERE PRODUIT=10")).toInt(), 1);
    QCOMPARE(fx->value(QStringLiteral("SELECT QTE FROM EMB_PRODUITS WHERE PRODUIT=10 AND EMBALLAGE=20"))
                 .toDouble(),
             12.0);
    // a quantity of 0 writes nothing
    QVERIFY(E->Locate(QStringLiteral("EMBALLAGE"), 20));
    form->eQteEmb->setText(QStringLiteral("0"));
    QTest::keyClick(form->eQteEmb, Qt::Key_Return);
    QCOMPARE(fx->value(QStringLiteral("SELECT QTE FROM EMB_PRODUITS WHERE PRODUIT=10 AND EMBALLAGE=20"))
                 .toDouble(),
             12.0);
    QCOMPARE(form->eQteEmb->text(), QStringLiteral("12"));
}

void TestProductsF::rights_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("v1");
    QTest::addColumn<int>("v7");
    QTest::addColumn<bool>("pricePage");
    QTest::addColumn<bool>("valueColumn");
    QTest::addColumn<bool>("costColumns");
    // right 103 is bit 2 of V1, 104 bit 3, 115 bit 14; 704 bit 3 of V7, 705 bit 4
    QTest::newRow("administrator") << 1 << 0 << 0 << true << true << true;
    QTest::newRow("no 103 nor 104") << 2 << 0 << 0 << false << false << true;
    QTest::newRow("103 only") << 2 << 4 << 0 << true << false << true;
    QTest::newRow("104") << 2 << 8 << 0 << true << true << true;
    QTest::newRow("104 and 704") << 2 << 8 << 8 << true << false << true;
    QTest::newRow("costs hidden (115)") << 2 << (8 | (1 << 14)) << 0 << true << true << false;
}

void TestProductsF::rights()
{
    QFETCH(int, user);
    QFETCH(int, v1);
    QFETCH(int, v7);
    QFETCH(bool, pricePage);
    QFETCH(bool, valueColumn);
    QFETCH(bool, costColumns);
    open(user, [this, v1, v7] {
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=%1, V7=%2 WHERE CODE=2").arg(v1).arg(v7));
    });
    QCOMPARE(form->PageProduit->isTabVisible(TProductsF::pgPrix), pricePage);
    QCOMPARE(form->GPrix->ColumnIndex(QStringLiteral("VALEUR")) >= 0, valueColumn);
    QCOMPARE(form->GProduits->ColumnIndex(QStringLiteral("CMUP")) >= 0, costColumns);
    QCOMPARE(form->GProduits->ColumnIndex(QStringLiteral("MHT")) >= 0, costColumns);
    QCOMPARE(!form->cbDeletion->isHidden(), user == 1);
}

void TestProductsF::oneProductVariant()
{
    open();
    form.reset();
    auto card = std::make_unique<TMonProduit>();
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    QVERIFY(!card->GProduits->isVisible());
    // what the sales editors reach through the card's interface
    InstallDataLinkAdapter(); // as the main routine does
    auto *iface = qobject_cast<IProductCard *>(card.get());
    QVERIFY(iface);
    QVERIFY(iface->Produits()->IsEmpty());
    iface->CardNavigator()->ChData(4);
    QCOMPARE(iface->Produits()->State(), dsInsert);
    QTest::keyClicks(iface->CodeArt(), QStringLiteral("VNT"));
    QTest::keyClicks(iface->eDesignation(), QStringLiteral("Vendu"));
    iface->CardNavigator()->ChData(7);
    QCOMPARE(fx->value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE REF='VNT'")).toInt(), 1);
}

QTEST_MAIN(TestProductsF)
#include "tst_productsf.moc"
