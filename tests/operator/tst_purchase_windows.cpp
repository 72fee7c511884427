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
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <tuple>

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
    void partyTypedByCode_data();
    void partyTypedByCode();
    void documentWithoutPartyRefused_data();
    void documentWithoutPartyRefused();
    void partyClickedInTheList_data();
    void partyClickedInTheList();
    void purchasePricesChangedByRate_data();
    void purchasePricesChangedByRate();
    void debtBoxFollowsTheUsersRight_data();
    void debtBoxFollowsTheUsersRight();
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

// Every purchase document's party field: the window, its header table and the edit the code is
// typed into.
void partyRows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("edit");
    QTest::newRow("supplier order") << "Bon de commande"
                                    << "TBCFF"
                                    << "BCF"
                                    << "FournisseurEdit";
    QTest::newRow("receipt") << "Bon d'entrée"
                             << "TBE"
                             << "BE"
                             << "TiersCodeEdit";
    QTest::newRow("purchase invoice") << "Facture d'achat"
                                      << "TFactureAchatF"
                                      << "BE"
                                      << "TiersCodeEdit";
    QTest::newRow("supplier return") << "Retours fournisseurs"
                                     << "TretoursF"
                                     << "RF"
                                     << "eFournisseur";
}

int Documents(const QString &Table)
{
    return Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table)).toInt();
}

// "Nouveau" in the window, the number as proposed.
QWidget *newDocument(const QString &Button, const QString &Window)
{
    auto *w = PurchaseSteps::Open<QWidget>(Button, Window);
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(50);
    if (Window != QLatin1String("TretoursF"))
        Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    return w;
}

} // namespace

void TestPurchaseWindows::initTestCase()
{
    // Two storekeepers with every right of the windows, one of them holding right 708 too (entry
    // 7 of the rights word 7).
    for (const auto &[code, name, word7] :
         {std::tuple{3, "Paul (magasin)", -1}, std::tuple{4, "Marie (magasin)", ~(1 << 7)}})
        QVERIFY(Operator::Exec(
            QStringLiteral(
                "INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, CAISSE, MP, TENTREES, "
                "CB, CX, FX, TX, DX, AFFECTATION, INUSE, V1, V2, V3, V4, V5, V6, V7, COURANT) VALUES "
                "(%1, '%2', 0, 'MAG', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, %3, "
                "EXTRACT(YEAR FROM CURRENT_DATE))")
                .arg(code)
                .arg(QString::fromUtf8(name))
                .arg(word7)));
    // Orangina is bought in one size and colour.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO COULEURS (CODE, COULEUR) VALUES (7, 'Orange')")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TAILLE (CODE, LIBELLE) VALUES (3, '33 cl')")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET COULEUR=7, TAILLE=3 WHERE REF='ORANGINA'")));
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

void TestPurchaseWindows::partyTypedByCode_data()
{
    partyRows();
}

// The supplier's code typed (in any case) and Enter: he is found and the document is stored with him; a code
// nobody has is refused in French and chooses nobody.
void TestPurchaseWindows::partyTypedByCode()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, edit);
    const int before = Documents(table);
    QWidget *w = newDocument(button, window);
    QVERIFY(w);
    auto *e = Operator::Shown<QLineEdit>(edit, w);
    QVERIFY(e);
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(e, QStringLiteral("XX9999")));
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Shown().contains(QStringLiteral("Fournisseur introuvable")), qPrintable(Shown()));
    QVERIFY2(!e->text().contains(QStringLiteral("XX9999")), qPrintable(e->text()));
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(e, QStringLiteral("fr0001")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Documents(table), before + 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FOURNISSEUR FROM %1 ORDER BY DT DESC ROWS 1").arg(table))
                 .toInt(),
             2001);
}

void TestPurchaseWindows::documentWithoutPartyRefused_data()
{
    partyRows();
}

// A document whose supplier was never chosen is not stored, neither by "Valider" nor by the lines typed
// for it: the refusal asks for the supplier.
void TestPurchaseWindows::documentWithoutPartyRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, table);
    const int before = Documents(table);
    QWidget *w = newDocument(button, window);
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Shown().contains(QStringLiteral("fournisseur")), qPrintable(Shown()));
    QCOMPARE(Documents(table), before);
    if (auto *order = qobject_cast<TBCFF *>(w)) {
        // the lines typed for it take nothing either
        Operator::ClearMessages();
        Operator::Key(Qt::Key_F4);
        PurchaseSteps::TypeLine(order->rxRef, QStringLiteral("BIERE"), QStringLiteral("1"),
                                QStringLiteral("2"));
        QVERIFY2(Shown().contains(QStringLiteral("fournisseur")), qPrintable(Shown()));
        QCOMPARE(Documents(table), before);
        QCOMPARE(Operator::Value(
                     QStringLiteral("SELECT COUNT(*) FROM DETAILSBCF D WHERE NOT EXISTS "
                                    "(SELECT 1 FROM BCF B WHERE B.CODE=D.BC) AND D.PRODUIT<>2147483647"))
                     .toInt(),
                 0);
    }
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    Operator::ClearMessages();
}

void TestPurchaseWindows::partyClickedInTheList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("combo");
    QTest::newRow("supplier order") << "Bon de commande"
                                    << "TBCFF"
                                    << "Fournisseur";
    QTest::newRow("receipt") << "Bon d'entrée"
                             << "TBE"
                             << "TiersCode";
}

// A click on the supplier's name in the list dropped down chooses him for the header.
void TestPurchaseWindows::partyClickedInTheList()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, combo);
    QWidget *w = newDocument(button, window);
    QVERIFY(w);
    auto *c = Operator::Child<QComboBox>(combo, w);
    QVERIFY(c);
    Operator::ClearMessages();
    c->showPopup();
    QVERIFY(Operator::WaitFor([c] { return c->view() && c->view()->isVisible(); }, 2000));
    const int row = c->findData(2001);
    QVERIFY(row > 0);
    c->view()->scrollTo(c->model()->index(row, 0));
    Operator::Click(c->view()->viewport(), c->view()->visualRect(c->model()->index(row, 0)).center());
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(c->currentData().toInt(), 2001);
    TDataSet *header = qobject_cast<TBCFF *>(w) ? static_cast<TDataSet *>(qobject_cast<TBCFF *>(w)->Data->BC)
                                                : static_cast<TDataSet *>(qobject_cast<TBE *>(w)->Data->BE);
    QCOMPARE(header->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger(), 2001);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    Operator::ClearMessages();
}

void TestPurchaseWindows::purchasePricesChangedByRate_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("raise");
    QTest::addColumn<QList<double>>("prices"); // the beer's and the Coca's, as stored
    QTest::newRow("receipt, raised by 10 %") << "Bon d'entrée"
                                             << "TBE" << true << QList<double>{2.2, 4.4};
    QTest::newRow("purchase invoice, lowered by 10 %")
        << "Facture d'achat"
        << "TFactureAchatF" << false << QList<double>{1.8, 3.6};
}

// "+/- Prix d'achat": the rate asked, every line's purchase price raised or lowered by it and the
// document's total following, as stored.
void TestPurchaseWindows::purchasePricesChangedByRate()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(bool, raise);
    QFETCH(QList<double>, prices);
    TBE *w = PurchaseSteps::NewReceipt(button, window);
    QVERIFY(w);
    if (w->TTCHT->isChecked())
        Operator::Click(w->TTCHT); // the prices without their taxes
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    for (const auto &[ref, price] : {std::pair{"BIERE25", "2"}, std::pair{"COCA33", "4"}}) {
        QVERIFY2(w->rxREF->hasFocus(), qPrintable(Operator::FocusName()));
        Operator::Enter(QString::fromLatin1(ref));
        for (int step = 0; step < 3 && !w->QteEdit->hasFocus(); ++step)
            Operator::Key(Qt::Key_Return);
        Operator::Enter(QStringLiteral("1"));
        Operator::Enter(QString::fromLatin1(price));
        Operator::Settle(100);
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The product list under the row: a receipt counts the packages in stock, an invoice names the
    // size and colour bought (none for a product without them).
    QStringList columns;
    for (int c = 0; c < w->dbProd->Columns().Count(); ++c)
        columns << w->dbProd->Columns()[c]->FieldName();
    const bool invoice = window == QLatin1String("TFactureAchatF");
    QCOMPARE(columns.contains(QStringLiteral("QC")), !invoice);
    QCOMPARE(columns.contains(QStringLiteral("eTAILLE")), invoice);
    QCOMPARE(columns.contains(QStringLiteral("eCOULEUR")), invoice);
    TDataSet *products = w->Data->Produits;
    if (invoice) {
        QVERIFY(products->Locate(QStringLiteral("REF"), QStringLiteral("ORANGINA")));
        QCOMPARE(products->FieldByName(QStringLiteral("eTAILLE"))->AsString(), QStringLiteral("33 cl"));
        QCOMPARE(products->FieldByName(QStringLiteral("eCOULEUR"))->AsString(), QStringLiteral("Orange"));
        QVERIFY(products->Locate(QStringLiteral("REF"), QStringLiteral("COCA33")));
        QCOMPARE(products->FieldByName(QStringLiteral("eTAILLE"))->AsString(), QString());
        QCOMPARE(products->FieldByName(QStringLiteral("eCOULEUR"))->AsString(), QString());
    }
    const int code = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    Operator::OnDialog([raise](QWidget *D) {
        auto *choice = D->findChild<QComboBox *>(QStringLiteral("CB"));
        auto *rate = D->findChild<QDoubleSpinBox *>(QStringLiteral("LeTaux"));
        if (!choice || !rate)
            return false;
        choice->setCurrentIndex(raise ? 0 : 1);
        Operator::FocusOn(rate);
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(QStringLiteral("10"));
        Operator::ClickButton(QStringLiteral("OK"), D);
        return true;
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("+/- Prix d'achat")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const auto stored = Operator::Rows(
        QStringLiteral(
            "SELECT PUHT FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647 ORDER BY PRODUIT DESC")
            .arg(code));
    QCOMPARE(stored.size(), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY2(qAbs(stored[i][0].toDouble() - prices.at(i)) < 1e-9,
                 qPrintable(QString::number(stored[i][0].toDouble())));
    const double total = prices.at(0) + prices.at(1);
    QVERIFY(qAbs(Operator::Value(QStringLiteral("SELECT MHT FROM BE WHERE CODE=%1").arg(code)).toDouble() -
                 total) < 0.005);
    QVERIFY(qAbs(w->Data->BE->FieldByName(QStringLiteral("MHT"))->AsFloat() - total) < 0.005);
}

void TestPurchaseWindows::debtBoxFollowsTheUsersRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a user holding right 708") << "Paul (magasin)" << false;
    QTest::newRow("a user without it") << "Marie (magasin)" << true;
    QTest::newRow("the administrator") << "Administrateur" << true;
}

// Right 708 keeps the receipt's "BL - Facture" box from the user who holds it; the administrator
// always has it.
void TestPurchaseWindows::debtBoxFollowsTheUsersRight()
{
    QFETCH(QString, user);
    QFETCH(bool, shown);
    QVERIFY(Operator::ChangeUser(user, user == QLatin1String("Administrateur") ? QString()
                                                                               : QStringLiteral("MAG")));
    auto *w = PurchaseSteps::Open<TBE>(QStringLiteral("Bon d'entrée"), QStringLiteral("TBE"));
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QVERIFY(w->eDette);
    QVERIFY2(w->Pages->currentIndex() == 1, qPrintable(Shown()));
    QCOMPARE(!w->eDette->isHidden(), shown);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    Operator::ClearMessages();
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
}

OPERATOR_TEST_MAIN(TestPurchaseWindows)
#include "tst_purchase_windows.moc"
