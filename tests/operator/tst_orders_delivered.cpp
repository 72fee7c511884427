#include "tests/support/Operator.h"

#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/TMF.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/DataSet.h"
#include "documents/editor/LineComment.h"
#include "documents/editor/LineOperations.h"
#include "sales/documents/SharedDialogs.h"
#include "sales/documents/TariffList.h"
#include "sales/orders/BCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/PendingOrdersPage.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTabWidget>
#include <QtTest>

// Quotes and customer orders followed as the operator keys them on the demo folder: a free
// line in a quote, printed; an order printed, given the customer's reference, delivered in part
// from a delivery note's pending orders, its rest cancelled and its deletion refused; an invoice
// taking an order's lines from its pending orders. Each step read back from the database.
class TestOrdersDelivered : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freeLineInAQuote();
    void orderDeliveredInPartAndRestCancelled();
    void invoiceDeliversPendingOrders();
    void aRefusedNoteKeepsItsTab();
    void customerAndLineInformation();
    void priceListAppliedByKeys_data();
    void priceListAppliedByKeys();
    void pendingLinesByProductWithTypedDiscount();
};

namespace
{

const int PartOrder = 920;     // CL0001: 3 × BIERE25 at 3.50, 2 × COCA33 at 3.00
const int InvoicedOrder = 910; // CL0001: 3 × COCA33 at 3.00, 3 × ORANGINA without price

double Num(const QString &Sql)
{
    return qRound64(Operator::Value(Sql).toDouble() * 10000) / 10000.0;
}

double Stock(int Product)
{
    return Num(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product));
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

bool AddOrder(int Code, const QList<std::tuple<int, double, double>> &Lines)
{
    if (!Operator::Exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) "
                                       "VALUES (%1, %1, 1001, CURRENT_DATE)")
                            .arg(Code)))
        return false;
    int line = 0;
    for (const auto &[product, quantity, price] : Lines)
        if (!Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, PUHT) "
                                           "VALUES (%1, %2, %2, %3, %4, %5)")
                                .arg(Code)
                                .arg(++line)
                                .arg(product)
                                .arg(quantity)
                                .arg(price)))
            return false;
    return true;
}

// Where the orders' window shows its list, a double click on the order Code shows it.
void ShowOrder(TBCCF *W, int Code)
{
    if (W->eCODE->isVisible())
        return;
    QVERIFY(Operator::ClickRow(W->Grille, QStringLiteral("CODE"), Code, 0, true));
    Operator::Settle(100);
    QVERIFY(W->eCODE->isVisible());
}

// The quantity typed over in the pending line's editor, then Enter.
void TypeDelivered(TReliquatsBCC *Pending, const QString &Quantity)
{
    QVERIFY(Pending->eLIV->isVisible());
    if (Operator::Focus() != Pending->eLIV)
        QVERIFY(Operator::FocusOn(Pending->eLIV));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Quantity);
    Operator::Settle(50);
}

} // namespace

void TestOrdersDelivered::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QVERIFY(AddOrder(PartOrder, {{6, 3, 3.5}, {4, 2, 3}}));
    QVERIFY(AddOrder(InvoicedOrder, {{4, 3, 3}, {5, 3, 0}}));
    // The Orangina sells at 7.00 before tax on the customer's tariff.
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE PRIXPRODUITS SET NATURE=1, VALEUR=7 WHERE PRODUIT=5 AND TARIF=1")));
}

// "Saisie libre" on a quote: a line without product, its text, quantity and price typed with
// Enter; the editors wait for the next free line. F11 prints the quote with it.
void TestOrdersDelivered::freeLineInAQuote()
{
    SalesSteps::OpenSalesWindow(QStringLiteral("Devis et Proformas"), QStringLiteral("TFDevis"));
    auto *quote = Operator::Active<TFDevis>();
    QVERIFY(quote);
    // The quote's party is a customer or a prospect: "Tiers :".
    QStringList captions;
    for (const QLabel *l : quote->findChildren<QLabel *>())
        if (l->buddy() == quote->rxClient)
            captions << l->text();
    QCOMPARE(captions, QStringList{QStringLiteral("&Tiers :")});
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Click(quote->cbSaisieLibre);
    Operator::Settle(50);
    QVERIFY(quote->cbSaisieLibre->isChecked());
    QVERIFY(quote->eLIBRE->isVisible());
    if (Operator::Focus() != quote->eLIBRE)
        QVERIFY(Operator::FocusOn(quote->eLIBRE));
    Operator::Enter(QStringLiteral("Pose et montage"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quote->QteEdit));
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quote->PUEdit));
    Operator::Enter(QStringLiteral("40"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 id = quote->Frame()->DocumentKey().toLongLong();
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT INFOS FROM DETAILSDEVIS WHERE ID=%1 AND PRODUIT=0").arg(id))
            .toString(),
        QStringLiteral("Pose et montage"));
    QCOMPARE(Num(QStringLiteral("SELECT MHT FROM DEVIS WHERE ID=%1").arg(id)), 80.0);
    // The editors are back on the new-line row for the next free line.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quote->eLIBRE));
    // The lines show the quantity multiplier each one counts.
    const int multiplier = quote->LineGrid->ColumnIndex(QStringLiteral("MQX"));
    QVERIFY(multiplier >= 0);
    QCOMPARE(quote->LineGrid->Columns()[multiplier]->Title()->Caption(), QStringLiteral("Mult. Qté"));

    const QString text = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(text.contains(QStringLiteral("Devis N°")) && text.contains(QStringLiteral("Pose et montage")) &&
                 text.contains(QStringLiteral("Cabinet Dr Lefèvre")),
             qPrintable(text));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRINTED FROM DEVIS WHERE ID=%1").arg(id)).toInt(), 1);

    // "Dupliquer ce devis" of the lines page: a new quote to the same customer, with the line.
    QVERIFY(quote->DupliquerLignes->isVisible());
    Operator::Click(quote->DupliquerLignes);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 copy = quote->Frame()->DocumentKey().toLongLong();
    QVERIFY(copy != id);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CLIENT FROM DEVIS WHERE ID=%1").arg(copy)).toInt(), 1002);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT INFOS FROM DETAILSDEVIS WHERE ID=%1 AND PRODUIT=0").arg(copy))
            .toString(),
        QStringLiteral("Pose et montage"));
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
}

// The order printed and given the customer's own number; a delivery note takes 2 of its 3
// beers from the pending orders; "Annuler cette commande" takes the rest off the pending
// orders; the order, part delivered, cannot be deleted.
void TestOrdersDelivered::orderDeliveredInPartAndRestCancelled()
{
    const double beer = Stock(6);
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de commande"), QStringLiteral("TBCCF"));
    auto *orders = Operator::Active<TBCCF>();
    QVERIFY(orders);
    ShowOrder(orders, PartOrder);
    QCOMPARE(orders->Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger(), PartOrder);

    const QString text = SalesSteps::PrintedWith(Qt::Key_F11);
    QVERIFY2(text.contains(QStringLiteral("Bon de commande N°")) &&
                 text.contains(QStringLiteral("Bière blonde pression 25 cl")),
             qPrintable(text));

    // The customer's own order number typed and kept.
    auto *refbon = Operator::Child<QLineEdit>(QStringLiteral("REFBON"), orders);
    QVERIFY(refbon);
    SalesSteps::TypeOver(refbon, QStringLiteral("CL-778"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT REFBON FROM BCC WHERE CODE=%1").arg(PartOrder)).toString(),
        QStringLiteral("CL-778"));

    // ---- A delivery note takes 2 of the 3 beers.
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    TReliquatsBCC *pending = SalesSteps::PendingLine(PartOrder, 6);
    QVERIFY(pending);
    TypeDelivered(pending, QStringLiteral("2"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Livrer la sélection")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 note = SalesSteps::Editor()->Frame()->DocumentKey().toLongLong();
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND DOCUMENT=%2 AND LINE<0")
                            .arg(note)
                            .arg(PartOrder))
            .toInt(),
        1);
    QCOMPARE(Num(QStringLiteral("SELECT COALESCE(LIV, 0) FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=6")
                     .arg(PartOrder)),
             2.0);
    QCOMPARE(Num(QStringLiteral("SELECT COALESCE(LIV, 0) FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4")
                     .arg(PartOrder)),
             0.0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT ETAT FROM BCC WHERE CODE=%1").arg(PartOrder)).toInt(), 0);
    QCOMPARE(Stock(6), beer - 2);
    // What is left to deliver: 1 beer and the 2 Coca-Cola.
    QVERIFY(pending->DBCC->Locate(QStringLiteral("PRODUIT"), 6));
    QCOMPARE(pending->DBCC->FieldByName(QStringLiteral("QTE"))->AsFloat(), 1.0);

    // ---- The rest cancelled from the order: it leaves the pending orders.
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de commande"), QStringLiteral("TBCCF"));
    orders = Operator::Active<TBCCF>();
    QVERIFY(orders);
    // The list of orders ("Rechercher", Ctrl+F), the order clicked, its button beside the list.
    if (!orders->Annuler->isVisible()) {
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(100);
    }
    QVERIFY(orders->Annuler->isVisible());
    QVERIFY(Operator::ClickRow(orders->Grille, QStringLiteral("CODE"), PartOrder));
    Operator::Settle(50);
    QCOMPARE(orders->Annuler->text(), QStringLiteral("Annuler cette commande"));
    Operator::Click(orders->Annuler);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(orders->Annuler->text(), QStringLiteral("Reprendre cette commande"));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT ETAT FROM BCC WHERE CODE=%1").arg(PartOrder)).toInt(), 1);

    // Part delivered, the order cannot be deleted whole.
    const QString question = QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?");
    Operator::Answer(question, 6);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 2);
    QCOMPARE(Operator::Messages().first(), question);
    QVERIFY2(Operator::Messages().last().startsWith(
                 QStringLiteral("Cette commande a fait l'objet d'une livraison")),
             qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BCC WHERE CODE=%1").arg(PartOrder)).toInt(),
             1);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE BC=%1").arg(PartOrder)).toInt(),
        2);

    // The cancelled order is no longer offered to a delivery.
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    auto *page = Operator::Child<TPendingOrdersPage>(QStringLiteral("CommandesPage"));
    QVERIFY(SalesSteps::Reach(page));
    Operator::Settle(100);
    QVERIFY(!page->Reliquats->BCC->Locate(QStringLiteral("CODE"), PartOrder));
    SalesSteps::AbandonNew();
}

// A product invoice takes an order's lines from its pending orders: nothing for a customer
// blocked meanwhile; a quantity typed above what is pending delivers only what is pending; a
// line ordered without price takes the price the product sells at; each invoice line refers
// to its order line, which counts it.
void TestOrdersDelivered::invoiceDeliversPendingOrders()
{
    SalesSteps::OpenSalesWindow(QStringLiteral("Factures"), QStringLiteral("TFactureF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    TReliquatsBCC *pending = SalesSteps::PendingLine(InvoicedOrder, 4);
    QVERIFY(pending);
    QCOMPARE(pending->DBCC->RecordCount(), 2);

    QVERIFY(Operator::Exec(QStringLiteral("UPDATE CLIENTS SET ETAT=1 WHERE CODE=1001")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Livrer la ligne sélectionnée")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Il n'est pas possible d'établir ce document pour ce client.")});
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE DOCUMENT=%1").arg(InvoicedOrder))
            .toInt(),
        0);
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE CLIENTS SET ETAT=0 WHERE CODE=1001")));
    Operator::ClearMessages();

    pending = SalesSteps::PendingLine(InvoicedOrder, 4);
    QVERIFY(pending);
    TypeDelivered(pending, QStringLiteral("5"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Livrer la sélection")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 invoice =
        Operator::Value(QStringLiteral("SELECT MAX(BL) FROM DETAILBL WHERE DOCUMENT=%1").arg(InvoicedOrder))
            .toLongLong();
    QVERIFY(invoice);
    QCOMPARE(
        Num(QStringLiteral("SELECT QTE FROM DETAILBL WHERE BL=%1 AND PRODUIT=4 AND DOCUMENT=%2 AND LINE<0")
                .arg(invoice)
                .arg(InvoicedOrder)),
        3.0);
    QCOMPARE(Num(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4").arg(InvoicedOrder)),
             3.0);

    pending = SalesSteps::PendingLine(InvoicedOrder, 5);
    QVERIFY(pending);
    QCOMPARE(pending->DBCC->RecordCount(), 1);
    QVERIFY(Operator::ClickButton(QStringLiteral("Livrer la ligne sélectionnée")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Num(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1 AND PRODUIT=5 AND DOCUMENT=%2")
                     .arg(invoice)
                     .arg(InvoicedOrder)),
             7.0);
    QCOMPARE(Num(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=5").arg(InvoicedOrder)),
             3.0);
    // Nothing is left to deliver: the order leaves the page.
    QVERIFY(!pending->BCC->Locate(QStringLiteral("CODE"), InvoicedOrder));
}

// A delivery note whose order number the folder refuses: closing its tab says why in French
// and keeps the tab, with what was typed, on screen; once the folder takes it the tab closes
// and the number is stored.
void TestOrdersDelivered::aRefusedNoteKeepsItsTab()
{
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 note = SalesSteps::Editor()->Frame()->DocumentKey().toLongLong();
    QVERIFY(Operator::Exec(QStringLiteral("CREATE EXCEPTION E_TEST_NOTE 'Refus du serveur pour ce bon'")));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE TRIGGER T_TEST_NOTE FOR BL BEFORE UPDATE AS BEGIN "
                                          "IF (NEW.NBC = 'REFUS') THEN EXCEPTION E_TEST_NOTE; END")));
    auto *number = Operator::Child<QLineEdit>(QStringLiteral("BCN"));
    QVERIFY(number);
    for (const QString &typed : {QStringLiteral("REFUS"), QStringLiteral("CL-900")}) {
        if (typed != QLatin1String("REFUS")) {
            QVERIFY(Operator::Exec(QStringLiteral("DROP TRIGGER T_TEST_NOTE")));
            QVERIFY(Operator::Exec(QStringLiteral("DROP EXCEPTION E_TEST_NOTE")));
        }
        SalesSteps::TypeOver(number, typed);
        Operator::ClearMessages();
        Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
        Operator::Settle(100);
        const bool refused = typed == QLatin1String("REFUS");
        QCOMPARE(Operator::ActiveClass() == QLatin1String("TBLF"), refused);
        QCOMPARE(Operator::Messages().size(), refused ? 1 : 0);
        if (refused) {
            QVERIFY2(Operator::Messages().first().contains(QStringLiteral("Refus du serveur pour ce bon")),
                     qPrintable(Shown()));
            QCOMPARE(number->text(), typed);
        }
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COALESCE(NBC, '') FROM BL WHERE CODE=%1").arg(note))
                     .toString(),
                 refused ? QString() : typed);
    }
}

// The pending orders narrowed to those of one product ("Produit", by its designation or by its
// reference, each box naming the product the other chose); the discount typed over the order
// line's goes to the invoice's line, a discount above 100 % is refused.
void TestOrdersDelivered::pendingLinesByProductWithTypedDiscount()
{
    QVERIFY(AddOrder(940, {{4, 2, 3}}));
    QVERIFY(AddOrder(941, {{6, 2, 3.5}}));
    SalesSteps::OpenSalesWindow(QStringLiteral("Factures"), QStringLiteral("TFactureF"));
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    auto *page = Operator::Child<TPendingOrdersPage>(QStringLiteral("CommandesPage"));
    QVERIFY(page && SalesSteps::Reach(page));
    Operator::Settle(100);
    TReliquatsBCC *pending = page->Reliquats;
    QVERIFY(pending->BCC->Locate(QStringLiteral("CODE"), 940));
    const auto product = [](int Code, const char *Field) {
        return Operator::Value(QStringLiteral("SELECT %1 FROM PRODUITS WHERE CODE=%2")
                                   .arg(QString::fromLatin1(Field))
                                   .arg(Code))
            .toString();
    };
    const auto choose = [](QLineEdit *Box, const QString &Text) {
        QVERIFY(Operator::FocusOn(Box));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Key(Qt::Key_Delete);
        Operator::Enter(Text);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    };
    // By its designation (the start of it): the reference box names the product too.
    choose(pending->eProduitD, product(4, "D").left(4).toLower());
    QVERIFY(pending->BCC->Locate(QStringLiteral("CODE"), 940));
    QVERIFY(!pending->BCC->Locate(QStringLiteral("CODE"), 941));
    QCOMPARE(pending->eProduit->text(), product(4, "REF"));
    QCOMPARE(pending->eProduitD->text(), product(4, "D"));
    // Emptied: every product again, both boxes empty.
    choose(pending->eProduitD, QString());
    QVERIFY(pending->BCC->Locate(QStringLiteral("CODE"), 940));
    QVERIFY(pending->BCC->Locate(QStringLiteral("CODE"), 941));
    QVERIFY(pending->eProduit->text().isEmpty());
    // By its reference: the designation box names it.
    choose(pending->eProduit, QStringLiteral("biere25"));
    QVERIFY(pending->BCC->Locate(QStringLiteral("CODE"), 941));
    QVERIFY(!pending->BCC->Locate(QStringLiteral("CODE"), 940));
    QCOMPARE(pending->eProduitD->text(), product(6, "D"));

    pending = SalesSteps::PendingLine(941, 6);
    QVERIFY(pending);
    TypeDelivered(pending, QStringLiteral("2"));
    const int remise = pending->G_Details->ColumnIndex(QStringLiteral("REMISE"));
    QVERIFY(Operator::ClickRow(pending->G_Details, QStringLiteral("PRODUIT"), 6, remise));
    Operator::Settle(50);
    QVERIFY(pending->eREMISE->isVisible());
    const auto typeDiscount = [pending](const QString &Text) {
        if (Operator::Focus() != pending->eREMISE)
            Operator::FocusOn(pending->eREMISE);
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(Text);
        Operator::Settle(50);
    };
    typeDiscount(QStringLiteral("150"));
    QCOMPARE(Shown(), QStringLiteral("« 150 » n'est pas une remise correcte."));
    Operator::ClearMessages();
    typeDiscount(QStringLiteral("10"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(pending->DBCC->FieldByName(QStringLiteral("REMISE"))->AsFloat(), 10.0);
    QVERIFY(Operator::ClickButton(QStringLiteral("Livrer la sélection")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Num(QStringLiteral("SELECT REMISE FROM DETAILBL WHERE DOCUMENT=941 AND PRODUIT=6")), 10.0);
    QCOMPARE(Num(QStringLiteral("SELECT QTE FROM DETAILBL WHERE DOCUMENT=941 AND PRODUIT=6")), 2.0);
    // The order counts what was delivered.
    QCOMPARE(Num(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=941")), 2.0);
}

OPERATOR_TEST_MAIN(TestOrdersDelivered)
// On a new order: "Informations tiers" shows the notes of the order's customer; a line's
// information button is hidden on the new-line row and shown once the arrow goes up to a typed
// line; its comment and colour are stored on that line, and a blank comment clears it.
void TestOrdersDelivered::customerAndLineInformation()
{
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE CLIENTS SET INFOS='Livre le matin' WHERE CODE=1003")));
    // A colour the company adds while the program runs is offered on the next comment.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO COULEURS (CODE, COULEUR) VALUES (4, 'Rouge')")));
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de commande"), QStringLiteral("TBCCF"));
    auto *w = Operator::Active<TBCCF>();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0003"));
    if (QTest::currentTestFailed())
        return;
    auto info = std::make_shared<QString>(QStringLiteral("(no dialog)"));
    Operator::OnDialog([info](QWidget *d) {
        auto *f = qobject_cast<TInfosTiersF *>(d);
        if (!f)
            return false;
        *info = f->Infos->toPlainText();
        return Operator::ClickButton(QStringLiteral("Fermer"), d);
    });
    Operator::Click(w->InformationsTiers);
    Operator::Settle(100);
    QCOMPARE(*info, QStringLiteral("Livre le matin"));

    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    TLineOperations *ops = w->Operations;
    QVERIFY(ops->InfosLine->isHidden()); // on the new-line row
    QVERIFY(Operator::FocusOn(w->QteEdit));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(!ops->InfosLine->isHidden());
    Operator::Click(ops->InfosLine);
    Operator::Settle(50);
    QCOMPARE(w->Corps->currentWidget(), static_cast<QWidget *>(ops->Commentaires));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(ops->Commentaires->Infos));
    Operator::Type(QStringLiteral("Livrer avant midi"));
    SalesSteps::Choose(ops->Commentaires->Couleur, 4);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Operator::ClickButton(QStringLiteral("Enregistrer"), ops->Commentaires));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->Corps->currentIndex(), 0);
    const QString order = w->Frame()->DocumentKey().toString();
    QVERIFY(Operator::Value(
                QStringLiteral("SELECT INFOSBCC FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4").arg(order))
                .toString()
                .contains(QStringLiteral("Livrer avant midi")));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COULEUR FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4").arg(order))
            .toInt(),
        4);

    // The comment shown again holds what was stored; typed blank, the line has none.
    QVERIFY(Operator::FocusOn(w->QteEdit));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(50);
    Operator::Click(ops->InfosLine);
    Operator::Settle(50);
    QVERIFY(ops->Commentaires->Infos->toPlainText().contains(QStringLiteral("Livrer avant midi")));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(ops->Commentaires->Infos));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("   "));
    QVERIFY(Operator::ClickButton(QStringLiteral("Enregistrer"), ops->Commentaires));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Operator::Value(
                QStringLiteral("SELECT INFOSBCC FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4").arg(order))
                .isNull());
}

void TestOrdersDelivered::priceListAppliedByKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("docField");
    QTest::newRow("order") << QStringLiteral("Bon de commande") << QStringLiteral("TBCCF")
                           << QStringLiteral("DETAILSBCC") << QStringLiteral("BC");
    QTest::newRow("quote") << QStringLiteral("Devis et Proformas") << QStringLiteral("TFDevis")
                           << QStringLiteral("DETAILSDEVIS") << QStringLiteral("ID");
}

// F3 on the new-line row shows every tariff with the product's prices in it; "Appliquer ce prix"
// puts the chosen one into the price editor and the line is written at that price. F3 again
// goes back to the products.
void TestOrdersDelivered::priceListAppliedByKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, table);
    QFETCH(QString, docField);
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO TPRIX (CODE, LIBELLE, NATURE, TVA, TIC) "
                                          "VALUES (7, 'Tarif gros', 1, 0, 0) MATCHING (CODE)")));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) "
                                      "VALUES (4, 7, 1, 8.5) MATCHING (PRODUIT, TARIF)")));
    SalesSteps::OpenSalesWindow(button, windowClass);
    auto *w = SalesSteps::Editor();
    QVERIFY(w);
    TTariffPage *prices = nullptr;
    if (auto *o = qobject_cast<TBCCF *>(w))
        prices = o->Prices;
    else if (auto *q = qobject_cast<TFDevis *>(w))
        prices = q->Prices;
    QVERIFY(prices);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    // A quote left typing free lines is given back its products.
    if (auto *q = qobject_cast<TFDevis *>(w); q && q->cbSaisieLibre->isChecked()) {
        Operator::Click(q->cbSaisieLibre);
        Operator::Settle(50);
        if (Operator::Focus() != w->rxRef)
            QVERIFY(Operator::FocusOn(w->rxRef));
    }
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    Operator::Type(QStringLiteral("COCA33"));
    Operator::Key(Qt::Key_F3);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(w->VueProduit->isVisible());
    QCOMPARE(w->ProductPages->currentWidget(), prices->Page);
    // Every tariff, the product's value where it has one.
    TDataSet *list = prices->List->Prix;
    QCOMPARE(list->RecordCount(), Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX")).toInt());
    QVERIFY(list->Locate(QStringLiteral("TARIF"), 2));
    QVERIFY(list->FieldByName(QStringLiteral("HT"))->IsNull());
    QVERIFY(list->Locate(QStringLiteral("TARIF"), 7));
    QCOMPARE(list->FieldByName(QStringLiteral("HT"))->AsFloat(), 8.5);
    Operator::Click(prices->Appliquer);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    QCOMPARE(w->PUEdit->text(), QStringLiteral("8,50"));
    QCOMPARE(w->ProductPages->currentIndex(), 0);
    SalesSteps::TypeOver(w->QteEdit, QStringLiteral("4"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString doc = w->Frame()->DocumentKey().toString();
    QStringList lines;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral("SELECT PRODUIT, QTE, PUHT FROM %1 WHERE %2=%3").arg(table, docField, doc)))
        lines << QStringLiteral("%1:%2@%3")
                     .arg(r.value(0).toInt())
                     .arg(r.value(1).toDouble())
                     .arg(r.value(2).toDouble());
    QCOMPARE(lines, QStringList{QStringLiteral("4:4@8.5")});

    // Back on the new-line row, F3 twice: the tariffs, then the products again.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    Operator::Type(QStringLiteral("ORANGINA"));
    Operator::Key(Qt::Key_F3);
    Operator::Settle(100);
    QCOMPARE(w->ProductPages->currentWidget(), prices->Page);
    QCOMPARE(prices->List->Product().Code, 5);
    Operator::Key(Qt::Key_F3);
    Operator::Settle(100);
    QCOMPARE(w->ProductPages->currentIndex(), 0);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
}

#include "tst_orders_delivered.moc"
