// The product card on a real folder copy: marking and replacement, the nature list and what
// each user's rights show, each user signed in on a folder of his own. (The card by keys, its
// barcodes, multipliers, places and packaging, and the one-product card of the delivery notes
// through the main window: operator.tst_product_windows.)

#include "tests/stock/products/ProductsFixture.h"

#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Products.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

#include <memory>

// Opens the product card on a fresh folder for each case and checks its list of natures, the
// replacement of one product by another, and what a user's rights leave visible. open() does the
// common work: it adds three products, lets the test change the folder, signs the user in, then
// builds and shows the card. What depends on the sign-in must therefore be written through its
// "before" argument, since the card already exists when open() returns. The replacement takes two
// steps, marking one product and then moving to the one to keep.
class TestProductsF : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void natureList();
    void replacement_data();
    void replacement();
    void rights_data();
    void rights();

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
    // The card left by an earlier call goes before the fixture it works on.
    form.reset();
    fx.reset();
    fx = std::make_unique<ProductsFixture>();
    QVERIFY(fx->folder.isValid());
    fx->product(10, QStringLiteral("CAF"), QStringLiteral("Café"));
    fx->product(11, QStringLiteral("THE"), QStringLiteral("Thé"));
    // Nature 4 makes this the kit of the replacement cases; 10 and 11 are plain products.
    fx->product(12, QStringLiteral("MENU"), QStringLiteral("Menu du jour"), 4);
    // Runs after the products exist and before the sign-in, so the modules and rights it writes
    // are already in the folder when the user signs in and the card is built.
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
        // Reads the list by moving its current row, which is left at the end.
        for (N->First(); !N->Eof(); N->Next())
            l << N->FieldByName(QStringLiteral("LIBELLE"))->AsString();
        return l;
    };
    const QStringList expected = {QStringLiteral("Prestation"), QStringLiteral("Produit"),
                                  QStringLiteral("Assortiment"), QStringLiteral("Kit")};
    QCOMPARE(labels(), expected);
    // Building the list again must replace its rows: four natures, not eight.
    form->CreateNatures();
    QCOMPARE(labels(), expected);
}

void TestProductsF::replacement_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("owner"); // product of the barcode afterwards
    // The marked product disappears into the kept one, so its barcode M1 goes from 10 to 11. In
    // the refused case the barcode must stay with 10.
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
    // Replacing is possible only once a product is marked; the marking then holds while the card
    // moves on to the product to keep.
    QVERIFY(!form->actRemplacer->isEnabled());
    form->actMarquer->trigger();
    QCOMPARE(form->actMarquer->text(), QStringLiteral("Fin de marquage"));
    QVERIFY(form->actRemplacer->isEnabled());
    QVERIFY(form->Data->PositionAt(kept));
    // Empties what was recorded so far, so that the first dialog read below is the one shown by
    // the replacement.
    fx->dialogs.clear();
    QString error;
    try {
        form->ReplaceProductClick();
    } catch (const Exception &e) {
        error = e.Message;
    }
    // Success is announced in a dialog and a refusal comes as an exception; the message column
    // covers both, the exception taking precedence.
    QCOMPARE(error.isEmpty() ? fx->dialogs.value(0) : error, message);
    QCOMPARE(fx->value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='M1'")).toInt(), owner);
    if (error.isEmpty())
        QCOMPARE(form->actMarquer->text(), QStringLiteral("Marquer"));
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
    // Right 704 takes away rather than gives: with 104 alone the value column is there, and adding
    // bit 3 of V7 (8) removes it. Right 115 works the same way on the cost columns.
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
        // The rights go to user 2. In the administrator's row this changes a user who is not
        // signed in, and user 1 is expected to see everything.
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=%1, V7=%2 WHERE CODE=2").arg(v1).arg(v7));
    });
    QCOMPARE(form->PageProduit->isTabVisible(TProductsF::pgPrix), pricePage);
    // ColumnIndex() is negative for a column the grid does not have, so this tests presence, not
    // position.
    QCOMPARE(form->GProduits->ColumnIndex(QStringLiteral("CMUP")) >= 0, costColumns);
    QCOMPARE(form->GProduits->ColumnIndex(QStringLiteral("MHT")) >= 0, costColumns);
    // the pages are built when first shown: their rights with them
    if (pricePage) {
        form->PageProduit->setCurrentIndex(TProductsF::pgPrix);
        QCOMPARE(form->PageProduit->currentIndex(), int(TProductsF::pgPrix));
        QVERIFY(form->GPrix->isVisible());
        QCOMPARE(form->GPrix->ColumnIndex(QStringLiteral("VALEUR")) >= 0, valueColumn);
        form->PageProduit->setCurrentIndex(TProductsF::pgGeneral);
    }
    // In Qt, isVisible() is true only if the parents are shown as well, so the page has to be
    // turned before the fields are checked.
    form->PageInfos->setCurrentIndex(1);
    QVERIFY(form->eDesignation()->isVisible());
    QCOMPARE(form->cbDeletion->isVisible(), user == 1);
    const bool prices = user == 1 || (v1 & 8) != 0; // right 104
    // The field must be unbound, not just hidden, when the user lacks right 104 or has the costs
    // hidden. With V1=4, 4 & 8 is 0 and the field is empty; with 8 | 16384 the price right is
    // there, but the hidden costs still empty it. Right 704 plays no part here.
    QCOMPARE(form->ePrixInit->DataField().isEmpty(), !prices || !costColumns);
}

QTEST_MAIN(TestProductsF)
#include "tst_productsf.moc"
