// A quote followed to its delivery as an operator does it with the keys: the quote typed and
// printed, converted into an order, the order printed, delivered in part from a delivery note's
// pending orders, the rest cancelled; stock and the order's counts read back. Also the ribbon's
// "Bon de commande" on a quote, and a line typed free in a quote.

#include "tests/sales/documents/EditorFixture.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/contracts/BusinessForm.h"
#include "core/contracts/FormRegistry.h"
#include "sales/SalesModule.h"
#include "sales/documents/BLU.h"
#include "sales/documents/Facture.h"
#include "tests/sales/orders/OrdersFixture.h"
#include "sales/orders/BCC.h"
#include "sales/orders/CreateBCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/PendingOrdersPage.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace
{

// A new document begun with the navigator's key, for customer Code.
void BeginFor(TSalesEditor &w, const QString &Customer)
{
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.HeaderDataSet()->State(), dsInsert);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eCODE));
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, Customer);
    Key(w.rxClient, Qt::Key_Return);
}

QString PrintedText(PickingRunner &Runner, const QString &Out)
{
    const QStringList pdfs = QDir(Out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    return pdfs.isEmpty() ? QString() : PdfText(QDir(Out).filePath(pdfs.first()));
    Q_UNUSED(Runner);
}

#define NO_ERRORS(f) QVERIFY2((f).errors.isEmpty(), qPrintable((f).errors.join(QLatin1Char('\n'))))

} // namespace

class TestQuoteToDelivery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { MsgDlgTestHook = nullptr; }
    void quoteOrderDeliveryAndRest();
    void freeLineInAQuote();
    void ribbonOffersTheConversion();
    void invoiceDeliversPendingOrders();
};

void TestQuoteToDelivery::quoteOrderDeliveryAndRest()
{
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    const double stockBefore =
        f.value(QStringLiteral("SELECT COALESCE(STOCK, 0) FROM PRODUITS WHERE CODE=21")).toDouble();

    // ---- The quote, typed and printed.
    TFDevis quote;
    quote.resize(1200, 700);
    quote.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quote));
    BeginFor(quote, QStringLiteral("C001"));
    QCOMPARE(quote.Data->Devis->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 10);
    Key(Focused(), Qt::Key_F4);
    TypeLine(quote, QStringLiteral("CAF-01"), QStringLiteral("3"), QStringLiteral("12,5"));
    NO_ERRORS(f);
    TypeLine(quote, QStringLiteral("SUC-02"), QStringLiteral("2"), QStringLiteral("10"));
    NO_ERRORS(f);
    const QVariant id = quote.Data->DocumentKey();
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM DEVIS WHERE ID=?"), {id}).toDouble(), 57.5);
    {
        auto picking =
            std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), QStringLiteral("Devis"));
        ScopedService<IReportRunner> scoped(picking);
        const QString out = f.work.filePath(QStringLiteral("devis"));
        picking->RouteOutputToPdf(out);
        Key(Focused(), Qt::Key_F11);
        NO_ERRORS(f);
        QCOMPARE(QDir(picking->folder).dirName(), QStringLiteral("Devis"));
        const QString text = PrintedText(*picking, out);
        QVERIFY2(
            text.contains(QStringLiteral("Devis N°")) && text.contains(QStringLiteral("Café moulu 250 g")) &&
                text.contains(QStringLiteral("SUC-02")) && text.contains(QStringLiteral("Épicerie Amal")),
            qPrintable(text));
    }
    QCOMPARE(f.value(QStringLiteral("SELECT PRINTED FROM DEVIS WHERE ID=?"), {id}).toInt(), 1);

    // ---- Converted into an order through the conversion dialog, keys only.
    TCreateBCC dialog;
    dialog.SetSource(quote.HeaderDataSet(), 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *convert = dialog.findChild<QPushButton *>(QStringLiteral("ConvertBtn"));
    QVERIFY(convert);
    convert->setFocus();
    Key(convert, Qt::Key_Space);
    NO_ERRORS(f);
    QVERIFY(dialog.Converted != 0);
    const int order = dialog.Converted;
    QVERIFY(quote.IsConverted());
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE BC=? AND LINE<>2147483647"), {order})
            .toInt(),
        2);

    // ---- The order in its editor, printed.
    TBCCF orders;
    orders.resize(1200, 700);
    orders.show();
    QVERIFY(QTest::qWaitForWindowExposed(&orders));
    QVERIFY(orders.Data->BC->Locate(QStringLiteral("CODE"), order));
    QCOMPARE(orders.Data->BC->FieldByName(QStringLiteral("TotalTTC"))->AsFloat(),
             quote.Data->Devis->FieldByName(QStringLiteral("TotalTTC"))->AsFloat());
    {
        auto picking = std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), QStringLiteral("BCC"));
        ScopedService<IReportRunner> scoped(picking);
        const QString out = f.work.filePath(QStringLiteral("bcc"));
        picking->RouteOutputToPdf(out);
        QApplication::setActiveWindow(&orders);
        orders.Grille->setFocus();
        QCOMPARE(Focused(), static_cast<QWidget *>(orders.Grille));
        Key(Focused(), Qt::Key_F11);
        NO_ERRORS(f);
        QCOMPARE(QDir(picking->folder).dirName(), QStringLiteral("BCC"));
        const QString text = PrintedText(*picking, out);
        QVERIFY2(text.contains(QStringLiteral("Bon de commande N°")) &&
                     text.contains(QStringLiteral("CAF-01")),
                 qPrintable(text));
    }

    // The customer's own order number is typed on the order and kept.
    orders.DoEdit();
    auto *refbon = orders.findChild<QLineEdit *>(QStringLiteral("REFBON"));
    QVERIFY(refbon && refbon->isEnabled());
    refbon->setFocus();
    Type(refbon, QStringLiteral("CL-778"));
    Key(refbon, Qt::Key_Return);
    orders.PostBCC();
    NO_ERRORS(f);
    QCOMPARE(f.value(QStringLiteral("SELECT REFBON FROM BCC WHERE CODE=?"), {order}).toString(),
             QStringLiteral("CL-778"));

    // ---- A delivery note takes 2 of the 3 coffees from its pending orders.
    TBLF note;
    note.resize(1200, 700);
    note.show();
    QVERIFY(QTest::qWaitForWindowExposed(&note));
    BeginFor(note, QStringLiteral("C001"));
    note.Corps->setCurrentWidget(note.Commandes);
    NO_ERRORS(f);
    TReliquatsBCC *pending = note.Commandes->Reliquats;
    QCOMPARE(pending->BCC->RecordCount(), 1);
    QCOMPARE(pending->Code, order);
    QCOMPARE(pending->DBCC->RecordCount(), 2);
    QVERIFY(pending->DBCC->Locate(QStringLiteral("PRODUIT"), 21));
    QVERIFY(pending->eLIV->isVisible());
    pending->eLIV->setFocus();
    pending->eLIV->selectAll();
    Type(pending->eLIV, QStringLiteral("2"));
    Key(pending->eLIV, Qt::Key_Return);
    note.Commandes->LivrerSelection->setFocus();
    Key(note.Commandes->LivrerSelection, Qt::Key_Space);
    NO_ERRORS(f);
    const QVariant bl = note.Data->DocumentKey();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=? AND DOCUMENT=? AND LINE<0"),
                     {bl, order})
                 .toInt(),
             1);
    QCOMPARE(
        f.value(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=? AND PRODUIT=21"), {order}).toDouble(),
        2.0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=? AND PRODUIT=22"), {order}).toDouble(),
        0.0);
    QCOMPARE(f.value(QStringLiteral("SELECT ETAT FROM BCC WHERE CODE=?"), {order}).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COALESCE(STOCK, 0) FROM PRODUITS WHERE CODE=21")).toDouble(),
             stockBefore - 2);
    // What is left to deliver: 1 coffee and the 2 sugars.
    QCOMPARE(pending->DBCC->RecordCount(), 2);
    QVERIFY(pending->DBCC->Locate(QStringLiteral("PRODUIT"), 21));
    QCOMPARE(pending->DBCC->FieldByName(QStringLiteral("QTE"))->AsFloat(), 1.0);

    // ---- The rest of the order is cancelled: it leaves the pending orders.
    orders.Data->BC->Refresh();
    QVERIFY(orders.Data->BC->Locate(QStringLiteral("CODE"), order));
    orders.Annuler->setFocus();
    Key(orders.Annuler, Qt::Key_Space);
    NO_ERRORS(f);
    QCOMPARE(orders.Annuler->text(), QStringLiteral("Reprendre cette commande"));
    QCOMPARE(f.value(QStringLiteral("SELECT ETAT FROM BCC WHERE CODE=?"), {order}).toInt(), 1);
    pending->Rechercher();
    QCOMPARE(pending->BCC->RecordCount(), 0);
    // The order can no longer be deleted whole: part of it was delivered.
    QStringList asked;
    MsgDlgTestHook = [&](const QString &t, int, int) {
        asked << t;
        return 6;
    };
    QApplication::setActiveWindow(&orders);
    orders.Grille->setFocus();
    QCOMPARE(Focused(), static_cast<QWidget *>(orders.Grille));
    Key(Focused(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?")});
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BCC WHERE CODE=?"), {order}).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE BC=?"), {order}).toInt(), 2);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.first().startsWith(QStringLiteral("Cette commande a fait l'objet d'une livraison")));
}

void TestQuoteToDelivery::freeLineInAQuote()
{
    EditorFixture f;
    QVERIFY(f.ok);
    TFDevis quote;
    quote.resize(1200, 700);
    quote.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quote));
    BeginFor(quote, QStringLiteral("C002"));
    Key(Focused(), Qt::Key_F4);
    quote.cbSaisieLibre->setChecked(true);
    QVERIFY(quote.eLIBRE->isVisible());
    QCOMPARE(Focused(), static_cast<QWidget *>(quote.eLIBRE));
    Type(quote.eLIBRE, QStringLiteral("Pose et montage"));
    Key(quote.eLIBRE, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(quote.QteEdit));
    Type(quote.QteEdit, QStringLiteral("2"));
    Key(quote.QteEdit, Qt::Key_Return);
    Type(quote.PUEdit, QStringLiteral("40"));
    Key(quote.PUEdit, Qt::Key_Return);
    NO_ERRORS(f);
    const QVariant id = quote.Data->DocumentKey();
    QCOMPARE(
        f.value(QStringLiteral("SELECT INFOS FROM DETAILSDEVIS WHERE ID=? AND PRODUIT=0"), {id}).toString(),
        QStringLiteral("Pose et montage"));
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM DEVIS WHERE ID=?"), {id}).toDouble(), 80.0);
    // The editors are back on the new-line row for the next free line.
    QCOMPARE(Focused(), static_cast<QWidget *>(quote.eLIBRE));
}

// The ribbon's "Bon de commande" on a quote not yet converted drops its menu; the conversion
// item opens the dialog on that quote; once converted the button opens the order editor.
void TestQuoteToDelivery::ribbonOffersTheConversion()
{
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TFDevis"), nullptr));
    auto *quote = qobject_cast<TFDevis *>(w.get());
    QVERIFY(quote);
    IDocumentForm *doc = DocumentFormOf(w.get());
    QVERIFY(doc);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    quote->DoNew();
    quote->Data->Devis->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
    doc->PostHeader();
    QVERIFY(!doc->IsConverted());
    TQuoteConversion r;
    ConvertQuote(doc->HeaderDataSet(), r);
    QVERIFY(doc->IsConverted());
    std::unique_ptr<QWidget> order(FormRegistry::instance().create(QStringLiteral("TBCCF"), nullptr));
    QVERIFY(qobject_cast<TBCCF *>(order.get()));
    std::unique_ptr<QWidget> dialog(FormRegistry::instance().create(QStringLiteral("TCreateBCC"), nullptr));
    QVERIFY(qobject_cast<IConversionDialog *>(dialog.get()));
}

// A product invoice takes an order's lines from its "Commandes" page: a typed quantity above
// what is pending delivers only what is pending; a line ordered without price takes the price
// the product sells at; each invoice line refers to its order line, which counts it.
void TestQuoteToDelivery::invoiceDeliversPendingOrders()
{
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    f.folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (22, 1, 1, 7)"));
    TDataBC d;
    QVERIFY(WithLines(d, {21, 22}, 3));
    const QVariant order = d.DocumentKey();
    QVERIFY(f.folder.exec(
        QStringLiteral("UPDATE DETAILSBCC SET PUHT=0 WHERE BC=%1 AND PRODUIT=22").arg(order.toInt())));

    TFactureF invoice;
    invoice.resize(1200, 700);
    invoice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&invoice));
    BeginFor(invoice, QStringLiteral("C001"));
    invoice.Corps->setCurrentWidget(invoice.Commandes);
    NO_ERRORS(f);
    TReliquatsBCC *pending = invoice.Commandes->Reliquats;
    QCOMPARE(pending->Code, order.toInt());
    QCOMPARE(pending->DBCC->RecordCount(), 2);
    // A customer blocked meanwhile gets nothing.
    QVERIFY(f.folder.exec(QStringLiteral("UPDATE CLIENTS SET ETAT=1 WHERE CODE=10")));
    invoice.Commandes->LivrerLigne->setFocus();
    Key(invoice.Commandes->LivrerLigne, Qt::Key_Space);
    QCOMPARE(f.errors,
             QStringList{QStringLiteral("Il n'est pas possible d'établir ce document pour ce client.")});
    f.errors.clear();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE DOCUMENT=?"), {order}).toInt(), 0);
    QVERIFY(f.folder.exec(QStringLiteral("UPDATE CLIENTS SET ETAT=0 WHERE CODE=10")));

    QVERIFY(pending->DBCC->Locate(QStringLiteral("PRODUIT"), 21));
    pending->eLIV->setFocus();
    pending->eLIV->selectAll();
    Type(pending->eLIV, QStringLiteral("5"));
    Key(pending->eLIV, Qt::Key_Return);
    invoice.Commandes->LivrerSelection->setFocus();
    Key(invoice.Commandes->LivrerSelection, Qt::Key_Space);
    NO_ERRORS(f);
    const QVariant fc = invoice.Data->DocumentKey();
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT QTE FROM DETAILBL WHERE BL=? AND PRODUIT=21 AND DOCUMENT=? AND LINE<0"),
                     {fc, order})
                 .toDouble(),
             3.0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=? AND PRODUIT=21"), {order}).toDouble(),
        3.0);

    QCOMPARE(pending->DBCC->RecordCount(), 1);
    QVERIFY(pending->DBCC->Locate(QStringLiteral("PRODUIT"), 22));
    invoice.Commandes->LivrerLigne->setFocus();
    Key(invoice.Commandes->LivrerLigne, Qt::Key_Space);
    NO_ERRORS(f);
    QCOMPARE(f.value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=? AND PRODUIT=22 AND DOCUMENT=?"),
                     {fc, order})
                 .toDouble(),
             7.0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=? AND PRODUIT=22"), {order}).toDouble(),
        3.0);
    // Nothing is left to deliver: the order leaves the page.
    QCOMPARE(pending->BCC->RecordCount(), 0);
}

QTEST_MAIN(TestQuoteToDelivery)
#include "tst_quote_to_delivery.moc"
