// The data frame shared by the windows: its triplets and posting profile, document numbers
// and keys, going to a number, the edit lock; and the typed services and commands through
// which the libraries meet.

#include "SignInFixture.h"

#include "components/qoDataSet.h"
#include "core/contracts/CommandRegistry.h"
#include "core/datamodule/DataFrame.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "platform/data/DataSource.h"

#include <QtTest>

namespace
{

// A signed-in folder with one more table, T_DOCS, holding a key, a number and a year. A test calls
// connect() before it uses the frame and checks the result: it is false when the folder is not
// valid, when the connection fails or when the table can't be created. The order matters, as the
// table is made only once the connection stands. T_DOCS starts empty, so each test knows exactly
// which rows it works on.
struct FrameFixture : SignInFixture {
    bool connect()
    {
        if (!folder.isValid() || !dm->ConnectToDB(false))
            return false;
        return folder.exec(QStringLiteral("CREATE TABLE T_DOCS (CODE INTEGER NOT NULL PRIMARY KEY, "
                                          "NUMERO INTEGER, EXERCICE INTEGER)"));
    }
};

// Stands in for the lot window: it notes each request as a pair of product and lot kind and gives
// back the answer set beforehand. Until a test sets one, the answer is an empty optional, not 0.
class FakeLots : public ILotDialog
{
public:
    std::optional<int> OpenLots(int Produit, int LotKind, QWidget *) override
    {
        asked << qMakePair(Produit, LotKind);
        return answer;
    }
    std::optional<int> answer;
    QList<QPair<int, int>> asked;
};

} // namespace

// Each test that needs the database builds its own FrameFixture and TDataFrame, so no row passes
// from one test to the next. Rows go in by SQL through the folder, past the datasets, and what was
// saved is read back with SelectValue on the connection. A check on the dataset alone would also
// succeed when the row had never left its memory.
class TestDataFrame : public QObject
{
    Q_OBJECT

private slots:
    void tripletsAreNamedAndWired()
    {
        FrameFixture f;
        QVERIFY(f.connect());
        TDataFrame frame;
        const TDataFrame::Triplet bl =
            frame.AddDataSet(QStringLiteral("BL"), QStringLiteral("SELECT * FROM T_DOCS"), TDM::ppRandomKeys);
        // One name gives all three object names: the query takes the prefix Q, the source the
        // prefix ds, and the dataset the name as it stands.
        QCOMPARE(bl.Query->objectName(), QStringLiteral("QBL"));
        QCOMPARE(bl.Data->objectName(), QStringLiteral("BL"));
        QCOMPARE(bl.Source->objectName(), QStringLiteral("dsBL"));
        QCOMPARE(bl.Source->DataSet(), bl.Data);
        // The search pays no attention to case: "bl" finds the triplet added as "BL".
        QCOMPARE(frame.Find(QStringLiteral("bl")).Data, bl.Data);
        QVERIFY(bl.Data->AfterPost && bl.Data->AfterDelete && bl.Data->OnReconcileError);

        // A window that sets its own handlers first wires the profile later.
        const TDataFrame::Triplet lines =
            frame.AddDataSet(QStringLiteral("DetailsBL"), QStringLiteral("SELECT * FROM T_DOCS"),
                             TDM::ppIncrementedKeys, false);
        // The last argument, false, leaves the handlers empty. Until WirePostingHandlers() is
        // called, a window can put its own in place.
        QVERIFY(!lines.Data->AfterPost);
        frame.WirePostingHandlers();
        QVERIFY(lines.Data->AfterPost && lines.Data->OnPostError);

        // A posted row reaches the database through the profile's handlers.
        bl.Data->Open();
        bl.Data->Append();
        bl.Data->FieldByName(QStringLiteral("CODE"))->setAsInteger(7);
        bl.Data->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(3);
        bl.Data->Post();
        // Only Post() was called, with no separate step to apply the updates, so a 3 in the table
        // proves that the handlers wrote the row.
        QCOMPARE(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT NUMERO FROM T_DOCS WHERE CODE=7")).toInt(),
            3);
    }

    void numbersKeysAndGoingToANumber()
    {
        FrameFixture f;
        QVERIFY(f.connect());
        // On an empty table the first key is not 1 but -2147483647, one above the smallest 32-bit
        // integer. Code that takes a negative key for a missing one would go wrong here.
        QCOMPARE(TDataFrame::NextKey(QStringLiteral("T_DOCS")), -2147483647);
        // The condition's "?" is filled from the value list, here 2024. A series with no document
        // yet begins at 1.
        QCOMPARE(TDataFrame::NextNumber(QStringLiteral("T_DOCS"), QStringLiteral("EXERCICE=?"), {2024}), 1);
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO T_DOCS VALUES (10, 4, 2024)")));
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO T_DOCS VALUES (11, 9, 2023)")));
        // The highest CODE is now 11, so the next key is 12, whatever the year of the rows.
        QCOMPARE(TDataFrame::NextKey(QStringLiteral("T_DOCS")), 12);
        // Each fiscal year is a series of its own.
        QCOMPARE(TDataFrame::NextNumber(QStringLiteral("T_DOCS"), QStringLiteral("EXERCICE=?"), {2024}), 5);
        // No row belongs to 2025, so its series begins at 1 although other years have numbers.
        QCOMPARE(TDataFrame::NextNumber(QStringLiteral("T_DOCS"), QStringLiteral("EXERCICE=?"), {2025}), 1);
        // Without a condition the rows of both years count together: the highest NUMERO is 9,
        // which gives 10.
        QCOMPARE(TDataFrame::NextNumber(QStringLiteral("T_DOCS")), 10);

        TDataFrame frame;
        TqoDataSet *docs =
            frame
                .AddDataSet(QStringLiteral("Docs"), QStringLiteral("SELECT * FROM T_DOCS"), TDM::ppMasterData)
                .Data;
        docs->Open();
        // The search is on NUMERO, not on the key, and leaves the dataset on the row found: number
        // 9 belongs to the row with CODE 11.
        QVERIFY(TDataFrame::GoToNumber(docs, 9));
        QCOMPARE(docs->FieldByName(QStringLiteral("CODE"))->AsInteger(), 11);
        // Saved by another workstation after the list was read: found after a re-read.
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO T_DOCS VALUES (12, 15, 2024)")));
        QVERIFY(TDataFrame::GoToNumber(docs, 15));
        QCOMPARE(docs->FieldByName(QStringLiteral("CODE"))->AsInteger(), 12);
        // A number that is still missing after the re-read gives false and raises nothing.
        QVERIFY(!TDataFrame::GoToNumber(docs, 99));
    }

    void renumbering_data()
    {
        // The expected value is the NUMERO stored at the end for a document that starts with
        // number 4, so an expected 4 means that nothing was changed.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("expected");
        // Spaces around the number are accepted: " 12 " is read as 12.
        QTest::newRow("new number") << QStringLiteral(" 12 ") << true << 12;
        QTest::newRow("zero refused") << QStringLiteral("0") << true << 4;
        // The whole answer must be a number. "12a" is refused and not read as 12 up to the letter.
        QTest::newRow("not a number") << QStringLiteral("12a") << true << 4;
        QTest::newRow("cancelled") << QStringLiteral("12") << false << 4;
    }
    void renumbering()
    {
        QFETCH(QString, answer);
        QFETCH(bool, confirmed);
        QFETCH(int, expected);
        FrameFixture f;
        QVERIFY(f.connect());
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO T_DOCS VALUES (10, 4, 2024)")));
        TDataFrame frame;
        TqoDataSet *docs =
            frame
                .AddDataSet(QStringLiteral("Docs"), QStringLiteral("SELECT * FROM T_DOCS"), TDM::ppMasterData)
                .Data;
        // Renumber() receives a dataset and no key, so it works on the current record. The table
        // has a single row, which makes CODE 10 current as soon as the list is open.
        docs->Open();
        // The question is the window's; the frame takes what was typed, or nothing when cancelled.
        if (confirmed)
            TDataFrame::Renumber(docs, answer);
        QCOMPARE(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT NUMERO FROM T_DOCS WHERE CODE=10")).toInt(),
            expected);
    }

    void editLock_data()
    {
        // Both ages are counted in days back from the lock date. The reason is 0 when the edit may
        // go on, 1 when another user's document stops it, and 2 when the delay or the printed lock
        // does.
        QTest::addColumn<QVariant>("delay");
        QTest::addColumn<bool>("others");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<int>("storedDaysAgo");
        QTest::addColumn<int>("enteredDaysAgo");
        QTest::addColumn<bool>("savedLast");
        QTest::addColumn<bool>("printedLock");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<int>("reason");
        // An empty QVariant means that no delay is set. It must not be mixed up with QVariant(0),
        // the strictest setting below.
        const QVariant none;
        QTest::newRow("no delay") << none << false << false << 400 << 400 << false << false << false << 0;
        QTest::newRow("no delay, other user")
            << none << true << false << 0 << 0 << false << false << false << 1;
        // The limit is inclusive: with a delay of 5, a document 5 days old can still be changed
        // and one of 6 days can't.
        QTest::newRow("5 days, exactly 5 old")
            << QVariant(5) << false << false << 5 << 5 << false << false << false << 0;
        QTest::newRow("5 days, 6 old")
            << QVariant(5) << false << false << 6 << 6 << false << false << false << 2;
        // For an existing document the stored date counts as well as the entered one, so moving
        // the date to today does not open a document stored 6 days ago.
        QTest::newRow("5 days, stored old, date moved to today")
            << QVariant(5) << false << false << 6 << 0 << false << false << false << 2;
        // While a document is being created only the entered date is judged: 6 days ago is refused
        // here, and in the later row a stored date 60 days back is ignored.
        QTest::newRow("5 days, new one dated 6 ago")
            << QVariant(5) << false << true << 0 << 6 << false << false << false << 2;
        QTest::newRow("5 days, new one: no stored date")
            << QVariant(5) << false << true << 60 << 0 << false << false << false << 0;
        // Both grounds hold here, another user's document and one 6 days old, and the reason given
        // is the delay: 2, not 1.
        QTest::newRow("delay passes over other user")
            << QVariant(5) << true << false << 6 << 6 << false << false << false << 2;
        // With a delay of zero even a document dated today is locked, except the one saved last
        // and one that is being created.
        QTest::newRow("zero, saved last")
            << QVariant(0) << false << false << 0 << 0 << true << false << false << 0;
        QTest::newRow("zero, older one")
            << QVariant(0) << false << false << 0 << 0 << false << false << false << 2;
        QTest::newRow("zero, being created")
            << QVariant(0) << false << true << 0 << 0 << false << false << false << 0;
        // A negative delay leaves age out of it: a printed document is locked at 0 days when the
        // printed lock is on, while one 90 days old passes when it is off.
        QTest::newRow("negative, printed, printed lock")
            << QVariant(-1) << false << false << 0 << 0 << false << true << false << 2;
        QTest::newRow("negative, no printed lock")
            << QVariant(-1) << false << false << 90 << 90 << false << false << false << 0;
        // Unlocked comes before everything else: a zero delay, another user's document and 90 days
        // of age together still give 0.
        QTest::newRow("administrator")
            << QVariant(0) << true << false << 90 << 90 << false << false << true << 0;
    }
    void editLock()
    {
        QFETCH(QVariant, delay);
        QFETCH(bool, others);
        QFETCH(bool, inserting);
        QFETCH(int, storedDaysAgo);
        QFETCH(int, enteredDaysAgo);
        QFETCH(bool, savedLast);
        QFETCH(bool, printedLock);
        QFETCH(bool, unlocked);
        QFETCH(int, reason);
        // A fixed day in place of the current one gives the same ages whenever the test runs.
        const QDate today(2024, 6, 15);
        TDataFrame::EditLock l;
        l.Delay = delay;
        l.OthersDocument = others;
        l.Inserting = inserting;
        l.StoredDate = today.addDays(-storedDaysAgo);
        l.EnteredDate = today.addDays(-enteredDaysAgo);
        l.LockDate = today;
        l.SavedLast = savedLast;
        l.NegativeLocksPrinted = printedLock;
        // Every row counts as printed, so NegativeLocksPrinted alone decides between the two
        // negative cases.
        l.Printed = true;
        l.Unlocked = unlocked;
        QCOMPARE(TDataFrame::EditLockReason(l), reason);
    }

    void lockedHeaderIsRefusedAndItsEditCancelled()
    {
        FrameFixture f;
        QVERIFY(f.connect());
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO T_DOCS VALUES (10, 4, 2024)")));
        TDataFrame frame;
        TqoDataSet *docs =
            frame.AddDataSet(QStringLiteral("BL"), QStringLiteral("SELECT * FROM T_DOCS"), TDM::ppMasterData)
                .Data;
        QStringList order;
        // The window's handler is in place before WireEditLock(), which has to keep it. The order
        // checked below is the window first, then the lock.
        docs->BeforePost = [&](TDataSet *) { order << QStringLiteral("window"); };
        int reason = TDataFrame::LockOtherUser;
        // The callback reads reason by reference each time a post asks, so changing the variable
        // further down lifts the lock without wiring it again.
        frame.WireEditLock(docs, [&] {
            order << QStringLiteral("lock");
            return reason;
        });
        docs->Open();
        docs->Edit();
        docs->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(8);
        try {
            docs->Post();
            QFAIL("a locked document was saved");
        } catch (const Exception &e) {
            QCOMPARE(
                e.Message,
                QStringLiteral("Vous ne pouvez pas modifier un document établi par un autre utilisateur."));
        }
        QCOMPARE(order, (QStringList{QStringLiteral("window"), QStringLiteral("lock")}));
        // The refusal does more than raise: it also cancels the edit. The dataset is back in
        // browse state and NUMERO shows the stored 4, not the 8 that was typed.
        QCOMPARE(docs->State(), dsBrowse);
        QCOMPARE(docs->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 4);
        reason = TDataFrame::LockNone;
        docs->Edit();
        docs->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(8);
        docs->Post();
        QCOMPARE(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT NUMERO FROM T_DOCS WHERE CODE=10")).toInt(),
            8);
    }

    void servicesAndCommandsRefuseInFrenchUntilRegistered()
    {
        // Makes sure that no lot service is registered before the refusal is tested.
        Service<ILotDialog>::Unregister();
        try {
            Service<ILotDialog>::Get();
            QFAIL("an unregistered service ran");
        } catch (const Exception &e) {
            // The message names the window, TFLots, and not the interface ILotDialog through which
            // it is asked for.
            QCOMPARE(e.Message,
                     QStringLiteral("Cette fonction n'est pas encore disponible dans cette version du "
                                    "programme (TFLots)."));
        }
        auto lots = std::make_shared<FakeLots>();
        lots->answer = 31;
        {
            // The service is registered for this block only. The check after the block relies on
            // the registration ending with it.
            ScopedService<ILotDialog> scoped(lots);
            QCOMPARE(Service<ILotDialog>::Get()->OpenLots(5, -2, nullptr), std::optional<int>(31));
            // value(0) gives a default pair when nothing was asked, so a missing call shows up as
            // a failed comparison and not as an index out of range.
            QCOMPARE(lots->asked.value(0), qMakePair(5, -2));
        }
        QVERIFY(!Service<ILotDialog>::Available());

        QVERIFY_THROWS_EXCEPTION(Exception, CommandRegistry::Run(QStringLiteral("BLaFactureClick"), nullptr));
        QObject sender;
        QObject *seen = nullptr;
        // The command holds a reference to the local variable seen, so it has to be unregistered
        // before the test returns.
        CommandRegistry::Register(QStringLiteral("BLaFactureClick"), [&](QObject *s) { seen = s; });
        CommandRegistry::Run(QStringLiteral("BLaFactureClick"), &sender);
        QCOMPARE(seen, &sender);
        CommandRegistry::Unregister(QStringLiteral("BLaFactureClick"));
        QVERIFY(!CommandRegistry::Has(QStringLiteral("BLaFactureClick")));
    }
};

QTEST_MAIN(TestDataFrame)
#include "tst_dataframe.moc"
