#include "tests/support/Operator.h"
#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/RxToolEdit.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSource.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Lots.h"
#include "stock/products/Products.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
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
    void openingStockOfLots();
    void labelsPrinted();
    void cardByKeys();
    void quickCreationWithoutOpeningStockRight();

private:
    static double number(const QString &Sql) { return Operator::Value(Sql).toDouble(); }
    // The card on the product Produit, its general page shown.
    static void openCardOn(int Produit);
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
    if (Operator::ActiveClass() != QLatin1String("TProductsF")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
        Operator::Settle(200);
    }
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    // The product found by its reference in the list's search.
    const QString ref =
        Operator::Value(QStringLiteral("SELECT REF FROM PRODUITS WHERE CODE=%1").arg(Produit)).toString();
    QVERIFY(Operator::FocusOn(card->RechRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(ref);
    Operator::Settle(50);
    QCOMPARE(card->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), Produit);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Informations générales")));
    QVERIFY(Operator::ShowTab(card->PageInfos, QStringLiteral("Définitions")));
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
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=5")), rows);
    QCOMPARE(number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=5")), before);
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
// the quantity cell under the keys), its number of labels typed, two blank labels before the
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
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->GP));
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
    // The card's own menu, from a place of the card that has none of its own.
    QLabel *place = nullptr;
    for (QLabel *l : card->findChildren<QLabel *>())
        if (!place && l->isVisible() && !l->text().isEmpty())
            place = l;
    QVERIFY(place);
    QVERIFY(Operator::ContextMenu(place, QStringLiteral("Dupliquer ce produit")));
    Operator::Settle(100);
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
    QVERIFY(Operator::ContextMenu(place, QStringLiteral("Dupliquer ce produit")));
    Operator::Settle(100);
    QCOMPARE(card->Data->Origine, copy);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QCOMPARE(products->State(), dsBrowse);
    QCOMPARE(card->Data->Origine, 0);
}

// A waiter who may create products (right 309) but not type opening stocks (107): the
// product is made and rung, and no opening stock is asked.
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

OPERATOR_TEST_MAIN(TestProductWindows)
#include "tst_product_windows.moc"
