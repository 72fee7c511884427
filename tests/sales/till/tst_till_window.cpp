// The till as a waiter works it: keys and pad into the offscreen window on a real folder.

#include "TillFixture.h"

#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillLayout.h"
#include "sales/till/VAC.h"
#include "sales/till/regCaisse.h"

#include "core/datamodule/SimpleDataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

// Plays one whole sale through the real till window with clicks and key presses, checking each
// stage against the window's datasets and the rows read back by SQL. The steps build on one
// another: the table click opens the ticket, the barcodes fill it, F10 brings up the payment,
// Return walks through its cells and F12 closes the sale. The ticket code read after the barcodes
// ties together the later checks on BL, TABLES and DETAILS_C.
class TstTillWindow : public QObject
{
    Q_OBJECT

    static int lineCount(TillFixture &fx, int ticket)
    {
        // Counts the stored rows, so that a line shown in the window but never written is noticed.
        return fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt();
    }

private slots:
    // Table, three barcodes, F10, 150 paid on 100, F12: the ticket and its payment are
    // stored, the table freed and the ticket printed.
    void mainRoad()
    {
        // Declared before the window because locals are destroyed in reverse order: the folder
        // must outlive the till that works on it.
        TillFixture fx;
        QVERIFY(fx.ok);
        QVERIFY(fx.signIn(1));
        TVAC till;
        till.resize(1200, 760);
        till.show();
        QVERIFY(QTest::qWaitForWindowExposed(&till));
        QCOMPARE(till.Files->currentText(), QStringLiteral("Ticket"));

        TqoButton *t1 = till.Layout->TableButton(10);
        QVERIFY(t1);
        t1->Click();
        QCOMPARE(till.Data->VC->State(), dsInsert);
        till.eCB->setFocus();
        ring(till, QStringLiteral("111"));
        ring(till, QStringLiteral("222"));
        ring(till, QStringLiteral("333"));
        // Kept because the stored rows are looked up by this code after the sale closes, and the
        // last check compares the new ticket with it.
        const int ticket = till.Data->TicketCode();
        QCOMPARE(lineCount(fx, ticket), 3);
        QCOMPARE(till.Data->Lines->RecordCount(), 3);
        QCOMPARE(till.Data->TotalTTC(), 100.0);
        // The header's total and the table's link are already stored before any payment, so
        // neither waits for F12.
        QCOMPARE(fx.value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=%1").arg(ticket)).toDouble(), 100.0);
        QCOMPARE(fx.value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=10")).toInt(), ticket);
        QCOMPARE(fx.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1);
        // Padded with blanks to 20 characters: 7 for the label, 6 for the amount and 7 blanks.
        QCOMPARE(till.Data->Line1, QStringLiteral("TOTAL :100.00       "));

        QTest::keyClick(till.eCB, Qt::Key_F10);
        QCOMPARE(till.Details->currentWidget(), till.DetailsReG);
        TregCaisseF *pay = till.Reglement;
        QCOMPARE(pay->RG->State(), dsInsert);
        QCOMPARE(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat(), 100.0);
        QCOMPARE(pay->SelectedColumn(), 2);
        // The cell already holds the amount due, so it is selected whole for 150 to replace the
        // 100 instead of being typed into it.
        pay->eCell->selectAll();
        QTest::keyClicks(pay->eCell, QStringLiteral("150"));
        QTest::keyClick(pay->eCell, Qt::Key_Return);
        // 150 received less 100 due gives 50 back; the same Return moves on to the next column.
        QCOMPARE(pay->RG->FieldByName(QStringLiteral("RENDU"))->AsFloat(), 50.0);
        QCOMPARE(pay->SelectedColumn(), 3);
        // This second Return posts the payment row, and nothing is left to pay: 100 - (150 - 50) =
        // 0.
        QTest::keyClick(pay->eCell, Qt::Key_Return);
        QCOMPARE(pay->RG->State(), dsBrowse);
        QCOMPARE(pay->RG->RecordCount(), 1);
        QCOMPARE(pay->CalcReste(), 0.0);

        QTest::keyClick(pay->eCell, Qt::Key_F12);
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), 1);
        QCOMPARE(fx.value(QStringLiteral("SELECT RECU FROM REGLEMENT_C")).toDouble(), 150.0);
        QCOMPARE(fx.value(QStringLiteral("SELECT RENDU FROM REGLEMENT_C")).toDouble(), 50.0);
        QCOMPARE(fx.value(QStringLiteral("SELECT COMMERCIAL FROM REGLEMENT_C")).toInt(), 1);
        QCOMPARE(fx.value(QStringLiteral("SELECT NUMERO FROM REGLEMENT_C")).toInt(), 1);
        QCOMPARE(fx.value(QStringLiteral("SELECT PREFIXE FROM REGLEMENT_C")).toInt(),
                 QDate::currentDate().year());
        QCOMPARE(fx.value(QStringLiteral("SELECT TIERS FROM REGLEMENT_C")).toInt(), 2147483647);
        QCOMPARE(
            fx.value(
                  QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1").arg(ticket))
                .toInt(),
            1);
        // The amount settled on the ticket is the 100 due, not the 150 handed over.
        QCOMPARE(
            fx.value(QStringLiteral("SELECT MONTANT FROM DETAILS_C WHERE NUMERO=%1").arg(ticket)).toDouble(),
            100.0);
        // Tested for null because toInt() would read both an empty column and a stored 0 as 0.
        QVERIFY(fx.value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=10")).isNull());
        QCOMPARE(fx.value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1);
        QCOMPARE(till.Details->currentWidget(), till.P_VC);

        const QStringList printed = fx.pdfs();
        // Must precede first(), which needs a list that is not empty.
        QCOMPARE(printed.size(), 1);
        const QString text = fx.pdfText(printed.first());
        for (const char *expected : {"Café des Arts", "Ticket N° 1", "Croissant", "Jus", "TOTAL TTC : 100",
                                     "Reçu : 150", "Rendu : 50", "T1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));

        // The next click on the freed table begins a new ticket.
        t1->Click();
        QCOMPARE(till.Data->VC->State(), dsInsert);
        QVERIFY(till.Data->TicketCode() != ticket);
        QCOMPARE(till.lNumero->text(), QString());
    }
};

// The .moc include has to follow the class, since a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
QTEST_MAIN(TstTillWindow)
#include "tst_till_window.moc"
