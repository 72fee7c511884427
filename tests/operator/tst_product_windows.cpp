#include "tests/operator/StockSteps.h"
#include "tests/support/Operator.h"
#include "tests/operator/SalesSteps.h"
#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "components/qoSpeedButton.h"
#include "components/Recherche.h"
#include "components/RxToolEdit.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Lots.h"
#include "stock/products/Products.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTabWidget>
#include <QtTest>

// A product made in one step behind a barcode the till does not know, and the opening stock
// typed after it or from the card's "Stock initial": what is written, what is refused before
// anything is written, how the operator leaves each dialog. The folder is read back each time.
class TestProductWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quickCreationAtTheTill_data();
    void quickCreationAtTheTill();
    void vatRateTyped();
    void openingStockLeftByEsc();
    void openingStockOfANewProduct();
    void openingStockOfLots();
    void labelsPrinted();
    void cardByKeys();
    void copyLeftIncompleteIsTold();
    void searchKeyDrawsTheCardOnce();
    void definitionsOfTheProductShown();
    void barcodesTyped();
    void multiplierPicked();
    void placesOfADepot();
    void packagingQuantities();
    void discountsTypedByEnter();
    void priceTypedByEnter();
    void supplierPickedByNumber();
    void cardFromADeliveryNote();
    void labelsOfBarcodedProductsOnly();
    void labelsKeptWithoutReset();
    void labelsTypedOnAClickedCell_data();
    void labelsTypedOnAClickedCell();
    void quickCreationWithoutOpeningStockRight();
    void familyFilterShowsEveryProduct();
    void needsBesideTheStock();

private:
    static double number(const QString &Sql) { return Operator::Value(Sql).toDouble(); }
    // The card on the product Produit, its general page shown.
    static void openCardOn(int Produit);
    // "Dupliquer ce produit" from the card's own menu, opened on a place of the card that has
    // none of its own.
    static bool copyFromCard(TProductsF *Card);
    // "Stock initial" + Enter on the card: the opening-stock dialog handed to Answer.
    static void openingStockFromCard(const std::function<void(TInitialStore *)> &Answer);
};

namespace
{

const QString Unknown =
    QStringLiteral("Le code à barres que vous avez introduit n'existe pas. Désirez-vous le créer ?");
const QString Blank = QStringLiteral("Le code à barres est vide. Désirez-vous continuer ?");
const QString BadPrice =
    QStringLiteral("Le prix que vous avez introduit n'est pas valide. Désirez-vous continuer ?");
const QString Taken = QStringLiteral("Code à barres en double ... Impossible de continuer");
const QString FreeLine = QStringLiteral("Vous avez introduit un prix nul Désirez-vous continuer ?");

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// Each text typed over what the focused edit holds and confirmed with Enter, as a row of cells
// is typed.
void EnterEach(std::initializer_list<const char *> Texts)
{
    for (const char *typed : Texts) {
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::fromLatin1(typed));
        Operator::Settle(30);
    }
}

// Replaces the whole text of an edit by Text, as the operator does: click, select all, type.
void Retype(QLineEdit *Edit, const QString &Text)
{
    QVERIFY(Operator::FocusOn(Edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    if (Text.isEmpty())
        Operator::Key(Qt::Key_Delete);
    else
        Operator::Type(Text);
}

// Esc in the opening-stock dialog; true when it closed. A dialog that stays is closed by its
// "Fermer" button so that the run goes on.
// The desktop gives the activation back to a dialog when the one it opened closes; the
// offscreen platform does not, and the keys would reach no control.
void BackTo(QWidget *Dialog)
{
    QApplication::setActiveWindow(Dialog);
    Operator::Settle(20);
}

bool LeftByEsc(TInitialStore *s)
{
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(100);
    if (!s->isVisible())
        return true;
    Operator::ClickButton(QStringLiteral("Fermer"), s);
    return false;
}

// At the till, a new counter ticket, Barcode scanned; the question to create its product
// answered Oui and the quick card handed to Card (typed there, then left by "Annuler" when
// still open). False when no card was shown.
bool ScannedUnknown(const QString &Barcode, const std::function<void(TQProductsF *)> &Card)
{
    Operator::MainWindowActive();
    if (Operator::ActiveClass() != QLatin1String("TVAC"))
        TillSteps::OpenTill();
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    Operator::ClearMessages();
    Operator::Answer(Unknown, 6);
    bool shown = false;
    Operator::OnDialog([&shown, Card](QWidget *d) {
        auto *q = qobject_cast<TQProductsF *>(d);
        if (!q)
            return false;
        shown = true;
        Card(q);
        if (q->isVisible())
            Operator::ClickButton(QStringLiteral("Annuler"), q);
        return true;
    });
    Operator::Enter(Barcode);
    Operator::Settle(200);
    return shown;
}

// The products window opened afresh from the ribbon, without what an earlier step left on it.
TProductsF *FreshProductsCard()
{
    if (Operator::ActiveClass() == QLatin1String("TProductsF")) {
        QWidget *old = Operator::ActiveWindow();
        Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
        if (!Operator::WaitFor([old] { return Operator::ActiveWindow() != old; }, 5000))
            return nullptr;
    }
    if (!Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")) ||
        !Operator::WaitForWindow(QStringLiteral("TProductsF")))
        return nullptr;
    return Operator::Active<TProductsF>();
}

} // namespace

void TestProductWindows::initTestCase()
{
    // A brand of the house; a flour kept by lots, two of them on file, before the card lists
    // the products.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO MARQUES (CODE, MARQUE) VALUES (5, 'Maison')")));
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (900, 'FARINE', 'Farine', 1, 1)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (900, 5, 'F-1', 0)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (900, 6, 'F-2', 1)")));
    // A reserve depot; returnable packaging on, and its crate; a syrup priced before tax.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (500, 3, 'D1', 'Dépôt nord')")));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 8)")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET RECEP=6, LONGUEUR=2 WHERE CODE=2")));
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (901, 'CASIER', 'Casier 24', 2, 20)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (902, "
                                          "'SIROPHT', 'Sirop de grenadine', 1, 20)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (902, 1, 1, 2.5)")));
    // The prices of a copy named COCA-R are refused (set before any copy runs: a copy's
    // procedure keeps the triggers it was first run with).
    QVERIFY(Operator::Exec(QStringLiteral(
        "CREATE TRIGGER PRIXPRODUITS_REFUSED FOR PRIXPRODUITS BEFORE INSERT AS BEGIN IF (EXISTS(SELECT 1 "
        "FROM PRODUITS WHERE CODE=NEW.PRODUIT AND REF='COCA-R')) THEN EXCEPTION E_REFUS; END")));
    // A lemonade sold with its tax per bottle (2 units of 0,25) in the price.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, UTIC, TIC) "
                                          "VALUES (904, 'LIMO', 'Limonade artisanale', 1, 20, 2, 0.25)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (904, 1, 0, 4)")));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

// At the till, a barcode naming no product asks to create it; the quick card is typed (the
// reference, Enter to the designation, the price), its questions answered; the administrator
// is then asked the opening stock. The new product is rung when it can be found by its barcode.
void TestProductWindows::quickCreationAtTheTill_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("changeBarcode"); // the card's barcode retyped as
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("answer"); // to every question or refusal of the card
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("prices");  // tariff, mode, value of the new product's price row
    QTest::addColumn<QString>("opening"); // "quantity;price" typed with Enter, or empty: Esc
    QTest::newRow("price 12,5, opening stock typed") << "4000000000011" << false << ""
                                                     << "12,5" << 6 << QStringList{} << true << "1,1,12.5"
                                                     << "5;2";
    QTest::newRow("price 0, Oui") << "4000000000028" << false << ""
                                  << "0" << 6 << QStringList{BadPrice} << true << ""
                                  << "";
    QTest::newRow("price 0, Non") << "4000000000035" << false << ""
                                  << "0" << 7 << QStringList{BadPrice} << false << ""
                                  << "";
    QTest::newRow("no price, Oui") << "4000000000042" << false << ""
                                   << "" << 6 << QStringList{BadPrice} << true << ""
                                   << "";
    QTest::newRow("barcode cleared, Oui") << "4000000000059" << true << ""
                                          << "3" << 6 << QStringList{Blank} << true << "1,1,3"
                                          << "";
    QTest::newRow("barcode cleared, Non") << "4000000000066" << true << ""
                                          << "3" << 7 << QStringList{Blank} << false << ""
                                          << "";
    QTest::newRow("barcode of another product") << "4000000000073" << true << "3760123450010"
                                                << "3" << 1 << QStringList{Taken} << false << ""
                                                << "";
}

void TestProductWindows::quickCreationAtTheTill()
{
    QFETCH(QString, scanned);
    QFETCH(bool, changeBarcode);
    QFETCH(QString, barcode);
    QFETCH(QString, price);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(bool, created);
    QFETCH(QString, prices);
    QFETCH(QString, opening);
    const QString ref = QStringLiteral("Q") + scanned.right(4);

    // A product found with no price is rung after the till's own question.
    const QString kept = changeBarcode ? barcode : scanned;
    const bool rungFree = created && !kept.isEmpty() && prices.isEmpty();
    bool closedByEsc = true;
    QVERIFY(ScannedUnknown(scanned, [&](TQProductsF *q) {
        QCOMPARE(q->eCB->text(), scanned);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(q->eREF));
        Operator::Enter(ref);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(q->eD));
        Operator::Type(QStringLiteral("Produit ") + ref);
        if (changeBarcode)
            Retype(q->eCB, barcode);
        Retype(q->ePRIX_VENTE, price);
        // The questions of "Valider", then the opening stock for the administrator.
        for (int i = 0; i < questions.size(); ++i)
            Operator::Answer(questions.at(i), answer);
        if (created)
            Operator::OnDialog([&](QWidget *s) {
                auto *store = qobject_cast<TInitialStore *>(s);
                if (!store)
                    return false;
                if (opening.isEmpty()) {
                    closedByEsc = LeftByEsc(store);
                    return true;
                }
                Operator::Enter(opening.section(QLatin1Char(';'), 0, 0));
                Operator::Enter(opening.section(QLatin1Char(';'), 1, 1));
                return true;
            });
        if (rungFree)
            Operator::Answer(FreeLine, 6);
        Operator::ClickButton(QStringLiteral("Valider"), q);
        Operator::Settle(100);
    }));
    QVERIFY2(closedByEsc, "the opening stock did not close on Esc");

    QStringList expected{Unknown};
    expected += questions;
    if (rungFree)
        expected << FreeLine;
    QCOMPARE(Operator::Messages().join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
    const int code =
        Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='%1'").arg(ref)).toInt();
    QCOMPARE(code != 0, created);
    if (!created) {
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM CODEBARRE WHERE CODEBARRE='%1'").arg(scanned)),
                 0.0);
        return;
    }
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NATURE FROM PRODUITS WHERE CODE=%1").arg(code)).toInt(),
             1);
    QStringList rows;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral("SELECT TARIF, NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1").arg(code)))
        rows << QStringLiteral("%1,%2,%3")
                    .arg(r.value(0).toInt())
                    .arg(r.value(1).toInt())
                    .arg(r.value(2).toDouble());
    QCOMPARE(rows.join(QLatin1Char('|')), prices);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CODEBARRE FROM CODEBARRE WHERE PRODUIT=%1").arg(code))
                 .toString(),
             kept);
    // Found by its barcode, the new product is on the ticket.
    QCOMPARE(TillSteps::Charged(TillSteps::Ticket(), code), kept.isEmpty() ? 0.0 : 1.0);
    if (opening.isEmpty()) {
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=%1").arg(code)), 0.0);
    } else {
        QCOMPARE(Operator::Rows(
                     QStringLiteral("SELECT LOT, QTE, PRIX FROM STOCKINITIAL WHERE PRODUIT=%1").arg(code)),
                 (QList<QVariantList>{{0, 5.0, 2.0}}));
        // The ticket's line took one of the five.
        QCOMPARE(number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(code)), 4.0);
    }
}

// The card shows the company's rate; a rate typed in front of it ("10" before "20") is refused in French
// before anything is written and the corrected rate is kept.
void TestProductWindows::vatRateTyped()
{
    QString refusal;
    bool typed = false;
    QVERIFY(ScannedUnknown(QStringLiteral("4000000000080"), [&](TQProductsF *q) {
        // The company's rate is shown.
        QVERIFY(!q->eTVA->text().isEmpty());
        Operator::Enter(QStringLiteral("TVA1"));
        Operator::Type(QStringLiteral("Taux de TVA"));
        // The brand picked in its list by its first letters.
        QVERIFY(Operator::FocusOn(q->eMARQUE));
        Operator::Type(QStringLiteral("Mai"));
        QCOMPARE(q->eMARQUE->currentText(), QStringLiteral("Maison"));
        Retype(q->ePRIX_VENTE, QStringLiteral("4"));
        // The cursor before the shown rate, as a click on its left puts it.
        QVERIFY(Operator::FocusOn(q->eTVA));
        Operator::Key(Qt::Key_Home);
        Operator::Type(QStringLiteral("10"));
        Operator::OnDialog([&](QWidget *m) {
            refusal = Operator::OpenDialogText();
            Operator::Key(Qt::Key_Return);
            return m != nullptr;
        });
        Operator::ClickButton(QStringLiteral("Valider"), q);
        Operator::Settle(100);
        QVERIFY(q->isVisible());
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE REF='TVA1'")).toInt(),
                 0);
        // Corrected: typed over the whole rate, the card active again as the desktop makes it.
        BackTo(q);
        Retype(q->eTVA, QStringLiteral("5,5"));
        Operator::OnDialog([](QWidget *s) {
            auto *store = qobject_cast<TInitialStore *>(s);
            if (!store)
                return false;
            LeftByEsc(store);
            return true;
        });
        Operator::ClickButton(QStringLiteral("Valider"), q);
        Operator::Settle(100);
        typed = !q->isVisible();
    }));
    QVERIFY2(refusal.contains(QStringLiteral("TVA")), qPrintable(refusal + QLatin1Char('|') + Shown()));
    QVERIFY(typed);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT TVA, MARQUE FROM PRODUITS WHERE REF='TVA1'")),
             (QList<QVariantList>{{5.5, 5}}));
}

void TestProductWindows::openCardOn(int Produit)
{
    StockSteps::ShowProduct(Produit);
}

bool TestProductWindows::copyFromCard(TProductsF *Card)
{
    return StockSteps::CardMenu(Card, QStringLiteral("Dupliquer ce produit"));
}

void TestProductWindows::openingStockFromCard(const std::function<void(TInitialStore *)> &Answer)
{
    bool asked = false;
    Operator::OnDialog([&asked, Answer](QWidget *d) {
        auto *s = qobject_cast<TInitialStore *>(d);
        if (!s)
            return false;
        asked = true;
        Answer(s);
        return true;
    });
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eQteInit"))));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(200);
    QVERIFY(asked);
}

// From the card: a quantity typed then Esc closes the dialog and writes nothing; the card's
// product keeps its stock.
void TestProductWindows::openingStockLeftByEsc()
{
    Operator::ClearMessages();
    const double before = number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=5"));
    const double rows = number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=5"));
    openCardOn(5);
    bool closed = false;
    openingStockFromCard([&closed](TInitialStore *s) {
        Operator::Type(QStringLiteral("7"));
        closed = LeftByEsc(s);
    });
    QVERIFY2(closed, "the opening stock did not close on Esc");
    QCOMPARE(Operator::Messages(), QStringList());
    // the card goes on with the default depot
    QCOMPARE(Operator::Focus(), Operator::Shown<QWidget>(QStringLiteral("eDepotDefaut")));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=5")), rows);
    QCOMPARE(number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=5")), before);
}

// A product being typed goes on to its opening stock without "Valider": the product is stored
// first and the stock typed in the dialog is its own, never the one of the product the card
// showed before "Nouveau". While it is typed, the card's "Stock initial" shows no other
// product's stock.
void TestProductWindows::openingStockOfANewProduct()
{
    Operator::ClearMessages();
    openCardOn(5);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    const double shownBefore = number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=5"));
    QVERIFY(shownBefore > 0);
    const QList<QVariantList> before =
        Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE, PRIX FROM STOCKINITIAL ORDER BY PRODUIT"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(card->Data->Produits->State(), dsInsert);
    QCOMPARE(Operator::FocusName(), QStringLiteral("CodeArt"));
    Operator::Type(QStringLiteral("CITRONADE"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eDesignation"))));
    Operator::Type(QStringLiteral("Limonade"));
    auto *qte = Operator::Shown<QLineEdit>(QStringLiteral("eQteInit"));
    QVERIFY(qte);
    QCOMPARE(qte->text(), QString());
    openingStockFromCard([](TInitialStore *) {
        Operator::Enter(QStringLiteral("24"));
        Operator::Enter(QStringLiteral("1,5"));
    });
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int code =
        Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='CITRONADE'")).toInt();
    QVERIFY(code != 0);
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT LOT, QTE, PRIX FROM STOCKINITIAL WHERE PRODUIT=%1").arg(code)),
        (QList<QVariantList>{{0, 24.0, 1.5}}));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE, PRIX FROM STOCKINITIAL WHERE PRODUIT<>%1 "
                                           "ORDER BY PRODUIT")
                                .arg(code)),
             before);
    QCOMPARE(card->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), code);
}

// A lot-managed product: only the columns its options keep. Enter on a new row's price asks
// its lot: cancelled, the row waits unwritten; typed ahead in the lot dialog, the row is
// written with that lot and the next row opens; a number no lot has is created on the spot
// (Enter through its fields); "Enregistrer et fermer" with the lot cancelled drops that row.
void TestProductWindows::openingStockOfLots()
{
    Operator::ClearMessages();
    openCardOn(900);
    QStringList columns;
    QStringList steps; // what each lot dialog showed, for the failure message
    openingStockFromCard([&](TInitialStore *s) {
        for (int i = 0; i < s->GStock->Columns().Count(); ++i)
            columns << s->GStock->Columns()[i]->FieldName();
        TDataSet *stock = s->DataSet;
        Operator::Enter(QStringLiteral("4"));
        Operator::Type(QStringLiteral("1,5"));
        // Cancelled: nothing written, the row still typed.
        const auto cancelLot = [&steps](QWidget *d) {
            if (!qobject_cast<TFLots *>(d))
                return false;
            steps << QStringLiteral("cancelled");
            return Operator::ClickButton(QStringLiteral("Annuler"), d);
        };
        Operator::OnDialog(cancelLot);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        BackTo(s);
        [&] {
            QCOMPARE(stock->State(), dsInsert);
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=900")), 0.0);
        }();
        // Typed ahead: "f-" completes the first lot, Backspace takes back one typed letter,
        // "-2" reaches F-2, Enter chooses it.
        Operator::OnDialog([&steps](QWidget *d) {
            auto *l = qobject_cast<TFLots *>(d);
            if (!l || !Operator::FocusOn(l->rxLot))
                return false;
            Operator::Type(QStringLiteral("f-"));
            steps << l->rxLot->text() + QLatin1Char('/') + l->rxLot->selectedText();
            Operator::Key(Qt::Key_Backspace);
            steps << l->rxLot->text() + QLatin1Char('/') + l->rxLot->selectedText();
            Operator::Type(QStringLiteral("-2"));
            Operator::Key(Qt::Key_Return);
            return true;
        });
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        BackTo(s);
        [&] {
            QCOMPARE(stock->State(), dsInsert);
            QCOMPARE(s->CurrentColumn(), 0);
        }();
        // A number no lot has: created when the operator says so, Enter through its fields.
        Operator::Enter(QStringLiteral("3"));
        Operator::Type(QStringLiteral("1"));
        Operator::OnDialog([&steps](QWidget *d) {
            auto *l = qobject_cast<TFLots *>(d);
            if (!l || !Operator::FocusOn(l->rxLot))
                return false;
            Operator::Answer(QStringLiteral("Le n° de lot introduit n'est pas disponible"), 6);
            Operator::Enter(QStringLiteral("zz"));
            BackTo(l);
            steps << Operator::FocusName() + QLatin1Char('/') + l->eNumero->text();
            Operator::Key(Qt::Key_Return);
            steps << Operator::FocusName();
            Operator::Key(Qt::Key_Return);
            return true;
        });
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        BackTo(s);
        Operator::Type(QStringLiteral("2"));
        Operator::OnDialog(cancelLot);
        Operator::ClickButton(QStringLiteral("Enregistrer et fermer"), s);
        Operator::Settle(100);
        if (s->isVisible())
            Operator::ClickButton(QStringLiteral("Fermer"), s);
    });
    QCOMPARE(columns, (QStringList{QStringLiteral("QTE"), QStringLiteral("PRIX"), QStringLiteral("NUMERO")}));
    QCOMPARE(steps.join(QLatin1Char('|')),
             QStringLiteral("cancelled|F-1/1|F-1/-1|eNumero/zz|rbNature0|cancelled"));
    const int created =
        Operator::Value(QStringLiteral("SELECT LOT FROM LOTS WHERE PRODUIT=900 AND NUMERO='zz'")).toInt();
    QVERIFY(created != 0);
    QCOMPARE(Operator::Rows(QStringLiteral(
                 "SELECT LOT, QTE, PRIX FROM STOCKINITIAL WHERE PRODUIT=900 ORDER BY QTE DESC")),
             (QList<QVariantList>{{6, 4.0, 1.5}, {created, 3.0, 1.0}}));
    QCOMPARE(
        Operator::Messages(),
        QStringList{QStringLiteral("Le n° de lot introduit n'est pas disponible Désirez-vous le créer ?")});
}

// "Edition des étiquettes" from the home screen: each product found by its barcode (Enter puts
// the quantity typed over its cell under the keys), its number of labels typed, two blank labels before the
// first; printed, the labels carry the designations as many times as typed, and the
// quantities are back to 0.
void TestProductWindows::labelsPrinted()
{
    Operator::ClearMessages();
    Operator::PrintToFiles();
    QVERIFY(Operator::Home(QStringLiteral("Edition des étiquettes")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFEtiquettes")));
    Operator::Settle(200);
    auto *w = Operator::Active<TFEtiquettes>();
    QVERIFY(w);
    for (const auto &[barcode, labels] : {std::pair{"3760123450041", "3"}, std::pair{"3760123450058", "1"}}) {
        QVERIFY(Operator::FocusOn(w->qoCB));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::fromLatin1(barcode));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eQTE));
        Operator::Type(QString::fromLatin1(labels));
        Operator::Key(Qt::Key_Return);
    }
    QVERIFY(w->Prix->Locate(QStringLiteral("CODE"), 4));
    QCOMPARE(w->Prix->FieldByName(QStringLiteral("QTE"))->AsInteger(), 3);
    QVERIFY(Operator::FocusOn(w->eVides));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("2"));
    QCOMPARE(w->eVides->value(), 2);
    const auto chosen = Operator::ChooseReport();
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(500);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    const QStringList printed = Operator::Printed();
    QVERIFY2(!printed.isEmpty(), *chosen ? "chosen, nothing printed" : "no report chosen");
    const QString text = Operator::PrintedText(printed.last());
    QCOMPARE(text.count(QStringLiteral("Coca-Cola 33 cl")), 3);
    QCOMPARE(text.count(QStringLiteral("Orangina 25 cl")), 1);
    QVERIFY(w->Prix->Locate(QStringLiteral("CODE"), 4));
    QCOMPARE(w->Prix->FieldByName(QStringLiteral("QTE"))->AsInteger(), 0);
}

// The card by keys: F2 in the list starts a product, its reference and designation typed,
// "Valider" saves it and the search is back over the reference; the same reference again
// asks for another one; "Dupliquer ce produit" from the card's menu copies a product with its
// prices under the reference typed.
void TestProductWindows::cardByKeys()
{
    Operator::ClearMessages();
    openCardOn(4);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    TDataSet *products = card->Data->Produits;
    QVERIFY(Operator::FocusOn(card->GProduits));
    Operator::Key(Qt::Key_F2);
    Operator::Settle(100);
    QCOMPARE(products->State(), dsInsert);
    QCOMPARE(Operator::FocusName(), QStringLiteral("CodeArt"));
    Operator::Type(QStringLiteral("SUC"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eDesignation"))));
    Operator::Type(QStringLiteral("Sucre"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(products->State(), dsBrowse);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT D FROM PRODUITS WHERE REF='SUC'")).toString(),
             QStringLiteral("Sucre"));
    QVERIFY(card->RechRef->isVisible());
    QVERIFY(!card->eCodeArt->isVisible());
    // A product being started has no prices yet: its price page is refused.
    QVERIFY(Operator::FocusOn(card->GProduits));
    Operator::Key(Qt::Key_Insert);
    Operator::Settle(100);
    QCOMPARE(products->State(), dsInsert);
    Operator::ShowTab(card->PageProduit, card->PageProduit->tabText(TProductsF::pgPrix));
    QCOMPARE(card->PageProduit->currentIndex(), int(TProductsF::pgGeneral));
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(products->State(), dsBrowse);
    Operator::ClearMessages();

    // The same reference: another one is asked, typed over the proposal.
    QStringList asked;
    Operator::OnDialog([&asked](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
        if (!edit)
            return false;
        asked << Operator::OpenDialogText();
        Operator::FocusOn(edit);
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("SUC2"));
        return true;
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("CodeArt"));
    Operator::Type(QStringLiteral("SUC"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eDesignation"))));
    Operator::Type(QStringLiteral("Sucre roux"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("Référence en double")), qPrintable(asked.first()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT D FROM PRODUITS WHERE REF='SUC2'")).toString(),
             QStringLiteral("Sucre roux"));

    // A copy of the Coca-Cola with its prices.
    openCardOn(4);
    QVERIFY(copyFromCard(card));
    QCOMPARE(products->State(), dsInsert);
    QVERIFY(Operator::FocusOn(card->eCodeArt));
    Operator::Type(QStringLiteral("COCA-C"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    const int copy = Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='COCA-C'")).toInt();
    QVERIFY(copy != 0);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT TARIF, NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1 "
                                           "ORDER BY TARIF")
                                .arg(copy)),
             Operator::Rows(QStringLiteral("SELECT TARIF, NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT=4 "
                                           "ORDER BY TARIF")));
    // A copy given up leaves nothing pending: the next product saved is no copy.
    QVERIFY(copyFromCard(card));
    QCOMPARE(card->Data->Origine, copy);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(products->State(), dsBrowse);
    QCOMPARE(card->Data->Origine, 0);
}

// A copy whose prices the database refuses (initTestCase) is saved all the same, and the card
// tells the operator once what the new product lacks.
void TestProductWindows::copyLeftIncompleteIsTold()
{
    Operator::ClearMessages();
    openCardOn(4);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(copyFromCard(card));
    QVERIFY(Operator::FocusOn(card->eCodeArt));
    Operator::Type(QStringLiteral("COCA-R"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(),
             QStringList{TDataProduitsF::CopyIncompleteText().replace(QLatin1Char('\r'), QLatin1Char(' '))});
    QCOMPARE(card->Data->Produits->State(), dsBrowse);
    const int copy = Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='COCA-R'")).toInt();
    QVERIFY(copy != 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=%1").arg(copy))
                 .toInt(),
             0);
}

// A card opened afresh on the last product: its "Définitions" shown for the first time hold
// that product's designation, family and kitchen; moved to another product by the reference
// search, they follow it.
// Each key of the reference search that takes the list to another product draws the card once,
// on the product found: the card's pages and tabs, set again as they stand, ask for no second
// drawing after it.
void TestProductWindows::searchKeyDrawsTheCardOnce()
{
    Operator::ClearMessages();
    openCardOn(4);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    struct Paints : QObject {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *E) override
        {
            Count += E->type() == QEvent::Paint;
            return false;
        }
    } paints;
    card->PageProduit->installEventFilter(&paints);
    const auto ref = [card] { return card->Data->Produits->FieldByName(QStringLiteral("REF"))->AsString(); };
    for (const QString &typed :
         {QStringLiteral("CASIER"), QStringLiteral("FARINE"), QStringLiteral("SIROPHT")}) {
        QVERIFY(Operator::FocusOn(card->rxRef));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : typed) {
            paints.Count = 0;
            Operator::Type(QString(c));
            Operator::Settle(100);
            QVERIFY2(paints.Count <= 1, qPrintable(QStringLiteral("%1 drawings of the card after %2")
                                                       .arg(paints.Count)
                                                       .arg(card->rxRef->text())));
        }
        QCOMPARE(ref(), typed);
    }
    card->PageProduit->removeEventFilter(&paints);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

void TestProductWindows::definitionsOfTheProductShown()
{
    Operator::ClearMessages();
    auto *card = FreshProductsCard();
    QVERIFY(card);
    const auto expected = [](int Produit) {
        return Operator::Rows(
                   QStringLiteral("SELECT P.D, F.LIBELLE, G.LIBELLE FROM PRODUITS P "
                                  "LEFT JOIN FAMILLE F ON F.CODE=P.FAMILLE "
                                  "LEFT JOIN GC G ON G.CODE=P.PRINTON AND G.NATURE=38 WHERE P.CODE=%1")
                       .arg(Produit))
            .value(0);
    };
    const auto shown = [card] {
        const auto text = [card](const char *Name) {
            auto *e = card->findChild<QLineEdit *>(QString::fromLatin1(Name));
            return e ? e->text() : QStringLiteral("(absent)");
        };
        return QVariantList{text("eDesignation"), text("eFamille"), text("ePrintOn")};
    };
    const int last = card->Data->CurrentCode();
    QVERIFY(last != 0);
    QVERIFY(Operator::ShowTab(card->PageInfos, QStringLiteral("Définitions")));
    const auto asText = [](const QVariantList &Row) {
        QVariantList l;
        for (const QVariant &v : Row)
            l << v.toString();
        return l;
    };
    QCOMPARE(shown(), asText(expected(last)));
    // another product, with a family, found by its reference
    const int other =
        Operator::Value(QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE FAMILLE<>2147483647 "
                                       "AND NATURE IN (0, 1, 2, 3, 4, 5) AND CODE<>%1 ORDER BY CODE")
                            .arg(last))
            .toInt();
    QVERIFY(other != 0);
    QVERIFY(Operator::FocusOn(card->RechRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(
        Operator::Value(QStringLiteral("SELECT REF FROM PRODUITS WHERE CODE=%1").arg(other)).toString());
    QTRY_COMPARE(card->Data->CurrentCode(), other);
    QTRY_COMPARE(shown(), asText(expected(other)));
    QVERIFY(!expected(other).value(1).toString().isEmpty());
}

// "Codes à barres": a barcode typed with blanks around it is stored trimmed for the card's
// product by Enter and the edit empties; "Générer un code à barres" adds one of 13 digits
// after the company's prefix.
void TestProductWindows::barcodesTyped()
{
    Operator::ClearMessages();
    openCardOn(3);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Codes à barres")));
    QVERIFY(Operator::FocusOn(card->eNewCB));
    Operator::Enter(QStringLiteral(" 3330 "));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='3330'")).toInt(),
             3);
    QVERIFY(card->eNewCB->text().isEmpty());
    QVERIFY(Operator::ClickButton(QStringLiteral("Générer un code à barres"), card));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QList<QVariantList> generated = Operator::Rows(
        QStringLiteral("SELECT CODEBARRE FROM CODEBARRE WHERE PRODUIT=3 AND CODEBARRE<>'3330'"));
    QCOMPARE(generated.size(), 1);
    const QString code = generated.first().value(0).toString();
    QCOMPARE(code.size(), 13);
    QVERIFY2(code.startsWith(QStringLiteral("376012345")), qPrintable(code));
    // A barcode of another product stays that product's, and the operator is told.
    const QList<QVariantList> other =
        Operator::Rows(QStringLiteral("SELECT FIRST 1 CODEBARRE, PRODUIT FROM CODEBARRE WHERE PRODUIT<>3"));
    QCOMPARE(other.size(), 1);
    QVERIFY(Operator::FocusOn(card->eNewCB));
    Operator::Enter(other.first().value(0).toString());
    Operator::Settle(50);
    QVERIFY2(Shown().contains(QStringLiteral("Code à barres déjà affecté à un produit.")),
             qPrintable(Shown()));
    QCOMPARE(card->eNewCB->text(), other.first().value(0).toString());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='%1'")
                                 .arg(other.first().value(0).toString()))
                 .toInt(),
             other.first().value(1).toInt());
}

// "Options": the "..." of the receipt quantity's multiplier drops its list; "1/Poids" of a
// product with no weight changes nothing, "1/Longueur" puts one over its length in the field,
// which "Annuler" gives back.
void TestProductWindows::multiplierPicked()
{
    Operator::ClearMessages();
    openCardOn(2);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    TDataSet *P = card->Data->Produits;
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Options")));
    // The list stays open once dropped: its item is clicked then.
    const auto pick = [card](const QString &Item) {
        Operator::Click(card->MultButtons[0]);
        QVERIFY2(Operator::PickMenuItem(Item), qPrintable(Item));
        QVERIFY(!QApplication::activePopupWidget());
    };
    pick(QStringLiteral("1/Poids"));
    QCOMPARE(P->State(), dsBrowse);
    QCOMPARE(P->FieldByName(QStringLiteral("RECEP"))->AsFloat(), 6.0);
    pick(QStringLiteral("1/Longueur"));
    QCOMPARE(P->State(), dsEdit);
    QCOMPARE(P->FieldByName(QStringLiteral("RECEP"))->AsFloat(), 0.5);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    QCOMPARE(P->State(), dsBrowse);
    QCOMPARE(number(QStringLiteral("SELECT RECEP FROM PRODUITS WHERE CODE=2")), 6.0);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// "Emplacements/Rayons": on the new row a depot picked by its name, its shelf and its quantity
// each confirmed with Enter, Enter going on from the depot to the shelf; the same depot picked
// again on the new row updates its row (of no lot) rather than adding a second one. A quantity
// typed with a point is the same number; a word is refused and writes nothing.
void TestProductWindows::placesOfADepot()
{
    Operator::ClearMessages();
    openCardOn(3);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Emplacements/Rayons")));
    // Every place, stocked or not.
    if (card->cbDisponible->isChecked())
        Operator::Click(card->cbDisponible, QPoint(8, card->cbDisponible->height() / 2));
    QVERIFY(!card->cbDisponible->isChecked());
    for (const char *shelf : {"A1", "B2"}) {
        QVERIFY(Operator::ClickRow(card->GDotations, QStringLiteral("PRODUIT"), 2147483647));
        QVERIFY(card->eDepot->isEnabled());
        QVERIFY(Operator::FocusOn(card->eDepot));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("Dépôt n"));
        QCOMPARE(card->Data->Codes->FieldByName(QStringLiteral("DEPOT"))->AsInteger(), 500);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eRayon));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::fromLatin1(shelf));
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eQteDot));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("4.5"));
        Operator::Settle(50);
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString place =
        QStringLiteral("SELECT LOT, RAYON, QTEINIT FROM STOCKDOT WHERE PRODUIT=3 AND TIERS=500");
    QCOMPARE(Operator::Rows(place), (QList<QVariantList>{{0, QStringLiteral("B2"), 4.5}}));
    QVERIFY(Operator::ClickRow(card->GDotations, QStringLiteral("TIERS"), 500));
    QVERIFY(Operator::FocusOn(card->eQteDot));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("quatre"));
    Operator::Settle(50);
    QVERIFY2(Shown().contains(QStringLiteral("« quatre » n'est pas une valeur numérique correcte.")),
             qPrintable(Shown()));
    QCOMPARE(Operator::Rows(place), (QList<QVariantList>{{0, QStringLiteral("B2"), 4.5}}));
}

// "Emballages": a quantity with no packaging picked writes nothing; a packaging picked on the
// new row with its quantity and Enter is written and the packaging list takes the keys again;
// picked again, its row is updated; 0 on its row changes nothing and shows the stored quantity.
void TestProductWindows::packagingQuantities()
{
    Operator::ClearMessages();
    openCardOn(5);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Emballages")));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM EMB_PRODUITS WHERE PRODUIT=5");
    QVERIFY(Operator::ClickRow(card->GEmballages, QStringLiteral("PRODUIT"), 2147483647));
    QVERIFY(Operator::FocusOn(card->eQteEmb));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("6"));
    QCOMPARE(number(count), 0.0);
    for (const char *qty : {"6", "12"}) {
        QVERIFY(Operator::ClickRow(card->GEmballages, QStringLiteral("PRODUIT"), 2147483647));
        QVERIFY(Operator::FocusOn(card->eEmballage));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("Casier"));
        QCOMPARE(card->Data->Codes->FieldByName(QStringLiteral("Emballage"))->AsInteger(), 901);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eQteEmb));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QString::fromLatin1(qty));
        Operator::Settle(50);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eEmballage));
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT EMBALLAGE, QTE FROM EMB_PRODUITS WHERE PRODUIT=5")),
             (QList<QVariantList>{{901, 12.0}}));
    QVERIFY(Operator::ClickRow(card->GEmballages, QStringLiteral("EMBALLAGE"), 901));
    QVERIFY(Operator::FocusOn(card->eQteEmb));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("0"));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT EMBALLAGE, QTE FROM EMB_PRODUITS WHERE PRODUIT=5")),
             (QList<QVariantList>{{901, 12.0}}));
    QCOMPARE(card->eQteEmb->text(), QStringLiteral("12"));
    // A double click on a row goes to its quantity; Down from there back to the new row leaves
    // the quantity for a clean packaging list.
    QVERIFY(Operator::FocusOn(card->eEmballage));
    QVERIFY(Operator::ClickRow(card->GEmballages, QStringLiteral("EMBALLAGE"), 901, 0, true));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eQteEmb));
    QVERIFY(Operator::ClickRow(card->GEmballages, QStringLiteral("PRODUIT"), 2147483647));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eEmballage));
    QVERIFY(card->Data->Codes->FieldByName(QStringLiteral("Emballage"))->IsNull());
}

// "Prix de vente", tab "Remises": the quantity and the discount each confirmed with Enter;
// Enter on the discount stores the tier and starts the next one, typed the same way.
void TestProductWindows::discountsTypedByEnter()
{
    Operator::ClearMessages();
    openCardOn(3);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Prix de vente")));
    QVERIFY(Operator::ShowTab(card->PricePanel, QStringLiteral("Remises")));
    QVERIFY(Operator::FocusOn(card->eRemiseQX));
    EnterEach({"10", "5", "20", "7,5"});
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eRemiseQX));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT QX, REMISE FROM REMISES WHERE PX=3 ORDER BY QX")),
             (QList<QVariantList>{{10, 5.0}, {20, 7.5}}));
    // "Commissions": points, value of the point and divisor; Enter on the divisor of the last
    // tier stores it and starts the next one.
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Commissions")));
    QVERIFY(Operator::FocusOn(card->ePalierPoints));
    EnterEach({"100", "2", "1", "200", "3", "1"});
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->ePalierPoints));
    QCOMPARE(
        Operator::Rows(QStringLiteral(
            "SELECT POINTS, COMMISSION, DIVISEUR FROM PALIERS WHERE PRODUIT=3 AND TIERS=0 ORDER BY POINTS")),
        (QList<QVariantList>{{100.0, 2.0, 1.0}, {200.0, 3.0, 1.0}}));
}

// "Prix de vente": the price mode's list opens as its picker is entered; Enter takes the mode
// and goes on along the row, and Enter on the value stores the tariff's price.
void TestProductWindows::priceTypedByEnter()
{
    Operator::ClearMessages();
    openCardOn(3);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Prix de vente")));
    QVERIFY(Operator::ShowTab(card->PricePanel, QStringLiteral("Prix")));
    const int tarif = card->Data->Prix->FieldByName(QStringLiteral("TARIF"))->AsInteger();
    QVERIFY(Operator::FocusOn(card->eNaturePrix));
    QVERIFY(Operator::WaitFor([card] { return card->eNaturePrix->PopupVisible(); }, 2000));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("Prix HT"));
    QCOMPARE(Operator::FocusName(), QStringLiteral("eQX"));
    EnterEach({"1", "0", "0", "12,5"});
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT=3 AND TARIF=%1")
                           .arg(tarif)),
        (QList<QVariantList>{{1, 12.5}}));
}

// "Fournisseurs": a supplier picked by its number, Enter adding it to the product's suppliers;
// Right at the end of the number goes on to the name, Left at the start of the name back.
void TestProductWindows::supplierPickedByNumber()
{
    Operator::ClearMessages();
    openCardOn(3);
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Fournisseurs")));
    // the new-supplier row names no one
    QVERIFY(card->Data->Fournisseurs->Locate(QStringLiteral("PRODUIT"), 2147483647));
    QCOMPARE(card->Data->Fournisseurs->FieldByName(QStringLiteral("Principal"))->AsString(), QString());
    QCOMPARE(card->Data->Fournisseurs->FieldByName(QStringLiteral("rsTiers"))->AsString(), QString());
    const QVariantList first =
        Operator::Rows(QStringLiteral("SELECT FIRST 1 CODE, PRINCIPAL FROM CLIENTS WHERE "
                                      "FRCLT IN (-1, 0) AND TFX IN (0, 2, 3) ORDER BY CODE"))
            .value(0);
    QCOMPARE(first.size(), 2);
    const int supplier = first.at(0).toInt();
    QVERIFY(Operator::FocusOn(card->eFournisseurCode));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(first.at(1).toString());
    QCOMPARE(card->Data->Codes->FieldByName(QStringLiteral("Fournisseur"))->AsInteger(), supplier);
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eFournisseur));
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(card->eFournisseurCode));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT FOURNISSEUR FROM FOURPRODUITS WHERE PRODUIT=3")),
             (QList<QVariantList>{{supplier}}));
}

// A delivery note's F2 on the entry row: the card of one new product, without the product list;
// its reference and designation typed, "Valider" stores it.
void TestProductWindows::cardFromADeliveryNote()
{
    Operator::ClearMessages();
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Key(Qt::Key_F2);
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMonProduit")));
    Operator::Settle(100);
    auto *card = Operator::Active<TMonProduit>();
    QVERIFY(card);
    QVERIFY(!card->GProduits->isVisible());
    QCOMPARE(card->Data->Produits->State(), dsInsert);
    QCOMPARE(Operator::Focus(), card->CodeArt());
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("VNT"));
    QVERIFY(Operator::FocusOn(card->eDesignation()));
    Operator::Type(QStringLiteral("Vendu au détail"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT D FROM PRODUITS WHERE REF='VNT'")).toString(),
             QStringLiteral("Vendu au détail"));
    if (Operator::ActiveClass() == QLatin1String("TMonProduit"))
        QVERIFY(Operator::ClickButton(QStringLiteral("Ferme cette fenêtre")));
    Operator::Settle(100);
    // The note, still without lines, is given up by Ctrl + keypad "-" with no question.
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TBLF"));
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(SalesSteps::Editor()->Frame()->Header->State(), dsBrowse);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

namespace
{
TFEtiquettes *Labels()
{
    if (Operator::ActiveClass() != QLatin1String("TFEtiquettes")) {
        if (!Operator::Home(QStringLiteral("Edition des étiquettes")) ||
            !Operator::WaitForWindow(QStringLiteral("TFEtiquettes")))
            return nullptr;
        Operator::Settle(200);
    }
    return Operator::Active<TFEtiquettes>();
}

// The product found by its reference, Enter: its number of labels typed in its row.
void TypeLabels(TFEtiquettes *W, const QString &Ref, const QString &Labels)
{
    QVERIFY(Operator::FocusOn(W->rxRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Ref);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(W->eQTE));
    QCOMPARE(W->Prix->FieldByName(QStringLiteral("REF"))->AsString(), Ref);
    Operator::Type(Labels);
    Operator::Key(Qt::Key_Return);
}

int LabelsOf(TFEtiquettes *W, int Produit)
{
    return W->Prix->Locate(QStringLiteral("CODE"), Produit)
               ? W->Prix->FieldByName(QStringLiteral("QTE"))->AsInteger()
               : -1;
}

// "Imprimer": the first report of the chooser printed; the text of the file it printed.
QString PrintLabels()
{
    Operator::ClearMessages();
    const QStringList before = Operator::Printed();
    const auto chosen = Operator::ChooseReport();
    if (!Operator::ClickButton(QStringLiteral("Imprimer")))
        return QStringLiteral("(no print button)");
    Operator::Settle(500);
    if (!*chosen)
        return QStringLiteral("(no report chosen)");
    for (const QString &file : Operator::Printed())
        if (!before.contains(file))
            return Operator::PrintedText(file);
    return QStringLiteral("(nothing printed)");
}

// A click on the box's tick.
void SetTicked(QCheckBox *Box, bool On)
{
    if (Box->isChecked() != On)
        Operator::Click(Box, QPoint(8, Box->height() / 2));
    QCOMPARE(Box->isChecked(), On);
}
} // namespace

// "Imprimer uniquement les produits avec code à barres": a product without one gets no label
// but its quantity is reset with the others; a label shows the price the customer pays.
void TestProductWindows::labelsOfBarcodedProductsOnly()
{
    Operator::PrintToFiles();
    TFEtiquettes *w = Labels();
    QVERIFY(w);
    SetTicked(w->cbAvecCB, true);
    SetTicked(w->cbRAZ, true);
    TypeLabels(w, QStringLiteral("SIROPHT"), QStringLiteral("2"));
    TypeLabels(w, QStringLiteral("COCA33"), QStringLiteral("1"));
    if (QTest::currentTestFailed())
        return;
    const QString text = PrintLabels();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(text.count(QStringLiteral("Coca-Cola 33 cl")), 1);
    QCOMPARE(text.count(QStringLiteral("Sirop de grenadine")), 0);
    QCOMPARE(text.count(QStringLiteral("3,80")), 1);
    QCOMPARE(LabelsOf(w, 902), 0);
    QCOMPARE(LabelsOf(w, 4), 0);
    SetTicked(w->cbAvecCB, false);
}

// Without "Remettre les quantités à zéro", the typed quantities stay after printing; a label
// shows what the customer pays: a price typed before tax with its VAT, a price with its tax per
// unit as it is. Coming back to the window re-reads the list (a
// product added at another workstation shows) and keeps what was typed.
void TestProductWindows::labelsKeptWithoutReset()
{
    Operator::PrintToFiles();
    TFEtiquettes *w = Labels();
    QVERIFY(w);
    SetTicked(w->cbRAZ, false);
    TypeLabels(w, QStringLiteral("SIROPHT"), QStringLiteral("2"));
    TypeLabels(w, QStringLiteral("LIMO"), QStringLiteral("3"));
    if (QTest::currentTestFailed())
        return;
    const QString text = PrintLabels();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(text.count(QStringLiteral("Sirop de grenadine")), 2);
    QCOMPARE(text.count(QStringLiteral("3,00")), 2);
    QCOMPARE(text.count(QStringLiteral("Limonade artisanale")), 3);
    QCOMPARE(text.count(QStringLiteral("4,00")), 3);
    QCOMPARE(LabelsOf(w, 902), 2);
    QCOMPARE(LabelsOf(w, 904), 3);

    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (903, 'JUS', 'Jus de pomme', 1, 10)")));
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    Operator::Settle(100);
    w = Labels();
    QVERIFY(w);
    QCOMPARE(LabelsOf(w, 902), 2);
    QCOMPARE(LabelsOf(w, 904), 3);
    QVERIFY(w->Prix->Locate(QStringLiteral("CODE"), 903));
    SetTicked(w->cbRAZ, true);
}

// A waiter who may create products (right 309) but not type opening stocks (107): the
// product is made and rung, and no opening stock is asked.
void TestProductWindows::labelsTypedOnAClickedCell_data()
{
    QTest::addColumn<bool>("onCurrentRow"); // the click on the row already current, or on another
    QTest::newRow("another row") << false;
    QTest::newRow("the current row") << true;
}

// A click on the "Quantité" cell of a product's row, the number of labels typed, Enter: the
// number is the row's, and as many labels are printed.
void TestProductWindows::labelsTypedOnAClickedCell()
{
    Operator::PrintToFiles();
    TFEtiquettes *w = Labels();
    QVERIFY(w);
    QFETCH(bool, onCurrentRow);
    SetTicked(w->cbRAZ, true);
    const int qte = w->GP->ColumnIndex(QStringLiteral("QTE"));
    QVERIFY(qte >= 0);
    // Another product's row current first, or the Coca's already.
    QVERIFY(Operator::ClickRow(w->GP, QStringLiteral("REF"),
                               onCurrentRow ? QStringLiteral("COCA33") : QStringLiteral("LIMO"), 0));
    Operator::Settle(50);
    QVERIFY(Operator::ClickRow(w->GP, QStringLiteral("CODE"), 4, qte));
    Operator::Settle(50);
    QCOMPARE(w->Prix->FieldByName(QStringLiteral("CODE"))->AsInteger(), 4);
    Operator::Type(QStringLiteral("4"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(LabelsOf(w, 4), 4);
    const QString text = PrintLabels();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(text.count(QStringLiteral("Coca-Cola 33 cl")), 4);
    QCOMPARE(LabelsOf(w, 4), 0);
}

void TestProductWindows::quickCreationWithoutOpeningStockRight()
{
    // The till (523: fifth word, bit 22) and the products (309: third word, bit 8), no 107.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 4194304), "
                                          "V3=BIN_OR(COALESCE(V3, 0), 256), V1=0 WHERE CODE=2")));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    bool stockAsked = false;
    QVERIFY(ScannedUnknown(QStringLiteral("4000000000097"), [&stockAsked](TQProductsF *q) {
        Operator::Enter(QStringLiteral("SIROP"));
        Operator::Type(QStringLiteral("Sirop de menthe"));
        Retype(q->ePRIX_VENTE, QStringLiteral("2"));
        Operator::OnDialog([&stockAsked](QWidget *s) {
            stockAsked = qobject_cast<TInitialStore *>(s) != nullptr;
            return false;
        });
        Operator::ClickButton(QStringLiteral("Valider"), q);
        Operator::Settle(100);
    }));
    QVERIFY(!stockAsked);
    QCOMPARE(Operator::Messages(), QStringList{Unknown});
    const int code = Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='SIROP'")).toInt();
    QVERIFY(code != 0);
    QCOMPARE(TillSteps::Charged(TillSteps::Ticket(), code), 1.0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=%1").arg(code)), 0.0);
}

// The needs beside each product's stock ("Commandes clients", "Instances de livraison"): what
// another workstation ordered and invoiced before delivery shows on the product typed, and what
// it orders meanwhile shows once the window's tab comes back.
void TestProductWindows::needsBesideTheStock()
{
    Operator::ClearMessages();
    const int coca = int(number(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='COCA33'")));
    QVERIFY(coca > 0);
    for (const QString &sql :
         {QStringLiteral(
              "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (99300, 990, 1001, '2026-12-01')"),
          QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, PRODUIT, QTE, PUHT) VALUES (99300, 1, %1, 3, 1)")
              .arg(coca),
          QStringLiteral(
              "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) VALUES (99900, 990, 10, 9, "
              "1001, '2026-12-02')"),
          QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (99900, 1, %1, 2, 1)")
              .arg(coca)})
        QVERIFY2(Operator::Exec(sql), qPrintable(sql));
    // a card of its own, without the filter an earlier step chose
    auto *card = FreshProductsCard();
    QVERIFY(card);
    QVERIFY(Operator::FocusOn(card->rxRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("COCA33"));
    Operator::Settle(200);
    TDataSet *P = card->Data->Produits;
    QCOMPARE(P->FieldByName(QStringLiteral("CODE"))->AsInteger(), coca);
    QCOMPARE(P->FieldByName(QStringLiteral("CDEClient"))->AsFloat(), 3.0);
    QCOMPARE(P->FieldByName(QStringLiteral("RL"))->AsFloat(), 2.0);

    QVERIFY(Operator::Exec(QStringLiteral("UPDATE DETAILSBCC SET QTE = 7 WHERE BC = 99300")));
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Ecran d'accueil")));
    QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Produits")));
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TProductsF"));
    QTRY_COMPARE(P->FieldByName(QStringLiteral("CDEClient"))->AsFloat(), 7.0);
    QCOMPARE(P->FieldByName(QStringLiteral("RL"))->AsFloat(), 2.0);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    for (const char *sql : {"DELETE FROM DETAILBL WHERE BL = 99900", "DELETE FROM BL WHERE CODE = 99900",
                            "DELETE FROM DETAILSBCC WHERE BC = 99300", "DELETE FROM BCC WHERE CODE = 99300"})
        QVERIFY2(Operator::Exec(QString::fromLatin1(sql)), sql);
}

OPERATOR_TEST_MAIN(TestProductWindows)
#include "tst_product_windows.moc"

// The family filter (F12) over a list read in packets: the family's products at the start of
// the list and those hundreds of rows further all show, and End reaches the last of them.
void TestProductWindows::familyFilterShowsEveryProduct()
{
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER) VALUES (9500, 'Filtrée', 0)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE, MASTER) VALUES (9501, 'Autre famille', 0)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 600) DO BEGIN "
                       "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, FAMILLE) VALUES (30000 + :I, "
                       "'ZF' || LPAD(:I, 3, '0'), 'Zz filtre ' || LPAD(:I, 3, '0'), 1, 19, "
                       "IIF(:I < 3 OR :I >= 597, 9500, 9501)); I = I + 1; END END")));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE CODE BETWEEN 30000 AND 30599"))
            .toInt(),
        600);
    const QList<int> family{30000, 30001, 30002, 30597, 30598, 30599};
    if (Operator::ActiveClass() == QLatin1String("TProductsF")) {
        Operator::Key(Qt::Key_F4, Qt::ControlModifier);
        Operator::Settle(100);
    }
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    Operator::Settle(200);
    auto *w = Operator::Active<TProductsF>();
    QVERIFY(w);
    TDataSet *list = w->Data->Produits;
    // The window opens on the newest product; the first one (Ctrl+D) reads the list from its
    // start, in packets.
    Operator::Key(Qt::Key_D, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(!list->IsFetchComplete());
    bool chosen = false;
    Operator::OnDialog([&chosen](QWidget *d) {
        auto *tree = d->findChild<QTreeWidget *>(QStringLiteral("Familles"));
        if (!tree)
            return false;
        const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("Filtrée"), Qt::MatchRecursive);
        if (found.isEmpty())
            return false;
        tree->scrollToItem(found.first());
        Operator::Click(tree->viewport(), tree->visualItemRect(found.first()).center());
        chosen = Operator::ClickButton(QStringLiteral("Filtrer"), d);
        return chosen;
    });
    QVERIFY(Operator::FocusOn(w->GProduits));
    Operator::Key(Qt::Key_F12);
    Operator::Settle(200);
    QVERIFY2(chosen, "the family was not chosen in the filter dialog");
    const auto shown = [w, list] {
        QList<int> codes;
        auto *model = w->GProduits->Model();
        for (int r = 0; r < model->rowCount(); ++r) {
            list->setRecNo(r + 1);
            const int c = list->FieldByName(QStringLiteral("CODE"))->AsInteger();
            if (c >= 30000 && c <= 30599)
                codes << c;
        }
        return codes;
    };
    // The screen fills with the family's products, wherever they are in the list.
    QTRY_COMPARE(shown(), family);
    QCOMPARE(w->GProduits->Model()->rowCount(), list->RecordCount());
    Operator::Key(Qt::Key_End);
    Operator::Settle(100);
    QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), 30599);
    QCOMPARE(w->GProduits->Model()->rowCount(), list->RecordCount());
    QCOMPARE(shown(), family);
}
