#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/Recherche.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/GridRowEditor.h"
#include "platform/Registry.h"
#include "components/qoExDBEdit.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/KITBE.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The receipt window's own tools, from the ribbon's "Bon d'entrée": what the reference search
// looks for (kept for the purchase invoices too), the product's charges and the filter on one
// product's lines; an expense typed over its row and spread; the administrator's renumbering
// and the deletion; a kit broken down and its components typed; the printed mark of the list; a
// product managed by lots spread over three lots by the lot assistant; what is owed to the
// supplier and his box as lines come and go. The folder is read back after each step.
class TestReceiptWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void searchChoiceFilterAndCharges();
    void expenseTypedAndSpread();
    void renumberedThenDeleted();
    void kitBrokenDownByKeys();
    void kitComponentsTypedAhead();
    void printedMarkInTheList();
    void lotsSpreadByTheAssistant();
    void debtAndSupplierFollowTheLines();
};

namespace
{

constexpr int Coca = 4;     // "COCA33"
constexpr int Orangina = 5; // "ORANGINA", 3760123450058
constexpr int Beer = 6;     // "BIERE25", 3760123450065
constexpr int Kit = 20;     // a kit of the fixture: one Coca-Cola, two Orangina
constexpr int Lemonade = 22;

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

int ReceiptOf(TBE *w)
{
    return w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

// "..." beside the line tools drops down what the reference search looks for; Item picked.
bool SearchBy(TBE *w, const QString &Item)
{
    bool picked = false;
    QTimer::singleShot(0, w, [&picked, Item] { picked = Operator::PickMenuItem(Item); });
    Operator::Click(w->btnRecherche);
    Operator::Settle(50);
    return picked;
}

// Dark pixels of Area in Image (the grid's own lines are light).
int Inked(const QImage &Image, const QRect &Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (qGray(Image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

void TestReceiptWindows::initTestCase()
{
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, RECEP, LIV, MPRIXLIV, MPRIXRECEP, "
                       "UTIC, TIC, LOT) "
                       "VALUES (%1, 'COFFRET', 'Coffret boissons', 4, 20, 1, 1, 1, 1, 1, 0, 0)")
            .arg(Kit)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM) VALUES (%1, 1)").arg(Kit)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, 1, 1, %2, 1)")
            .arg(Kit)
            .arg(Coca)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, 1, 2, %2, 2)")
            .arg(Kit)
            .arg(Orangina)));
    // a product bought by itself, put in a kit by hand
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) "
                                          "VALUES (%1, 'LIMONADE', 'Limonade 1 l', 1, 10)")
                               .arg(Lemonade)));
    QVERIFY(Operator::SignIn());
    Operator::PrintToFiles();
    QVERIFY(Operator::MainWindowActive());
}

// The search by original reference, then by barcode (typed whole, looked up on Enter, an unknown
// one declined); the product's charges taken by new lines once the receipt asks for them, a
// choice that stays once it has lines; the lines of one product only, offered under the product
// list; the purchase invoices take the search chosen here.
void TestReceiptWindows::searchChoiceFilterAndCharges()
{
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE PRODUITS SET REF_O='OR-ORIG', AUTRES=2.5 WHERE CODE=%1").arg(Orangina)));
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(w->xCharges->isEnabled());
    Operator::Click(w->xCharges);
    QVERIFY(w->xCharges->isChecked());
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);

    QVERIFY(SearchBy(w, QStringLiteral("Réf. d'origine")));
    QCOMPARE(w->rxREF->Field(), QStringLiteral("REF_O"));
    QCOMPARE(w->GrilleBE->Columns()[0]->FieldName(), QStringLiteral("REF_O"));
    QCOMPARE(Registry::readValue(QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/BE"), QStringLiteral("Index")),
             QStringLiteral("1"));
    QVERIFY2(Operator::WaitFor([w] { return Operator::Focus() == static_cast<QWidget *>(w->rxREF); }, 2000),
             qPrintable(Operator::FocusName()));
    Operator::Type(QStringLiteral("OR-OR"));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), Orangina);
    QCOMPARE(w->rxAutres->text(), QStringLiteral("2,5"));
    Operator::Key(Qt::Key_Escape);

    QVERIFY(SearchBy(w, QStringLiteral("Code à barres")));
    QVERIFY(w->rxREF->Field().isEmpty());
    QVERIFY(Operator::FocusOn(w->rxREF));
    Operator::ClearMessages();
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("3760123450058"), QStringLiteral("4"),
                            QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int receipt = ReceiptOf(w);
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT QTE, PUHT, AUTRES FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2")
                           .arg(receipt)
                           .arg(Orangina)),
        (QList<QVariantList>{{4.0, 2.0, 2.5}}));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CHARGES FROM BE WHERE CODE=%1").arg(receipt)).toInt(), 1);
    QVERIFY(!w->xCharges->isEnabled());

    // An unknown barcode, not created: nothing positioned, the search kept.
    Operator::Answer(QStringLiteral("ne figure pas dans la liste des articles"), 7);
    Operator::Enter(QStringLiteral("999"));
    Operator::Settle(50);
    QVERIFY2(Shown().contains(
                 QStringLiteral("Le code à barres que vous recherchez ne figure pas dans la liste des "
                                "articles")),
             qPrintable(Shown()));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxREF));
    Operator::Key(Qt::Key_Escape);

    Operator::ClearMessages();
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("3760123450065"), QStringLiteral("1"),
                            QStringLiteral("3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->Data->DetailsBE->RecordCount(), 3);

    // The product looked for by its name, then the box under its list: its lines only, the list
    // left open; a second click shows them all again.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxREF));
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxD));
    Operator::Type(QStringLiteral("Oran"));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), Orangina);
    QVERIFY(w->Row->ProductsShown());
    QCOMPARE(w->qoFilter->window(), w->dbProd->window());
    QVERIFY(w->qoFilter->isVisible());
    Operator::Click(w->qoFilter);
    QVERIFY(w->qoFilter->isChecked());
    QCOMPARE(w->Data->DetailsBE->RecordCount(), 2); // its line and the insert line
    QVERIFY(w->Data->IsPlaceholderLine());
    QVERIFY(w->Row->ProductsShown());
    QCOMPARE(w->qoFilter->window()->focusWidget(), static_cast<QWidget *>(w->qoFilter));
    Operator::Click(w->qoFilter);
    QVERIFY(!w->qoFilter->isChecked());
    QCOMPARE(w->Data->DetailsBE->RecordCount(), 3);
    // Back in the search, Esc closes the list; so does leaving the searches for the quantity.
    QVERIFY(Operator::FocusOn(w->rxD));
    Operator::Key(Qt::Key_Escape);
    QVERIFY(!w->Row->ProductsShown());
    QVERIFY(Operator::FocusOn(w->rxD));
    Operator::Type(QStringLiteral("O"));
    QVERIFY(w->Row->ProductsShown());
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    QVERIFY(!w->Row->ProductsShown());
    Operator::Key(Qt::Key_Escape);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // The purchase invoices search as the receipts do; the reference again for the steps after.
    auto *invoice = PurchaseSteps::Open<TFactureAchatF>(QStringLiteral("Facture d'achat"),
                                                        QStringLiteral("TFactureAchatF"));
    QVERIFY(invoice);
    QCOMPARE(invoice->SearchField(), 2);
    QVERIFY(invoice->IndexMenu->actions().at(2)->isChecked());
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QVERIFY(SearchBy(invoice, QStringLiteral("Réf.")));
    QCOMPARE(invoice->rxREF->Field(), QStringLiteral("REF"));
    Operator::Key(Qt::Key_Escape);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // Both windows closed: the receipts opened again search by reference.
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    QVERIFY(PurchaseSteps::Open<TBE>(QStringLiteral("Bon d'entrée"), QStringLiteral("TBE")));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(50);
    QVERIFY(!Operator::MainWindow()->FindTab(QStringLiteral("TBE")));
}

// "Charges liées": an expense named, its spreading chosen and its amount typed over its
// row, then spread by quantity over lines of 10 and 30 units.
void TestReceiptWindows::expenseTypedAndSpread()
{
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("BIERE"), QStringLiteral("10"), QStringLiteral("2"));
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COCA"), QStringLiteral("30"), QStringLiteral("2"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int receipt = ReceiptOf(w);

    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Charges liées")));
    auto *expenseGrid = w->tbCharges->findChild<TProGrid *>(QStringLiteral("GDepenses"));
    QVERIFY(expenseGrid);
    TGridRowEditor *expenses = expenseGrid->findChild<TGridRowEditor *>();
    QVERIFY(expenses);
    Operator::Click(expenses->Add);
    Operator::Settle(50);
    QVERIFY(Operator::FocusOn(expenses->Editor(QStringLiteral("LIBELLE"))));
    Operator::Enter(QStringLiteral("Transport"));
    auto *kind = expenses->Editor(QStringLiteral("VENTILATION"));
    QVERIFY(kind);
    QVERIFY(Operator::FocusOn(kind));
    // the list's items start alike: the operator types until the second is the only one left,
    // Enter takes it, Enter again goes on to the amount
    Operator::Type(QStringLiteral("au prorata des q"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(w->Data->Depenses->FieldByName(QStringLiteral("VENTILATION"))->AsInteger(), 1);
    QCOMPARE(Operator::Focus(), kind);
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::FocusOn(expenses->Editor(QStringLiteral("MONTANT"))));
    Operator::Enter(QStringLiteral("80"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT LIBELLE, VENTILATION, MONTANT FROM DEPENSES WHERE DOCUMENT=%1")
                           .arg(receipt)),
        (QList<QVariantList>{{QStringLiteral("Transport"), 1, 80.0}}));
    QCOMPARE(w->Data->Depenses->FieldByName(QStringLiteral("eVentilation"))->AsString(),
             QStringLiteral("au prorata des quantités"));

    const QString cost = QStringLiteral("SELECT CMUP FROM PRODUITS WHERE REF='COCA33'");
    const double costBefore = Operator::Value(cost).toDouble();
    Operator::Click(w->findChild<QToolButton *>(QStringLiteral("Ventiler")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT MIN(CHARGES), MAX(CHARGES) FROM DETAILSBR WHERE NBON=%1 AND "
                                      "PRODUIT<>2147483647")
                           .arg(receipt)),
        (QList<QVariantList>{{2.0, 2.0}}));
    // the spread costs raised the product's average cost: the product list shows the new one
    const double costAfter = Operator::Value(cost).toDouble();
    QVERIFY2(costAfter > costBefore, qPrintable(QStringLiteral("%1 -> %2").arg(costBefore).arg(costAfter)));
    QVERIFY(w->Data->Produits->Locate(QStringLiteral("REF"), QStringLiteral("COCA33")));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CMUP"))->AsFloat(), costAfter);
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Détails du bon")));
}

// The administrator's "..." beside the number: a new number typed (spaces around it ignored);
// then the receipt deleted with its lines, after the questions.
void TestReceiptWindows::renumberedThenDeleted()
{
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    const int receipt = ReceiptOf(w);
    QVERIFY(receipt != 0);
    Operator::ClearMessages();
    Operator::OnDialog([](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>();
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(QStringLiteral(" 25 "));
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
    Operator::Click(w->btnEdit);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM BE WHERE CODE=%1").arg(receipt)).toInt(), 25);
    QCOMPARE(w->eCODE->text(), QStringLiteral("25"));

    // Non to the window's question keeps it; Oui to both deletes it.
    const auto remove = [](int Answer) {
        Operator::Answer(QStringLiteral("supprimer ce document"), Answer);
        if (Answer == 6) // the bar's own question follows
            Operator::Answer(QStringLiteral("supprimer"), 6);
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
    };
    const QString header = QStringLiteral("SELECT COUNT(*) FROM BE WHERE CODE=%1").arg(receipt);
    const QString lines =
        QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647").arg(receipt);
    remove(7);
    QCOMPARE(Operator::Value(header).toInt(), 1);
    QCOMPARE(Operator::Value(lines).toInt(), 2);
    Operator::ClearMessages();
    remove(6);
    QCOMPARE(Operator::Messages().size(), 2);
    QCOMPARE(Operator::Messages().first(),
             QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?"));
    QCOMPARE(Operator::Value(header).toInt(), 0);
    QCOMPARE(Operator::Value(lines).toInt(), 0);
    QVERIFY(w->Data->IsPlaceholderLine());
}

// A kit received on a line, broken down from the line's own button: declined, then accepted;
// its components typed in the "Kit" tab (Right, Down, Home + Left, Enter), a third one added on
// its insert row, the line's value shared by "Calculer", and back to the lines. The tab taken
// again opens the kit without asking.
void TestReceiptWindows::kitBrokenDownByKeys()
{
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COFFRET"), QStringLiteral("1"), QStringLiteral("300"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int receipt = ReceiptOf(w);
    QStringList tabs;
    for (int i = 0; i < w->Bas->count(); ++i)
        tabs << w->Bas->tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("Détails du bon"), QStringLiteral("Commentaires"),
                                QStringLiteral("Kit"), QStringLiteral("Ecarts")}));
    const QString nomenclature =
        QStringLiteral("SELECT NOMENCLATURE FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2")
            .arg(receipt)
            .arg(Kit);

    // The insert line has no kit: its button hidden, the tab keeps the lines shown.
    QVERIFY(w->Data->IsPlaceholderLine());
    QVERIFY(!w->eKIT->isVisible());
    QVERIFY(!Operator::ShowTab(w->Bas, QStringLiteral("Kit")) || w->Bas->currentIndex() == 0);
    QCOMPARE(w->Bas->currentIndex(), 0);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // A click on the kit's line shows its button.
    QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), Kit, 1));
    QCOMPARE(w->Data->DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Kit);
    QVERIFY(w->eKIT->isVisible());
    // declined: the line stays whole and the lines stay shown
    Operator::Answer(QStringLiteral("désassembler"), 7);
    Operator::Click(w->eKIT);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir désassembler cet article ?")});
    QCOMPARE(Operator::Value(nomenclature).toInt(), 0);
    QCOMPARE(w->Bas->currentIndex(), 0);
    // accepted: the line broken down, its components in the "Kit" tab
    Operator::ClearMessages();
    Operator::Answer(QStringLiteral("désassembler"), 6);
    Operator::Click(w->eKIT);
    Operator::Settle(100);
    QCOMPARE(Operator::Value(nomenclature).toInt(), 1);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir désassembler cet article ?")});
    Operator::ClearMessages();
    QCOMPARE(w->Bas->currentWidget(), w->tbKit);
    QVERIFY(w->Kit);
    QCOMPARE(w->Kit->eRef->text(), QStringLiteral("COFFRET"));
    QCOMPARE(w->Kit->Data->kitBE->RecordCount(), 3); // the composition's rows, then the insert row
    QVERIFY(
        Operator::WaitFor([w] { return Operator::Focus() == static_cast<QWidget *>(w->Kit->QteKit); }, 2000));
    const auto retype = [](QLineEdit *Edit, const QString &Text) {
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Edit));
        Edit->selectAll();
        Operator::Type(Text);
    };
    // The Coca-Cola at 100 (Down goes on to the Orangina's price), the Orangina 2 at 50 (Enter:
    // the insert row).
    retype(w->Kit->QteKit, QStringLiteral("1"));
    Operator::Key(Qt::Key_Right);
    retype(w->Kit->PrixKIT, QStringLiteral("100"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    QCOMPARE(w->Kit->Data->kitBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Orangina);
    retype(w->Kit->PrixKIT, QStringLiteral("50"));
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    retype(w->Kit->QteKit, QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->Kit->PrixKIT));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    // A third component, free, typed on the insert row.
    QVERIFY(
        Operator::WaitFor([w] { return Operator::Focus() == static_cast<QWidget *>(w->Kit->rxRef_); }, 2000));
    Operator::Enter(QStringLiteral("BIERE"));
    retype(w->Kit->QteKit, QStringLiteral("1"));
    Operator::Key(Qt::Key_Return);
    retype(w->Kit->PrixKIT, QStringLiteral("0"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=%1").arg(receipt)).toInt(),
             3);
    Operator::Click(w->Kit->Button3);
    Operator::Settle(50);
    const QString component =
        QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=%1 AND PRODUIT=%2").arg(receipt);
    QCOMPARE(Operator::Value(component.arg(Coca)).toDouble(), 150.0);
    QCOMPARE(Operator::Value(component.arg(Orangina)).toDouble(), 75.0);
    QCOMPARE(Operator::Value(component.arg(Beer)).toDouble(), 0.0);
    // "Revenir au bon": the lines again, the line's quantity focused.
    Operator::Click(w->Kit->Revenir);
    Operator::Settle(50);
    QCOMPARE(w->Bas->currentIndex(), 0);
    QVERIFY(Operator::WaitFor([w] { return Operator::Focus() == static_cast<QWidget *>(w->QteEdit); }, 2000));

    // A line already broken down opens its kit from the tab without asking again.
    QVERIFY(Operator::ShowTab(w->Bas, QStringLiteral("Kit")));
    QCOMPARE(w->Bas->currentWidget(), w->tbKit);
    QCOMPARE(w->Kit->Data->kitBE->RecordCount(), 4);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // A component goes by the row's "Supprime cette ligne", the line deletion of every editor:
    // Non keeps it, Oui deletes it.
    const QString components = QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=%1").arg(receipt);
    QVERIFY(Operator::ClickRow(w->Kit->kitGrid, QStringLiteral("PRODUIT"), Beer, 1));
    QVERIFY(w->Kit->MinusKit->isVisible());
    Operator::Answer(QStringLiteral("supprimer cette ligne"), 7);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), w->Kit->kitGrid));
    Operator::Settle(50);
    QCOMPARE(Operator::Value(components).toInt(), 3);
    QVERIFY(Operator::ClickRow(w->Kit->kitGrid, QStringLiteral("PRODUIT"), Beer, 1));
    Operator::Answer(QStringLiteral("supprimer cette ligne"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), w->Kit->kitGrid));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(),
             (QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?"),
                          QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne?")}));
    Operator::ClearMessages();
    QCOMPARE(Operator::Value(components).toInt(), 2);
    QVERIFY(Operator::Rows(component.arg(Beer)).isEmpty());
    Operator::Click(w->Kit->Revenir);
    Operator::Settle(50);
}

// The kit's components typed in one run, faster than the tab writes them: the two of its
// composition (quantity and price of the first, Enter going on to the second's price), then two
// more on the insert row, each stored as typed, in order; the keys end on the insert row's search.
void TestReceiptWindows::kitComponentsTypedAhead()
{
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COFFRET"), QStringLiteral("1"), QStringLiteral("300"));
    const int receipt = ReceiptOf(w);
    QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), Kit, 1));
    Operator::Answer(QStringLiteral("désassembler"), 6);
    Operator::Click(w->eKIT);
    Operator::Settle(100);
    QVERIFY(
        Operator::WaitFor([w] { return Operator::Focus() == static_cast<QWidget *>(w->Kit->QteKit); }, 2000));
    Operator::ClearMessages();
    QVERIFY(Operator::TypeAhead(QStringLiteral("{Ctrl+A}1\r{Ctrl+A}100\r{Ctrl+A}50\r"
                                               "BIERE\r{Ctrl+A}3\r{Ctrl+A}0\rLIMO\r{Ctrl+A}4\r{Ctrl+A}5\r")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT PRODUIT, QTE, PRIX FROM KITBE WHERE BE=%1 ORDER BY NL").arg(receipt)),
             (QList<QVariantList>{
                 {Coca, 1.0, 100.0}, {Orangina, 2.0, 50.0}, {Beer, 3.0, 0.0}, {Lemonade, 4.0, 5.0}}));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->Kit->rxRef_));
    QCOMPARE(w->Kit->rxRef_->text(), QString());
    Operator::Click(w->Kit->Revenir);
    Operator::Settle(50);
}

// The list's first column: a framed box on every receipt, holding the print mark only on a
// receipt already printed, the selected row too.
void TestReceiptWindows::printedMarkInTheList()
{
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    const int printed = ReceiptOf(w);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BE WHERE PRINTED=1")).toInt(), 0);
    // F11 prints the receipt on screen (its first report).
    Operator::ClearMessages();
    Operator::MainWindowActive();
    const auto chosen = Operator::ChooseReport();
    Operator::Key(Qt::Key_F11);
    Operator::Settle(300);
    QVERIFY(*chosen);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Printed().size(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CODE FROM BE WHERE PRINTED=1")).toInt(), printed);
    // The list (Ctrl+F).
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    Operator::Settle(100);
    QCOMPARE(w->GC->Columns()[0]->FieldName(), QStringLiteral("PRINTED"));
    QVERIFY(w->GC->Columns()[0]->Title()->Caption().trimmed().isEmpty());
    // an unprinted receipt, selected
    TDataSet *list = w->Data->BE;
    QVERIFY(list->RecordCount() >= 2);
    QList<int> codes; // the receipts as the rows show them
    {
        const int at = list->RecNo();
        list->DisableControls();
        for (list->First(); !list->Eof(); list->Next())
            codes << list->FieldByName(QStringLiteral("CODE"))->AsInteger();
        list->MoveBy(at - list->RecNo());
        list->EnableControls();
    }
    const int other = codes.first() == printed ? codes.at(1) : codes.first();
    QVERIFY(Operator::ClickRow(w->GC, QStringLiteral("CODE"), other, 1));
    QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->AsInteger(), other);

    const QImage shot = w->GC->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto ink = [&](int Code) {
        const int row = codes.indexOf(Code);
        const QPoint middle = Operator::CellPoint(w->GC, row, 0);
        const int height = row == list->RecNo() - 1 ? w->GC->CurrentRowHeight() : w->GC->RowHeight();
        const QRect cell(w->GC->ColumnLeft(0) + 1, middle.y() - height / 2 + 1, w->GC->Columns()[0]->Width(),
                         height - 1);
        return Inked(shot, cell.adjusted(1, 1, -1, -1));
    };
    const int blank = ink(other), marked = ink(printed);
    // the frame alone on the unprinted receipt, though it is the selected row
    QVERIFY2(blank > 20 && blank < 100, qPrintable(QString::number(blank)));
    QVERIFY2(marked > blank + 5, qPrintable(QStringLiteral("%1 %2").arg(marked).arg(blank)));
}

// A product managed by lots typed on a new receipt: the lot assistant opens in a tab of its own on
// the lots a supplier delivers (nature 0: not the lot of nature 1); 2, 3 and 5 typed on three of
// them, "Affecter": back on the receipt with 10 to price, one line per lot.
void TestReceiptWindows::lotsSpreadByTheAssistant()
{
    constexpr int Sugar = 21;
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, RECEP, LIV, "
                                      "MPRIXLIV, MPRIXRECEP, UTIC, TIC, LOT) "
                                      "VALUES (%1, 'SUCRE', 'Sucre en morceaux', 1, 10, 1, 1, 1, 1, 1, 0, 1)")
                           .arg(Sugar)));
    for (int lot = 1; lot <= 4; ++lot)
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, %2, 'S%2', %3)")
                .arg(Sugar)
                .arg(lot)
                .arg(lot == 4 ? 1 : 0)));
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxREF));
    Operator::Enter(QStringLiteral("SUCRE"));
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TFCumulLots")), qPrintable(Operator::ActiveClass()));
    auto *lots = Operator::Active<TFCumulLots>();
    QVERIFY(lots);
    QCOMPARE(CurrentSheet->ParentW, w->WindowNumber()); // a tab of the receipt's own
    QCOMPARE(lots->Data->_Lot, 0);
    QVERIFY(!lots->Data->Cumul->Locate(QStringLiteral("LOT"), 4));
    const QList<int> chosen = {2, 3, 5};
    for (int lot = 1; lot <= 3; ++lot) {
        QVERIFY(Operator::ClickRow(lots->GLots, QStringLiteral("LOT"), lot, 3));
        QVERIFY(Operator::FocusOn(lots->eQX));
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Enter(QString::number(chosen[lot - 1]));
        Operator::Settle(50);
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Operator::ClickButton(QStringLiteral("Affecter")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBE")));
    Operator::Settle(100);
    QCOMPARE(Operator::Active<TBE>(), w);
    QCOMPARE(w->QteEdit->text(), QStringLiteral("10"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Enter(QStringLiteral("1,5"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int receipt = ReceiptOf(w);
    QCOMPARE(
        Operator::Rows(
            QStringLiteral("SELECT LOT, QTE, PUHT FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2 ORDER BY LOT")
                .arg(receipt)
                .arg(Sugar)),
        (QList<QVariantList>{{1, 2.0, 1.5}, {2, 3.0, 1.5}, {3, 5.0, 1.5}}));
}

// A receipt booked as its supplier's invoice: what the header says is owed to him is what the
// folder says after each line typed, changed or deleted, and the supplier may change again
// once the last line is gone.
void TestReceiptWindows::debtAndSupplierFollowTheLines()
{
    auto *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    if (!w->eDette->isChecked())
        Operator::Click(w->eDette);
    QVERIFY(w->eDette->isChecked());
    const int supplier = w->TiersCode->currentData().toInt();
    QVERIFY(supplier != 0);
    const auto owedAsStored = [supplier] { return SupplierBalanceText(supplier); };
    const QString before = owedAsStored();
    Operator::Key(Qt::Key_F4);
    QTRY_VERIFY(w->rxREF->hasFocus());

    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("4"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(owedAsStored() != before);
    QCOMPARE(w->SF->text(), owedAsStored());
    QVERIFY(!w->TiersCode->isEnabled());
    QVERIFY(w->Modifier->isVisible());
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("ORANGINA"), QStringLiteral("3"), QStringLiteral("1,5"));
    QCOMPARE(w->SF->text(), owedAsStored());

    const int receipt = ReceiptOf(w);
    const QString lines =
        QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647").arg(receipt);
    QCOMPARE(Operator::Value(lines).toInt(), 2);
    // the first line's quantity typed again over it
    QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), Coca));
    QVERIFY(PurchaseSteps::Retype(w->QteEdit, QStringLiteral("5")));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(
        Operator::Value(
            QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2").arg(receipt).arg(Coca))
            .toDouble(),
        5.0);
    QCOMPARE(w->SF->text(), owedAsStored());

    for (const int product : {Coca, Orangina}) {
        QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), product));
        Operator::Answer(QStringLiteral("supprimer"), 6);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), w));
        Operator::Settle(100);
        QCOMPARE(w->SF->text(), owedAsStored());
    }
    QCOMPARE(Operator::Value(lines).toInt(), 0);
    QCOMPARE(w->SF->text(), before);
    QVERIFY(w->TiersCode->isEnabled());
    QVERIFY(!w->Modifier->isVisible());
}

OPERATOR_TEST_MAIN(TestReceiptWindows)
#include "tst_receipt_windows.moc"
