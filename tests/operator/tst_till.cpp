#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/Statements.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillLayout.h"
#include "sales/till/VAC.h"
#include "sales/till/VAC_Find.h"
#include "sales/till/regCaisse.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QtTest>

// The till as the café's waiter works it, from the home screen's "Salle": tables, tiles,
// barcodes, the product list, quantities, kitchen slips, payment with change, the ticket
// printed (or shown when no printer is installed), a counter sale, a transfer and the ticket
// search; the folder is read back after every step.
class TestTill : public QObject
{
    Q_OBJECT

    TVAC *till() const { return Operator::Active<TVAC>(); }

    static double number(const QString &sql) { return Operator::Value(sql).toDouble(); }
    static int count(const QString &sql) { return Operator::Value(sql).toInt(); }
    static double stock(int product)
    {
        return number(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(product));
    }
    static double balanceOfWalkIn()
    {
        return number(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=2147483647"));
    }
    // Lines stored outside any ticket: a line whose BL has no header.
    static int orphanLines()
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM DETAILBL D WHERE D.NAUTO<>2147483647 AND D.BL NOT IN "
                           "(0, 1) AND NOT EXISTS (SELECT 1 FROM BL B WHERE B.CODE=D.BL)"));
    }
    static double ttcOf(int ticket)
    {
        return number(QStringLiteral("SELECT MHT + TVA + TIC - REMISE FROM BL WHERE CODE=%1").arg(ticket));
    }

    int m_table4 = 0; // the ticket of Table 4

private slots:
    void initTestCase();
    void ringAtATable();
    void sameTileAtAnyPace();
    void kitchenSlips();
    void paymentWithChange();
    void printAndFree();
    void counterSale();
    void allocationRefusedStoresNoPayment();
    void exactTotals_data();
    void exactTotals();
    void refusedQuantityRestoresTheLine();
    void refusedLineLeavesTheTicket_data();
    void refusedLineLeavesTheTicket();
    void oneBarcodeRunsEachStatementOnce_data();
    void oneBarcodeRunsEachStatementOnce();
    void transferTable();
    void ticketSearch();
    void secondOpenerOfAFreeTable();
};

void TestTill::initTestCase()
{
    // The folder's refusal of a line, switched on by a sequence at 1 (refusedLineLeavesTheTicket):
    // made before the program starts, as a folder's own triggers are; a statement the till keeps
    // prepared goes on firing the triggers of the table as they were when it was prepared.
    QVERIFY(Operator::Exec(QStringLiteral("CREATE SEQUENCE G_TEST_REFUSE_LINE")));
    QVERIFY(
        Operator::Exec(QStringLiteral("CREATE TRIGGER DETAILBL_TEST_BI FOR DETAILBL BEFORE INSERT AS BEGIN "
                                      "IF (GEN_ID(G_TEST_REFUSE_LINE, 0) = 1) THEN EXCEPTION E_C5; END")));
    QVERIFY(Operator::SignIn());
    // Under the offscreen platform nothing gives the main window back its activation once the
    // sign-in dialog has closed; a person's window manager does.
    QApplication::setActiveWindow(Operator::MainWindow());
    Operator::ClearMessages();
    TillSteps::OpenTill();
    QCOMPARE(Operator::Messages(), QStringList());
}

// Table 4: a tile, a barcode + Enter, a product by its reference in the list, the same
// product twice, "3*".
void TestTill::ringAtATable()
{
    const double coca = stock(4), orangina = stock(5), biere = stock(6);
    TillSteps::ClickTable(104);
    TillSteps::TouchTile(44); // Bière
    m_table4 = TillSteps::Ticket();
    QVERIFY(m_table4 != 0);
    QCOMPARE(count(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=104")), m_table4);
    // The ticket in view, as the cashier brings it up from the tiles.
    QVERIFY(Operator::ClickButton(QStringLiteral("Ticket"), till()));
    QVERIFY(till()->GTICKET->isVisible());
    const int rowsWidth = till()->GTICKET->viewport()->width();

    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450058")); // Orangina
    Operator::Settle(50);
    QCOMPARE(till()->eCB->text(), QString());
    QCOMPARE(TillSteps::Charged(m_table4, 5), 1.0);
    // The ticket's rows stay where they were when its second line comes (no bar pushing them).
    QCOMPARE(till()->Data->Lines->RecordCount(), 2);
    QCOMPARE(till()->GTICKET->viewport()->width(), rowsWidth);

    // By reference: F4 in the order entry opens the product list on its reference column.
    TillSteps::FocusEntry();
    Operator::Key(Qt::Key_F4);
    QTRY_COMPARE(till()->MainPanel->currentWidget(), till()->TPX);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(till()->eREF));
    Operator::Type(QStringLiteral("TATIN"));
    Operator::Settle(100);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(TillSteps::Charged(m_table4, 9), 1.0);
    QCOMPARE(till()->MainPanel->currentWidget(), till()->PageTVAC);

    // The same product twice, then three of the last.
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450041"));
    Operator::Enter(QStringLiteral("3760123450041"));
    Operator::Type(QStringLiteral("3*"));
    Operator::Settle(50);
    QCOMPARE(till()->Data->Lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 3.0);

    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(orphanLines(), 0);
    QCOMPARE(TillSteps::Charged(m_table4, 4), 4.0);
    QCOMPARE(stock(4), coca - 4);
    QCOMPARE(stock(5), orangina - 1);
    QCOMPARE(stock(6), biere - 1);
    // 4,20 + 3,80 + 6,50 + 4 x 3,80
    QCOMPARE(ttcOf(m_table4), 29.70);
    QCOMPARE(till()->lTotal->text(), QStringLiteral("29,70"));
    QCOMPARE(till()->Data->Lines->RecordCount(),
             count(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(m_table4)));
}

// The tiles touched one after the other, as fast as the hand goes: every touch lands on
// the ticket on screen, and the stock moves by what the ticket charges.
void TestTill::sameTileAtAnyPace()
{
    TillSteps::ClickTable(103);
    const double coca = stock(4), biere = stock(6), cafe = stock(1);
    for (int tile : {44, 43, 43, 43, 41, 43})
        TillSteps::TouchTile(tile);
    const int t = TillSteps::Ticket();
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(orphanLines(), 0);
    QCOMPARE(TillSteps::Charged(t, 4), 4.0);
    QCOMPARE(TillSteps::Charged(t, 6), 1.0);
    QCOMPARE(TillSteps::Charged(t, 1), 1.0);
    QCOMPARE(stock(4), coca - 4);
    QCOMPARE(stock(6), biere - 1);
    QCOMPARE(stock(1), cafe); // a service: no stock
    QCOMPARE(ttcOf(t), 4.20 + 4 * 3.80 + 1.90);
    QCOMPARE(till()->Data->Lines->RecordCount(),
             count(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(t)));

    // A scanner reads the same barcode three times in a row.
    TillSteps::FocusEntry();
    for (int i = 0; i < 3; ++i) {
        Operator::Type(QStringLiteral("3760123450010"));
        Operator::Key(Qt::Key_Return);
    }
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(orphanLines(), 0);
    QCOMPARE(TillSteps::Charged(t, 1), 4.0);
    QCOMPARE(ttcOf(t), 4.20 + 4 * 3.80 + 4 * 1.90);
}

// F6 sends the lines to the kitchens; with no printer the waiter hears it once and the
// lines stay to be sent.
void TestTill::kitchenSlips()
{
    TillSteps::ClickTable(104);
    QCOMPARE(TillSteps::Ticket(), m_table4);
    TillSteps::FocusEntry();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F6);
    Operator::Settle(200);
    const int printed =
        count(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRINTED=1").arg(m_table4));
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QVERIFY2(Operator::Messages().size() <= 1, qPrintable(Operator::Messages().join(QLatin1Char('|'))));
        QCOMPARE(printed, 0);
    } else {
        QCOMPARE(Operator::Messages(), QStringList());
        QVERIFY(printed > 0);
    }
    Operator::ClearMessages();
}

// 150 received on the ticket of Table 4: the change is computed, shown and stored; what
// remains is 0; the walk-in customer's balance does not move.
void TestTill::paymentWithChange()
{
    const double balance = balanceOfWalkIn();
    TillSteps::FocusEntry();
    Operator::Key(Qt::Key_F10);
    TregCaisseF *pay = till()->Reglement;
    QTRY_COMPARE(till()->Details->currentWidget(), till()->DetailsReG);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    // Every amount of the page with the French decimal comma: the cell being typed, the
    // grid's columns, what remains.
    QCOMPARE(pay->eCell->text(), QStringLiteral("29,70"));
    Operator::Type(QStringLiteral("150"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(pay->SelectedColumn(), 3);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RENDU"))->AsFloat(), 120.30);
    QCOMPARE(pay->eCell->text(), QStringLiteral("120,30"));
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->DisplayText(), QStringLiteral("150,00"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(pay->reste->text(), QStringLiteral("0,00"));
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RENDU"))->DisplayText(), QStringLiteral("120,30"));
    Operator::Shot(QStringLiteral("till-payment-change"));
    QCOMPARE(Operator::Messages(), QStringList());
    const auto rows = Operator::Rows(
        QStringLiteral(
            "SELECT R.RECU, R.RENDU, D.MONTANT FROM REGLEMENT_C R JOIN DETAILS_C D ON D.CODE=R.CODE "
            "WHERE D.DOCUMENT=3 AND D.NUMERO=%1")
            .arg(m_table4));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toDouble(), 150.0);
    QCOMPARE(rows.first().at(1).toDouble(), 120.30);
    QCOMPARE(rows.first().at(2).toDouble(), 29.70);
    // The payment settles the ticket, not the 150 handed over.
    QCOMPARE(balanceOfWalkIn(), balance - 29.70);
}

// F12 from the payment page: the ticket is printed, or with no printer shown in the
// report preview; the table is freed.
void TestTill::printAndFree()
{
    QCOMPARE(till()->Details->currentWidget(), till()->DetailsReG);
    const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    QString preview;
    if (noPrinter)
        Operator::OnDialog([&preview](QWidget *d) {
            preview = QString::fromLatin1(d->metaObject()->className());
            if (qEnvironmentVariableIsSet("VORNA_SHOTS")) {
                Operator::Settle(300);
                d->grab().save(qEnvironmentVariable("VORNA_SHOTS") +
                               QStringLiteral("/till-ticket-preview.png"));
            }
            static_cast<QDialog *>(d)->reject();
            return true;
        });
    Operator::Key(Qt::Key_F12);
    Operator::Settle(300);
    QCOMPARE(Operator::Messages(), QStringList());
    if (noPrinter)
        QCOMPARE(preview, QStringLiteral("ReportPreview"));
    QVERIFY(Operator::Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=104")).isNull());
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(m_table4)),
        1);
    // The next touch on the table begins a new ticket.
    TillSteps::ClickTable(104);
    QVERIFY(TillSteps::Ticket() != m_table4);
    QCOMPARE(till()->Data->VC->State(), dsInsert);
}

// At the counter: three coffees scanned, paid exactly, F11.
void TestTill::counterSale()
{
    const double balance = balanceOfWalkIn();
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    for (int i = 0; i < 3; ++i)
        Operator::Enter(QStringLiteral("3760123450010"));
    const int t = TillSteps::Ticket();
    QCOMPARE(count(QStringLiteral("SELECT TTABLE FROM BL WHERE CODE=%1").arg(t)), -1);
    QCOMPARE(TillSteps::Charged(t, 1), 3.0);
    QCOMPARE(ttcOf(t), 5.70);
    Operator::Key(Qt::Key_F10);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(till()->Reglement->eCell));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        Operator::OnDialog([](QWidget *d) {
            static_cast<QDialog *>(d)->reject();
            return true;
        });
    Operator::Key(Qt::Key_F11);
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(number(QStringLiteral("SELECT SUM(R.RECU - R.RENDU) FROM REGLEMENT_C R JOIN DETAILS_C D ON "
                                   "D.CODE=R.CODE WHERE D.DOCUMENT=3 AND D.NUMERO=%1")
                        .arg(t)),
             5.70);
    // A ticket paid leaves the walk-in customer's balance where it was.
    QCOMPARE(balanceOfWalkIn(), balance);
}

// A payment and its allocation are written together: the allocation refused, the payment is
// not stored either (the till would ask for the money again), the refusal is shown in French
// and the amount stays typed; Enter again once the refusal is lifted stores both.
void TestTill::allocationRefusedStoresNoPayment()
{
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450010"));
    const int t = TillSteps::Ticket();
    const int payments = count(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C"));
    QVERIFY(Operator::Exec(QStringLiteral(
        "CREATE TRIGGER DETAILS_C_TEST_BI FOR DETAILS_C BEFORE INSERT AS BEGIN EXCEPTION E_C5; END")));
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F10);
    TregCaisseF *pay = till()->Reglement;
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().contains(
                 QStringLiteral("La somme des détails du règlement dépasse le montant du règlement")),
             qPrintable(Operator::Messages().first()));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")), payments);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(t)),
             0);
    QCOMPARE(pay->RG->State(), dsInsert);
    QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat(), 1.90);

    QVERIFY(Operator::Exec(QStringLiteral("DROP TRIGGER DETAILS_C_TEST_BI")));
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(pay->eCell));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")), payments + 1);
    QCOMPARE(
        number(QStringLiteral("SELECT SUM(D.MONTANT) FROM DETAILS_C D WHERE D.DOCUMENT=3 AND D.NUMERO=%1")
                   .arg(t)),
        1.90);
}

// A price shown including tax gives n times that price, on the line, in the ticket's total
// and in the folder, at every VAT rate.
void TestTill::exactTotals_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("vat");
    QTest::addColumn<int>("quantity");
    QTest::newRow("3,80 x 2 at 10 %") << 3.80 << 10.0 << 2;
    QTest::newRow("1,90 x 3 at 20 %") << 1.90 << 20.0 << 3;
    QTest::newRow("0,35 x 7 at 5,5 %") << 0.35 << 5.5 << 7;
    // A total with more figures than the header keeps room for.
    QTest::newRow("50 000,00 x 25 at 20 %") << 50000.0 << 20.0 << 25;
}

void TestTill::exactTotals()
{
    QFETCH(double, price);
    QFETCH(double, vat);
    QFETCH(int, quantity);
    // A product of the test's own, at that price including tax and that rate.
    static int code = 900;
    ++code;
    const QString barcode = QStringLiteral("99000%1").arg(code);
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (%1, 'T%1', "
                                      "'Essai %1', 0, %2)")
                           .arg(code)
                           .arg(vat)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES "
                                          "(%1, 1, 0, %2)")
                               .arg(code)
                               .arg(price)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', %2)")
                               .arg(barcode)
                               .arg(code)));
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    Operator::Enter(barcode);
    Operator::Type(QString::number(quantity) + QLatin1Char('*'));
    Operator::Settle(50);
    const double expected = std::round(price * quantity * 100) / 100;
    const QLocale fr(QLocale::French);
    QCOMPARE(till()->lTotal->text(), fr.toString(expected, 'f', 2));
    QVERIFY2(till()->lLigne->text().endsWith(QStringLiteral(" = ") + fr.toString(expected, 'f', 2)),
             qPrintable(till()->lLigne->text()));
    QVERIFY2(till()->lLigne->text().contains(QStringLiteral(" * ") + fr.toString(price, 'f', 2)),
             qPrintable(till()->lLigne->text()));
    // Both are shown whole: the total as wide as its text, the line as wide as its band.
    QVERIFY(till()->lTotal->width() >= till()->lTotal->sizeHint().width());
    QVERIFY(till()->lTotal->height() >= till()->lTotal->sizeHint().height());
    QCOMPARE(till()->lLigne->size(), till()->lLigne->parentWidget()->size());
    QVERIFY(till()->lLigne->width() > 0);
    QCOMPARE(std::round(ttcOf(TillSteps::Ticket()) * 100) / 100, expected);
    // The price edit shows the price as the ticket shows it.
    QCOMPARE(till()->e1->text(), fr.toString(price, 'f', 2));
    QCOMPARE(Operator::Messages(), QStringList());
}

// A quantity above the limit is refused, and the line is as it was before the typing.
void TestTill::refusedQuantityRestoresTheLine()
{
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450041"));
    const int t = TillSteps::Ticket();
    Operator::ClearMessages();
    Operator::Type(QStringLiteral("1000000000*"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Vous n'êtes pas autorisé à vendre cette quantité")});
    Operator::ClearMessages();
    QCOMPARE(till()->Data->Lines->State(), dsBrowse);
    QCOMPARE(till()->Data->Lines->FieldByName(QStringLiteral("QTE"))->AsFloat(), 1.0);
    QCOMPARE(TillSteps::Charged(t, 4), 1.0);
    QCOMPARE(till()->lTotal->text(), QStringLiteral("3,80"));
}

// A line the folder refuses: the refusal is shown in French, the ticket keeps its lines and
// total as they were (a new ticket is kept, stored without a line, as its first product began
// it), and the same barcode rings on that ticket once the refusal is lifted.
void TestTill::refusedLineLeavesTheTicket_data()
{
    QTest::addColumn<bool>("firstLine");
    QTest::newRow("a line of a stored ticket") << false;
    QTest::newRow("the first line of a new ticket") << true;
}

void TestTill::refusedLineLeavesTheTicket()
{
    QFETCH(bool, firstLine);
    TillSteps::NewCounterTicket();
    TillSteps::FocusEntry();
    if (!firstLine)
        Operator::Enter(QStringLiteral("3760123450041"));
    const int stored = TillSteps::Ticket();
    const QString before = firstLine ? QStringLiteral("0,00") : QStringLiteral("3,80");
    const int lines = firstLine ? 0 : 1;
    QVERIFY(Operator::Exec(QStringLiteral("ALTER SEQUENCE G_TEST_REFUSE_LINE RESTART WITH 1")));
    Operator::ClearMessages();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450058"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().contains(
                 QStringLiteral("La somme des détails du règlement dépasse le montant du règlement")),
             qPrintable(Operator::Messages().first()));
    const int t = TillSteps::Ticket();
    QVERIFY(t != 0);
    if (!firstLine)
        QCOMPARE(t, stored);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=%1").arg(t)).toInt(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(t)).toInt(),
             lines);
    QCOMPARE(till()->Data->Lines->RecordCount(), lines);
    QCOMPARE(TillSteps::Charged(t, 5), 0.0);
    QCOMPARE(till()->lTotal->text(), before);
    // The ticket kept shows what the folder made of it (its fiscal year is the folder's).
    QCOMPARE(till()->Data->VC->FieldByName(QStringLiteral("EXERCICE"))->AsInteger(),
             Operator::Value(QStringLiteral("SELECT EXERCICE FROM BL WHERE CODE=%1").arg(t)).toInt());
    // The band's line is the one the ticket kept, not the one refused.
    if (!firstLine)
        QVERIFY2(till()->lLigne->text().endsWith(QStringLiteral(" = 3,80")),
                 qPrintable(till()->lLigne->text()));

    QVERIFY(Operator::Exec(QStringLiteral("ALTER SEQUENCE G_TEST_REFUSE_LINE RESTART WITH 0")));
    Operator::ClearMessages();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450058"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(TillSteps::Ticket(), t);
    QCOMPARE(TillSteps::Charged(t, 5), 1.0);
    QCOMPARE(till()->Data->Lines->RecordCount(), lines + 1);
    QCOMPARE(till()->lTotal->text(), firstLine ? QStringLiteral("3,80") : QStringLiteral("7,60"));
}

// A barcode rung sends each statement it needs once: the price asked once, the ticket
// stored once, the line written once; on a new ticket as on one already stored.
void TestTill::oneBarcodeRunsEachStatementOnce_data()
{
    QTest::addColumn<bool>("newTicket");
    QTest::newRow("the first line of a new ticket") << true;
    QTest::newRow("a line of a stored ticket") << false;
}

void TestTill::oneBarcodeRunsEachStatementOnce()
{
    QFETCH(bool, newTicket);
    QStringList sent;
    if (newTicket) {
        // Beginning the ticket reads the lines it shows once.
        TillSteps::NewCounterTicket(&sent);
        QVERIFY2(sent.filter(QStringLiteral("SELECT * FROM DETAILBL")).size() == 1,
                 qPrintable(sent.join(QLatin1Char('\n'))));
        sent.clear();
    }
    TillSteps::FocusEntry();
    Statements::Watch([&sent](const QString &Sql) { sent << Sql.simplified(); });
    Operator::Enter(QStringLiteral("3760123450041"));
    Statements::Watch({});
    QCOMPARE(Operator::Messages(), QStringList());
    const QString all = sent.join(QLatin1Char('\n'));
    const auto count = [&sent](const QString &Start) {
        return int(std::count_if(sent.cbegin(), sent.cend(),
                                 [&](const QString &s) { return s.startsWith(Start, Qt::CaseInsensitive); }));
    };
    QVERIFY2(count(QStringLiteral("SELECT * FROM GET_PRICE")) +
                     count(QStringLiteral("EXECUTE PROCEDURE GET_PRICE")) ==
                 1,
             qPrintable(all));
    QVERIFY2(count(QStringLiteral("INSERT INTO DETAILBL")) == 1, qPrintable(all));
    QVERIFY2(count(QStringLiteral("INSERT INTO BL")) == (newTicket ? 1 : 0), qPrintable(all));
    QVERIFY2(count(QStringLiteral("UPDATE BL")) == 0, qPrintable(all));
    // The ticket's lines are not read again: a new ticket has none until its first line.
    QVERIFY2(count(QStringLiteral("SELECT * FROM DETAILBL")) == 0, qPrintable(all));
    QCOMPARE(
        till()->Data->Lines->RecordCount(),
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(TillSteps::Ticket()))
            .toInt());
    QCOMPARE(till()->Data->Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 4);
    if (newTicket)
        QCOMPARE(till()->Data->Lines->RecordCount(), 1);
    // The ticket is read back once, with its line's total (a new ticket with its first line),
    // and a new ticket's first line is its line 1 without asking.
    const auto headerRead = [](const QString &s) {
        return s.startsWith(QStringLiteral("SELECT")) && s.endsWith(QStringLiteral("FROM BL WHERE CODE = ?"));
    };
    QVERIFY2(std::count_if(sent.cbegin(), sent.cend(), headerRead) == 1, qPrintable(all));
    QVERIFY2(count(QStringLiteral("SELECT MAX(NAUTO)")) == (newTicket ? 0 : 1), qPrintable(all));
    if (newTicket) {
        QCOMPARE(
            Operator::Value(QStringLiteral("SELECT MIN(NAUTO) || '/' || MIN(ITEM) FROM DETAILBL WHERE BL=%1")
                                .arg(TillSteps::Ticket()))
                .toString(),
            QStringLiteral("1/1"));
        QCOMPARE(
            till()->Data->VC->FieldByName(QStringLiteral("EXERCICE"))->AsInteger(),
            Operator::Value(QStringLiteral("SELECT EXERCICE FROM BL WHERE CODE=%1").arg(TillSteps::Ticket()))
                .toInt());
    }
    // Any other statement once.
    QStringList seen;
    for (const QString &s : std::as_const(sent)) {
        if (headerRead(s))
            continue;
        QVERIFY2(!seen.contains(s), qPrintable(QStringLiteral("twice: %1\n%2").arg(s, all)));
        seen << s;
    }
}

// Table 1's ticket moves to Table 2.
void TestTill::transferTable()
{
    TillSteps::ClickTable(101);
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450065"));
    const int t = TillSteps::Ticket();
    QCOMPARE(count(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=101")), t);
    QVERIFY(Operator::ClickButton(QStringLiteral("Transférer"), till()));
    QTRY_VERIFY(till()->PageDesBL->currentWidget() == till()->TTables);
    TqoButton *table2 = till()->Layout->TableButton(102);
    QVERIFY(table2);
    Operator::Click(table2);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT TTABLE FROM BL WHERE CODE=%1").arg(t)), 102);
    QCOMPARE(count(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=102")), t);
    QVERIFY(Operator::Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=101")).isNull());
    QVERIFY(!till()->IsTransfering);
    QCOMPARE(till()->PageDesBL->currentWidget(), till()->PageBL);
    // Table 2 now opens that ticket.
    TillSteps::ClickTable(102);
    QCOMPARE(TillSteps::Ticket(), t);
}

// Ctrl+F: the ticket of Table 4 found by its number and reopened.
void TestTill::ticketSearch()
{
    const int numero = count(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(m_table4));
    TillSteps::FocusEntry();
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(till()->FindBL && till()->PageDesBL->currentWidget() == till()->ListeDesBL);
    TFindVAC *find = till()->FindBL;
    QVERIFY(Operator::FocusOn(find->eNUMERO));
    Operator::Type(QString::number(numero));
    Operator::Settle(200);
    QVERIFY(find->VAC->Active() && !find->VAC->IsEmpty());
    QVERIFY(Operator::ClickButton(QStringLiteral("Sélectionner ce BL"), find));
    Operator::Settle(100);
    QCOMPARE(till()->PageDesBL->currentWidget(), till()->PageBL);
    QCOMPARE(TillSteps::Ticket(), m_table4);
    QCOMPARE(till()->lNumero->text(), QString::number(numero));
    QCOMPARE(Operator::Messages(), QStringList());
}

// Two tills open Table 5 while it is free and the other one rings first. This till's first
// ring is told that another till opened the table meanwhile (not a refusal to move a ticket:
// nothing was moved) and lands on the other till's ticket, and so does the next: one ticket on
// the table, every line on it.
void TestTill::secondOpenerOfAFreeTable()
{
    TillSteps::ClickTable(105);
    QCOMPARE(till()->Data->VC->State(), dsInsert);
    // The other till's ticket and its first line, stored meanwhile.
    const int other = 1900005;
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, "
                       "TTABLE, OPDATE) VALUES (%1, 9005, 3, 1, 2147483647, 2, 105, CURRENT_DATE)")
            .arg(other)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) "
                       "VALUES (%1, 1, 1, 3, 1, 1, 1, 3.18, 10)")
            .arg(other)));
    QCOMPARE(count(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=105")), other);

    Operator::ClearMessages();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450010"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Un autre poste vient d'ouvrir un ticket sur "
                                        "cette table. Votre saisie est ajoutée à son ticket.")});
    QCOMPARE(TillSteps::Ticket(), other);
    Operator::ClearMessages();
    TillSteps::FocusEntry();
    Operator::Enter(QStringLiteral("3760123450041"));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BL WHERE TTABLE=105")), 1);
    QCOMPARE(TillSteps::Charged(other, 3), 1.0);
    QCOMPARE(TillSteps::Charged(other, 1), 1.0);
    QCOMPARE(TillSteps::Charged(other, 4), 1.0);
    QCOMPARE(orphanLines(), 0);
}

OPERATOR_TEST_MAIN(TestTill)
#include "tst_till.moc"
