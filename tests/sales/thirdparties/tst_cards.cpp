// Groups, partners and contacts: their codes, who sees which category, and what closing
// a tab does with a pending change.

#include "core/session/Rights.h"
#include "tests/core/tst_posting_fixture.h"

#include "components/IceTabSet.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/DataGroupes.h"
#include "sales/thirdparties/DataPartners.h"
#include "sales/thirdparties/Groupes.h"
#include "sales/thirdparties/LocationTree.h"
#include "sales/thirdparties/Partners.h"
#include "sales/thirdparties/Tiers_Emballage.h"
#include "tests/support/TestMainWindow.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include "tests/sales/SalesWindowTest.h"

#include <QtTest>

namespace
{
// Opens sales windows by class name through MF, or builds a packaging panel directly, drives them
// with navigator commands, key strokes and method calls, then reads the stored result by SQL
// through a PostingFixture. The fixture comes first in each test, because its two strings, columns
// and their values, set how codes are made. The helper below returns the current sheet's window as
// the wanted type, and null when there is no sheet or the window is of another class, so it serves
// both to reach a window and to prove that it closed.
template <class W> W *current()
{
    return CurrentSheet ? qobject_cast<W *>(CurrentSheet->Fenetre.data()) : nullptr;
}
} // namespace

class TestCards : public SalesWindowTest
{
    Q_OBJECT

private slots:

    // FORMAT_TIERS at 0 means that no code is made for the group, so one with only a name cannot
    // be posted. That is what sets the two closings apart: the nameless insert is thrown away, the
    // named one fails to save.
    void closingWithAPendingChange()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("0"));
        QStringList shown;
        // The comma expression notes the text, then yields 6, the answer Oui, so no real dialog
        // blocks the test.
        MsgDlgTestHook = [&](const QString &t, int, int) { return (shown << t, 6); };
        MF->InsertW(QStringLiteral("TGroupesF"), 0);
        auto *w = current<TGroupesF>();
        // A new group without a name is dropped silently.
        w->Navigator->ChData(dxInsert);
        MF->FreeW();
        QVERIFY(!current<TGroupesF>());
        QVERIFY(shown.isEmpty());
        // A named one whose code the database cannot take keeps the tab open.
        MF->InsertW(QStringLiteral("TGroupesF"), 0);
        w = current<TGroupesF>();
        w->Navigator->ChData(dxInsert);
        // The name is typed in the editor and never posted here. The check on RSOUNOM further down
        // shows that closing carries the editor's text into the record.
        QTest::keyClicks(w->rxClient, QStringLiteral("Sans code"));
        MF->FreeW();
        // The pointers are compared, so a fresh window of the same class would not pass.
        QCOMPARE(current<TGroupesF>(), w);
        QCOMPARE(w->Data->Groupes->State(), dsInsert);
        QCOMPARE(w->Data->Groupes->FieldByName(QStringLiteral("RSOUNOM"))->AsString(),
                 QStringLiteral("Sans code"));
        // value(0) gives an empty string when no message was shown, so a missing message fails the
        // comparison instead of indexing an empty list.
        QCOMPARE(shown.value(0), QStringLiteral("Le champ \"Code client\" doit avoir une valeur"));
    }

    // The enabled list has one entry per tab, in tab order, and selected is -1 when no kind is
    // opened. Tab 3 is enabled in each row, even where CTX grants kind 1 alone, yet it is not
    // opened by itself: with a grant for kind 3 only, nothing is selected.
    void partnerCategories_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("tx");         // COMMERCIAUX.TX
        QTest::addColumn<QList<int>>("ctx"); // allowed kinds
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<int>("selected");
        // The COMMERCIAUX row is written for code 2, so user 1 gets all four tabs with no grant at
        // all.
        QTest::newRow("administrator") << 1 << 0 << QList<int>{} << QList<bool>{true, true, true, true} << 0;
        QTest::newRow("every kind") << 2 << 1 << QList<int>{} << QList<bool>{true, true, true, true} << 0;
        QTest::newRow("associates only")
            << 2 << 0 << QList<int>{1} << QList<bool>{false, true, false, true} << 1;
        QTest::newRow("waiters only")
            << 2 << 0 << QList<int>{3} << QList<bool>{false, false, false, true} << -1;
    }
    void partnerCategories()
    {
        QFETCH(int, user);
        QFETCH(int, tx);
        QFETCH(QList<int>, ctx);
        QFETCH(QList<bool>, enabled);
        QFETCH(int, selected);
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, TX) VALUES (2, 'Lina', 0, %1)")
                .arg(tx)));
        for (int k : ctx)
            QVERIFY(f.otherExec(QStringLiteral("INSERT INTO CTX (UID, TX) VALUES (2, %1)").arg(k)));
        // User and rights are set before the window opens, since the tabs are checked right after
        // InsertW with no other call to refresh them.
        UserCode = user;
        ExpandUserRights({0, 0, 0, 1 << 1, 0, 0, 0}); // "Autres tiers" (402) opens the window
        MF->InsertW(QStringLiteral("TPartnersF"), 0);
        auto *w = current<TPartnersF>();
        QVERIFY(w);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->Selector->Tabs()->Items(i)->Enabled(), enabled[i]);
        // With no kind selected the dataset must stay closed, so TX is compared only when a kind
        // is expected.
        QCOMPARE(w->Data->Tiers->Active(), selected >= 0);
        if (selected >= 0)
            QCOMPARE(w->Data->TX, selected);
    }

    // A supplier's quantities are stored negated and shown positive. Customer: 10 - 4 = 6.
    // Supplier: -10 - (-4) = -6, shown as 6.
    void packagingBalances_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("current"); // shown after a movement of 4
        QTest::newRow("customer") << 0 << 10.0 << 6.0;
        QTest::newRow("supplier reads in its own direction") << 1 << -10.0 << 6.0;
    }
    void packagingBalances()
    {
        QFETCH(int, kind);
        QFETCH(double, stored);
        QFETCH(double, current);
        PostingFixture f;
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (801, 'C1', 'Caisse', 2)")));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (802, 'F1', 'Futs', 2)")));
        MsgDlgTestHook = [](const QString &, int, int) { return 6; };
        TEmbTiers panel;
        panel.CanEdit = true;
        panel.OpenEmballage(kind, 55);
        panel.EditAddLine(1, 801, 10);
        QCOMPARE(f.value(QStringLiteral("SELECT QTEINIT FROM EMBTIERS WHERE TIERS=55")).toDouble(), stored);
        // The same packaging again replaces its initial quantity.
        panel.EditAddLine(1, 801, 10);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM EMBTIERS WHERE TIERS=55")), 1);
        // The movement is written outside the panel, which is why the panel is opened again before
        // its balance is read.
        QVERIFY(
            f.otherExec(QStringLiteral("UPDATE EMBTIERS SET MVT=%1 WHERE TIERS=55").arg(kind == 1 ? -4 : 4)));
        panel.OpenEmballage(kind, 55);
        QVERIFY(panel.EmbTiers->Locate(QStringLiteral("EMBALLAGE"), 801));
        QCOMPARE(panel.EmbTiers->FieldByName(QStringLiteral("INITIAL"))->AsFloat(), 10.0);
        QCOMPARE(panel.EmbTiers->FieldByName(QStringLiteral("EnCours"))->AsFloat(), current);
        QCOMPARE(panel.EmbTiers->FieldByName(QStringLiteral("eEmballage"))->AsString(),
                 QStringLiteral("Caisse"));
        // A line with movements stays; one without goes.
        panel.DeleteLine();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM EMBTIERS WHERE TIERS=55")), 1);
        // The line located here has the largest 32-bit signed integer as its key. Adding 802 from
        // it makes a second row and leaves 801 alone; deleting 802, which has no movement, brings
        // the count back to 1.
        QVERIFY(panel.EmbTiers->Locate(QStringLiteral("EMBALLAGE"), 2147483647));
        panel.EditAddLine(1, 802, 3);
        QVERIFY(panel.EmbTiers->Locate(QStringLiteral("EMBALLAGE"), 802));
        panel.DeleteLine();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM EMBTIERS WHERE TIERS=55")), 1);
        // Without the right to edit, the keys only move.
        panel.CanEdit = false;
        QVERIFY(panel.EmbTiers->Locate(QStringLiteral("EMBALLAGE"), 801));
        panel.EditAddLine(1, 0, 99);
        QCOMPARE(f.value(QStringLiteral("SELECT QTEINIT FROM EMBTIERS WHERE TIERS=55")).toDouble(), stored);
    }

    // FORMAT_TIERS 204 and NCLIENT 0 are set together: customers would be numbered, but a waiter
    // still gets two letters of the name and four digits, so Samir becomes SA0001.
    void waiterGetsATextCodeInNumericMode()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS, NCLIENT"), QStringLiteral("204, 0"));
        MF->InsertW(QStringLiteral("TPartnersF"), 0);
        auto *w = current<TPartnersF>();
        w->SelectorTabSelected(3);
        w->Navigator->ChData(dxInsert);
        QTest::keyClicks(w->rxClient, QStringLiteral("Samir"));
        w->Navigator->ChData(dxPost);
        QCOMPARE(f.value(QStringLiteral("SELECT FRCLT || ' ' || TFX || ' ' || PRINCIPAL FROM CLIENTS WHERE "
                                        "RSOUNOM='Samir'"))
                     .toString(),
                 QStringLiteral("4 3 SA0001"));
        // A second waiter: partners carry no number, and numbered folders accept that.
        w->Navigator->ChData(dxInsert);
        // Sami shares the letters SA with Samir and so takes the next number, SA0002.
        QTest::keyClicks(w->rxClient, QStringLiteral("Sami"));
        w->Navigator->ChData(dxPost);
        QCOMPARE(f.value(QStringLiteral("SELECT PRINCIPAL FROM CLIENTS WHERE RSOUNOM='Sami'")).toString(),
                 QStringLiteral("SA0002"));
    }
};

QTEST_MAIN(TestCards)
#include "tst_cards.moc"
