#include "tests/support/Operator.h"

#include "SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/TMF.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/LineEntryRow.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/Statements.h"
#include "sales/documents/TariffList.h"
#include "sales/orders/BCC.h"
#include "stock/products/Lots.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// What the customer orders and the sales lists add to the lines, keyed on the demo folder: the
// lists ordered by a click on their titles, the lot an order line asks and "Modifier le lot",
// the tariff list (F3) and the default tariff as the user's rights and the company's profile
// leave them. Each step read back from the database.
class TestOrderPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsOrderedByTheirTitles_data();
    void listsOrderedByTheirTitles();
    void customerWithTheDocumentPage_data();
    void customerWithTheDocumentPage();
    void lotOfAnOrderLine();
    void priceListRights_data();
    void priceListRights();
};

namespace
{

constexpr int Beer = 6; // BIERE25, sold by lot here

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

// The next lot dialog answered: Number typed ahead in its lot search and Enter, or "Annuler"
// when Number is empty. The flag turns true once the dialog was there.
std::shared_ptr<bool> AnswerLot(const QString &Number)
{
    auto asked = std::make_shared<bool>(false);
    Operator::OnDialog([asked, Number](QWidget *d) {
        auto *lots = qobject_cast<TFLots *>(d);
        if (!lots)
            return false;
        *asked = true;
        if (Number.isEmpty())
            return Operator::ClickButton(QStringLiteral("Annuler"), d);
        if (!Operator::FocusOn(lots->rxLot))
            return false;
        Operator::Type(Number);
        Operator::Key(Qt::Key_Return);
        return true;
    });
    return asked;
}

// "Modifier le lot" picked in the menu of the order line of Product (a right click on its row).
bool ChangeLotOf(TBCCF *W, int Product)
{
    if (!Operator::ClickRow(W->LineGrid, QStringLiteral("PRODUIT"), Product))
        return false;
    Operator::Settle(50);
    const QRect row = W->Row->Overlay->CurrentRowRect();
    return Operator::ContextMenu(W->LineGrid->viewport(), QStringLiteral("Modifier le lot"),
                                 QPoint(W->LineGrid->ColumnLeft(0) + 5, row.center().y()));
}

QVariant LotOf(const QString &Order, int Product)
{
    return Operator::Value(
        QStringLiteral("SELECT LOT FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=%2").arg(Order).arg(Product));
}

} // namespace

void TestOrderPages::initTestCase()
{
    // The company chooses the lots on its orders; the beer is managed by lot, with two lots.
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST = BIN_OR(COALESCE(TYPEGEST, 0), %1)").arg(1 << 24)));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET LOT = 1 WHERE CODE = %1").arg(Beer)));
    for (const auto &[lot, number] : {std::pair{7, "B-07"}, std::pair{9, "B-09"}})
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, %2, '%3', 0)")
                .arg(Beer)
                .arg(lot)
                .arg(QLatin1String(number))));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestOrderPages::listsOrderedByTheirTitles_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("insert"); // %1 code, %2 number, %3 date, %4 customer
    QTest::addColumn<int>("code");       // before the first document's (notes and invoices share BL)
    QTest::addColumn<int>("customer");   // one added for the window
    QTest::newRow("orders") << QStringLiteral("Bon de commande") << QStringLiteral("TBCCF")
                            << QStringLiteral(
                                   "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (%1, %2, %4, %3)")
                            << 100 << 3911;
    QTest::newRow("quotes") << QStringLiteral("Devis et Proformas") << QStringLiteral("TFDevis")
                            << QStringLiteral(
                                   "INSERT INTO DEVIS (ID, NUMERO, NATURE, CLIENT, OPDATE, CREATION) "
                                   "VALUES (%1, %2, 0, %4, %3, EXTRACT(YEAR FROM CURRENT_DATE))")
                            << 100 << 3912;
    QTest::newRow("delivery notes")
        << QStringLiteral("Bon de livraison") << QStringLiteral("TBLF")
        << QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                          "VALUES (%1, %2, 3, 0, %4, %3)")
        << 200 << 3913;
    QTest::newRow("invoices") << QStringLiteral("Factures") << QStringLiteral("TFactureF")
                              << QStringLiteral(
                                     "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                     "VALUES (%1, %2, 10, 10, %4, %3)")
                              << 300 << 3914;
}

// The lists show the documents by number, the newest last; a click on "Date" orders them by
// date, on "N°" by number again. Each row names its customer as he is named when the list is read again.
void TestOrderPages::listsOrderedByTheirTitles()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, insert);
    QFETCH(int, code);
    // Number 1 is the latest by date, number 2 the earliest.
    const QStringList days = {QStringLiteral("06-01"), QStringLiteral("02-01"), QStringLiteral("03-01")};
    for (int n = 1; n <= 3; ++n)
        QVERIFY(Operator::Exec(
            insert.arg(code + n)
                .arg(n)
                .arg(
                    QStringLiteral("CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-%1' AS DATE)").arg(days[n - 1]))
                .arg(1003)));
    SalesSteps::OpenSalesWindow(button, windowClass);
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    const auto column = [&w](const char *Field) {
        QStringList n;
        TDataSet *list = w->HeaderDataSet();
        for (list->First(); !list->Eof(); list->Next())
            n << list->FieldByName(QString::fromUtf8(Field))->AsString();
        return n.join(QLatin1Char('|'));
    };
    QCOMPARE(column("NUMERO"), QStringLiteral("1|2|3"));
    QCOMPARE(column("Dénomintation"), QStringLiteral("Association des commerçants|").repeated(3).chopped(1));

    const auto clickTitle = [w](const char *Field) {
        const int c = w->Grille->ColumnIndex(QString::fromUtf8(Field));
        QVERIFY(c >= 0);
        Operator::Click(w->Grille->viewport(), QPoint(w->Grille->ColumnLeft(c) + 5, 3));
        Operator::Settle(100);
    };
    clickTitle("OPDATE");
    QCOMPARE(column("NUMERO"), QStringLiteral("2|3|1"));
    clickTitle("N°");
    QCOMPARE(column("NUMERO"), QStringLiteral("1|2|3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // The customer renamed meanwhile: the window opened again names him so.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE CLIENTS SET RSOUNOM='Association des commerçants unis' "
                                          "WHERE CODE=1003")));
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
    SalesSteps::OpenSalesWindow(button, windowClass);
    w = SalesSteps::Editor();
    QVERIFY(w);
    QCOMPARE(column("Dénomintation"),
             QStringLiteral("Association des commerçants unis|").repeated(3).chopped(1));
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE CLIENTS SET RSOUNOM='Association des commerçants' WHERE CODE=1003")));
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
}

void TestOrderPages::customerWithTheDocumentPage_data()
{
    listsOrderedByTheirTitles_data();
}

// The list names each document's customer; his code, name and balances are on the document page
// only: the list's opening reads neither the customers' list nor a balance. A customer another
// workstation added after this one read its customers (the rows before this one showed theirs)
// is named with his code and balance once his document is opened from the list.
void TestOrderPages::customerWithTheDocumentPage()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, insert);
    QFETCH(int, code);
    QFETCH(int, customer);
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, MOUVEMENT) "
                                          "VALUES (%1, 1, 'CL%1', 'Épicerie du marché %1', 1234.5)")
                               .arg(customer)));
    QVERIFY(Operator::Exec(insert.arg(code + 9).arg(9).arg(QStringLiteral("CURRENT_DATE")).arg(customer)));

    QHash<QString, int> sent;
    Statements::Watch([&sent](const QString &Sql) { ++sent[Sql.simplified()]; });
    SalesSteps::OpenSalesWindow(button, windowClass);
    Operator::Settle(100);
    Statements::Watch({});
    TSalesEditor *w = SalesSteps::Editor();
    QVERIFY(w);
    QCOMPARE(w->Pages->currentIndex(), 0);
    // The customers read as a list (the tables' stamps and a customer read by his key apart).
    static const QRegularExpression customers(
        QStringLiteral("^SELECT [^(]* FROM CLIENTS\\b(?! WHERE \\(?CODE=)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression balance(QStringLiteral("MOUVEMENT FROM CLIENTS"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        QVERIFY2(!it.key().contains(customers), qPrintable(it.key()));
        QVERIFY2(!it.key().contains(balance), qPrintable(it.key()));
    }

    QVERIFY(Operator::ClickRow(w->Grille, QStringLiteral("CLIENT"), customer, 0, true));
    Operator::Settle(100);
    QCOMPARE(w->Pages->currentIndex(), 1);
    QCOMPARE(w->CustomerName->text(), QStringLiteral("Épicerie du marché %1").arg(customer));
    QCOMPARE(w->rxClient->text(), QStringLiteral("CL%1").arg(customer));
    const QString owed = FormatFloat(
        QStringLiteral(",0.00"),
        Operator::Value(QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=%1").arg(customer))
            .toDouble());
    QCOMPARE(w->CreanceClient->text(), owed);
    if (auto *old = w->findChild<QLabel *>(QStringLiteral("AncienSolde")))
        QCOMPARE(old->text(), owed);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
}

// A new order line of a product managed by lot asks its lot: cancelled, nothing is written and
// the price waits for Enter again; chosen, the line holds it. A product without lots is not
// asked. "Modifier le lot" changes the lot later and refuses a product without lots.
void TestOrderPages::lotOfAnOrderLine()
{
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de commande"), QStringLiteral("TBCCF"));
    auto *w = Operator::Active<TBCCF>();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0001"));
    if (QTest::currentTestFailed())
        return;
    auto asked = AnswerLot(QString());
    SalesSteps::TypeLine(QStringLiteral("BIERE25"), QStringLiteral("3"), QStringLiteral("10"));
    QVERIFY(*asked);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown())); // the cancelled choice says nothing
    QVERIFY(Operator::MainWindowActive());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE PRODUIT=%1").arg(Beer)).toInt(),
        0);

    asked = AnswerLot(QStringLiteral("B-07"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY(*asked);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QString order = w->Frame()->DocumentKey().toString();
    QCOMPARE(LotOf(order, Beer).toInt(), 7);
    QCOMPARE(Operator::Value(
                 QStringLiteral("SELECT QTE FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=%2").arg(order).arg(Beer))
                 .toDouble(),
             3.0);

    // No lot asked for the Coca-Cola: an unexpected dialog would be listed among the messages.
    QVERIFY(Operator::MainWindowActive());
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("5"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(LotOf(order, 4).isNull() || LotOf(order, 4).toInt() == 0);

    asked = AnswerLot(QStringLiteral("B-09"));
    QVERIFY(ChangeLotOf(w, Beer));
    Operator::Settle(100);
    QVERIFY(*asked);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(LotOf(order, Beer).toInt(), 9);

    QVERIFY(Operator::MainWindowActive());
    QVERIFY(ChangeLotOf(w, 4));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Le produit en question n'est pas un produit gérable par lot")});
    QVERIFY(LotOf(order, 4).isNull() || LotOf(order, 4).toInt() == 0);
    Operator::ClearMessages();
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
}

void TestOrderPages::priceListRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("v1");      // the user's first word of rights
    QTest::addColumn<int>("profile"); // the company's business profile
    QTest::addColumn<bool>("tariffs");
    QTest::addColumn<bool>("defaultTariff");
    const QString admin = QStringLiteral("Administrateur"), waiter = QStringLiteral("Lucas (serveur)");
    QTest::newRow("administrator") << admin << 0 << 0 << true << true;
    QTest::newRow("right 103") << waiter << (1 << 2) << 0 << true << false;
    QTest::newRow("right 104") << waiter << (1 << 3) << 0 << true << false;
    QTest::newRow("right 112") << waiter << (1 << 11) << 0 << false << true;
    QTest::newRow("no right") << waiter << 0 << 0 << false << false;
    QTest::newRow("prices hidden") << admin << 0 << 2 << false << true;
}

// The tariff list is the administrator's and the holders of right 103 or 104; an order whose
// prices are hidden never shows it. Right 112 lets a user choose the default tariff. The user
// signs in again for each case: rights and profile are read at sign-in.
void TestOrderPages::priceListRights()
{
    QFETCH(QString, user);
    QFETCH(int, v1);
    QFETCH(int, profile);
    QFETCH(bool, tariffs);
    QFETCH(bool, defaultTariff);
    // The waiter reaches the customer orders through right 510 (the fifth word's tenth bit).
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE COMMERCIAUX SET V1=%1, V5=%2 WHERE CODE=2").arg(v1).arg(1 << 9)));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TG=%1").arg(profile)));
    QVERIFY(Operator::ChangeUser(user, user == QLatin1String("Administrateur") ? QString()
                                                                               : QStringLiteral("LUCAS")));
    SalesSteps::OpenSalesWindow(QStringLiteral("Bon de commande"), QStringLiteral("TBCCF"));
    auto *w = Operator::Active<TBCCF>();
    QVERIFY(w);
    QCOMPARE(w->Prices->Enabled(), tariffs);
    QCOMPARE(w->ProductPages->isTabEnabled(w->ProductPages->indexOf(w->Prices->Page)), tariffs);
    QCOMPARE(w->ProductPages->tabBar()->isVisibleTo(w->VueProduit), tariffs);

    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w->Tarif->Combo->isEnabled(), defaultTariff);
    QCOMPARE(w->Tarif->Combo->isVisibleTo(w), profile != 2);
    // Without the tariff list F3 leaves the product window on its products.
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    Operator::Type(QStringLiteral("COCA33"));
    Operator::Key(Qt::Key_F3);
    Operator::Settle(100);
    QCOMPARE(w->ProductPages->currentWidget() == w->Prices->Page, tariffs);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    if (tariffs) {
        Operator::Key(Qt::Key_F3);
        Operator::Settle(50);
    }
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    SalesSteps::AbandonNew();
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
    if (profile != 0) {
        QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TG=0")));
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    }
}

OPERATOR_TEST_MAIN(TestOrderPages)
#include "tst_order_pages.moc"
