#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "core/datamodule/QueriesXI.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/till/VAC_Find.h"
#include "sales/till/regCaisse.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <tuple>

// The till's keys as the cashier types them in the program, from the home screen's "Salle":
// quantities and discounts typed after a line, mergeable products, the ticket numbers, the
// product and customer lists, the ticket's discount (F8), the price limit, the payments (F10)
// and the ticket printed (F12); a cashier's refusals last, signed in as the waiter.
// Every step reads the folder back.
class TestTillKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quantityKeys_data();
    void quantityKeys();
    void mergeableProducts();
    void numberingFollowsDeliveryNotes();
    void productList();
    void lotsAndRecipes_data();
    void lotsAndRecipes();
    void ticketDiscount_data();
    void ticketDiscount();
    void customer();
    void priceLimits();
    void payments_data();
    void payments();
    void reopenedPaidTicket();
    void vanishedPaymentIsStoredAgain();
    void refusedPaymentStoresNothing();
    void ticketPaidAndPrinted();
    void typedOnWhileACodeIsLookedUp();
    void codesTypedAhead_data();
    void codesTypedAhead();
    void refundOnAPaidTicket();
    void lettersReceivedRefused();
    void halfScannedCodeLeftAtTheTable();
    void unknownBarcodeRefusedToTheWaiter();
    void othersTicketIsLocked_data();
    void othersTicketIsLocked();
    void customerBalanceHiddenFromTheWaiter();
};

namespace
{

using namespace TillSteps;

// A product of the tests' own: 100 including tax, no VAT, barcode "9900950"; a dish sold by
// lot (lot 7, barcode "9900951") and a menu with two recipes (2 and 3, barcode "9900952").
const int Hundred = 950;
const QString HundredBarcode = QStringLiteral("9900950");
const int ByLot = 951, Menu = 952;
const int Coca = 4, Orangina = 5, Biere = 6;
const QString CocaBarcode = QStringLiteral("3760123450041");
const QString OranginaBarcode = QStringLiteral("3760123450058");
const QString BiereBarcode = QStringLiteral("3760123450065");

QVariant Value(const QString &Sql)
{
    return Operator::Value(Sql);
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

void Ring(const QString &Barcode)
{
    Operator::Enter(Barcode);
    Operator::Settle(30);
}

// A counter ticket of one line of the product at 100, paid as proposed: the payment page shown.
void CounterTicketPaid()
{
    NewCounterTicket();
    FocusEntry();
    Ring(HundredBarcode);
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TypeCell(QString());
    TypeCell(QString());
}

} // namespace

void TestTillKeys::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (%1, 'CENT', "
                                      "'Article à cent', 0, 0)")
                           .arg(Hundred)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (%1, 1, 0, 100)")
            .arg(Hundred)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', %2)")
                               .arg(HundredBarcode)
                               .arg(Hundred)));
    for (const auto &[code, name, nature, lot] :
         {std::tuple{ByLot, "Plat du jour", 0, 1}, std::tuple{Menu, "Menu du midi", 4, 0}}) {
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT) VALUES (%1, "
                                          "'P%1', '%2', %3, 0, %4)")
                               .arg(code)
                               .arg(QString::fromUtf8(name))
                               .arg(nature)
                               .arg(lot)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (%1, 1, 0, 12)")
                .arg(code)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('990%1', %1)").arg(code)));
    }
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (%1, 7, 'L-7', 0)")
            .arg(ByLot)));
    for (int recipe : {2, 3}) {
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (%1, %2, 'Menu %2')")
                .arg(Menu)
                .arg(recipe)));
        QVERIFY(Operator::Exec(
            QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (%1, %2, 1, "
                           "%3, 1)")
                .arg(Menu)
                .arg(recipe)
                .arg(recipe == 2 ? Coca : Orangina)));
    }
    // The workstation prints to files: what is printed can be read back.
    Operator::PrintToFiles();
    Operator::ClearMessages();
    OpenTill();
    QCOMPARE(Operator::Messages(), QStringList());
}

// What the cashier types after the line (its quantity first set by keys) -> the line's
// quantity, or its deletion, and its discount.
void TestTillKeys::quantityKeys_data()
{
    QTest::addColumn<QString>("start"); // typed first, to bring the line to its quantity
    QTest::addColumn<double>("startQte");
    QTest::addColumn<QString>("typed"); // "P+" is the pad's plus key
    QTest::addColumn<double>("qte");    // NaN: the line is gone
    QTest::addColumn<double>("remise");
    QTest::addColumn<int>("tremise");
    // (Lines of a return keep their sign; the rules' own test holds those cases.)
    QTest::newRow("*3 on 2") << "2*" << 2.0 << "3*" << 3.0 << 0.0 << 0;
    QTest::newRow("-1 on 2") << "2*" << 2.0 << "1-" << 1.0 << 0.0 << 0;
    QTest::newRow("-5 on 2 deletes after the question") << "2*" << 2.0 << "5-" << std::nan("") << 0.0 << 0;
    QTest::newRow("keyboard + after 5 adds 5") << "" << 1.0 << "5+" << 6.0 << 0.0 << 0;
    QTest::newRow("pad + after 5 adds 1") << "" << 1.0 << "5P+" << 2.0 << 0.0 << 0;
    QTest::newRow("percent discount") << "" << 1.0 << "10%" << 1.0 << 10.0 << 0;
    QTest::newRow("amount discount") << "" << 1.0 << "4$" << 1.0 << 4.0 << 1;
}

void TestTillKeys::quantityKeys()
{
    QFETCH(QString, start);
    QFETCH(double, startQte);
    QFETCH(QString, typed);
    QFETCH(double, qte);
    QFETCH(double, remise);
    QFETCH(int, tremise);
    NewCounterTicket();
    FocusEntry();
    Ring(HundredBarcode);
    const int ticket = Ticket();
    Operator::ClearMessages();
    Operator::Type(start);
    Operator::Settle(30);
    QCOMPARE(Value(QStringLiteral("SELECT QTE FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(), startQte);
    if (std::isnan(qte))
        Operator::Answer(QStringLiteral("supprimer la ligne"), 6);
    for (int i = 0; i < typed.size(); ++i) {
        if (typed.mid(i, 2) == QLatin1String("P+")) {
            QVERIFY(Operator::ClickButton(QStringLiteral("PadPlus"), Till()));
            ++i;
        } else {
            Operator::Type(typed.mid(i, 1));
        }
    }
    Operator::Settle(30);
    if (std::isnan(qte)) {
        QCOMPARE(Operator::Messages(),
                 QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?")});
        QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), 0);
        return;
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Till()->eCB->text(), QString());
    QCOMPARE(Value(QStringLiteral("SELECT QTE FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(), qte);
    QCOMPARE(Value(QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(), remise);
    QCOMPARE(Value(QStringLiteral("SELECT TREMISE FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), tremise);
}

// A product marked mergeable adds to its line; others get a line each.
void TestTillKeys::mergeableProducts()
{
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET JUMELABLE=1 WHERE CODE=%1").arg(Coca)));
    Operator::ClearMessages();
    NewCounterTicket();
    FocusEntry();
    for (const QString &b : {CocaBarcode, CocaBarcode, OranginaBarcode, OranginaBarcode})
        Ring(b);
    const int ticket = Ticket();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Value(
            QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2").arg(ticket).arg(Coca))
            .toInt(),
        1);
    QCOMPARE(Charged(ticket, Coca), 2.0);
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                       .arg(ticket)
                       .arg(Orangina))
                 .toInt(),
             2);
    QCOMPARE(Till()->lTotal->text(), QStringLiteral("15,20"));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET JUMELABLE=0 WHERE CODE=%1").arg(Coca)));
}

// Tickets share their number series with the delivery notes of the year, for the walk-in
// customer.
void TestTillKeys::numberingFollowsDeliveryNotes()
{
    const int next = Value(QStringLiteral("SELECT MAX(NUMERO) FROM BL WHERE COMPLEMENT=3")).toInt() + 50;
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL) "
                                      "VALUES (5000, %1, 3, 0, CURRENT_DATE, 1)")
                           .arg(next)));
    NewCounterTicket();
    FocusEntry();
    Ring(CocaBarcode);
    const int ticket = Ticket();
    QCOMPARE(Value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(ticket)).toInt(), next + 1);
    QCOMPARE(Value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 2147483647);
    QCOMPARE(Till()->lNumero->text(), QString::number(next + 1));
    QCOMPARE(Till()->lDenomination->text(), QString());
}

// F4 opens the product list; typing asks the server for the matching products, the arrows go
// from column to column, and Enter rings the one under the cursor up.
void TestTillKeys::productList()
{
    NewCounterTicket();
    FocusEntry();
    Operator::Key(Qt::Key_F4);
    QTRY_COMPARE(Till()->MainPanel->currentWidget(), Till()->TPX);
    const int all = Till()->Data->Prix->RecordCount();
    QVERIFY(all > 1);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eREF));
    Operator::Type(QStringLiteral("ora"));
    Operator::Settle(100);
    TDataSet *prices = Till()->Data->Prix;
    QVERIFY(prices->RecordCount() < all);
    QCOMPARE(prices->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Orangina);
    QCOMPARE(prices->FieldByName(QStringLiteral("TTC"))->AsFloat(), 3.80);
    // Right at the end of a search goes on to the next column's search, after the last to the
    // grid; Left comes back, never before the first column.
    auto *grid = Till()->GPX;
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eREF_O));
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eD));
    Operator::Key(Qt::Key_Right);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(grid));
    QCOMPARE(grid->SelectedIndex(), grid->ColumnIndex(QStringLiteral("TTC")));
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eD));
    QCOMPARE(grid->SelectedIndex(), grid->ColumnIndex(QStringLiteral("D")));
    for (int i = 0; i < 3; ++i)
        Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eREF));
    QCOMPARE(prices->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Orangina);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Value(QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=%1").arg(Ticket())).toInt(),
             Orangina);
    QCOMPARE(Till()->MainPanel->currentWidget(), Till()->PageTVAC);
}

// A product sold by lot asks for the lot, a menu with several recipes for its recipe;
// cancelling adds nothing.
void TestTillKeys::lotsAndRecipes_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("grid");   // the dialog's list
    QTest::addColumn<QString>("field");  // and the column its row is found by
    QTest::addColumn<QString>("button"); // the answer
    QTest::addColumn<int>("lot");        // on the line; -1: no line
    QTest::addColumn<int>("nomenclature");
    QTest::newRow("lot chosen") << ByLot << "GLots"
                                << "LOT"
                                << "Sélectionner ce lot" << 7 << 0;
    QTest::newRow("lot cancelled") << ByLot << "GLots"
                                   << "LOT"
                                   << "Annuler" << -1 << 0;
    QTest::newRow("recipe chosen") << Menu << "GFormules"
                                   << "NUM"
                                   << "Suivant >>" << 0 << 2;
    QTest::newRow("recipe cancelled") << Menu << "GFormules"
                                      << "NUM"
                                      << "Annuler" << -1 << 0;
}

void TestTillKeys::lotsAndRecipes()
{
    QFETCH(int, product);
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, button);
    QFETCH(int, lot);
    QFETCH(int, nomenclature);
    NewCounterTicket();
    FocusEntry();
    Operator::ClearMessages();
    bool asked = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *list = d->findChild<TProGrid *>(grid);
        if (!list)
            return false;
        asked = true;
        Operator::ClickRow(list, field, product == ByLot ? 7 : 2);
        return Operator::ClickButton(button, d);
    });
    Ring(QStringLiteral("990%1").arg(product));
    Operator::Settle(100);
    QVERIFY2(asked, "no choice was asked");
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int ticket = Till()->Data->VC->State() == dsInsert ? 0 : Ticket();
    if (lot < 0) {
        QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), 0);
        return;
    }
    QCOMPARE(Value(QStringLiteral("SELECT LOT FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), lot);
    QCOMPARE(Value(QStringLiteral("SELECT NOMENCLATURE FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(),
             nomenclature);
}

// F8 spreads a discount over the ticket: a rate on percent lines, an amount per unit on
// amount lines; more than the ticket's total changes nothing. The ticket: the product at 100
// twice (not mergeable), the first with a discount of 2 typed as an amount.
void TestTillKeys::ticketDiscount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("more");        // lines at 100 rung after the two first
    QTest::addColumn<QString>("remises"); // the amount line, the percent line (and the others)
    QTest::addColumn<double>("stored");   // the ticket's discount, excluding tax
    QTest::newRow("20 on 200") << "20" << 0 << "10;10" << 20.0;
    QTest::newRow("0 clears the discounts") << "0" << 0 << "0;0" << 0.0;
    QTest::newRow("above the total") << "250" << 0 << "2;0" << 2.0;
    // A third of 7,30 is no whole cent: the lines' shares still add up to what was typed.
    QTest::newRow("7,30 on 300, as typed") << "7,30" << 1 << "2,44;2,43;2,43" << 7.30;
}

void TestTillKeys::ticketDiscount()
{
    QFETCH(QString, typed);
    QFETCH(int, more);
    QFETCH(QString, remises);
    QFETCH(double, stored);
    NewCounterTicket();
    FocusEntry();
    Ring(HundredBarcode);
    Operator::Type(QStringLiteral("2$"));
    Ring(HundredBarcode);
    for (int i = 0; i < more; ++i)
        Ring(HundredBarcode);
    Operator::ClearMessages();
    bool asked = false;
    QString title, prompt;
    bool okInBlue = false;
    Operator::OnDialog([&, typed](QWidget *d) {
        auto *calc = d->findChild<TRxCalcEdit *>(QStringLiteral("eCalc"));
        if (!calc)
            return false;
        asked = true;
        auto *q = static_cast<TxiQuery *>(d);
        title = q->windowTitle();
        prompt = q->_Caption->text();
        okInBlue = q->OkBtn->ColorScheme() == csNeoSky && q->CancelBtn->ColorScheme() != csNeoSky;
        Operator::FocusOn(calc);
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(typed);
        // Enter takes the amount, as the button drawn as the default says.
        Operator::Key(Qt::Key_Return);
        return true;
    });
    Operator::Key(Qt::Key_F8);
    Operator::Settle(100);
    QVERIFY2(asked, "F8 asked for no discount");
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // The dialog says what it asks and on what basis, and shows OK as the default.
    QCOMPARE(title, QStringLiteral("Remise sur le ticket"));
    QVERIFY2(prompt.contains(QStringLiteral("(HT)")), qPrintable(prompt));
    QVERIFY(okInBlue);
    QStringList got;
    for (const QVariantList &row : Operator::Rows(
             QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=%1 ORDER BY NAUTO").arg(Ticket())))
        got << QLocale(QLocale::French).toString(std::round(row.first().toDouble() * 10000) / 10000, 'g', 6);
    QCOMPARE(got.join(QLatin1Char(';')), remises);
    QCOMPARE(
        qRound(Value(QStringLiteral("SELECT REMISE FROM BL WHERE CODE=%1").arg(Ticket())).toDouble() * 100),
        qRound(stored * 100));
}

// F9 lists the customers; the row clicked and Enter give the ticket that customer and his
// tariff.
void TestTillKeys::customer()
{
    NewCounterTicket();
    FocusEntry();
    Ring(CocaBarcode);
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F9);
    QTRY_COMPARE(Till()->MainPanel->currentWidget(), Till()->TClients);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Operator::ClickRow(Till()->GClients, QStringLiteral("CODE"), 1003));
    // The administrator reads the customer's balance in the list.
    TField *balance = Till()->GClients->DataSource()->DataSet()->FindField(QStringLiteral("SOLDE"));
    QVERIFY(balance && !balance->IsNull());
    QCOMPARE(balance->AsFloat(),
             Value(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=1003")).toDouble());
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int ticket = Ticket();
    QCOMPARE(Value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1003);
    QCOMPARE(Value(QStringLiteral("SELECT PRIX FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 2);
    QCOMPARE(Value(QStringLiteral("SELECT DETAIL FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1);
    QCOMPARE(Till()->MainPanel->currentWidget(), Till()->PageTVAC);
    QCOMPARE(Till()->lDenomination->text(), QStringLiteral("Association des commerçants"));
}

// The price limit of the configuration page holds a changed line, not a new one; a negative
// limit is none.
void TestTillKeys::priceLimits()
{
    const auto setLimit = [](const QString &Limit) {
        QVERIFY(Operator::ShowTab(Till()->SwitchBL, QStringLiteral("Configuration")));
        QVERIFY(Operator::FocusOn(Till()->ePX));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(Limit);
        Operator::Key(Qt::Key_Tab);
        QVERIFY(Operator::ShowTab(Till()->SwitchBL, QStringLiteral("Ticket")));
    };
    setLimit(QStringLiteral("40"));
    QCOMPARE(Till()->ePX->value(), 40.0);
    NewCounterTicket();
    FocusEntry();
    Operator::ClearMessages();
    Ring(HundredBarcode); // 100, above the limit: a new line is accepted
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int ticket = Ticket();
    const auto typePrice = [] {
        QVERIFY(Operator::FocusOn(Till()->e1));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(QStringLiteral("45"));
        Operator::Settle(50);
    };
    typePrice();
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Vous n'êtes pas autorisé à vendre à ce prix")});
    // The refused price leaves the line as it was.
    QCOMPARE(Till()->Data->Lines->State(), dsBrowse);
    QCOMPARE(Value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(), 100.0);
    setLimit(QStringLiteral("-1"));
    Operator::ClearMessages();
    typePrice();
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(), 45.0);
    setLimit(QStringLiteral("1000000"));
}

// What the cashier types on the payment page (F10) of a ticket of 100 (or of a refund of 100)
// and what is stored; the row proposed afterwards covers what remains.
void TestTillKeys::payments_data()
{
    QTest::addColumn<QString>("price");     // typed as the line's price: "-100" makes it a refund
    QTest::addColumn<QStringList>("typed"); // texts typed, each followed by Enter
    QTest::addColumn<QString>("stored");    // "RECU/RENDU;..." in REGLEMENT_C
    QTest::addColumn<QString>("proposed");  // the row proposed afterwards, "" when none
    QTest::newRow("150 received on 100") << "" << QStringList{"150", ""} << "150/50"
                                         << "";
    QTest::newRow("60 received on 100") << "" << QStringList{"60", ""} << "60/0"
                                        << "40/0";
    QTest::newRow("negative total: change only") << "-100" << QStringList{} << ""
                                                 << "0/100";
    QTest::newRow("negative total paid back") << "-100" << QStringList{"", ""} << "0/100"
                                              << "";
    QTest::newRow("equal amounts vanish") << "" << QStringList{"", "100"} << ""
                                          << "100/0";
}

void TestTillKeys::payments()
{
    QFETCH(QString, price);
    QFETCH(QStringList, typed);
    QFETCH(QString, stored);
    QFETCH(QString, proposed);
    NewCounterTicket();
    FocusEntry();
    Ring(HundredBarcode);
    if (!price.isEmpty()) {
        QVERIFY(Operator::FocusOn(Till()->e1));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Enter(price);
        Operator::Settle(50);
        FocusEntry();
    }
    const int ticket = Ticket();
    const double total =
        Value(QStringLiteral("SELECT PUHT * QTE FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble();
    QCOMPARE(total, price.isEmpty() ? 100.0 : price.toDouble());
    // A price typed below zero takes the article back: its quantity, not its price, is negative.
    QVERIFY(Value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble() > 0);
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TregCaisseF *pay = Till()->Reglement;
    QCOMPARE(pay->Montant, total);
    for (const QString &t : typed)
        TypeCell(t);
    QStringList rows;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral(
                 "SELECT A.RECU, A.RENDU, B.MONTANT FROM REGLEMENT_C A JOIN DETAILS_C B ON B.CODE=A.CODE "
                 "AND B.DOCUMENT=3 AND B.NUMERO=%1 ORDER BY A.NUMERO")
                 .arg(ticket))) {
        rows << QStringLiteral("%1/%2").arg(r.at(0).toDouble()).arg(r.at(1).toDouble());
        QCOMPARE(r.at(2).toDouble(), r.at(0).toDouble() - r.at(1).toDouble());
    }
    QCOMPARE(rows.join(QLatin1Char(';')), stored);
    if (proposed.isEmpty()) {
        QCOMPARE(pay->RG->State(), dsBrowse);
    } else {
        QCOMPARE(pay->RG->State(), dsInsert);
        QCOMPARE(QStringLiteral("%1/%2")
                     .arg(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat())
                     .arg(pay->RG->FieldByName(QStringLiteral("RENDU"))->AsFloat()),
                 proposed);
    }
    // The rows shown, the proposed one with them, cover the ticket.
    QCOMPARE(pay->CalcReste(), 0.0);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // Back to the ticket for the next case.
    Operator::Key(Qt::Key_Escape);
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->P_VC);
}

// Back on the payment page of a paid ticket: its payment, no new row.
void TestTillKeys::reopenedPaidTicket()
{
    CounterTicketPaid();
    const int ticket = Ticket();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->P_VC);
    FocusEntry();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    QCOMPARE(Till()->Reglement->RG->RecordCount(), 1);
    QCOMPARE(Till()->Reglement->RG->State(), dsBrowse);
    QCOMPARE(
        Value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(ticket))
            .toInt(),
        1);
    Operator::Key(Qt::Key_F10);
}

// A payment removed by another workstation is stored again as a new one when the cashier
// types on its row (the cheque's number in the information column, then down).
void TestTillKeys::vanishedPaymentIsStoredAgain()
{
    CounterTicketPaid();
    const int ticket = Ticket();
    TregCaisseF *pay = Till()->Reglement;
    const int first = pay->RG->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM DETAILS_C WHERE CODE=%1").arg(first)));
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM REGLEMENT_C WHERE CODE=%1").arg(first)));
    QVERIFY(Operator::ClickRow(pay->GRG, QStringLiteral("CODE"), first, 1));
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    QCOMPARE(pay->SelectedColumn(), 1);
    Operator::Enter(QStringLiteral("CHQ 12"));
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    const QList<QVariantList> rows = Operator::Rows(
        QStringLiteral("SELECT R.CODE, R.OBSERVATION FROM REGLEMENT_C R JOIN DETAILS_C D ON D.CODE=R.CODE "
                       "WHERE D.DOCUMENT=3 AND D.NUMERO=%1")
            .arg(ticket));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(1).toString(), QStringLiteral("CHQ 12"));
    QVERIFY(rows.first().at(0).toInt() != first);
    QCOMPARE(pay->RG->RecordCount(), 1);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("CODE"))->AsInteger(), rows.first().at(0).toInt());
    Operator::Key(Qt::Key_F10);
}

// The database refuses the payment's allocation: nothing of the payment is stored, the row
// stays as typed; stored afterwards (the page left with F10), it is stored once, allocated.
void TestTillKeys::refusedPaymentStoresNothing()
{
    QVERIFY(Operator::Exec(QStringLiteral("CREATE TABLE TEST_REFUS (X INTEGER)")));
    QVERIFY(Operator::Exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUS 'Affectation refusée'")));
    QVERIFY(
        Operator::Exec(QStringLiteral("CREATE TRIGGER DETAILS_C_TEST FOR DETAILS_C BEFORE INSERT AS BEGIN "
                                      "IF (EXISTS (SELECT 1 FROM TEST_REFUS)) THEN EXCEPTION E_TEST_REFUS; "
                                      "END")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TEST_REFUS VALUES (1)")));
    const QString unallocated = QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C R WHERE NOT EXISTS (SELECT "
                                               "1 FROM DETAILS_C D WHERE D.CODE=R.CODE)");
    const int before = Value(unallocated).toInt();
    const int payments = Value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt();
    NewCounterTicket();
    FocusEntry();
    Ring(HundredBarcode);
    const int ticket = Ticket();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TregCaisseF *pay = Till()->Reglement;
    TypeCell(QStringLiteral("150"));
    TypeCell(QString());
    // Refused twice: Enter on the change, then the page's close.
    Operator::Key(Qt::Key_F10);
    Operator::Settle(30);
    QCOMPARE(Operator::Messages().size(), 2);
    QVERIFY2(Operator::Messages().first().contains(QStringLiteral("Affectation refusée")),
             qPrintable(Shown()));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), payments);
    QCOMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    QCOMPARE(pay->RG->State(), dsInsert);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat(), 150.0);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RENDU"))->AsFloat(), 50.0);
    // The database takes it now: the page's close stores the row once.
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM TEST_REFUS")));
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->P_VC);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), payments + 1);
    QCOMPARE(Value(unallocated).toInt(), before);
    QCOMPARE(
        Value(QStringLiteral("SELECT SUM(MONTANT) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(ticket))
            .toDouble(),
        100.0);
    QVERIFY(Operator::Exec(QStringLiteral("DROP TRIGGER DETAILS_C_TEST")));
}

// Table 1, three products, F10, 150 paid on the total, F12: the ticket and its payment are
// stored, the table freed, the ticket printed.
void TestTillKeys::ticketPaidAndPrinted()
{
    ClickTable(101);
    FocusEntry();
    for (const QString &b : {HundredBarcode, CocaBarcode, BiereBarcode})
        Ring(b);
    const int ticket = Ticket();
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), 3);
    QCOMPARE(Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=101")).toInt(), ticket);
    QCOMPARE(Till()->lTotal->text(), QStringLiteral("108,00"));
    const QStringList before = Operator::Printed();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TregCaisseF *pay = Till()->Reglement;
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat(), 108.0);
    QCOMPARE(pay->SelectedColumn(), 2);
    QTRY_COMPARE(pay->eCell->text(), QStringLiteral("108,00"));
    TypeCell(QStringLiteral("150"));
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RENDU"))->AsFloat(), 42.0);
    QCOMPARE(pay->SelectedColumn(), 3);
    TypeCell(QString());
    QCOMPARE(pay->RG->State(), dsBrowse);
    QCOMPARE(pay->CalcReste(), 0.0);
    Operator::Key(Qt::Key_F12);
    Operator::Settle(300);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QList<QVariantList> paid =
        Operator::Rows(QStringLiteral("SELECT R.RECU, R.RENDU, R.COMMERCIAL, R.NUMERO, R.PREFIXE, R.TIERS, "
                                      "D.MONTANT FROM REGLEMENT_C R "
                                      "JOIN DETAILS_C D ON D.CODE=R.CODE WHERE D.DOCUMENT=3 AND D.NUMERO=%1")
                           .arg(ticket));
    QCOMPARE(paid.size(), 1);
    const QVariantList &p = paid.first();
    QCOMPARE(p.at(0).toDouble(), 150.0);
    QCOMPARE(p.at(1).toDouble(), 42.0);
    QCOMPARE(p.at(2).toInt(), 1);
    QVERIFY(p.at(3).toInt() > 0);
    QCOMPARE(p.at(4).toInt(), QDate::currentDate().year());
    QCOMPARE(p.at(5).toInt(), 2147483647);
    QCOMPARE(p.at(6).toDouble(), 108.0);
    QVERIFY(Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=101")).isNull());
    QCOMPARE(Value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1);
    QCOMPARE(Till()->Details->currentWidget(), Till()->P_VC);

    QStringList printed = Operator::Printed();
    for (const QString &b : before)
        printed.removeAll(b);
    QCOMPARE(printed.size(), 1);
    const QString text = Operator::PrintedText(printed.first());
    const QString numero =
        Value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(ticket)).toString();
    for (const QString &expected :
         {QStringLiteral("Ticket N° ") + numero, QStringLiteral("Article à cent"),
          QStringLiteral("Coca-Cola"), QStringLiteral("TOTAL TTC : 108"), QStringLiteral("Reçu : 150"),
          QStringLiteral("Rendu : 42"), QStringLiteral("Table 1")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));

    // The next touch on the freed table begins a new ticket.
    ClickTable(101);
    QCOMPARE(Till()->Data->VC->State(), dsInsert);
    QVERIFY(Ticket() != ticket);
    QCOMPARE(Till()->lNumero->text(), QString());
}

namespace
{
// Keys the cashier types on while the program is busy: each reaches, when the program gets to
// it, the control that has the keys by then, as the desktop hands them over.
void TypeOn(int Key, const QString &Text)
{
    QTimer::singleShot(1, qApp, [Key, Text] {
        for (const QTest::KeyAction a : {QTest::Press, QTest::Release})
            if (QWidget *to = QApplication::focusWidget())
                QTest::sendKeyEvent(a, to, Qt::Key(Key), Text, Qt::NoModifier);
    });
}
} // namespace

// A reference typed into "Commande :" (no product has it as a barcode), Enter, and the next
// product's barcode with its Enter typed on before the program has looked the first up: the
// question about the unknown code takes none of those keys (its "Oui" would open "Nouveau
// produit"); answered "Non", nothing is created and the keys typed on ring up their product.
void TestTillKeys::typedOnWhileACodeIsLookedUp()
{
    NewCounterTicket();
    FocusEntry();
    Operator::ClearMessages();
    const int products = Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt();
    Operator::Answer(QStringLiteral("Désirez-vous le créer"), 7);
    Operator::Type(QStringLiteral("COCA33"));
    for (const QChar c : CocaBarcode)
        TypeOn(Qt::Key_0 + c.digitValue(), QString(c));
    TypeOn(Qt::Key_Return, QStringLiteral("\r"));
    // the keys typed on are waiting when the Enter is taken
    QThread::msleep(5);
    for (const QTest::KeyAction a : {QTest::Press, QTest::Release})
        QTest::sendKeyEvent(a, Till()->eCB, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    Operator::Settle(300);
    QVERIFY2(Operator::Messages() ==
                 QStringList{QStringLiteral(
                     "Le code à barres que vous avez introduit n'existe pas. Désirez-vous le créer ?")},
             qPrintable(Shown()));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt(), products);
    QCOMPARE(Charged(Ticket(), Coca), 1.0);
    QVERIFY(Till()->eCB->text().isEmpty());
}

// Codes scanned and keys typed faster than the till takes them (a busy workstation): each
// reaches the ticket as typed, in order, the quantity typed after a line on that line; a question
// that comes up meanwhile takes none of them, and answered "Non" the keys after it ring up their
// product.
void TestTillKeys::codesTypedAhead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<double>>("charged"); // the product at 100, Coca, Orangina, Bière
    QTest::addColumn<QStringList>("told");
    QTest::newRow("three codes and a quantity")
        << CocaBarcode + QLatin1Char('\r') + OranginaBarcode + QStringLiteral("\r3*") + BiereBarcode +
               QLatin1Char('\r')
        << QList<double>{0, 1, 3, 1} << QStringList();
    QTest::newRow("a reference asked about, then a code")
        << QStringLiteral("COCA33\r") + OranginaBarcode + QLatin1Char('\r') << QList<double>{0, 0, 1, 0}
        << QStringList{QStringLiteral(
               "Le code à barres que vous avez introduit n'existe pas. Désirez-vous le créer ?")};
    // Paid as proposed and printed (F12), a code at once: rung up from the entry, never typed
    // into the buttons the payment page left the keys to (its "-" would take the paid line off).
    QTest::newRow("a ticket paid, a code at once")
        << HundredBarcode + QStringLiteral("\r{F10}\r\r{F12}") + CocaBarcode + QLatin1Char('\r')
        << QList<double>{1, 1, 0, 0} << QStringList();
}

void TestTillKeys::codesTypedAhead()
{
    QFETCH(QString, typed);
    QFETCH(QList<double>, charged);
    QFETCH(QStringList, told);
    NewCounterTicket();
    FocusEntry();
    Operator::ClearMessages();
    const int products = Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt();
    Operator::Answer(QStringLiteral("Désirez-vous le créer"), 7);
    QVERIFY(Operator::TypeAhead(typed));
    Operator::Settle(300);
    QVERIFY2(Operator::Messages() == told, qPrintable(Shown()));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt(), products);
    const int ticket = Ticket();
    QCOMPARE((QList<double>{Charged(ticket, Hundred), Charged(ticket, Coca), Charged(ticket, Orangina),
                            Charged(ticket, Biere)}),
             charged);
    QVERIFY(Till()->eCB->text().isEmpty());
}

// A coke paid and printed at the counter: "Comptoir" begins the next customer's ticket. The
// paid ticket, opened again from the ticket search, takes the coke back (its price typed below
// zero): the coke goes back to stock and the page proposes its refund, which is stored.
void TestTillKeys::refundOnAPaidTicket()
{
    NewCounterTicket();
    FocusEntry();
    Ring(CocaBarcode);
    const int ticket = Ticket();
    const int numero = Value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(ticket)).toInt();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TypeCell(QString());
    TypeCell(QString());
    QCOMPARE(Till()->Reglement->CalcReste(), 0.0);
    Operator::ChooseReport();
    Operator::Key(Qt::Key_F11);
    Operator::Settle(300);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1);

    // The next customer at the counter: a ticket of his own.
    QVERIFY(Operator::ClickButton(QStringLiteral("Comptoir"), Till()));
    Operator::Settle(50);
    QVERIFY(Ticket() != ticket);
    QCOMPARE(Till()->Data->VC->State(), dsInsert);

    // The paid ticket from the search, the coke taken back.
    FocusEntry();
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(Till()->FindBL);
    QVERIFY(Operator::ClickRow(Till()->FindBL->UDetails, QStringLiteral("NUMERO"), numero, 0, true));
    Operator::Settle(100);
    QCOMPARE(Ticket(), ticket);
    const double stock =
        Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Coca)).toDouble();
    FocusEntry();
    Ring(CocaBarcode);
    QVERIFY(Operator::FocusOn(Till()->e1));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("-3,80"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Charged(ticket, Coca), 0.0);
    QCOMPARE(Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Coca)).toDouble(),
             stock + 1);
    QCOMPARE(Value(QStringLiteral("SELECT TTC FROM BL WHERE CODE=%1").arg(ticket)).toDouble(), 0.0);

    // The refund: proposed as change given back, stored against the ticket.
    FocusEntry();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TregCaisseF *pay = Till()->Reglement;
    QCOMPARE(pay->RG->State(), dsInsert);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat(), 0.0);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RENDU"))->AsFloat(), 3.80);
    TypeCell(QString());
    TypeCell(QString());
    Operator::Settle(30);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(pay->CalcReste(), 0.0);
    QStringList rows;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral("SELECT A.RECU, A.RENDU, B.MONTANT FROM REGLEMENT_C A JOIN DETAILS_C B ON "
                            "B.CODE=A.CODE AND B.DOCUMENT=3 AND B.NUMERO=%1 ORDER BY A.NUMERO")
                 .arg(ticket)))
        rows << QStringLiteral("%1/%2/%3")
                    .arg(r.at(0).toDouble())
                    .arg(r.at(1).toDouble())
                    .arg(r.at(2).toDouble());
    QCOMPARE(rows, (QStringList{QStringLiteral("3.8/0/3.8"), QStringLiteral("0/3.8/-3.8")}));
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->P_VC);
}

// Letters typed as the amount received: refused in French, the row and the folder unchanged.
void TestTillKeys::lettersReceivedRefused()
{
    NewCounterTicket();
    FocusEntry();
    Ring(HundredBarcode);
    const int ticket = Ticket();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->DetailsReG);
    TregCaisseF *pay = Till()->Reglement;
    TypeCell(QStringLiteral("abc"));
    Operator::Settle(30);
    QVERIFY2(Operator::Messages().size() == 1 &&
                 Operator::Messages().first().contains(QStringLiteral("n'est pas un montant")),
             qPrintable(Shown()));
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat(), 100.0);
    QCOMPARE(pay->SelectedColumn(), 2);
    QCOMPARE(
        Value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(ticket))
            .toInt(),
        0);
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(pay->eCell));
    Operator::Key(Qt::Key_Escape);
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Till()->Details->currentWidget(), Till()->P_VC);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(
        Value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(ticket))
            .toInt(),
        0);
}

// Digits half scanned at Table 2, Table 3 chosen: the next scan there is read alone. An unknown
// code's question is answered Non by Enter, as a scanner's next code would answer it.
void TestTillKeys::halfScannedCodeLeftAtTheTable()
{
    ClickTable(102);
    FocusEntry();
    Operator::Type(QStringLiteral("37601234"));
    ClickTable(103);
    QCOMPARE(Till()->eCB->text(), QString());
    FocusEntry();
    Operator::ClearMessages();
    Ring(OranginaBarcode);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Charged(Ticket(), Orangina), 1.0);
    const int products = Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt();
    Ring(QStringLiteral("376012343760123450058"));
    QCOMPARE(
        Operator::Messages(),
        QStringList{QStringLiteral("Le code à barres que vous avez introduit n'existe pas. Désirez-vous le "
                                   "créer ?")});
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt(), products);
    QCOMPARE(Till()->eCB->text(), QString());
}

namespace
{
// The waiter signed in, at the till on a new counter ticket, the entry focused.
bool WaiterAtANewTicket()
{
    if (!Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")))
        return false;
    Operator::MainWindowActive();
    if (Operator::ActiveClass() != QLatin1String("TVAC"))
        OpenTill();
    NewCounterTicket();
    FocusEntry();
    return true;
}
} // namespace

// The waiter may not create a product from an unknown barcode: refused, nothing stored.
void TestTillKeys::unknownBarcodeRefusedToTheWaiter()
{
    // The waiter may use the till (right 523: fifth word, bit 22), nothing more.
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 4194304) WHERE CODE=2")));
    QVERIFY(WaiterAtANewTicket());
    Operator::ClearMessages();
    Ring(QStringLiteral("9999999"));
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().startsWith(QStringLiteral(
                 "Le code à barres que vous avez introduit n'existe pas. Vous n'êtes pas autorisé à le "
                 "créer.")),
             qPrintable(Shown()));
    QCOMPARE(Till()->Data->VC->State(), dsInsert); // nothing stored
}

// With "Modification des documents : Générateur uniquement" the waiter cannot ring up on the
// administrator's ticket; the reason digit follows the text. The same when he touched the table
// while it was free and another till stored the administrator's ticket there before his first
// ring: he is taken to that ticket and refused there, and stores no ticket of his own.
void TestTillKeys::othersTicketIsLocked_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<bool>("meanwhile"); // the other ticket stored after the waiter touched the table
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the table touched with its ticket open")
        << 105 << 6000 << false << QStringLiteral("Impossible de modifier le présent bon1");
    QTest::newRow("the table opened by another till meanwhile")
        << 202 << 6002 << true
        << QStringLiteral("Un autre poste vient d'ouvrir un ticket sur cette table. Impossible de modifier "
                          "le présent bon1");
}

void TestTillKeys::othersTicketIsLocked()
{
    QFETCH(int, table);
    QFETCH(int, ticket);
    QFETCH(bool, meanwhile);
    QFETCH(QString, refusal);
    const auto storeAdministratorsTicket = [&] {
        QVERIFY(
            Operator::Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, "
                                          "COMMERCIAL, TTABLE, CLIENT) VALUES (%1, %2, 3, 1, CURRENT_DATE, "
                                          "1, %3, 2147483647)")
                               .arg(ticket)
                               .arg(ticket + 3001)
                               .arg(table)));
        QCOMPARE(Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(table)).toInt(), ticket);
    };
    if (!meanwhile)
        storeAdministratorsTicket();
    const int typeGest = Value(QStringLiteral("SELECT COALESCE(TYPEGEST, 0) FROM ENTREPRISE")).toInt();
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=%1").arg(typeGest | (1 << 18))));
    const auto restore = qScopeGuard(
        [typeGest] { Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=%1").arg(typeGest)); });
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    Operator::MainWindowActive();
    if (Operator::ActiveClass() != QLatin1String("TVAC"))
        OpenTill();
    ClickTable(table);
    if (meanwhile) {
        QCOMPARE(Till()->Data->VC->State(), dsInsert);
        storeAdministratorsTicket();
    } else {
        QCOMPARE(Ticket(), ticket);
    }
    FocusEntry();
    Operator::ClearMessages();
    Ring(CocaBarcode);
    QCOMPARE(Operator::Messages(), QStringList{refusal});
    QCOMPARE(Ticket(), ticket);
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), 0);
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE TTABLE=%1").arg(table)).toInt(), 1);
}

// A waiter under "Masquer les soldes des clients" lists the customers at the till without their
// balances.
void TestTillKeys::customerBalanceHiddenFromTheWaiter()
{
    // The waiter may use the till (right 523) and has right 204, which hides customers' balances.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 4194304), "
                                          "V2=BIN_OR(COALESCE(V2, 0), 8) WHERE CODE=2")));
    const auto back = qScopeGuard([] { Operator::ChangeUser(QStringLiteral("Administrateur")); });
    QVERIFY(WaiterAtANewTicket());
    Ring(CocaBarcode);
    Operator::Key(Qt::Key_F9);
    QTRY_COMPARE(Till()->MainPanel->currentWidget(), Till()->TClients);
    QVERIFY(Operator::ClickRow(Till()->GClients, QStringLiteral("CODE"), 1003));
    TField *balance = Till()->GClients->DataSource()->DataSet()->FindField(QStringLiteral("SOLDE"));
    QVERIFY(balance);
    QVERIFY(balance->IsNull());
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
}

OPERATOR_TEST_MAIN(TestTillKeys)
#include "tst_till_keys.moc"
