#include "tests/operator/StockSteps.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/Recherche.h"
#include "platform/data/DataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Lots.h"
#include "stock/products/Products.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

// The product card's "Stock initial" and "Prix de réouverture" as the operator types them on
// "Définitions": what is typed is kept when the operator goes to another product by a click in
// the list or by "Nouveau" (a lot-managed product's stock asks its lot first), and a product
// being typed takes them too (it is stored as they are typed). A product of the demo folder,
// whose maximum stock and minimum margin were never set, is saved after a change.
class TestProductCardKept : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openingStockKeptOnLeaving_data();
    void openingStockKeptOnLeaving();
    void openingStockOfAProductBeingTyped();
    void demoProductSavedAfterAChange();

private:
    static TProductsF *Card() { return StockSteps::ProductCard(); }
    static void ShowProduct(int Produit) { StockSteps::ShowProduct(Produit); }
};

namespace
{
constexpr int Plain = 950; // no opening stock yet
constexpr int ByLot = 951; // lot-managed, two lots

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

QList<QVariantList> OpeningStock(int Produit)
{
    return Operator::Rows(
        QStringLiteral("SELECT LOT, QTE, PRIX FROM STOCKINITIAL WHERE PRODUIT=%1 ORDER BY LOT").arg(Produit));
}

bool TypeOver(const char *Edit, const QString &Text)
{
    auto *e = Operator::Shown<QLineEdit>(QString::fromLatin1(Edit));
    if (!e || !Operator::FocusOn(e))
        return false;
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(Text);
    Operator::Key(Qt::Key_Tab);
    Operator::Settle(50);
    return true;
}

// A click on a row of the list on screen showing another product than the card's.
bool ClickAnotherProduct(TProductsF *Card)
{
    const int shown = Card->Data->CurrentCode();
    for (int row = 0; row < 4; ++row) {
        Operator::Click(Card->GProduits->viewport(), Operator::CellPoint(Card->GProduits, row, 1));
        Operator::Settle(100);
        if (Card->Data->CurrentCode() != shown)
            return true;
    }
    return false;
}
} // namespace

void TestProductCardKept::initTestCase()
{
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 512)")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, STOCKMAX, MINMARGE) "
                                      "VALUES (%1, 'CITRON', 'Sirop de citron', 1, 10, 0, 0)")
                           .arg(Plain)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT, STOCKMAX, MINMARGE) "
                       "VALUES (%1, 'MIEL', 'Miel de lavande', 1, 5.5, 1, 0, 0)")
            .arg(ByLot)));
    for (const auto &[lot, numero] : {std::pair{3, "M-003"}, std::pair{4, "M-004"}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, %2, '%3', 0)")
                .arg(ByLot)
                .arg(lot)
                .arg(QLatin1String(numero))));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestProductCardKept::openingStockKeptOnLeaving_data()
{
    QTest::addColumn<int>("produit");
    QTest::addColumn<QString>("leaving"); // "click": another product's row; else the button
    QTest::addColumn<QList<QVariantList>>("stored");
    // The demo's beer has an opening stock of 120 at 0,90: retyped.
    QTest::newRow("stock retyped, a click on another product")
        << 6 << "click" << QList<QVariantList>{{0, 25.0, 1.0}};
    QTest::newRow("stock retyped, Nouveau") << 6 << "Nouveau" << QList<QVariantList>{{0, 26.0, 1.5}};
    QTest::newRow("first stock, a click on another product")
        << Plain << "click" << QList<QVariantList>{{0, 25.0, 1.0}};
    // Lot-managed: the lot dialog asks, M-004 is chosen.
    QTest::newRow("lot-managed, a click on another product")
        << ByLot << "click" << QList<QVariantList>{{4, 25.0, 1.0}};
}

void TestProductCardKept::openingStockKeptOnLeaving()
{
    QFETCH(int, produit);
    QFETCH(QString, leaving);
    QFETCH(QList<QVariantList>, stored);
    Operator::ClearMessages();
    ShowProduct(produit);
    const QVariantList typed = stored.constFirst();
    const auto stock = [produit] {
        return Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(produit))
            .toDouble();
    };
    const double stockBefore = stock();
    const double openingBefore =
        Operator::Value(
            QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM STOCKINITIAL WHERE PRODUIT=%1").arg(produit))
            .toDouble();
    bool lotAsked = false;
    if (produit == ByLot)
        Operator::OnDialog([&lotAsked](QWidget *d) {
            auto *l = qobject_cast<TFLots *>(d);
            if (!l || !Operator::FocusOn(l->rxLot))
                return false;
            lotAsked = true;
            Operator::Type(QStringLiteral("M-004"));
            Operator::Key(Qt::Key_Return);
            return true;
        });
    QVERIFY(TypeOver("eQteInit", QString::number(typed.at(1).toDouble())));
    QVERIFY(TypeOver("ePrixInit",
                     QString::number(typed.at(2).toDouble()).replace(QLatin1Char('.'), QLatin1Char(','))));
    if (leaving == QLatin1String("click")) {
        QVERIFY(ClickAnotherProduct(Card()));
    } else {
        QVERIFY(Operator::ClickButton(leaving));
    }
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(lotAsked, produit == ByLot);
    QCOMPARE(OpeningStock(produit), stored);
    if (leaving != QLatin1String("click"))
        Operator::ClickButton(QStringLiteral("Annuler"));
    // The database made it the product's stock, and the list shows it.
    QCOMPARE(stock(), stockBefore - openingBefore + typed.at(1).toDouble());
    if (leaving == QLatin1String("click")) {
        TDataSet *list = Card()->Data->Produits;
        const int at = list->RecNo();
        QVERIFY(list->Locate(QStringLiteral("CODE"), produit));
        QCOMPARE(list->FieldByName(QStringLiteral("STOCK"))->AsFloat(), stock());
        list->MoveBy(at - list->RecNo());
    }
}

// "Nouveau", a reference and a designation, then the opening stock typed at once: the product is
// stored as the first figure is typed, and the stock typed is its own.
void TestProductCardKept::openingStockOfAProductBeingTyped()
{
    Operator::ClearMessages();
    TProductsF *card = Card();
    QVERIFY(card);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(card->Data->Produits->State(), dsInsert);
    Operator::Type(QStringLiteral("MENTHE"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eDesignation"))));
    Operator::Type(QStringLiteral("Sirop de menthe"));
    auto *qte = Operator::Shown<QLineEdit>(QStringLiteral("eQteInit"));
    QVERIFY(qte);
    QVERIFY(Operator::FocusOn(qte));
    Operator::Type(QStringLiteral("12"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code = Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='MENTHE'")).toInt();
    QVERIFY(code != 0);
    QCOMPARE(qte->text(), QStringLiteral("12"));
    Operator::Key(Qt::Key_Tab);
    QVERIFY(TypeOver("ePrixInit", QStringLiteral("0,8")));
    QVERIFY(ClickAnotherProduct(card));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(OpeningStock(code), (QList<QVariantList>{{0, 12.0, 0.8}}));
}

// The demo's Orangina: its maximum stock and minimum margin were never set; a new designation
// is saved by "Valider" without a word about them.
void TestProductCardKept::demoProductSavedAfterAChange()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Value(QStringLiteral("SELECT STOCKMAX FROM PRODUITS WHERE CODE=5")).isNull());
    QVERIFY(Operator::Value(QStringLiteral("SELECT MINMARGE FROM PRODUITS WHERE CODE=5")).isNull());
    ShowProduct(5);
    QVERIFY(TypeOver("eDesignation", QStringLiteral("Orangina 25 cl verre")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Card()->Data->Produits->State(), dsBrowse);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT D, STOCKMAX, MINMARGE FROM PRODUITS WHERE CODE=5")),
             (QList<QVariantList>{{QStringLiteral("Orangina 25 cl verre"), 0.0, 0.0}}));
}

OPERATOR_TEST_MAIN(TestProductCardKept)
#include "tst_product_card_kept.moc"
