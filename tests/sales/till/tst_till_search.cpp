// The ticket search by number and the held-ticket file; the search list typed through the main
// window: operator.tst_till_room.

#include "TillFixture.h"

#include "sales/till/VAC_Find.h"

class TstTillSearch : public QObject
{
    Q_OBJECT

private slots:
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
