// The pages an order and a quote add to their lines, driven by keys: the tariff list (F3) and
// its rights, the default tariff and the lot of an order line.

#include "tests/sales/documents/EditorFixture.h"
#include "tests/sales/orders/OrdersFixture.h"

#include "components/ProGrid.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/services/LotChoice.h"
#include "sales/SalesModule.h"
#include "sales/documents/BLU.h"
#include "sales/documents/Facture.h"
#include "sales/documents/SalesPricing.h"
#include "sales/documents/TariffList.h"
#include "sales/orders/BCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/DevisTPM.h"
#include "documents/editor/LineOperations.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <map>

namespace
{

struct FakeLots : ILotDialog {
    std::optional<int> Answer;
    QList<QPair<int, int>> Asked; // product, lot kind
    std::optional<int> OpenLots(int Produit, int LotKind, QWidget *) override
    {
        Asked.append({Produit, LotKind});
        return Answer;
    }
};

// A new order for customer C001, begun and given its customer with the keys.
void BeginOrder(TSalesEditor &w)
{
    if (!w.isVisible()) {
        w.resize(1200, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QApplication::setActiveWindow(&w);
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.HeaderDataSet()->State(), dsInsert);
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C001"));
    Key(w.rxClient, Qt::Key_Return);
    Key(Focused(), Qt::Key_F4);
}

// A picture for a person to look at, when VORNA_SCREENS names a folder (run under Xvfb).
void Shot(QWidget *W, const QString &Name)
{
    const QString out = qEnvironmentVariable("VORNA_SCREENS");
    if (out.isEmpty())
        return;
    QApplication::processEvents();
    W->grab().save(out + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

#define NO_ERRORS(f) QVERIFY2((f).errors.isEmpty(), qPrintable((f).errors.join(QLatin1Char('\n'))))

} // namespace

class TestOrderPages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        MsgDlgTestHook = nullptr;
        CompanyTG = 0;
        OptTypeGest[24] = false;
    }
    void tariffRules_data();
    void tariffRules();
    void priceListRights_data();
    void priceListRights();
    void lotOfAnOrderLine();
    void transportQuoteByKeys();
    void listsOrderedByTheirTitles_data();
    void listsOrderedByTheirTitles();
    void pendingOrdersOfTheCustomer_data();
    void pendingOrdersOfTheCustomer();
};

// Where orders and quotes part from the delivery notes: orders count the consumption tax in
// every price with tax and take it out of a price with tax; quotes round the margin before the
// customer's mark-up on the purchase prices.
void TestOrderPages::tariffRules_data()
{
    QTest::addColumn<int>("rules");
    QTest::addColumn<int>("nature");
    QTest::addColumn<double>("ht");
    QTest::addColumn<double>("ttc");
    using R = SalesPricing::TariffRules;
    // VALEUR 119 (or 20 %), TVA 19, TIC 2, CMUP 10, PRIX_REF 12.345, PRIX 50, mark-up 10 %.
    QTest::newRow("order, with tax: TIC out") << int(R::Orders) << 0 << 98.32 << 130.9;
    QTest::newRow("document, with tax") << int(R::Documents) << 0 << 100.0 << 130.9;
    QTest::newRow("order, without tax: TIC in") << int(R::Orders) << 1 << 130.9 << 143.61;
    QTest::newRow("quote, without tax") << int(R::Quotes) << 1 << 130.9 << 141.61;
    QTest::newRow("order, last purchase: mark-up out") << int(R::Orders) << 3 << 16.291 << 21.38629;
    QTest::newRow("quote, last purchase: mark-up out") << int(R::Quotes) << 3 << 16.291 << 19.38629;
    QTest::newRow("document, last purchase: mark-up in") << int(R::Documents) << 3 << 16.3 << 19.397;
    QTest::newRow("order, reference: mark-up out") << int(R::Orders) << 5 << 66.0 << 80.54;
    QTest::newRow("quote, reference: mark-up in") << int(R::Quotes) << 5 << 66.0 << 80.54;
    QTest::newRow("unknown nature") << int(R::Orders) << 9 << 0.0 << 0.0;
}

void TestOrderPages::tariffRules()
{
    QFETCH(int, rules);
    QFETCH(int, nature);
    QFETCH(double, ht);
    QFETCH(double, ttc);
    SalesPricing::TariffInputs in;
    in.Valeur = nature <= 1 ? 119 : 20;
    if (nature == 3)
        in.Valeur = 20;
    in.Tva = 19;
    in.Tic = 2;
    in.Cmup = 10;
    in.PrixRef = 12.345;
    in.PrixRefNull = false;
    in.Prix = 50;
    in.Majoration = 1.1;
    in.Factor = 100;
    const SalesPricing::TariffPrice p =
        SalesPricing::Tariff(nature, in, static_cast<SalesPricing::TariffRules>(rules));
    QCOMPARE(qRound64(p.HT * 1000), qRound64(ht * 1000));
    QCOMPARE(qRound64(p.TTC * 1000), qRound64(ttc * 1000));
}

// The tariff list is the administrator's and the holders of right 103 or 104; an order whose
// prices are hidden never shows it. Right 112 lets a user choose the default tariff.
void TestOrderPages::priceListRights_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("tariffs");
    QTest::addColumn<bool>("defaultTariff");
    QTest::newRow("administrator") << 1 << QString() << 0 << true << true;
    QTest::newRow("right 103") << 2 << QStringLiteral("V1=4") << 0 << true << false;
    QTest::newRow("right 104") << 2 << QStringLiteral("V1=8") << 0 << true << false;
    QTest::newRow("right 112") << 2 << QStringLiteral("V1=2048") << 0 << false << true;
    QTest::newRow("no right") << 2 << QStringLiteral("V1=0") << 0 << false << false;
    QTest::newRow("prices hidden") << 1 << QString() << 2 << false << true;
}

void TestOrderPages::priceListRights()
{
    QFETCH(int, user);
    QFETCH(QString, rights);
    QFETCH(int, profile);
    QFETCH(bool, tariffs);
    QFETCH(bool, defaultTariff);
    DocumentFixture f(user, rights);
    QVERIFY(f.ok);
    registerSalesModule();
    CompanyTG = profile;
    TBCCF w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.Prices->Enabled(), tariffs);
    QCOMPARE(w.ProductPages->isTabEnabled(w.ProductPages->indexOf(w.Prices->Page)), tariffs);
    QCOMPARE(w.ProductPages->tabBar()->isVisibleTo(w.VueProduit), tariffs);
    w.DoNew();
    QCOMPARE(w.Tarif->Combo->isEnabled(), defaultTariff);
    QCOMPARE(w.Tarif->Combo->isVisibleTo(&w), profile != 2);
    // Without the tariff list F3 leaves the product window on its products.
    w.GoToNewProductRow();
    Key(w.rxRef, Qt::Key_F3);
    QCOMPARE(w.ProductPages->currentWidget() == w.Prices->Page, tariffs);
}

// With lots chosen on orders, a new line of a product managed by lot asks its lot (kinds 0 and
// 2); a cancelled choice writes nothing. "Modifier le lot" changes it later and refuses a
// product without lots.
void TestOrderPages::lotOfAnOrderLine()
{
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    f.folder.exec(QStringLiteral("UPDATE PRODUITS SET LOT=1 WHERE CODE=21"));
    OptTypeGest[24] = true;
    auto lots = std::make_shared<FakeLots>();
    ScopedService<ILotDialog> scoped(lots);
    TBCCF w;
    BeginOrder(w);
    TypeLine(w, QStringLiteral("CAF-01"), QStringLiteral("3"), QStringLiteral("10"));
    QCOMPARE(lots->Asked, (QList<QPair<int, int>>{{21, -2}}));
    f.errors.removeAll(QString()); // the cancelled choice is a silent abort
    QVariant order = w.Data->DocumentKey();
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE BC=? AND PRODUIT=21"), {order}).toInt(),
        0);
    NO_ERRORS(f);

    // Enter again once a lot can be chosen.
    QCOMPARE(Focused(), static_cast<QWidget *>(w.PUEdit));
    lots->Answer = 7;
    Key(w.PUEdit, Qt::Key_Return);
    NO_ERRORS(f);
    order = w.Data->DocumentKey();
    QCOMPARE(f.value(QStringLiteral("SELECT LOT FROM DETAILSBCC WHERE BC=? AND PRODUIT=21"), {order}).toInt(),
             7);
    // A product without lots is not asked.
    TypeLine(w, QStringLiteral("SUC-02"), QStringLiteral("1"), QStringLiteral("5"));
    NO_ERRORS(f);
    QCOMPARE(lots->Asked.size(), 2);

    QVERIFY(w.Data->Lines->Locate(QStringLiteral("PRODUIT"), 21));
    QVERIFY(w.ModifierLeLot->isEnabled());
    lots->Answer = 9;
    w.ModifierLeLot->trigger();
    NO_ERRORS(f);
    QCOMPARE(f.value(QStringLiteral("SELECT LOT FROM DETAILSBCC WHERE BC=? AND PRODUIT=21"), {order}).toInt(),
             9);
    QVERIFY(w.Data->Lines->Locate(QStringLiteral("PRODUIT"), 22));
    w.ModifierLeLot->trigger();
    QCOMPARE(f.errors,
             QStringList{QStringLiteral("Le produit en question n'est pas un produit gérable par lot")});
    QCOMPARE(lots->Asked.size(), 3);
}

// A transport quote typed with the keys: F4 begins a transport line, Enter goes through the row
// and writes it from the last editor; it numbers apart from the quotes, its totals come from its
// transport lines, an incomplete line is refused, and it prints from Reports/Devis/TPM.
void TestOrderPages::transportQuoteByKeys()
{
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    f.folder.exec(
        QStringLiteral("INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION) VALUES (5, 'Oran', 'Alger')"));
    f.folder.exec(QStringLiteral("INSERT INTO TC (CODE, LIBELLE) VALUES (2, 'Vrac')"));
    f.folder.exec(QStringLiteral("INSERT INTO PT (CODE, LIBELLE) VALUES (3, 'Ciment')"));
    for (TDataSet *d : {static_cast<TDataSet *>(DM->Itineraires), static_cast<TDataSet *>(DM->TC),
                        static_cast<TDataSet *>(DM->PT)}) {
        d->Close();
        d->Open();
    }
    // A quote of the ordinary kind already holds number 1 of the year.
    TDM_DEVIS quotes;
    NewHeader(quotes, 1);

    TFDevisTPM w;
    w.resize(1300, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    Key(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w.HeaderDataSet()->State(), dsInsert);
    QCOMPARE(w.eCODE->text(), QStringLiteral("1"));
    Key(w.eCODE, Qt::Key_Return);
    w.rxClient->setFocus();
    Type(w.rxClient, QStringLiteral("C001"));
    Key(w.rxClient, Qt::Key_Return);
    Key(Focused(), Qt::Key_F4);
    NO_ERRORS(f);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eItineraire));
    auto typeRow = [&](const QString &Distance, const QString &Price) {
        // A combo takes its choice by the first letters typed.
        Type(w.eItineraire, QStringLiteral("O"));
        Key(w.eItineraire, Qt::Key_Return);
        Type(w.eTC, QStringLiteral("V"));
        Key(w.eTC, Qt::Key_Return);
        Type(w.ePT, QStringLiteral("C"));
        Key(w.ePT, Qt::Key_Return);
        QCOMPARE(Focused(), static_cast<QWidget *>(w.eDistance));
        Type(w.eDistance, Distance);
        Key(w.eDistance, Qt::Key_Return);
        Type(w.ePUHT, Price);
        Key(w.ePUHT, Qt::Key_Return);
        w.eTVATPM->selectAll();
        Type(w.eTVATPM, QStringLiteral("19"));
        Key(w.eTVATPM, Qt::Key_Return);
        Key(w.eRemiseTPM, Qt::Key_Return);
    };
    typeRow(QStringLiteral("120"), QStringLiteral("2"));
    NO_ERRORS(f);
    const QVariant id = w.Data->DocumentKey();
    QCOMPARE(f.value(QStringLiteral("SELECT NATURE FROM DEVIS WHERE ID=?"), {id}).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM DEVIS WHERE ID=?"), {id}).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT ITINERAIRE || ':' || TC || ':' || PT || ':' || CAST(DISTANCE AS "
                                    "INTEGER) || '@' || CAST(PUHT AS INTEGER) "
                                    "FROM DEVIS_TPM WHERE ID=?"),
                     {id})
                 .toString(),
             QStringLiteral("5:2:3:120@2"));
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM DEVIS WHERE ID=?"), {id}).toDouble(), 240.0);
    QCOMPARE(w.Data->TPM->FieldByName(QStringLiteral("eHT"))->AsFloat(), 240.0);
    Shot(&w, QStringLiteral("transport_quote"));
    // The row is ready for the next line: without a route nothing is written.
    QCOMPARE(Focused(), static_cast<QWidget *>(w.eItineraire));
    QCOMPARE(w.eItineraire->currentIndex(), 0);
    for (QWidget *e : {static_cast<QWidget *>(w.eItineraire), static_cast<QWidget *>(w.eTC),
                       static_cast<QWidget *>(w.ePT)})
        Key(e, Qt::Key_Return);
    Type(w.eDistance, QStringLiteral("80"));
    for (QWidget *e : {static_cast<QWidget *>(w.eDistance), static_cast<QWidget *>(w.ePUHT),
                       static_cast<QWidget *>(w.eTVATPM), static_cast<QWidget *>(w.eRemiseTPM)})
        Key(e, Qt::Key_Return);
    QCOMPARE(f.errors, QStringList{QStringLiteral("Choisissez l'itinéraire de la ligne.")});
    f.errors.clear();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DEVIS_TPM WHERE ID=?"), {id}).toInt(), 1);

    auto picking = std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), QStringLiteral("Devis"));
    ScopedService<IReportRunner> scoped(picking);
    const QString out = f.work.filePath(QStringLiteral("tpm"));
    picking->RouteOutputToPdf(out);
    Key(Focused(), Qt::Key_F11);
    NO_ERRORS(f);
    QCOMPARE(QDir(picking->folder).dirName(), QStringLiteral("TPM"));
    const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QVERIFY(!pdfs.isEmpty());
    const QString text = PdfText(QDir(out).filePath(pdfs.first()));
    QVERIFY2(text.contains(QStringLiteral("Devis transport N°")) &&
                 text.contains(QStringLiteral("Oran->Alger")) && text.contains(QStringLiteral("Ciment")),
             qPrintable(text));
}

void TestOrderPages::listsOrderedByTheirTitles_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("insert");
    QTest::newRow("orders")
        << QStringLiteral("order")
        << QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (%1, %2, 10, '%3')");
    QTest::newRow("quotes") << QStringLiteral("quote")
                            << QStringLiteral(
                                   "INSERT INTO DEVIS (ID, NUMERO, NATURE, CLIENT, OPDATE, CREATION) "
                                   "VALUES (%1, %2, 0, 10, '%3', EXTRACT(YEAR FROM CAST('%3' AS DATE)))");
    QTest::newRow("delivery notes")
        << QStringLiteral("note")
        << QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                          "VALUES (%1, %2, 3, 0, 10, '%3')");
    QTest::newRow("invoices") << QStringLiteral("invoice")
                              << QStringLiteral(
                                     "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                     "VALUES (%1, %2, 10, 10, 10, '%3')");
}

// The lists show the newest documents first; a click on "Date" orders them by date, on "N°" by
// number.
void TestOrderPages::listsOrderedByTheirTitles()
{
    QFETCH(QString, editor);
    QFETCH(QString, insert);
    EditorFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    // Number 1 is the latest by date.
    const QStringList days = {QStringLiteral("%1-06-01"), QStringLiteral("%1-02-01"),
                              QStringLiteral("%1-03-01")};
    for (int n = 1; n <= 3; ++n)
        QVERIFY(f.folder.exec(insert.arg(100 + n).arg(n).arg(days[n - 1].arg(CurrentYear))));
    const std::map<QString, std::function<TSalesEditor *()>> editors = {
        {QStringLiteral("order"), [] { return new TBCCF; }},
        {QStringLiteral("quote"), [] { return new TFDevis; }},
        {QStringLiteral("note"), [] { return new TBLF; }},
        {QStringLiteral("invoice"), [] { return new TFactureF; }}};
    std::unique_ptr<TSalesEditor> w(editors.at(editor)());
    w->resize(1200, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    TDataSet *list = w->HeaderDataSet();
    auto numbers = [list] {
        QStringList n;
        for (list->First(); !list->Eof(); list->Next())
            n << list->FieldByName(QStringLiteral("NUMERO"))->AsString();
        return n.join(QLatin1Char(' '));
    };
    QCOMPARE(numbers(), QStringLiteral("3 2 1"));
    // Each row names its customer, as he is named when the list is read again.
    auto names = [list] {
        QStringList n;
        for (list->First(); !list->Eof(); list->Next())
            n << list->FieldByName(QStringLiteral("Dénomintation"))->AsString();
        return n;
    };
    QCOMPARE(names(), QStringList(3, QStringLiteral("Épicerie Amal")));
    QVERIFY(
        f.folder.exec(QStringLiteral("UPDATE CLIENTS SET RSOUNOM='Épicerie Amal et fils' WHERE CODE=10")));
    w->FindCriteria();
    QCOMPARE(names(), QStringList(3, QStringLiteral("Épicerie Amal et fils")));
    auto clickTitle = [&w](const char *Field) {
        const int column = w->Grille->ColumnIndex(QString::fromUtf8(Field));
        QVERIFY(column >= 0);
        QTest::mouseClick(w->Grille->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(w->Grille->ColumnLeft(column) + 5, 3));
    };
    clickTitle("OPDATE");
    QCOMPARE(numbers(), QStringLiteral("2 3 1"));
    clickTitle("N°");
    QCOMPARE(numbers(), QStringLiteral("1 2 3"));
}

void TestOrderPages::pendingOrdersOfTheCustomer_data()
{
    QTest::addColumn<int>("product"); // the product criterion (0: every product)
    QTest::addColumn<QString>("listed");
    QTest::newRow("every product") << 0 << "1 6";
    QTest::newRow("coffee") << 21 << "1";
    QTest::newRow("sugar") << 22 << "1 6";
    QTest::newRow("a kit is never pending here") << 40 << "";
}

// The pending-orders page lists each open order of the customer that still has a line of a
// stocked product to deliver, once however many lines are left; delivered, cancelled, other
// customers' and kit-only orders stay out.
void TestOrderPages::pendingOrdersOfTheCustomer()
{
    QFETCH(int, product);
    QFETCH(QString, listed);
    OrdersFixture f;
    QVERIFY(f.ok);
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (40, 'KIT-01', 'Coffret café', 4, 19, 0, 1, 0, 1, 1)"));
    const QString day = WorkingDate().toString(Qt::ISODate);
    // Order: number, customer, state, then its lines "product:ordered:delivered".
    const QList<std::tuple<int, int, int, QStringList>> orders = {
        {1, 10, 0, {QStringLiteral("21:3:0"), QStringLiteral("22:1:0")}},
        {2, 10, 0, {QStringLiteral("21:3:3")}},
        {3, 10, 1, {QStringLiteral("21:3:0")}},
        {4, 11, 0, {QStringLiteral("21:3:0")}},
        {5, 10, 0, {QStringLiteral("40:1:0")}},
        {6, 10, 0, {QStringLiteral("21:2:2"), QStringLiteral("22:4:1")}}};
    for (const auto &[number, client, state, lines] : orders) {
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, ETAT) "
                                             "VALUES (%1, %1, %2, '%3', %4)")
                                  .arg(number)
                                  .arg(client)
                                  .arg(day)
                                  .arg(state)));
        int line = 0;
        for (const QString &l : lines) {
            const QStringList p = l.split(QLatin1Char(':'));
            ++line;
            QVERIFY(
                f.folder.exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, PUHT) "
                                             "VALUES (%1, %2, %2, %3, %4, 10)")
                                  .arg(number)
                                  .arg(line)
                                  .arg(p[0], p[1])));
            QVERIFY(f.folder.exec(QStringLiteral("UPDATE DETAILSBCC SET LIV=%3 WHERE BC=%1 AND LINE=%2")
                                      .arg(number)
                                      .arg(line)
                                      .arg(p[2])));
        }
    }
    TReliquatsBCC pending;
    pending.resize(1200, 500);
    pending.ShowMe(10);
    if (product) {
        pending.Codes->Edit();
        pending.Codes->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(product);
        pending.Codes->Post();
        pending.Rechercher();
    }
    // The first order's pending lines are shown.
    if (product == 0) {
        QCOMPARE(pending.Code, 1);
        QCOMPARE(pending.DBCC->RecordCount(), 2);
    }
    QStringList numbers;
    for (pending.BCC->First(); !pending.BCC->Eof(); pending.BCC->Next())
        numbers << pending.BCC->FieldByName(QStringLiteral("NUMERO"))->AsString();
    QCOMPARE(numbers.join(QLatin1Char(' ')), listed);
}

QTEST_MAIN(TestOrderPages)
#include "tst_order_pages.moc"
