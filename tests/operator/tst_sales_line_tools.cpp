#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/services/ProductCard.h"
#include "documents/lineentry/RowDropDown.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/DocumentPages.h"
#include "sales/documents/KitBL.h"
#include "sales/documents/LineEntryTools.h"
#include "sales/documents/SalesEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

// The tools around the line entry of delivery notes and invoices as the operator uses them,
// from the ribbon's "Bon de livraison" and "Factures": the tariff list (F3) and "Appliquer ce
// prix", the search by barcode chosen under "...", F10 walking a note, F2 opening a new product
// card, and the composition of a kit line ("Nomenclature") typed by keys. The folder is read
// back after each step.
class TestSalesLineTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tariffListPricesTheLine_data();
    void tariffListPricesTheLine();
    void barcodeSearch_data();
    void barcodeSearch();
    void f10WalksTheNote();
    void f2OpensANewProductCard();
    void compositionTypedByKeys_data();
    void compositionTypedByKeys();
    void componentListDropsUnderTheRow();
    void newComponentRowWalkedByArrows_data();
    void newComponentRowWalkedByArrows();
    void lastComponentKept();
};

namespace
{

// The kit of the fixture, its invoice and the invoice's kit line.
const int Kit = 940, Service = 941, Syrup = 942, KitInvoice = 9800, KitInvoiceNumber = 900;

using SalesSteps::Editor;

TLineEntryTools *Tools()
{
    return Editor() ? Editor()->findChild<TLineEntryTools *>(QStringLiteral("LineEntryTools")) : nullptr;
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

int DocumentCode()
{
    return Editor()->Frame()->DocumentKey().toInt();
}

// The document's lines as "product:quantity@price".
QStringList Lines(int Code)
{
    QStringList out;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral(
                 "SELECT PRODUIT, QTE, PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT NOT IN (0, 2147483647) "
                 "ORDER BY NAUTO")
                 .arg(Code)))
        out << QStringLiteral("%1:%2@%3").arg(r[0].toInt()).arg(r[1].toDouble()).arg(r[2].toDouble());
    return out;
}

// The composition of the kit line as "product:quantity".
QString Composition(int Bl, int Nauto)
{
    QStringList out;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral("SELECT PRODUIT, QTE FROM KITBL WHERE BL=%1 AND NAUTO=%2 AND NL<>2147483647 AND "
                            "PRODUIT<>2147483647 ORDER BY NL")
                 .arg(Bl)
                 .arg(Nauto)))
        out << QStringLiteral("%1:%2").arg(r[0].toInt()).arg(r[1].toDouble());
    return out.join(QLatin1Char(' '));
}

void OpenEditor(bool Invoice)
{
    SalesSteps::OpenSalesWindow(Invoice ? QStringLiteral("Factures") : QStringLiteral("Bon de livraison"),
                                Invoice ? QStringLiteral("TFactureF") : QStringLiteral("TBLF"));
}

// Ctrl + keypad "+", Enter on the number, the customer by code, F4: the new-product row.
void NewDocument(bool Invoice, const QString &Customer)
{
    OpenEditor(Invoice);
    if (QTest::currentTestFailed())
        return;
    SalesSteps::BeginDocument(Customer);
    if (QTest::currentTestFailed())
        return;
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Editor()->rxRef));
}

// The document of that number shown: typed into the number edit, then Enter.
void ShowNumber(int Number)
{
    SalesSteps::TypeNumber(Editor()->eCODE, Number);
    QCOMPARE(Editor()->Frame()->Header->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), Number);
}

// The search of the entry row chosen under "..." (Caption: "Réf.", "Code à barres").
bool ChooseSearch(const QString &Caption)
{
    // The menu drops down under the button while it is pressed: the item is picked once it shows.
    auto picked = std::make_shared<bool>(false);
    auto tries = std::make_shared<int>(0);
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [picked, tries, attempt, Caption] {
        if (QApplication::activePopupWidget())
            *picked = Operator::PickMenuItem(Caption);
        else if (++*tries < 80)
            QTimer::singleShot(25, *attempt);
    };
    QTimer::singleShot(0, *attempt);
    Operator::Click(Tools()->btnRecherche);
    Operator::Settle(50);
    *attempt = nullptr;
    return *picked;
}

// The kit invoice shown, its kit line current and its "Nomenclature" page open.
TFKIT *KitPage()
{
    OpenEditor(true);
    if (QTest::currentTestFailed())
        return nullptr;
    if (Editor()->Frame()->Header->FieldByName(QStringLiteral("CODE"))->AsInteger() != KitInvoice)
        ShowNumber(KitInvoiceNumber);
    if (QTest::currentTestFailed())
        return nullptr;
    TSalesEditor *w = Editor();
    int page = -1;
    for (int i = 0; i < w->Corps->count(); ++i)
        if (w->Corps->tabText(i) == QLatin1String("Nomenclature"))
            page = i;
    if (page < 0)
        return nullptr;
    if (w->Corps->currentIndex() != 0)
        Operator::ShowTab(w->Corps, w->Corps->tabText(0));
    // The plain line has no composition; the kit line opens it.
    if (!Operator::ClickRow(w->LineGrid, QStringLiteral("NAUTO"), 2, 1))
        return nullptr;
    if (!w->Corps->isTabVisible(page) || w->Corps->isTabEnabled(page))
        return nullptr;
    if (!Operator::ClickRow(w->LineGrid, QStringLiteral("NAUTO"), 1, 1) || !w->Corps->isTabEnabled(page))
        return nullptr;
    if (!Operator::ShowTab(w->Corps, QStringLiteral("Nomenclature")))
        return nullptr;
    Operator::Settle(100);
    return w->findChild<TFKIT *>(QStringLiteral("Nomenclature"));
}

} // namespace

void TestSalesLineTools::initTestCase()
{
    // Tariff 2 prices COCA33 at 12,50 excluding tax; CL0003 is on a fixed price grid. Kit 940
    // with recipes 1 (2 COCA33, 1 ORANGINA) and 2 (3 BIERE25), a service, a syrup, and invoice
    // 900 of CL0002 with the kit (recipe 1) on line 1 and a plain COCA33 on line 2.
    for (const QString &sql :
         {QStringLiteral("UPDATE TPRIX SET NATURE=1 WHERE CODE=2"),
          QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (4, 2, 1, 12.5)"),
          QStringLiteral("UPDATE CLIENTS SET GRILLE=1 WHERE CODE=1003"),
          QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                         "VALUES (%1, 'KIT-01', 'Coffret café', 4, 20, 0, 1, 0, 1, 1)")
              .arg(Kit),
          QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                         "VALUES (%1, 'SRV-01', 'Installation', 0, 20, 0, 1, 0, 1, 1)")
              .arg(Service),
          QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (%1, 1, 'Classique')")
              .arg(Kit),
          QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (%1, 2, 'Thé')").arg(Kit),
          QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, 1, 1, 4, 2)")
              .arg(Kit),
          QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, 1, 2, 5, 1)")
              .arg(Kit),
          QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, 2, 1, 6, 3)")
              .arg(Kit),
          QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, PRIX) "
                         "VALUES (%1, 'SIROP', 'Sirop de grenadine', 1, 10, 2)")
              .arg(Syrup),
          QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                         "VALUES (%1, %2, 10, 7, 1002, 1, CURRENT_DATE)")
              .arg(KitInvoice)
              .arg(KitInvoiceNumber),
          QStringLiteral(
              "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, NOMENCLATURE, QTE, MQX, PUHT, MPRIX, TVA) "
              "VALUES (%1, 1, 1, %2, 1, 2, 1, 100, 1, 20)")
              .arg(KitInvoice)
              .arg(Kit),
          QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                         "VALUES (%1, 2, 2, 4, 1, 1, 10, 1, 10)")
              .arg(KitInvoice)})
        QVERIFY2(Operator::Exec(sql), qPrintable(sql));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::ClearMessages();
}

void TestSalesLineTools::tariffListPricesTheLine_data()
{
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<bool>("ttc");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("shown"); // the price edit after "Appliquer ce prix"
    QTest::addColumn<double>("stored"); // PUHT of the line; < 0: the price is not taken
    QTest::newRow("note, excluding tax") << false << false << "CL0001"
                                         << "12,50" << 12.5;
    QTest::newRow("note, with tax") << false << true << "CL0001"
                                    << "13,75" << 12.5;
    QTest::newRow("invoice, excluding tax") << true << false << "CL0001"
                                            << "12,50" << 12.5;
    // A customer on a fixed price grid keeps the proposed price.
    QTest::newRow("customer on a grid") << false << false << "CL0003"
                                        << "" << -1.0;
}

// F3 on the entry row shows the tariffs of the product searched; "Appliquer ce prix" puts the
// chosen one into the price edit (including tax when prices are typed so) and shows the products
// again; the line is written with the tariff's price.
void TestSalesLineTools::tariffListPricesTheLine()
{
    QFETCH(bool, invoice);
    QFETCH(bool, ttc);
    QFETCH(QString, customer);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    OpenEditor(invoice);
    TSalesEditor *w = Editor();
    if (w->TTCHT->isChecked() != ttc) {
        Operator::Click(w->TTCHT);
        Operator::Settle(50);
    }
    QCOMPARE(w->TTCHT->isChecked(), ttc);
    NewDocument(invoice, customer);
    if (QTest::currentTestFailed())
        return;
    TLineEntryTools *t = Tools();
    QVERIFY(t);
    Operator::Type(QStringLiteral("COCA"));
    Operator::Key(Qt::Key_F3);
    Operator::Settle(50);
    QCOMPARE(t->ProductPages->currentIndex(), 1);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    QVERIFY(Operator::ClickRow(t->PricesGrid, QStringLiteral("TARIF"), 2));
    QCOMPARE(t->Prix->FieldByName(QStringLiteral("HT"))->AsFloat(), 12.5);
    QCOMPARE(t->Prix->FieldByName(QStringLiteral("TTC"))->AsFloat(), 13.75);
    Operator::Click(t->Appliquer);
    Operator::Settle(50);
    if (stored >= 0) {
        QCOMPARE(w->PUEdit->text(), shown);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    } else {
        QVERIFY(w->PUEdit->text() != QStringLiteral("12,50"));
    }
    // Applied, the products are shown again (the list was this product's); else F3 goes back.
    if (stored < 0) {
        Operator::Key(Qt::Key_F3);
        Operator::Settle(50);
    }
    QCOMPARE(t->ProductPages->currentIndex(), 0);
    if (stored >= 0) {
        SalesSteps::TypeOver(w->QteEdit, QStringLiteral("3"));
        QVERIFY(Operator::FocusOn(w->PUEdit));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(Lines(DocumentCode()), QStringList{QStringLiteral("4:3@%1").arg(stored)});
    }
    // The line left half typed is dropped with Esc; back to the prices excluding tax.
    if (stored < 0) {
        QVERIFY(Operator::FocusOn(w->rxRef));
        Operator::Key(Qt::Key_Escape);
        SalesSteps::AbandonNew();
    }
    if (w->TTCHT->isChecked()) {
        Operator::Click(w->TTCHT);
        Operator::Settle(50);
    }
}

void TestSalesLineTools::barcodeSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // the reference chosen, empty: none
    QTest::newRow("known code") << "3760123450058"
                                << "ORANGINA";
    QTest::newRow("unknown code") << "000111"
                                  << "";
}

// "Code à barres" chosen under "...": the code typed on the entry row and Enter chooses its
// product and goes on to the quantity; an unknown code is said and the keys stay. The choice
// stays with the editor until "Réf." is chosen again.
void TestSalesLineTools::barcodeSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    OpenEditor(false);
    QVERIFY(ChooseSearch(QStringLiteral("Code à barres")));
    QCOMPARE(Tools()->CurrentIndex(), int(TLineEntryTools::ByBarcode));
    NewDocument(false, QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    Operator::ClearMessages();
    Operator::Enter(typed);
    Operator::Settle(50);
    TSalesEditor *w = Editor();
    if (chosen.isEmpty()) {
        QCOMPARE(Operator::Messages(),
                 QStringList{QStringLiteral(
                     "Le code à barres que vous recherchez ne figure pas dans la liste des articles")});
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    } else {
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(w->rxRef->text(), chosen);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    }
    // Another document keeps the choice.
    Operator::Key(Qt::Key_Escape);
    SalesSteps::AbandonNew();
    QCOMPARE(Tools()->CurrentIndex(), int(TLineEntryTools::ByBarcode));
    QVERIFY(ChooseSearch(QStringLiteral("Réf.")));
    QCOMPARE(Tools()->CurrentIndex(), int(TLineEntryTools::ByRef));
}

// F10 walks a new note: from the number to the customer, from the header to "Déstocker depuis"
// and on to the entry row, from the price (the line written) to the removal, and from the
// removal (the note kept) to a new note's customer.
void TestSalesLineTools::f10WalksTheNote()
{
    OpenEditor(false);
    auto *w = Editor();
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eCODE));
    Operator::Key(Qt::Key_F10);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxClient));
    Operator::Enter(QStringLiteral("CL0002"));
    Operator::Settle(50);
    auto *h = w->findChild<TDocumentHeaderWidgets *>();
    QVERIFY(h);
    // From the customer's fields F10 stops at the depot the goods leave, then goes to the lines.
    QVERIFY(Operator::FocusOn(h->BCN));
    Operator::Key(Qt::Key_F10);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->findChild<QComboBox *>(QStringLiteral("eLieu"))));
    Operator::Key(Qt::Key_F10);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Enter(QStringLiteral("2"));
    Operator::Type(QStringLiteral("40"));
    // F10 in the price: the line goes in, the removal comes next.
    Operator::Key(Qt::Key_F10);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int first = DocumentCode();
    QCOMPARE(Lines(first), QStringList{QStringLiteral("5:2@40")});
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(h->Chauffeur));
    Operator::Type(QStringLiteral("Samir"));
    // F10 in the removal: the note is kept and a new one begins.
    Operator::Key(Qt::Key_F10);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->Frame()->Header->State(), dsInsert);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxClient));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CHAUFFEUR FROM BL WHERE CODE=%1").arg(first)).toString(),
             QStringLiteral("Samir"));
    SalesSteps::AbandonNew();
}

// F2 on the entry row opens the product card on a new product, its code first (the company
// codes its products by hand).
void TestSalesLineTools::f2OpensANewProductCard()
{
    NewDocument(false, QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Tools()->NewProduct->isEnabled());
    Operator::Type(QStringLiteral("NOUVEAU"));
    Operator::Key(Qt::Key_F2);
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMonProduit")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    auto *card = qobject_cast<IProductCard *>(Operator::ActiveWindow());
    QVERIFY(card);
    QCOMPARE(card->Produits()->State(), dsInsert);
    QCOMPARE(Operator::Focus(), card->CodeArt());
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(100);
    QVERIFY(Operator::ClickButton(QStringLiteral("Ferme cette fenêtre")));
    Operator::Settle(100);
}

void TestSalesLineTools::compositionTypedByKeys_data()
{
    QTest::addColumn<int>("row");     // the component typed on: a product code, or 0 for the new row
    QTest::addColumn<QString>("ref"); // the reference searched on the new row
    QTest::addColumn<QString>("qty");
    QTest::addColumn<int>("answer");    // to "Le produit inséré existe déja..."
    QTest::addColumn<QString>("after"); // the composition stored afterwards, empty: unchanged
    QTest::addColumn<QString>("refusal");
    QTest::newRow("quantity changed") << 4 << ""
                                      << "3" << 0 << "4:3 5:1"
                                      << "";
    QTest::newRow("zero confirms nothing") << 4 << ""
                                           << "0" << 0 << ""
                                           << "";
    QTest::newRow("new component") << 0 << "BIERE25"
                                   << "4" << 0 << "4:3 5:1 6:4"
                                   << "";
    QTest::newRow("present again, updated") << 0 << "COCA33"
                                            << "5" << 6 << "4:5 5:1 6:4"
                                            << "";
    QTest::newRow("present again, declined") << 0 << "COCA33"
                                             << "6" << 7 << ""
                                             << "";
    QTest::newRow("a service is no component") << 0 << "SRV-01"
                                               << "1" << 0 << ""
                                               << "Option non implémentée Impossible d'insérer";
}

// The kit line's "Nomenclature": a component's quantity typed over it, or a component searched
// on the new row and its quantity typed; one already present is asked about; a service is
// refused.
void TestSalesLineTools::compositionTypedByKeys()
{
    QFETCH(int, row);
    QFETCH(QString, ref);
    QFETCH(QString, qty);
    QFETCH(int, answer);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    TFKIT *kit = KitPage();
    QVERIFY(kit);
    QCOMPARE(kit->Document(), KitInvoice);
    QCOMPARE(kit->Line(), 1);
    const QString before = Composition(KitInvoice, 1);
    Operator::ClearMessages();
    if (answer)
        Operator::Answer(QStringLiteral("existe"), answer);
    if (!row) {
        QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), 2147483647, 0));
        QVERIFY(kit->rxRef_->isVisible());
        QVERIFY(Operator::FocusOn(kit->rxRef_));
        Operator::Type(ref);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(kit->QteKit));
    } else {
        QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), row, 0));
        QVERIFY(!kit->rxRef_->isVisible());
        QVERIFY(kit->Minus->isVisible());
        SalesSteps::TypeOver(kit->QteKit, qty);
    }
    if (!row)
        Operator::Type(qty);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QStringList expected;
    if (answer)
        expected << Operator::Messages().value(0);
    if (!refusal.isEmpty())
        expected << refusal;
    QCOMPARE(Operator::Messages(), expected);
    if (answer)
        QVERIFY2(expected.first().contains(QStringLiteral("existe")), qPrintable(Shown()));
    QCOMPARE(Composition(KitInvoice, 1), after.isEmpty() ? before : after);
}

// The new-component row's edits walked with the arrows: Right at the end of the reference, of
// the designation and of the quantity goes on round the row; Left at the start of the
// designation and of the quantity goes back.
void TestSalesLineTools::newComponentRowWalkedByArrows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("to");
    QTest::newRow("reference, right") << "rxRef_" << true << "rxD_";
    QTest::newRow("designation, right") << "rxD_" << true << "QteKit";
    QTest::newRow("quantity, right") << "QteKit" << true << "rxRef_";
    QTest::newRow("designation, left") << "rxD_" << false << "rxRef_";
    QTest::newRow("quantity, left") << "QteKit" << false << "rxD_";
}

void TestSalesLineTools::newComponentRowWalkedByArrows()
{
    QFETCH(QString, from);
    QFETCH(bool, right);
    QFETCH(QString, to);
    TFKIT *kit = KitPage();
    QVERIFY(kit);
    QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), 2147483647, 0));
    const QHash<QString, QWidget *> edits{{QStringLiteral("rxRef_"), kit->rxRef_},
                                          {QStringLiteral("rxD_"), kit->rxD_},
                                          {QStringLiteral("QteKit"), kit->QteKit}};
    QVERIFY(kit->rxRef_->isVisible());
    QVERIFY(Operator::FocusOn(edits.value(from)));
    Operator::Key(right ? Qt::Key_End : Qt::Key_Home);
    Operator::Key(right ? Qt::Key_Right : Qt::Key_Left);
    QTRY_COMPARE(Operator::Focus(), edits.value(to));
}

// The products drop down under the new-component row while a search edit is typed in, leave the
// focus in it, hide with Esc; a click on one chooses it and goes on to its quantity.
void TestSalesLineTools::componentListDropsUnderTheRow()
{
    TFKIT *kit = KitPage();
    QVERIFY(kit);
    QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), 2147483647, 0));
    TRowDropDown *list = kit->dbProd;
    QVERIFY(!list->isVisible());
    QVERIFY(kit->kitGrid->viewport()->isAncestorOf(kit->rxRef_));
    const QRect row(kit->rxRef_->mapToGlobal(QPoint(0, 0)), kit->rxRef_->size());

    QVERIFY(Operator::FocusOn(kit->rxRef_));
    Operator::Type(QStringLiteral("O"));
    QVERIFY(Operator::WaitFor([list] { return list->isVisible(); }, 2000));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(kit->rxRef_));
    const QRect dropped(list->mapToGlobal(QPoint(0, 0)), list->size());
    QVERIFY(dropped.top() > row.bottom() || dropped.bottom() < row.top());
    Operator::Key(Qt::Key_Escape);
    QVERIFY(Operator::WaitFor([list] { return !list->isVisible(); }, 2000));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(kit->QteKit));

    QVERIFY(Operator::FocusOn(kit->rxD_));
    Operator::Type(QStringLiteral("Sir"));
    QVERIFY(Operator::WaitFor([list] { return list->isVisible(); }, 2000));
    QVERIFY(Operator::ClickRow(list, QStringLiteral("CODE"), Syrup));
    QCOMPARE(kit->rxRef_->text(), QStringLiteral("SIROP"));
    // The list was a window of its own: the activation comes back to the main window.
    Operator::MainWindowActive();
    const bool moved = Operator::WaitFor([kit] { return Operator::Focus() == kit->QteKit; }, 2000);
    QVERIFY2(moved, qPrintable(Operator::FocusName()));
    QVERIFY(!list->isVisible());
    Operator::Enter(QStringLiteral("2"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY2(Composition(KitInvoice, 1).endsWith(QStringLiteral(" %1:2").arg(Syrup)),
             qPrintable(Composition(KitInvoice, 1)));
}

// "Supprime cette ligne" takes a component away after its question; the last component stays
// while the company allows no empty composition, and goes once it does.
void TestSalesLineTools::lastComponentKept()
{
    TFKIT *kit = KitPage();
    QVERIFY(kit);
    const QStringList parts = Composition(KitInvoice, 1).split(QLatin1Char(' '));
    QVERIFY(parts.size() > 1);
    for (int i = parts.size() - 1; i >= 0; --i) {
        const int product = parts[i].section(QLatin1Char(':'), 0, 0).toInt();
        Operator::ClearMessages();
        Operator::Answer(QStringLiteral("supprimer"), 6);
        QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), product, 0));
        QVERIFY(kit->Minus->isVisible());
        Operator::Click(kit->Minus);
        Operator::Settle(100);
        QCOMPARE(Composition(KitInvoice, 1), parts.mid(0, i ? i : 1).join(QLatin1Char(' ')));
        if (!i)
            QVERIFY2(Operator::Messages()
                         .value(Operator::Messages().size() - 1)
                         .startsWith(QStringLiteral("Impossible de supprimer cette ligne.")),
                     qPrintable(Shown()));
    }

    // Empty compositions allowed: the last component goes as well.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=1")));
    const auto forbidAgain =
        qScopeGuard([] { Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET NULL_FORMULAS=0")); });
    const int last = parts.first().section(QLatin1Char(':'), 0, 0).toInt();
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("supprimer"), 6);
    QVERIFY(Operator::ClickRow(kit->kitGrid, QStringLiteral("PRODUIT"), last, 0));
    Operator::Click(kit->Minus);
    Operator::Settle(100);
    QCOMPARE(Composition(KitInvoice, 1), QString());
    QCOMPARE(Operator::Messages().size(), 1);
}

OPERATOR_TEST_MAIN(TestSalesLineTools)
#include "tst_sales_line_tools.moc"
