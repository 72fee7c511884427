// Choosing, transferring and freeing tables at the till.

#include "TillFixture.h"

// Each test builds its own TillFixture, so no rows or messages carry over from one test to the
// next. The till is declared after the fixture and is therefore destroyed first, while the fixture
// still exists. Keep that order. Button 10 is T1, 11 is T2, and -1 stands for the counter.
class TstTillTables : public QObject
{
    Q_OBJECT

    // The till with a café rung up at table T1.
    static std::unique_ptr<TVAC> openAtT1(TillFixture &fx)
    {
        // QVERIFY can't be used here because it returns without a value, so a till that failed to
        // open is passed back as null for the caller to check.
        auto till = openTill(fx, 1);
        if (till) {
            // The table is picked before the product because the first product is what stores the
            // ticket and marks the table occupied.
            till->Layout->TableButton(10)->Click();
            ring(*till, QStringLiteral("111"));
        }
        return till;
    }

    // Reads occupancy from the database rather than the till: a null TICKET means the table is
    // free, otherwise it holds the CODE of the ticket in BL. Test for free with isNull(), since
    // toInt() turns null into 0.
    static QVariant ticketOf(TillFixture &fx, int table)
    {
        return fx.value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(table));
    }

private slots:
    void freeTableBeginsATicket()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        QCOMPARE(till->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(),
                 -1); // the counter at start
        till->Layout->TableButton(10)->Click();
        QCOMPARE(till->Data->VC->State(), dsInsert);
        QCOMPARE(till->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(), 10);
        QCOMPARE(till->Data->VC->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date(), WorkingDate());
        QVERIFY(ticketOf(fx, 10).isNull()); // nothing stored before the first product
        ring(*till, QStringLiteral("111"));
        QCOMPARE(ticketOf(fx, 10).toInt(), till->Data->TicketCode());
    }

    void occupiedTableOpensItsTicket()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        // Another till stored a ticket at T2.
        QVERIFY(fx.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, TTABLE, "
                           "CLIENT) VALUES (6000, 4, 3, 1, CURRENT_DATE, 1, 11, 2147483647)")));
        QVERIFY(fx.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES "
                                       "(6000, 1, 1, 102, 2, 30)")));
        // Checked before any till is open: storing the ticket with TTABLE 11 is enough to make T2
        // point to it.
        QCOMPARE(ticketOf(fx, 11).toInt(), 6000);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        till->Layout->TableButton(11)->Click();
        QCOMPARE(till->Data->TicketCode(), 6000);
        QCOMPARE(till->Data->VC->State(), dsBrowse);
        QVERIFY(till->Data->F10C); // an existing ticket reopened
        // One line of 2 at 30 gives 60.
        QCOMPARE(till->Data->TotalTTC(), 60.0);
        QCOMPARE(till->lNumero->text(), QStringLiteral("4"));
    }

    void transferToAFreeTable()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openAtT1(fx);
        QVERIFY(till);
        const int ticket = till->Data->TicketCode();
        // This only shows the table page; the next table button clicked is taken as the
        // destination.
        till->TransfererClick();
        QCOMPARE(till->PageDesBL->currentWidget(), till->TTables);
        till->Layout->TableButton(11)->Click();
        QVERIFY(!till->IsTransfering);
        QCOMPARE(fx.value(QStringLiteral("SELECT TTABLE FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 11);
        QCOMPARE(ticketOf(fx, 11).toInt(), ticket);
        QVERIFY(ticketOf(fx, 10).isNull());
        QCOMPARE(till->PageDesBL->currentWidget(), till->PageBL);
    }

    void transferToAnOccupiedTable_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("a table holding another ticket") << 11;
        // T1 is occupied by the very ticket being moved, so it is refused like any other occupied
        // table.
        QTest::newRow("the ticket's own table") << 10;
    }
    void transferToAnOccupiedTable()
    {
        QFETCH(int, target);
        TillFixture fx;
        QVERIFY(fx.ok);
        QVERIFY(fx.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, TTABLE) "
                           "VALUES (6000, 4, 3, 1, CURRENT_DATE, 1, 11)")));
        auto till = openAtT1(fx);
        QVERIFY(till);
        const int ticket = till->Data->TicketCode();
        till->TransfererClick();
        till->Layout->TableButton(target)->Click();
        // Comparing the whole list also proves that the message came once and alone.
        QCOMPARE(fx.messages, QStringList{QStringLiteral("Vous ne pouvez pas transférer cette table.")});
        QVERIFY(!till->IsTransfering);
        QCOMPARE(till->Data->TicketCode(), ticket);
        QCOMPARE(ticketOf(fx, 10).toInt(), ticket);
        // Ticket 6000 sits at T2 in both data rows, so this holds whichever target was clicked.
        QCOMPARE(ticketOf(fx, 11).toInt(), 6000);
    }

    // A table deleted by another workstation: its button does nothing.
    void deletedTable()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        // Rung up at the counter, so that a change of ticket caused by the dead button would show
        // in TicketCode().
        ring(*till, QStringLiteral("111"));
        const int ticket = till->Data->TicketCode();
        // Deleted once the till is open, so its button for T2 is already there.
        QVERIFY(fx.exec(QStringLiteral("DELETE FROM TABLES WHERE CODE=11")));
        till->Layout->TableButton(11)->Click();
        QCOMPARE(till->Data->TicketCode(), ticket);
        QVERIFY(fx.messages.isEmpty());
    }

    // "Libérer ..." frees the table and begins the next customer's ticket there; F12 at
    // the counter frees it and leaves the ticket on screen.
    void freeing()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openAtT1(fx);
        QVERIFY(till);
        till->findChild<TqoCustomButton *>(QStringLiteral("Liberer"))->Click();
        QVERIFY(ticketOf(fx, 10).isNull());
        QCOMPARE(till->Data->VC->State(), dsInsert);
        QCOMPARE(till->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(), 10);
        QVERIFY(fx.pdfs().isEmpty()); // nothing printed

        // Back to the counter, as freeing left a new ticket begun at T1.
        till->SelectTable(-1);
        ring(*till, QStringLiteral("222"));
        const int counter = till->Data->TicketCode();
        QCOMPARE(ticketOf(fx, -1).toInt(), counter);
        QTest::keyClick(till->eCB, Qt::Key_F12);
        QVERIFY(ticketOf(fx, -1).isNull());
        QCOMPARE(till->Data->TicketCode(), counter); // still shown until "Comptoir"
        // None existed after "Liberer", so this one comes from the counter part.
        QCOMPARE(fx.pdfs().size(), 1);
    }

    // "Tables" shows each table in its free or occupied colour.
    void occupancyColours()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openAtT1(fx);
        QVERIFY(till);
        till->ShowAllTables();
        // The stored colours keep red in the lowest byte: 255 is $0000FF, pure red, and 32768 is
        // $008000, green at 128.
        QCOMPARE(till->Layout->TableButton(10)->ColorFace(), QColor(255, 0, 0)); // OCCUPIED 255 ($0000FF)
        QCOMPARE(till->Layout->TableButton(11)->ColorFace(), QColor(0, 128, 0)); // COLOR 32768 ($008000)
        QCOMPARE(till->Layout->TableButton(11)->size(), QSize(65, 30));
        QCOMPARE(till->Layout->TableButton(10)->pos(), QPoint(40, 40)); // XY 101
    }
};

QTEST_MAIN(TstTillTables)
#include "tst_till_tables.moc"
