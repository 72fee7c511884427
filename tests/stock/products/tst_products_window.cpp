// The products window and the labels window opened by the main window by their class names
// (what the ribbon's "Produits" and the home screen's "Edition des étiquettes" do), and the
// main window's re-reading of them when their tab becomes active again.

#include "tests/stock/products/ProductsFixture.h"

#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "stock/StockModule.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Products.h"
#include "tests/support/TestMainWindow.h"

#include <QTemporaryDir>

#include <memory>

class TestProductsWindow : public QObject
{
    Q_OBJECT
private slots:
    void openedAndRefreshedByTheMainWindow();
};

void TestProductsWindow::openedAndRefreshedByTheMainWindow()
{
    ProductsFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.product(10, QStringLiteral("CAF"), QStringLiteral("Café"));
    fx.product(11, QStringLiteral("THE"), QStringLiteral("Thé"));
    fx.signInDirectly(1);
    QTemporaryDir settings;
    StartTestMainWindow(settings.filePath(QStringLiteral("registry.ini")));
    // as the main routine installs them
    InstallDataSetAccess();
    InstallDataLinkAdapter();
    registerStockModule();

    QVERIFY(MF->InsertW(QStringLiteral("TProductsF"), 0));
    auto *card = qobject_cast<TProductsF *>(CurrentSheet->Fenetre.data());
    QVERIFY(card);
    QTRY_VERIFY(card->Data->Produits->Active());
    QVERIFY(card->Data->PositionAt(10));
    TDataSet *P = card->Data->Produits;
    QCOMPARE(P->FieldByName(QStringLiteral("CDEClient"))->AsFloat(), 0.0);
    QCOMPARE(P->FieldByName(QStringLiteral("RL"))->AsFloat(), 0.0);
    // another workstation changes the product, takes a customer order of 3 and invoices 2 before
    // delivering them (the folder's first such invoice); activation re-reads it, its needs included,
    // and stays on it
    fx.folder.exec(QStringLiteral("UPDATE PRODUITS SET D='Café moulu' WHERE CODE=10"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (50, 1, 'D', 'D')"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (300, 1, 50, '2025-03-01')"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (300, 1, 10, 3, 1)"));
    fx.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) VALUES "
                                  "(900, 1, 10, 9, 50, '2025-03-02')"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (900, 1, 10, 2, 1)"));
    MF->RefreshLookupData();
    MF->RefreshWindowData();
    QCOMPARE(card->TheProduct, 10);
    QCOMPARE(P->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Café moulu"));
    QCOMPARE(P->FieldByName(QStringLiteral("CDEClient"))->AsFloat(), 3.0);
    QCOMPARE(P->FieldByName(QStringLiteral("RL"))->AsFloat(), 2.0);
    QVERIFY(card->Data->Natures->Locate(QStringLiteral("CODE"), 4));

    QVERIFY(MF->InsertW(QStringLiteral("TFEtiquettes"), 0));
    auto *labels = qobject_cast<TFEtiquettes *>(CurrentSheet->Fenetre.data());
    QVERIFY(labels);
    QTRY_VERIFY(labels->Prix->Active());
    QVERIFY(labels->Prix->Locate(QStringLiteral("CODE"), 11));
    labels->Prix->Edit();
    labels->Prix->FieldByName(QStringLiteral("QTE"))->setAsInteger(4);
    labels->Prix->Post();
    MF->RefreshWindowData();
    QVERIFY(labels->Prix->Locate(QStringLiteral("CODE"), 11));
    QCOMPARE(labels->Prix->FieldByName(QStringLiteral("QTE"))->AsInteger(), 4);
    delete MF;
    SetDataSetAccess(nullptr);
}

QTEST_MAIN(TestProductsWindow)
#include "tst_products_window.moc"
