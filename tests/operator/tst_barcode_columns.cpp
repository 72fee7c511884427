#include "tests/operator/StockSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Products.h"

#include <QLineEdit>
#include <QtTest>

// The "Code à barres" column of the product list, of the labels window and of the inventory
// counts shows each product's barcode: its shortest one when it has several (the one its
// labels print), nothing when it has none; a barcode added on the card shows in the list. The
// labels window's numbers typed ahead land on their products.
class TestBarcodeColumns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shownInEachList_data();
    void shownInEachList();
    void barcodeAddedOnTheCard();
    void labelsTypedAhead();
};

namespace
{
constexpr int TwoBarcodes = 960;
constexpr int NoBarcode = 961;

struct ListWindow {
    TProGrid *Grid = nullptr;
    TDataSet *List = nullptr;
};

// The window Name reached as the operator reaches it, its grid and the list it shows.
ListWindow Open(const QString &Name)
{
    ListWindow w;
    if (Name == QLatin1String("product list")) {
        TProductsF *card = StockSteps::ProductCard();
        if (!card)
            return w;
        w = {card->GProduits, card->Data->Produits};
    } else if (Name == QLatin1String("labels")) {
        if (Operator::ActiveClass() != QLatin1String("TFEtiquettes") &&
            (!Operator::Home(QStringLiteral("Edition des étiquettes")) ||
             !Operator::WaitForWindow(QStringLiteral("TFEtiquettes"))))
            return w;
        auto *labels = Operator::Active<TFEtiquettes>();
        w = {labels->GP, labels->Prix};
    } else {
        TEcartsStocks *counts = StockSteps::Counts();
        if (!counts)
            return w;
        w = {counts->GProduits, counts->Data->Inventaire};
    }
    Operator::Settle(200);
    return w;
}

// What the grid's column of Field ("Code à barres") shows on the row of Produit (its product in
// Key), the row made the current one.
QString ShownBarcode(const ListWindow &W, const QString &Field, const QString &Key, int Produit)
{
    const int column = W.Grid->ColumnIndex(Field);
    if (column < 0 || !W.Grid->Columns()[column]->Visible())
        return QStringLiteral("(no column)");
    if (W.Grid->Columns()[column]->Title()->Caption() != QStringLiteral("Code à barres"))
        return QStringLiteral("(titled ") + W.Grid->Columns()[column]->Title()->Caption() + u')';
    if (!W.List->Locate(Key, Produit))
        return QStringLiteral("(no row)");
    Operator::Settle(50);
    return W.List->FieldByName(Field)->DisplayText();
}
} // namespace

void TestBarcodeColumns::initTestCase()
{
    for (const auto &[code, ref] : {std::pair{TwoBarcodes, "LIMONADE"}, std::pair{NoBarcode, "EAUPLATE"}})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) "
                                              "VALUES (%1, '%2', '%2', 1, 10)")
                                   .arg(code)
                                   .arg(QLatin1String(ref))));
    for (const char *cb : {"3760123450102", "20000012", "29999999"})
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', %2)")
                                   .arg(QLatin1String(cb))
                                   .arg(TwoBarcodes)));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestBarcodeColumns::shownInEachList_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::newRow("product list") << "product list"
                                  << "CODEBARRE"
                                  << "CODE";
    QTest::newRow("labels") << "labels"
                            << "CB"
                            << "CODE";
    QTest::newRow("inventory") << "inventory"
                               << "CB"
                               << "PRODUIT";
}

void TestBarcodeColumns::shownInEachList()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, key);
    Operator::ClearMessages();
    const ListWindow w = Open(window);
    QVERIFY2(w.Grid && w.List, qPrintable(Operator::ActiveClass()));
    QCOMPARE(ShownBarcode(w, field, key, 4), QStringLiteral("3760123450041"));
    QCOMPARE(ShownBarcode(w, field, key, TwoBarcodes), QStringLiteral("20000012"));
    QCOMPARE(ShownBarcode(w, field, key, NoBarcode), QString());
    QCOMPARE(ShownBarcode(w, field, key, 5), QStringLiteral("3760123450058"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
}

// "Codes à barres" of the card: a barcode typed for the product without one shows in the list.
void TestBarcodeColumns::barcodeAddedOnTheCard()
{
    Operator::ClearMessages();
    const ListWindow w = Open(QStringLiteral("product list"));
    QVERIFY(w.Grid);
    auto *card = Operator::Active<TProductsF>();
    QCOMPARE(ShownBarcode(w, QStringLiteral("CODEBARRE"), QStringLiteral("CODE"), NoBarcode), QString());
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Codes à barres")));
    QVERIFY(Operator::FocusOn(card->eNewCB));
    Operator::Enter(QStringLiteral("12345670"));
    Operator::Settle(100);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='12345670'")).toInt(),
        NoBarcode);
    QCOMPARE(ShownBarcode(w, QStringLiteral("CODEBARRE"), QStringLiteral("CODE"), NoBarcode),
             QStringLiteral("12345670"));
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Informations générales")));
}

// The labels of two products typed in one run, faster than the window takes them: the reference
// and Enter, the number of labels and Enter, which goes on to the search. Each number is on its
// own product's row, none on another, and the keys end in the search.
void TestBarcodeColumns::labelsTypedAhead()
{
    Operator::ClearMessages();
    const ListWindow w = Open(QStringLiteral("labels"));
    QVERIFY(w.Grid);
    auto *labels = Operator::Active<TFEtiquettes>();
    QVERIFY(Operator::FocusOn(labels->rxRef));
    // the search shows the current row's reference: typed over
    QVERIFY(Operator::TypeAhead(QStringLiteral("{Ctrl+A}COCA33\r3\rORANGINA\r5\r")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QMap<int, int> labelled;
    const TField *code = w.List->FieldByName(QStringLiteral("CODE"));
    const TField *count = w.List->FieldByName(QStringLiteral("QTE"));
    for (int row = 0; row < w.List->RecordCount(); ++row)
        if (const int n = w.List->valueAt(row, count).toInt())
            labelled[w.List->valueAt(row, code).toInt()] += n;
    QCOMPARE(labelled, (QMap<int, int>{{4, 3}, {5, 5}}));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(labels->rxRef));
}

OPERATOR_TEST_MAIN(TestBarcodeColumns)
#include "tst_barcode_columns.moc"
