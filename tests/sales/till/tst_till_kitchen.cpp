// Kitchen slips: one per kitchen on its own printer, each line sent once.

#include "TillFixture.h"

#include <QCheckBox>

class TstTillKitchen : public QObject
{
    Q_OBJECT

private slots:
    // An order line taken before a typed line, lines for two kitchens and one for none:
    // each kitchen gets its slip (twice with the memory copies) on its printer, and exactly
    // the lines printed are marked.
    void twoKitchensTwoPrinters()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        fx.addProduct(104, QStringLiteral("EAU"), QStringLiteral("Eau"), 10, QStringLiteral("444"), 0);
        QVERIFY(fx.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, ETAT) VALUES "
                                       "(7000, 1, 2147483647, CURRENT_DATE, 0)")));
        QVERIFY(
            fx.exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, LIV, PUHT) VALUES "
                                   "(7000, 5, 1, 102, 3, 0, 30)")));
        auto till = openTill(fx, 1);
        QVERIFY(till);
        till->Data->PostPrinter(501, QStringLiteral("Bar-Printer"));
        till->Data->PostPrinter(502, QStringLiteral("Cuisine-Printer"));
        till->cbMemoryPrint->setChecked(true);
        till->eCuisine->setCurrentText(QStringLiteral("Commande"));

        ring(*till, QStringLiteral("/C")); // the customer's open orders
        QCOMPARE(till->Details->currentWidget(), till->TabBCC);
        QCOMPARE(till->Data->DBCC->RecordCount(), 1);
        QTest::keyClicks(till->eCB, QStringLiteral("2*"));
        // The ticket's first save shows the ticket page again; "/C" also returns to it.
        if (till->Details->currentWidget() == till->TabBCC)
            ring(*till, QStringLiteral("/c"));
        QCOMPARE(till->Details->currentWidget(), till->P_VC);
        ring(*till, QStringLiteral("111"));
        ring(*till, QStringLiteral("444"));
        const int ticket = till->Data->TicketCode();
        QCOMPARE(fx.value(QStringLiteral("SELECT LINE FROM DETAILBL WHERE BL=%1 AND PRODUIT=102").arg(ticket))
                     .toInt(),
                 5);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT DOCUMENT FROM DETAILBL WHERE BL=%1 AND PRODUIT=102").arg(ticket))
                .toInt(),
            -7000);
        QCOMPARE(till->Data->DBCC->FieldByName(QStringLiteral("QTE"))->AsFloat(), 1.0); // in memory only

        QTest::keyClick(till->eCB, Qt::Key_F6);
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
        QCOMPARE(
            fx.pdfs(),
            (QStringList{QStringLiteral("Bar-Printer-2.pdf"), QStringLiteral("Bar-Printer.pdf"),
                         QStringLiteral("Cuisine-Printer-2.pdf"), QStringLiteral("Cuisine-Printer.pdf")}));
        const QString bar = fx.pdfText(QStringLiteral("Bar-Printer.pdf"));
        QVERIFY2(bar.contains(QStringLiteral("Café")) && !bar.contains(QStringLiteral("Croissant")),
                 qPrintable(bar));
        const QString kitchen = fx.pdfText(QStringLiteral("Cuisine-Printer.pdf"));
        QVERIFY2(kitchen.contains(QStringLiteral("Croissant")) && kitchen.contains(QStringLiteral("Cuisine")),
                 qPrintable(kitchen));
        QCOMPARE(fx.pdfText(QStringLiteral("Bar-Printer-2.pdf")).contains(QStringLiteral("Café")), true);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRINTED=1").arg(ticket))
                .toInt(),
            2);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT PRINTED FROM DETAILBL WHERE BL=%1 AND PRODUIT=104").arg(ticket))
                .toInt(),
            0);

        // Nothing new: the second press prints nothing.
        QTest::keyClick(till->eCB, Qt::Key_F6);
        QCOMPARE(fx.pdfs().size(), 4);

        // A line added since goes out alone.
        till->cbMemoryPrint->setChecked(false);
        till->cbCumul->setChecked(false);
        ring(*till, QStringLiteral("333"));
        QTest::keyClick(till->eCB, Qt::Key_F6);
        QCOMPARE(fx.pdfs().size(), 5);
        const QString added = fx.pdfText(QStringLiteral("Bar-Printer-3.pdf"));
        QVERIFY2(added.contains(QStringLiteral("Jus")) && !added.contains(QStringLiteral("Café")),
                 qPrintable(added));
    }

    // The printer of each kitchen stays on the workstation; "Par défaut" stores no name.
    void printerMemory()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        {
            auto till = openTill(fx, 1);
            QVERIFY(till);
            till->Data->PostPrinter(501, QStringLiteral("Bar-Printer"));
        }
        TVACData data;
        QCOMPARE(data.LoadPrinter(501), QStringLiteral("Bar-Printer"));
        QCOMPARE(data.LoadPrinter(502), QString());
        QCOMPARE(Registry::readValue(TVACData::KitchenPrintersKey(), QStringLiteral("501")),
                 QStringLiteral("Bar-Printer"));
        data.PostPrinter(501, QString());
        QCOMPARE(Registry::readValue(TVACData::KitchenPrintersKey(), QStringLiteral("501")), QString());
    }
};

QTEST_MAIN(TstTillKitchen)
#include "tst_till_kitchen.moc"
