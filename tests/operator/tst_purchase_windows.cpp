#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BCF_Data.h"
#include "purchasing/documents/BE.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/RF.h"
#include "components/qoRich.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// The purchase windows' own keys, from the ribbon's "Documents d'achat": a return to the supplier
// typed line by line, a supplier order typed, cancelled, resumed and deleted, and the receipt's
// entry row (a refused quantity, Esc, Up to a written
// line and its values changed in place, Right and Left between quantity and price), an order
// line's notes and colour typed in their window beside the lines. The folder is read back after
// each step.
class TestPurchaseWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void returnLineTypedByKeys_data();
    void returnLineTypedByKeys();
    void newDocumentEntryRowEmpty_data();
    void newDocumentEntryRowEmpty();
    void receiptEntryRowKeys();
    void orderTypedCancelledAndDeleted();
    void orderLinesMovedAndPageTexts();
};

namespace
{

constexpr int Coca = 4; // "COCA33"
constexpr int Beer = 6; // "BIERE25", bought from "Brasserie du Rhône"

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

double Stock(int Product)
{
    return Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product))
        .toDouble();
}

// "Bon de commande", "Nouveau", the supplier, then a beer and a Coca typed on the new-line row.
void newOrderOfBeerAndCoca(TBCFF *&W)
{
    auto *w = PurchaseSteps::Open<TBCFF>(QStringLiteral("Bon de commande"), QStringLiteral("TBCFF"));
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    Operator::Key(Qt::Key_Return);
    QVERIFY(PurchaseSteps::ChooseSupplier(w->Fournisseur));
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxRef, QStringLiteral("BIERE"), QStringLiteral("1"), QStringLiteral("2"));
    PurchaseSteps::TypeLine(w->rxRef, QStringLiteral("COCA"), QStringLiteral("1"), QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    W = w;
}

} // namespace

void TestPurchaseWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    QVERIFY(QApplication::activeWindow());
}

// "Retours fournisseurs": a new return of the supplier chosen by his name, a line typed by keys;
// what is stored, the stock that goes back, and the entry row ready again (or the quantity kept
// for correction when none was typed).
void TestPurchaseWindows::returnLineTypedByKeys_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("lines");   // lines stored
    QTest::addColumn<double>("puht"); // price stored
    QTest::addColumn<double>("back"); // stock gone back to the supplier

    QTest::newRow("two at 3") << "2"
                              << "3" << 1 << 3.0 << 2.0;
    QTest::newRow("decimal comma") << "1,5"
                                   << "2,25" << 1 << 2.25 << 1.5;
    QTest::newRow("negative price kept as 0") << "1"
                                              << "-4" << 1 << 0.0 << 1.0;
    QTest::newRow("no quantity") << "0"
                                 << "3" << 0 << 0.0 << 0.0;
}

void TestPurchaseWindows::returnLineTypedByKeys()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(int, lines);
    QFETCH(double, puht);
    QFETCH(double, back);

    auto *w = PurchaseSteps::Open<TRFF>(QStringLiteral("Retours fournisseurs"), QStringLiteral("TretoursF"));
    QVERIFY(w);
    const double before = Stock(Beer);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    QVERIFY(Operator::FocusOn(w->eDENOMINATION));
    Operator::Enter(QStringLiteral("Bra"));
    Operator::Settle(50);
    QCOMPARE(w->Fournisseur->Value(), 2001);
    // (The return has no F4: the operator clicks into the reference.)
    QVERIFY(Operator::FocusOn(w->rxRef));
    Operator::Type(QStringLiteral("BIERE"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Type(quantity);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Type(price);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);

    const int code = w->Data->RF->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(
        Operator::Value(
            QStringLiteral("SELECT COUNT(*) FROM DETAILSRF WHERE RF=%1 AND PRODUIT=%2").arg(code).arg(Beer))
            .toInt(),
        lines);
    if (lines > 0) {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(
            Operator::Value(
                QStringLiteral("SELECT PUHT FROM DETAILSRF WHERE RF=%1 AND PRODUIT=%2").arg(code).arg(Beer))
                .toDouble(),
            puht);
        // typed, not taken from a receipt; the total as the database rounds it
        QCOMPARE(
            Operator::Value(
                QStringLiteral("SELECT BE FROM DETAILSRF WHERE RF=%1 AND PRODUIT=%2").arg(code).arg(Beer))
                .toInt(),
            0);
        QCOMPARE(
            qRound64(
                Operator::Value(QStringLiteral("SELECT MHT FROM RF WHERE CODE=%1").arg(code)).toDouble() *
                100),
            qRound64(puht * back * 100));
        // back on the new line, cleared
        QVERIFY(w->Data->IsPlaceholderLine());
        QCOMPARE(Operator::FocusName(), QStringLiteral("rxRef"));
        QVERIFY(w->rxRef->text().isEmpty());
    } else {
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
        Operator::Key(Qt::Key_Escape);
    }
    QCOMPARE(Stock(Beer), before - back);
}

// A new purchase document with only its supplier chosen: the entry row shows no product, as
// nothing was typed in it, and F4 leaves it empty for typing. The receipt's and the invoice's
// supplier order date is captioned.
void TestPurchaseWindows::newDocumentEntryRowEmpty_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("supplier"); // the header's supplier list
    QTest::addColumn<QString>("ref");      // the entry row's searches
    QTest::addColumn<QString>("designation");
    QTest::newRow("receipt") << "Bon d'entrée"
                             << "TBE"
                             << "TiersCode"
                             << "rxREF"
                             << "rxD";
    QTest::newRow("purchase invoice") << "Facture d'achat"
                                      << "TFactureAchatF"
                                      << "TiersCode"
                                      << "rxREF"
                                      << "rxD";
    QTest::newRow("supplier order") << "Bon de commande"
                                    << "TBCFF"
                                    << "Fournisseur"
                                    << "rxRef"
                                    << "eD";
}

void TestPurchaseWindows::newDocumentEntryRowEmpty()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, supplier);
    QFETCH(QString, ref);
    QFETCH(QString, designation);
    auto *w = PurchaseSteps::Open<QWidget>(button, window);
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    Operator::Key(Qt::Key_Return); // the number as proposed
    auto *suppliers = Operator::Child<QComboBox>(supplier, w);
    QVERIFY(suppliers);
    QVERIFY(PurchaseSteps::ChooseSupplier(suppliers));
    QCOMPARE(suppliers->currentData().toInt(), 2001);
    auto *refSearch = Operator::Child<TRecherche>(ref, w);
    auto *dSearch = Operator::Child<TRecherche>(designation, w);
    QVERIFY(refSearch && dSearch);
    QVERIFY(refSearch->isVisible());
    QCOMPARE(refSearch->text(), QString());
    QCOMPARE(dSearch->text(), QString());
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(refSearch));
    QCOMPARE(refSearch->text(), QString());
    QCOMPARE(dSearch->text(), QString());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    if (auto *receipt = qobject_cast<TBE *>(w)) {
        // "BC N° :", the order's number, then its date with its own caption right before it.
        QLabel *caption = nullptr;
        for (QLabel *l : receipt->DateBC->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l->isVisible() && l->geometry().right() < receipt->DateBC->geometry().left() &&
                l->geometry().center().y() > receipt->DateBC->geometry().top() &&
                l->geometry().center().y() < receipt->DateBC->geometry().bottom() &&
                (!caption || l->geometry().right() > caption->geometry().right()))
                caption = l;
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("du :"));
    }
    // The untyped document let go.
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// The receipt's entry row: F4 from the date edit; a line written; a zero quantity refused with the focus kept
// on it and Esc clearing the row; a click on a written line, whose quantity is changed in place and written
// by Down; Right at the end of the quantity goes to the price and Left at its start back.
void TestPurchaseWindows::receiptEntryRowKeys()
{
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QCOMPARE(w->TiersCode->currentData().toInt(), 2001);
    // F4 from the date edit too ("Nouvelle ligne (F4)"), which would open its calendar.
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("BIERE"), QStringLiteral("4"), QStringLiteral("2,5"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int receipt = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QString lineOf =
        QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2").arg(receipt).arg(Beer);
    QCOMPARE(Operator::Value(lineOf).toDouble(), 4.0);
    QCOMPARE(w->Data->BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 10.0);
    QVERIFY(w->Data->IsPlaceholderLine());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxREF));
    QVERIFY(!w->TiersCode->isEnabled());

    // Right at the end of the quantity: the price; Left at its start: the quantity again.
    Operator::Type(QStringLiteral("COCA"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Type(QStringLiteral("3"));
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));

    // A quantity of 0 is refused, the focus stays on it; Esc clears the row.
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Backspace);
    Operator::Type(QStringLiteral("0"));
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Down);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Quantité invalide")});
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Key(Qt::Key_Escape);
    QVERIFY(w->rxREF->text().isEmpty());
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647")
                            .arg(receipt))
            .toInt(),
        1);

    // A click on the written line: its quantity typed over and written by Down.
    Operator::ClearMessages();
    QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), Beer));
    Operator::Settle(50);
    QVERIFY(!w->Data->IsPlaceholderLine());
    QVERIFY(!w->rxREF->isVisible());
    QCOMPARE(w->QteEdit->text(), QStringLiteral("4"));
    QVERIFY(Operator::FocusOn(w->QteEdit));
    w->QteEdit->selectAll();
    Operator::Type(QStringLiteral("6"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(lineOf).toDouble(), 6.0);
    QVERIFY(w->Data->IsPlaceholderLine());
}

// "Bon de commande": a new order shows its insertion row; a line typed; a quantity of 0 writes
// nothing and keeps the focus; in the list, "Annuler cette commande" and "Reprendre cette
// commande"; Ctrl and
// the keypad's "-": Non keeps the order, Oui removes it with its lines.
void TestPurchaseWindows::orderTypedCancelledAndDeleted()
{
    auto *w = PurchaseSteps::Open<TBCFF>(QStringLiteral("Bon de commande"), QStringLiteral("TBCFF"));
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->FP));
    QCOMPARE(w->Data->DBCF->RecordCount(), 1);
    QCOMPARE(w->Data->DBCF->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral(">>"));
    QCOMPARE(w->Data->DBCF->FieldByName(QStringLiteral("TEXTE"))->AsString(),
             QStringLiteral("Cliquer ici pour insérer une nouvelle ligne"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(PurchaseSteps::ChooseSupplier(w->Fournisseur));
    QCOMPARE(w->Fournisseur->currentData().toInt(), 2001);
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxRef, QStringLiteral("BIERE"), QStringLiteral("12"), QStringLiteral("3,5"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int order = w->Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE, PUHT FROM DETAILSBCF WHERE BC=%1 AND "
                                           "PRODUIT<>2147483647")
                                .arg(order)),
             (QList<QVariantList>{{Beer, 12.0, 3.5}}));
    QCOMPARE(w->Data->BC->FieldByName(QStringLiteral("MHT"))->AsFloat(), 42.0);
    QVERIFY(w->Data->IsPlaceholderLine());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));

    // A quantity of 0: nothing written, the focus kept on the quantity; Esc clears the row.
    Operator::Type(QStringLiteral("COCA"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Type(QStringLiteral("0"));
    Operator::Key(Qt::Key_Down);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=%1 AND PRODUIT=4").arg(order))
                 .toInt(),
             0);
    Operator::Key(Qt::Key_Escape);

    // The list (Ctrl+F), standing on the order.
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    QCOMPARE(w->Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger(), order);
    const QString canceled = QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=%1").arg(order);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler cette commande")));
    QCOMPARE(Operator::Value(canceled).toInt(), 1);
    QVERIFY(Operator::ClickButton(QStringLiteral("Reprendre cette commande")));
    QCOMPARE(Operator::Value(canceled).toInt(), 0);

    const auto remove = [](int Answer) {
        Operator::Answer(QStringLiteral("supprimer"), Answer);
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
    };
    Operator::ClearMessages();
    remove(7);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BCF WHERE CODE=%1").arg(order)).toInt(), 1);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=%1").arg(order)).toInt(), 1);
    remove(6);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BCF WHERE CODE=%1").arg(order)).toInt(), 0);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF WHERE BC=%1").arg(order)).toInt(), 0);
}

// A supplier order of two lines: the first moved down and up by the line buttons (no further than
// the ends, the moved line staying the current one); the printed order's page header typed, and a
// footer of blanks stored as none.
void TestPurchaseWindows::orderLinesMovedAndPageTexts()
{
    TBCFF *w = nullptr;
    newOrderOfBeerAndCoca(w);
    QVERIFY(w);
    const int order = w->Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const auto items = [order] {
        return Operator::Value(
                   QStringLiteral("SELECT LIST(PRODUIT || ':' || ITEM, ' ') FROM (SELECT * FROM "
                                  "DETAILSBCF WHERE BC=%1 AND PRODUIT<>2147483647 ORDER BY NAUTO)")
                       .arg(order))
            .toString();
    };
    const QString typed = items();
    const QString swapped = QStringLiteral("%1:%2 %3:%4")
                                .arg(Beer)
                                .arg(typed.section(QLatin1Char(' '), 1, 1).section(QLatin1Char(':'), 1))
                                .arg(Coca)
                                .arg(typed.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 1));
    TDataSet *L = w->Data->DBCF;
    auto *up = Operator::Shown<QToolButton>(QStringLiteral("LineUP"));
    auto *down = Operator::Shown<QToolButton>(QStringLiteral("LineDown"));
    QVERIFY(up && down);
    QVERIFY(Operator::ClickRow(w->dProfGrid, QStringLiteral("PRODUIT"), Beer));
    QCOMPARE(L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Beer);
    Operator::Click(down);
    QCOMPARE(items(), swapped);
    QCOMPARE(L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Beer);
    QCOMPARE(L->RecNo(), 2);
    Operator::Click(down); // not over the insert line
    QCOMPARE(items(), swapped);
    Operator::Click(up);
    QCOMPARE(items(), typed);
    Operator::Click(up);
    QCOMPARE(items(), typed);
    QCOMPARE(L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Beer);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // The page header as typed; a footer of blanks is stored as none; the bar's "Valider".
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Entête de page")));
    QVERIFY(Operator::FocusOn(w->Entete));
    Operator::Type(QStringLiteral("Commande ferme"));
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Bas de page")));
    QVERIFY(Operator::FocusOn(w->BasDePage));
    Operator::Type(QStringLiteral("   "));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString header = QStringLiteral("SELECT %2 FROM BCF WHERE CODE=%1").arg(order);
    QVERIFY2(Operator::Value(header.arg(QStringLiteral("ENTETE")))
                 .toString()
                 .contains(QStringLiteral("Commande ferme")),
             qPrintable(Operator::Value(header.arg(QStringLiteral("ENTETE"))).toString()));
    QVERIFY(Operator::Value(header.arg(QStringLiteral("BASDEPAGE"))).isNull());
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Détails de la commande")));
}

OPERATOR_TEST_MAIN(TestPurchaseWindows)
#include "tst_purchase_windows.moc"
