// The purchase lot wizard on a real folder: which lots each kind lists and offers, lots typed
// in the wizard written at once and only once, and an acceptance that keeps the wizard open
// when a lot is refused.

#include "tests/purchasing/documents/BEFixture.h"
#include "core/session/OptionNames.h"

#include "core/session/Rights.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/documents/CumulLots.h"

// Compares the lots of product 11 that the Cumul dataset shows with what SQL finds in the LOTS
// table, through TCumulLotsData alone or, for acceptance, through the TFCumulLots window. Each
// test builds a BEFixture, signs in, then calls OpenLots, which fills Cumul for one kind of lot.
// Posting a row of Cumul reaches LOTS straight away, while AcceptLots settles the pending row
// before it calls the opener's FDoIt.
class TestCumulLots : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void unconsumedLotsHidden();
    void newLotPostedTwice();
    void acceptance();
};

namespace
{
// Lots of product 11: 1, 2, 3 of nature 0 (fixture), 4 of nature 1, 5 of nature 2.
void moreLots(BEFixture &fx)
{
    fx.folder.exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (11, 4, 'P4', 1)"));
    fx.folder.exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (11, 5, 'C5', 2)"));
}
// Sorts the lot numbers so that the comparisons don't depend on the order of the rows. The cursor
// is left at the end, so a caller must position it again before editing a row.
QList<int> listed(TClientDataSet *C)
{
    QList<int> lots;
    for (C->First(); !C->Eof(); C->Next())
        lots << C->FieldByName(QStringLiteral("LOT"))->AsInteger();
    std::sort(lots.begin(), lots.end());
    return lots;
}
} // namespace

// Gives for each kind the lots listed, the natures offered for a new lot and the nature stored
// when none is chosen. Kind 1, for example, adds lot 4 of nature 1 and offers natures 0 and 1, yet
// a new lot gets 0. Kind 2 offers nothing, and its new lot still gets nature 2.
void TestCumulLots::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("lots");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<int>("newNature");
    QTest::newRow("0 resale") << 0 << QList<int>{1, 2, 3} << QList<int>{0} << 0;
    QTest::newRow("1 production") << 1 << QList<int>{1, 2, 3, 4} << QList<int>{0, 1} << 0;
    QTest::newRow("2 commission") << 2 << QList<int>{5} << QList<int>{} << 2;
    QTest::newRow("-2 resale or commission") << -2 << QList<int>{1, 2, 3, 5} << QList<int>{0, 2} << 0;
    QTest::newRow("-1 every lot") << -1 << QList<int>{1, 2, 3, 4, 5} << QList<int>{0, 1, 2} << 0;
}

void TestCumulLots::kinds()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, lots);
    QFETCH(QList<int>, offered);
    QFETCH(int, newNature);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    moreLots(fx);
    fx.signInDirectly(1);
    TCumulLotsData Data;
    Data.OpenLots(11, kind);
    QCOMPARE(listed(Data.Cumul), lots);
    QCOMPARE(Data.OfferedNatures(), offered);
    QCOMPARE(Data.TLot->RecordCount(), offered.size());
    QCOMPARE(Data.ShowsNature(), kind != 0 && kind != 2);
    Data.Cumul->Append();
    // Adding 10 keeps a minus sign out of the number: kind -2 gives N8. No nature is set on the
    // row, so the one read back below is the default.
    Data.Cumul->FieldByName(QStringLiteral("NUMERO"))->setAsString(QStringLiteral("N%1").arg(kind + 10));
    Data.Cumul->Post();
    const int lot = Data.Cumul->FieldByName(QStringLiteral("LOT"))->AsInteger();
    QCOMPARE(fx.value(QStringLiteral("SELECT NATURE FROM LOTS WHERE PRODUIT=11 AND LOT=%1").arg(lot)).toInt(),
             newNature);
}

void TestCumulLots::unconsumedLotsHidden()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.folder.exec(QStringLiteral(
        "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (100, 1, 0, 50, '2026-03-01')"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, LOT, QTE, MQX, PUHT) VALUES (100, 1, 11, 2, 5, 1, 1)"));
    TCumulLotsData Data;
    const bool was = OptLot[LotField::HideReceivedLots];
    OptLot[LotField::HideReceivedLots] = true;
    Data.OpenLots(11, 0);
    // OptLot outlives this test, so it is restored before the first comparison: a failed QCOMPARE
    // leaves the method at once and would pass the changed option on. The list checked next still
    // lacks lot 2, so the option counts when OpenLots runs.
    OptLot[LotField::HideReceivedLots] = was;
    QCOMPARE(listed(Data.Cumul), (QList<int>{1, 3}));
    Data.OpenLots(11, 0);
    QCOMPARE(listed(Data.Cumul), (QList<int>{1, 2, 3}));
}

void TestCumulLots::newLotPostedTwice()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TCumulLotsData Data;
    Data.OpenLots(11, 0);
    Data.Cumul->Append();
    Data.Cumul->FieldByName(QStringLiteral("NUMERO"))->setAsString(QStringLiteral("L9"));
    Data.Cumul->FieldByName(QStringLiteral("EXTENSION"))->setAsString(QStringLiteral("  "));
    Data.Cumul->Post();
    const int lot = Data.Cumul->FieldByName(QStringLiteral("LOT"))->AsInteger();
    // The row already has its LOT and its record, so this second Post must keep both rather than
    // insert L9 again.
    Data.Cumul->Edit();
    Data.Cumul->FieldByName(QStringLiteral("QX"))->setAsFloat(5);
    Data.Cumul->Post();
    QCOMPARE(Data.Cumul->FieldByName(QStringLiteral("LOT"))->AsInteger(), lot);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=11 AND NUMERO='L9'")).toInt(),
             1);
    // An extension made of spaces is stored as NULL, not as blanks.
    QVERIFY(fx.value(QStringLiteral("SELECT EXTENSION FROM LOTS WHERE LOT=%1").arg(lot)).isNull());
}

void TestCumulLots::acceptance()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TFCumulLots w;
    int accepted = 0;
    w.FDoIt = [&accepted](QObject *) { ++accepted; };
    w.OpenLots(11, 0);
    // the blank row Enter opens under the last lot typed is dropped, nothing written
    w.Data->Cumul->Append();
    w.AcceptLots();
    QCOMPARE(accepted, 1);
    QCOMPARE(w.Data->Cumul->State(), dsBrowse);
    // Four is the count before any write: the table holds one more row for product 11 than the
    // lots 1, 2 and 3 the wizard lists.
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=11")).toInt(), 4);
    accepted = 0;
    // a new lot given a quantity but no number
    w.Data->Cumul->Append();
    w.Data->Cumul->FieldByName(QStringLiteral("QX"))->setAsFloat(2);
    QVERIFY_THROWS_EXCEPTION(Exception, w.AcceptLots());
    QCOMPARE(accepted, 0);
    // a number another lot of the product holds: refused, the wizard stays on the typed row
    w.Data->Cumul->FieldByName(QStringLiteral("NUMERO"))->setAsString(QStringLiteral("L1"));
    bool refused = false;
    try {
        w.AcceptLots();
    } catch (const Exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(accepted, 0);
    // The refused row is still being inserted, which is why the fields below can be corrected
    // without another Append.
    QCOMPARE(w.Data->Cumul->State(), dsInsert);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=11")).toInt(), 4);
    // corrected, it is written and the opener takes the chosen quantities
    w.Data->Cumul->FieldByName(QStringLiteral("NUMERO"))->setAsString(QStringLiteral("L7"));
    w.Data->Cumul->FieldByName(QStringLiteral("QX"))->setAsFloat(3);
    w.AcceptLots();
    QCOMPARE(accepted, 1);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM LOTS WHERE PRODUIT=11")).toInt(), 5);
}

QTEST_MAIN(TestCumulLots)
#include "tst_cumul_lots.moc"
