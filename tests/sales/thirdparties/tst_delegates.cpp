// Delegates and depots: their list, commission tiers, minimum loads and the stock they hold.

#include "tests/core/tst_posting_fixture.h"

#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "core/services/LotChoice.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/Delegates_Data.h"
#include "sales/thirdparties/StockTiers.h"
#include "tests/support/TestMainWindow.h"
#include "tests/support/DialogAnswerer.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include "tests/sales/SalesWindowTest.h"

#include <QtTest>

namespace
{
// Checks the delegates and depots windows and the stock panel, with the lot dialog and the report
// runner replaced by fakes so that neither opens on screen. A fake is registered through a
// ScopedService before the code that needs it runs, and the test keeps a shared pointer to read
// afterwards what was requested. Windows are opened by command name and reached through the
// current sheet; stored rows are read back by SQL. The lot fake below notes each request, then
// hands out its queued answers in order.
class FakeLots : public ILotDialog
{
public:
    std::optional<int> OpenLots(int Produit, int LotKind, QWidget *) override
    {
        asked << qMakePair(Produit, LotKind);
        // The request is noted before this test, so a refused dialog is counted too. An empty
        // queue means refusal, and takeFirst must not be called on an empty list.
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    QList<int> answers;
    QList<QPair<int, int>> asked;
};
// Keeps what the print command passes in, and returns from ShowModal at once, so no modal loop
// holds up the test. The dataset pointer is only borrowed, to be compared by address.
class FakeRunner : public IReportRunner
{
public:
    void SetLoadedDataSet(TDataSet *DataSet) override { loaded = DataSet; }
    void SetReportFolder(const QString &Folder) override { folder = Folder; }
    void PrintByName(const QString &, const QString &, int) override {}
    int ShowModal() override { return ++shown; }
    void RouteOutputToPdf(const QString &) override {}
    TDataSet *loaded = nullptr;
    QString folder;
    int shown = 0;
};
} // namespace

class TestDelegates : public SalesWindowTest
{
    Q_OBJECT

private slots:
    void delegatesPrintTheirList()
    {
        PostingFixture f;
        auto runner = std::make_shared<FakeRunner>();
        ScopedService<IReportRunner> scoped(runner);
        MF->RunCommand(QStringLiteral("DeleguesClick"), nullptr);
        auto *w = qobject_cast<TDelCom *>(CurrentSheet->Fenetre.data());
        QVERIFY(w->Navigator->VisibleBtns().contains(dxPrint));
        w->Navigator->ChData(dxPrint);
        QCOMPARE(runner->shown, 1);
        QCOMPARE(runner->loaded, w->Data->DELEGUES);
        QVERIFY(runner->folder.endsWith(QStringLiteral("Reports/Délégués")));
        // The folder handed to the runner must really hold the report, so the file is looked for
        // on disk as well as by name.
        QVERIFY(QFile::exists(runner->folder + QStringLiteral("/Liste des délégués.fr3")));
        MF->CloseAllWindows();
        MF->RunCommand(QStringLiteral("DepotsClick"), nullptr);
        QVERIFY(!qobject_cast<TFDepots *>(CurrentSheet->Fenetre.data())
                     ->Navigator->VisibleBtns()
                     .contains(dxPrint));
    }

    // Follows one new delegate: its code is made on save (Karim Ali gives KA0001), and its CODE is
    // then the TIERS key by which commission tiers and minimum loads are read back.
    void commissionsAndMinimumLoads()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (501, 'P1', 'Eau', 1)")));
        MF->RunCommand(QStringLiteral("DeleguesClick"), nullptr);
        auto *w = qobject_cast<TDelCom *>(CurrentSheet->Fenetre.data());
        QVERIFY(w);
        w->Navigator->ChData(dxInsert);
        w->Data->DELEGUES->FieldByName(QStringLiteral("RSOUNOM"))->setAsString(QStringLiteral("Karim Ali"));
        w->Navigator->ChData(dxPost);
        const int code = w->Data->DELEGUES->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QCOMPARE(w->Data->DELEGUES->FieldByName(QStringLiteral("PRINCIPAL"))->AsString(),
                 QStringLiteral("KA0001"));
        QVERIFY(w->Tab(QStringLiteral("Commissions"))->isEnabled());

        TqoDataSet *P = w->Data->Paliers;
        P->Append();
        P->FieldByName(QStringLiteral("POINTS"))->setAsFloat(100);
        // A divisor of 0 is not stored as such: the row read back below holds 1.
        P->FieldByName(QStringLiteral("DIVISEUR"))->setAsFloat(0);
        P->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT DIVISEUR FROM PALIERS WHERE TIERS=%1").arg(code)).toDouble(),
                 1.0);

        TData_DELEGUE *d = w->Data;
        QVERIFY(!d->ConfirmChargement(501, -2, false)); // negative: nothing recorded
        QVERIFY(d->ConfirmChargement(501, 12, false));
        QCOMPARE(
            f.value(QStringLiteral("SELECT QTE FROM CHARGEMENT_MIN WHERE TIERS=%1").arg(code)).toDouble(),
            12.0);
        // A second quantity for the same product replaces the first: 30 instead of 12, still in
        // one row.
        QVERIFY(d->ConfirmChargement(501, 30, false));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CHARGEMENT_MIN WHERE TIERS=%1").arg(code)), 1);
        QCOMPARE(
            f.value(QStringLiteral("SELECT QTE FROM CHARGEMENT_MIN WHERE TIERS=%1").arg(code)).toDouble(),
            30.0);
    }

    // LOT decides the path: product 501 has it at 1 and goes through the lot dialog, 502 has it at
    // 0 and does not.
    void stockHeld()
    {
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (501, 'P1', 'Lait', 1, 1)")));
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (502, 'P2', 'Sel', 1, 0)")));
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (700, 6, 'D7', 'Delegue')")));
        auto lots = std::make_shared<FakeLots>();
        ScopedService<ILotDialog> scoped(lots);
        QStringList questions;
        int answer = 6;
        DialogAnswerer answerer;
        // answer is captured by reference, so changing it later in the test changes the replies
        // that follow. The comma expression notes the question first.
        answerer.OnMessage([&](const TShownDialog &d) { return (questions << d.Text, d.Either(answer)); });
        TStockTiers panel;
        panel.OpenDotation(700);
        TqoDataSet *D = panel.Dotations;
        // A refused lot dialog records nothing.
        QVERIFY(!panel.ConfirmDotation(501, 5, 0, QString()));
        QCOMPARE(lots->asked.value(0), qMakePair(501, -1));
        // Queued only after the refusal above, one for each of the four calls on product 501 that
        // follow: 11, 12, 11, and 11 again for the entry answered Non.
        lots->answers << 11 << 12 << 11 << 11;
        QVERIFY(panel.ConfirmDotation(501, 5, 4, QStringLiteral(" A1 ")));
        QVERIFY(panel.ConfirmDotation(501, 7, 0, QString())); // another lot: another row
        QVERIFY(panel.ConfirmDotation(501, 9, 0, QString())); // same lot, Oui: replaces
        // The inner ORDER BY fixes the order in which LIST joins the rows. Lot 11 went from 5 to
        // 9, lot 12 holds 7.
        QCOMPARE(f.value(QStringLiteral(
                             "SELECT LIST(LOT || ':' || QTEINIT) FROM (SELECT LOT, QTEINIT FROM STOCKDOT "
                             "WHERE TIERS=700 ORDER BY LOT)"))
                     .toString(),
                 QStringLiteral("11:9.000000,12:7.000000"));
        QVERIFY(questions.value(0).startsWith(QStringLiteral("Le produit ainsi que le n° de lot")));
        answer = 7;
        QVERIFY(panel.ConfirmDotation(501, 99, 0, QString())); // Non: the entry is dropped
        QCOMPARE(
            f.value(QStringLiteral("SELECT QTEINIT FROM STOCKDOT WHERE TIERS=700 AND LOT=11")).toDouble(),
            9.0);
        QVERIFY(panel.ConfirmDotation(502, 3, 0, QString())); // no lots: lot 0, no dialog
        // One refused request plus four answered ones make five; product 502 added none.
        QCOMPARE(lots->asked.size(), 5);
        // Written outside the panel, hence the new OpenDotation. MOVEMENT is signed and added to
        // the initial quantity: 3 + (-2) = 1.
        QVERIFY(
            f.otherExec(QStringLiteral("UPDATE STOCKDOT SET MOVEMENT=-2 WHERE TIERS=700 AND PRODUIT=502")));
        panel.OpenDotation(700);
        QVERIFY(D->Locate(QStringLiteral("PRODUIT"), 502));
        QCOMPARE(D->FieldByName(QStringLiteral("EnCours"))->AsFloat(), 1.0);
        QCOMPARE(D->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("P2"));
        // The shelf was entered as A1 with a blank on each side and is stored trimmed. It is still
        // there after the quantity of lot 11 was replaced.
        QCOMPARE(f.value(QStringLiteral("SELECT RAYON FROM STOCKDOT WHERE LOT=11")).toString(),
                 QStringLiteral("A1"));
    }
};

QTEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
