// The product filter and the labels window's rules on a folder copy: the filter text of a
// family tree and a brand, the barcode a label carries. (Labels typed, printed and kept across
// a refresh through the main window: operator.tst_product_windows.)

#include "tests/stock/products/ProductsFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "core/reports/_reports.h"
#include "platform/data/ClientDataSet.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Filtres.h"

#include <QCheckBox>
#include <QSpinBox>

#include <memory>

// Checks the filter text made from a family and a brand, first over a tree supplied by a lambda
// and then over the rows of the FAMILLE table, and the barcode picked for a product's label. The
// filter text needs no labels window, while the barcode test has open() build the folder, the
// sign-in, the report module and the window in that order. These objects are members so that
// cleanup(), which Qt Test runs after each test function and each data row, can release them in a
// fixed order even when a check has failed.
class TestEtiquettes : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void filterText_data();
    void filterText();
    void filterReadsTheFamilyTree();
    void shortestBarcode();

private:
    std::unique_ptr<ProductsFixture> fx;
    std::unique_ptr<TfrDM> report;
    std::unique_ptr<TFEtiquettes> form;
    void open();
    TDataSet *list() const { return form->Prix; }
};

void TestEtiquettes::cleanup()
{
    // Reverse of the order in which open() creates them: the window and the report module go while
    // the folder they were opened on still exists.
    form.reset();
    report.reset();
    fx.reset();
}

void TestEtiquettes::filterText_data()
{
    QTest::addColumn<int>("famille");
    QTest::addColumn<int>("marque");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << 0 << 0 << QString();
    QTest::newRow("brand only") << 0 << 3 << QStringLiteral("(MARQUE=3)");
    QTest::newRow("family tree and brand")
        << 5 << 3 << QStringLiteral("(FAMILLE IN (0, 5, 8, 12))AND(MARQUE=3)");
    QTest::newRow("leaf family") << 12 << 0 << QStringLiteral("(FAMILLE IN (0, 12))");
}

void TestEtiquettes::filterText()
{
    QFETCH(int, famille);
    QFETCH(int, marque);
    QFETCH(QString, expected);
    // 5 has 8 (products, itself parent of 12) and 9 (not a product family)
    const auto children = [](int code) -> QList<QPair<int, int>> {
        // The second number of each pair is the nature, and a child whose nature is not 0 is left
        // out with its whole branch. From 5 the walk takes 8, then 12 below it, but stops at 9, so
        // 13 is missing from (0, 5, 8, 12) although its own nature is 0.
        if (code == 5)
            return {{8, 0}, {9, 1}};
        if (code == 8)
            return {{12, 0}};
        if (code == 9)
            return {{13, 0}};
        return {};
    };
    QCOMPARE(TFFiltres::BuildFilter(famille, marque, children), expected);
}

void TestEtiquettes::filterReadsTheFamilyTree()
{
    fx = std::make_unique<ProductsFixture>();
    for (const char *row : {"(5, 'Boissons', 0, 0)", "(8, 'Chaudes', 5, 0)", "(9, 'Tiers', 5, 1)",
                            "(12, 'Cafés', 8, 0)", "(13, 'Sous tiers', 9, 0)"})
        fx->folder.exec(QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER, NATURE) VALUES %1")
                            .arg(QString::fromLatin1(row)));
    fx->signInDirectly(1);
    QCOMPARE(TFFiltres::BuildFilter(5, 0, &TFFiltres::FamilyChildren),
             QStringLiteral("(FAMILLE IN (0, 5, 8, 12))"));
    TFFiltres dlg;
    QVERIFY(dlg.Filtre.isEmpty());
    dlg.btnResetClick();
    // The reset closes the dialog as accepted, so the caller receives an empty filter as a real
    // choice.
    QCOMPARE(dlg.result(), 1);
    QVERIFY(dlg.Filtre.isEmpty());
}

void TestEtiquettes::open()
{
    form.reset();
    report.reset();
    fx.reset();
    fx = std::make_unique<ProductsFixture>();
    QVERIFY(fx->folder.isValid());
    fx->product(10, QStringLiteral("CAF"), QStringLiteral("Café"));
    fx->product(11, QStringLiteral("BIE"), QStringLiteral("Bière"), 1, QStringLiteral("UTIC=2, TIC=1.5"));
    fx->product(12, QStringLiteral("EAU"), QStringLiteral("Eau"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('4567', 10)"));
    // Inserted after the longer '4567', so the expected '123' cannot come from simply taking the
    // first barcode entered.
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('123', 10)"));
    fx->folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('888', 11)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 1, 1, 100)"));
    fx->folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (11, 1, 0, 122)"));
    fx->signInDirectly(1);
    report = std::make_unique<TfrDM>();
    form = std::make_unique<TFEtiquettes>();
    form->resize(1100, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(list()->Active());
}

void TestEtiquettes::shortestBarcode()
{
    open();
    QCOMPARE(TFEtiquettes::ShortestBarcode(10), QStringLiteral("123"));
    // Product 12 has no row in CODEBARRE: the answer is an empty text, not an error.
    QCOMPARE(TFEtiquettes::ShortestBarcode(12), QString());
}

QTEST_MAIN(TestEtiquettes)
#include "tst_etiquettes.moc"
