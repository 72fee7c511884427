// The ticket search and the held-ticket file.

#include "TillFixture.h"

#include "sales/till/VAC_Find.h"

class TstTillSearch : public QObject
{
    Q_OBJECT

    // Today's tickets 1 (user 2) and 2 (user 3), and yesterday's ticket 3 (user 2).
    static void addTickets(TillFixture &fx)
    {
        fx.exec(QStringLiteral(
            "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, CLIENT) VALUES "
            "(8001, 1, 3, 1, CURRENT_DATE, 2, 2147483647)"));
        fx.exec(QStringLiteral(
            "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, CLIENT) VALUES "
            "(8002, 2, 3, 1, CURRENT_DATE, 3, 2147483647)"));
        fx.exec(QStringLiteral(
            "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, CLIENT) VALUES "
            "(8003, 3, 3, 1, CURRENT_DATE - 1, 2, 2147483647)"));
        fx.exec(QStringLiteral(
            "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES (8002, 1, 1, 102, 2, 30)"));
    }

private slots:
    // With "Modification des documents : Générateur uniquement" a cashier lists a
    // colleague's ticket but cannot reopen it; the administrator can.
    void ownTicketsOnly_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cashier, own ticket") << 2 << 8001 << QString();
        QTest::newRow("cashier, colleague's ticket")
            << 2 << 8002 << QStringLiteral("Vous n'êtes pas autorisé à modifier ce bon");
        QTest::newRow("administrator, colleague's ticket") << 1 << 8002 << QString();
    }
    void ownTicketsOnly()
    {
        QFETCH(int, user);
        QFETCH(int, chosen);
        QFETCH(QString, refusal);
        TillFixture fx(QString::number(1 << 18));
        QVERIFY(fx.ok);
        addTickets(fx);
        auto till = openTill(fx, user);
        QVERIFY(till);
        const int before = till->Data->TicketCode();
        QTest::keyClick(till->eCB, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(till->PageDesBL->currentWidget(), till->ListeDesBL);
        QVERIFY(till->FindBL);
        TFindVAC *find = till->FindBL;
        QCOMPARE(find->VAC->RecordCount(), 2);                      // today's tickets of every user
        QTest::keyClick(till->eCB, Qt::Key_F, Qt::ControlModifier); // nothing while the list is shown
        QCOMPARE(till->FindBL.data(), find);
        QVERIFY(find->VAC->Locate(QStringLiteral("CODE"), chosen));
        QCOMPARE(find->BL->RecordCount(), chosen == 8002 ? 1 : 0);
        find->OnSelect();
        QCOMPARE(till->PageDesBL->currentWidget(), till->PageBL);
        if (!refusal.isEmpty()) {
            QCOMPARE(fx.messages, QStringList{refusal});
            QCOMPARE(till->Data->TicketCode(), before);
            return;
        }
        QVERIFY(fx.messages.isEmpty());
        QCOMPARE(till->Data->TicketCode(), chosen);
        QVERIFY(till->Data->F10C);
    }

    // A number missing from the open fiscal year begins a new ticket.
    void unknownNumber()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        till->LoadByNumber(42);
        QCOMPARE(till->Data->VC->State(), dsInsert);
        QVERIFY(till->Data->VC->FieldByName(QStringLiteral("TTABLE"))->IsNull());
        QVERIFY(!till->Data->F10C);
    }

    // The held-ticket list lives in the user's own data folder, created empty at start.
    void heldTicketFile()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 2);
        QVERIFY(till);
        QVERIFY(till->TempoFile.startsWith(fx.work.path()));
        QVERIFY(till->TempoFile.endsWith(QStringLiteral("/2-.xml")));
        QVERIFY(QFile::exists(till->TempoFile));
        QVERIFY(till->Data->Instances->Active());
        QCOMPARE(till->Data->Instances->RecordCount(), 0);
    }
};

QTEST_MAIN(TstTillSearch)
#include "tst_till_search.moc"
