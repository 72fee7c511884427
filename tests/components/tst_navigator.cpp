/*
 * Drives a TqoDataLink against a three-row table in a temporary database and checks the dataset,
 * the table and the callbacks after each action. One database serves the whole run, while rows,
 * form, dataset and navigator are rebuilt before each test. Actions enter either through ChData()
 * or, for keys, through LaTouche(); OnExecute sees them before the dataset does and can stop them.
 * Delete questions end up in a hook that logs them and returns a preset answer, so no dialog waits
 * for an operator. The last test covers TqoFieldDataLink, which follows one field instead of the
 * record.
 */
#include "DataControlsFixture.h"

#include "components/qoDataLink.h"
#include "components/qoHooks.h"

#include <QLineEdit>
#include <QWidget>

// The record navigator: actions on a client dataset of the test folder, the delete
// question, the key table of the main window's bar and the data events it relays.
class TestNavigator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void activeButtonsFollowState_data();
    void activeButtonsFollowState();
    void actionsMoveAndWrite();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOfNewRecordCancelsIt();
    void onExecuteRunsFirstAndMayStop();
    void refreshDropsPendingChanges();
    void keys_data();
    void keys();
    void eventsOrder();
    void searchPanelReenabled();
    void fieldLinkFollowsItsField();

private:
    // Declared before m_form, so it is destroyed after it: the database outlives the dataset
    // objects built on it.
    TestFolder m_folder;
    std::unique_ptr<QObject> m_form;
    // m_data and m_nav are built on m_form by init() and go with it in cleanup(); they are valid
    // only while a test runs.
    FormData *m_data = nullptr;
    TqoDataLink *m_nav = nullptr;
    // One entry per question asked, as text|kind|buttons, emptied by init().
    QStringList m_questions;
    // What the hook answers: 6 lets the delete go on, while the tests expect 7 and 2 to keep the
    // record.
    int m_answer = 6;
};

void TestNavigator::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.open(QStringLiteral("FBConnection")).isOpen());
    QVERIFY(m_folder.exec(QStringLiteral(
        "CREATE TABLE T_NAV (CODE INTEGER NOT NULL PRIMARY KEY, REF VARCHAR(20), D VARCHAR(60))")));
    // The answer is read when the question comes, so a test can change m_answer at any moment
    // before its delete.
    MsgDlgHook = [this](const QString &text, int kind, int buttons) {
        m_questions << QStringLiteral("%1|%2|%3").arg(text).arg(kind).arg(buttons);
        return m_answer;
    };
}

// Runs before each test and each data row. The table is refilled because earlier tests really
// write to it, and the tests rely on exactly these codes 1 to 3, in this order, with the cursor
// starting on code 1.
void TestNavigator::init()
{
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_NAV")));
    for (const char *row : {"1, 'AA1', 'Café'", "2, 'AB2', 'Thé'", "3, 'AB3', 'Jus'"})
        QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_NAV VALUES (%1)").arg(QString::fromUtf8(row))));
    m_form = std::make_unique<QObject>();
    m_data = makeTriplet(m_form.get(), QStringLiteral("SELECT * FROM T_NAV ORDER BY CODE"));
    m_nav = new TqoDataLink(m_form.get());
    m_nav->setObjectName(QStringLiteral("Navigator"));
    m_nav->setCaption(QStringLiteral("Produits"));
    m_nav->setDataSource(m_data->ds);
    m_questions.clear();
    m_answer = 6;
}

// Runs once the test function has returned, when the locals its lambdas hold by reference are
// gone. The handlers are therefore emptied before the form is destroyed, so that an event raised
// during the teardown cannot reach them. A test that sets another handler on m_nav must have it
// cleared here too.
void TestNavigator::cleanup()
{
    // The handlers of a test capture its locals.
    m_nav->OnButtonSetChanged = nullptr;
    m_nav->OnScroll = nullptr;
    m_nav->OnExecute = nullptr;
    m_nav->PostDelete = nullptr;
    m_form.reset();
}

// Turns names separated by spaces into a button set. A name's position in the list is cast to the
// enum, so the list must keep the enum's order: "First" gives 0, "Export" gives 17, and "None" has
// to stay in to hold place 16. Names must be spelled exactly as in the list; an empty string gives
// the empty set.
static TqoDBButtonSet buttonsOf(const QString &names)
{
    static const QStringList all = {"First",  "Prior",  "Next",    "Last",    "Insert", "Delete",
                                    "Edit",   "Post",   "Cancel",  "Refresh", "Search", "Print",
                                    "Filter", "Accept", "Options", "Menu",    "None",   "Export"};
    TqoDBButtonSet s;
    for (const QString &n : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        s << TqoNavBtn(all.indexOf(n));
    return s;
}

void TestNavigator::activeButtonsFollowState_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first record") << "first"
                                  << "Next Last Insert Delete Edit Refresh Search Export";
    QTest::newRow("middle") << "middle"
                            << "First Prior Next Last Insert Delete Edit Refresh Search Export";
    QTest::newRow("last record") << "last"
                                 << "First Prior Insert Delete Edit Refresh Search Export";
    QTest::newRow("editing") << "edit"
                             << "Insert Delete Post Cancel Export";
    QTest::newRow("inserting") << "insert"
                               << "Delete Post Cancel Export";
    // Reopening puts the cursor back on the first record, hence Next and Last without First and
    // Prior; the writing buttons go as well.
    QTest::newRow("read-only") << "readonly"
                               << "Next Last Refresh Search Export";
    QTest::newRow("empty") << "empty"
                           << "Insert Refresh Search Export";
    QTest::newRow("closed") << "closed"
                            << "";
}

// "first" has no branch because init() already leaves the cursor there. The comparison is on the
// whole set, so a button too many fails as surely as a missing one.
void TestNavigator::activeButtonsFollowState()
{
    QFETCH(QString, situation);
    QFETCH(QString, expected);
    TqoDataSet *X = m_data->X;
    if (situation == QLatin1String("middle"))
        X->Next();
    else if (situation == QLatin1String("last"))
        X->Last();
    else if (situation == QLatin1String("edit"))
        X->Edit();
    else if (situation == QLatin1String("insert"))
        X->Insert();
    else if (situation == QLatin1String("readonly")) {
        X->Close();
        X->setReadOnly(true);
        X->Open();
    } else if (situation == QLatin1String("empty")) {
        X->Close();
        // The codes start at 1, so this opens a dataset without records while the table keeps its
        // rows.
        m_data->Q->setSQL(QStringLiteral("SELECT * FROM T_NAV WHERE CODE < 0"));
        X->Open();
    } else if (situation == QLatin1String("closed"))
        X->Close();
    // The set follows the data events without being asked.
    QCOMPARE(m_nav->ActiveButtons.bits(), buttonsOf(expected).bits());
}

void TestNavigator::actionsMoveAndWrite()
{
    TqoDataSet *X = m_data->X;
    TField *ref = X->FieldByName(QStringLiteral("REF"));
    m_nav->ChData(dxLast);
    QCOMPARE(ref->AsString(), QStringLiteral("AB3"));
    m_nav->ChData(dxPrior);
    QCOMPARE(ref->AsString(), QStringLiteral("AB2"));
    // From AB2 back to AA1, then one step forward to AB2 again: the check below would see AA1 if
    // Next did nothing, and AB3 if First did nothing.
    m_nav->ChData(dxFirst);
    m_nav->ChData(dxNext);
    QCOMPARE(ref->AsString(), QStringLiteral("AB2"));

    m_nav->ChData(dxEdit);
    QCOMPARE(X->State(), dsEdit);
    X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Thé vert"));
    m_nav->ChData(dxPost);
    QCOMPARE(X->State(), dsBrowse);
    // Counted by a query on the table, not in the dataset: posting has to carry the change through
    // to the database.
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM T_NAV WHERE D = 'Thé vert'")), 1);

    m_nav->ChData(dxInsert);
    QCOMPARE(X->State(), dsInsert);
    X->FieldByName(QStringLiteral("CODE"))->setAsInteger(9);
    X->FieldByName(QStringLiteral("REF"))->setAsString(QStringLiteral("ZZ9"));
    // Record 9 was filled in but not posted, so cancelling leaves three records, and the only
    // write logged is the post of the edit above.
    m_nav->ChData(dxCancel);
    QCOMPARE(X->State(), dsBrowse);
    QCOMPARE(X->RecordCount(), 3);
    QCOMPARE(m_data->applied, QStringList{QStringLiteral("post")});

    // Actions the navigator leaves to the form do nothing on the dataset.
    for (int i = dxSearch; i <= dxExport; ++i)
        m_nav->ChData(i);
    QCOMPARE(X->State(), dsBrowse);
    QCOMPARE(m_data->applied.size(), 1);
}

void TestNavigator::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Oui") << 6 << "Produits" << true;
    QTest::newRow("Non") << 7 << "Produits" << false;
    // A question closed without an answer keeps the record.
    QTest::newRow("closed") << 2 << "Produits" << false;
    QTest::newRow("empty caption") << 6 << "" << true;
}

// Deletes code 2, first with the question, then without it. With "Oui" the count goes from 3 to 2
// and then to 1; with "Non" it stays at 3 and then drops to 2, since the second delete ignores
// m_answer.
void TestNavigator::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QString, caption);
    QFETCH(bool, deleted);
    m_answer = answer;
    m_nav->setCaption(caption);
    QList<QObject *> senders;
    m_nav->PostDelete = [&](QObject *s) { senders << s; };
    m_data->X->Next();
    m_nav->ChData(dxDelete);
    QCOMPARE(m_questions.size(), 1);
    // Caption and question are joined by a carriage return, which stays in front even when the
    // caption is empty.
    QCOMPARE(m_questions.first(), caption + QStringLiteral("\rSupprimer l'enregistrement ?|3|3"));
    QCOMPARE(m_data->X->RecordCount(), deleted ? 2 : 3);
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM T_NAV WHERE CODE = 2")), deleted ? 0 : 1);
    // PostDelete runs once, and only when the record has gone; its sender is null, unlike that of
    // OnExecute, which is the navigator.
    QCOMPARE(senders, deleted ? QList<QObject *>{nullptr} : QList<QObject *>{});

    // Without confirmation nothing is asked.
    m_questions.clear();
    m_nav->setConfirmDelete(false);
    m_nav->ChData(dxDelete);
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(m_data->X->RecordCount(), deleted ? 1 : 2);
}

// The question is asked here too and answered with 6, but the record exists only in the dataset:
// deleting it amounts to a cancel. The three rows remain, PostDelete stays silent and nothing is
// applied to the database.
void TestNavigator::deleteOfNewRecordCancelsIt()
{
    int postDeletes = 0;
    m_nav->PostDelete = [&](QObject *) { ++postDeletes; };
    m_nav->ChData(dxInsert);
    m_nav->ChData(dxDelete);
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_data->X->State(), dsBrowse);
    QCOMPARE(m_data->X->RecordCount(), 3);
    QCOMPARE(postDeletes, 0);
    QVERIFY(m_data->applied.isEmpty());
}

void TestNavigator::onExecuteRunsFirstAndMayStop()
{
    QList<int> seen;
    bool allow = false;
    m_nav->OnExecute = [&](QObject *sender, int index, bool &cont) {
        QCOMPARE(sender, static_cast<QObject *>(m_nav));
        seen << index;
        cont = allow;
    };
    // Ten actions from First to Refresh, Delete among them. The handler refuses each one, so the
    // cursor stays on record 1, no insert or edit begins and the delete stops before its question.
    for (int i = dxFirst; i <= dxRefresh; ++i)
        m_nav->ChData(i);
    QCOMPARE(m_data->X->RecNo(), 1);
    QCOMPARE(m_data->X->State(), dsBrowse);
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(seen.size(), 10);
    allow = true;
    m_nav->ChData(dxLast);
    QCOMPARE(m_data->X->RecNo(), 3);

    // Without a data source the form's handler is not called and nothing happens.
    seen.clear();
    // The cursor stands on record 3 from the Last above, so a First that still got through would
    // show as record 1.
    m_nav->setDataSource(nullptr);
    m_nav->ChData(dxPrint);
    m_nav->ChData(dxFirst);
    QVERIFY(seen.isEmpty());
    QCOMPARE(m_data->X->RecNo(), 3);
}

// Leaves two kinds of unsaved work, a posted change held in the cache on record 1 and an edit
// still open on record 2, then refreshes. Both must be gone.
void TestNavigator::refreshDropsPendingChanges()
{
    TqoDataSet *X = m_data->X;
    X->AfterPost = nullptr; // changes stay in the cache, as on a form that posts later
    X->Edit();
    X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("posté, non appliqué"));
    X->Post();
    X->Next();
    X->Edit();
    X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("en cours"));
    // Inserted behind the dataset's back: the count of 4 below proves that the rows were read
    // again, not just that the changes were undone.
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_NAV VALUES (4, 'AC4', 'Eau')")));
    m_nav->ChData(dxRefresh);
    QCOMPARE(X->State(), dsBrowse);
    QCOMPARE(X->ChangeCount(), 0);
    QCOMPARE(X->RecordCount(), 4);
    X->First();
    QCOMPARE(X->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("Café"));
}

void TestNavigator::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("situation");
    // The two outcomes are separate: a key can be taken without running an action, as F5 is during
    // an edit.
    QTest::addColumn<int>("action"); // the action OnExecute sees, -1 none
    QTest::addColumn<bool>("taken");

    const int ctrl = Qt::ControlModifier, ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const int pad = Qt::KeypadModifier;
    // Leaves out Refresh, Print, Filter, Accept, Options and Menu, so that the rows using it also
    // show what their keys do when those are not offered.
    const QString nav = QStringLiteral("First Prior Next Last Insert Delete Edit Post Cancel Search Export");
    QTest::newRow("F5 refreshes") << int(Qt::Key_F5) << 0 << "Refresh"
                                  << "browse" << int(dxRefresh) << true;
    QTest::newRow("Shift+F5 too") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << "Refresh"
                                  << "browse" << int(dxRefresh) << true;
    // Refresh is offered but not active during an edit. The key is still used up, whereas Ctrl+D
    // on the first record, equally inactive, is passed on.
    QTest::newRow("F5 while editing is swallowed") << int(Qt::Key_F5) << 0 << "Refresh"
                                                   << "edit" << -1 << true;
    QTest::newRow("F5 not offered") << int(Qt::Key_F5) << 0 << nav << "browse" << -1 << false;
    QTest::newRow("F11 print") << int(Qt::Key_F11) << 0 << "Print"
                               << "browse" << int(dxPrint) << true;
    QTest::newRow("Ctrl+F11 prints") << int(Qt::Key_F11) << ctrl << "Print"
                                     << "browse" << int(dxPrint) << true;
    QTest::newRow("F12 filter") << int(Qt::Key_F12) << 0 << "Filter"
                                << "edit" << int(dxFilter) << true;
    QTest::newRow("F10 accept") << int(Qt::Key_F10) << 0 << "Accept"
                                << "browse" << int(dxAccept) << true;
    QTest::newRow("F9 menu") << int(Qt::Key_F9) << 0 << "Menu"
                             << "browse" << int(dxMenu) << true;
    QTest::newRow("Ctrl+D at first record") << int(Qt::Key_D) << ctrl << nav << "browse" << -1 << false;
    // The letters do not follow the English action names: D goes to the first record and E posts.
    // Insert and Delete are on the keypad's plus and minus.
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << nav << "last" << int(dxFirst) << true;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << nav << "last" << int(dxPrior) << true;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << nav << "browse" << int(dxNext) << true;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << nav << "browse" << int(dxLast) << true;
    // An added Shift makes this another key, which is left alone, although F5 accepts it.
    QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << (ctrl | int(Qt::ShiftModifier)) << nav << "browse"
                                  << -1 << false;
    QTest::newRow("Ctrl+pad plus") << int(Qt::Key_Plus) << (ctrl | pad) << nav << "browse" << int(dxInsert)
                                   << true;
    QTest::newRow("Ctrl+pad minus") << int(Qt::Key_Minus) << (ctrl | pad) << nav << "browse" << int(dxDelete)
                                    << true;
    QTest::newRow("Ctrl+E posts") << int(Qt::Key_E) << ctrl << nav << "edit" << int(dxPost) << true;
    QTest::newRow("Ctrl+E in browse") << int(Qt::Key_E) << ctrl << nav << "browse" << -1 << false;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << nav << "browse" << int(dxSearch) << true;
    QTest::newRow("Ctrl+O offered") << int(Qt::Key_O) << ctrl << "Options"
                                    << "edit" << int(dxOptions) << true;
    QTest::newRow("Ctrl+O not offered") << int(Qt::Key_O) << ctrl << nav << "browse" << -1 << false;
    QTest::newRow("Ctrl+Alt+X") << int(Qt::Key_X) << ctrlAlt << nav << "browse" << int(dxExport) << true;
    QTest::newRow("Ctrl+Alt+F9 export")
        << int(Qt::Key_F9) << ctrlAlt << nav << "browse" << int(dxExport) << true;
    // The same key as in the row above: Menu wins when it is offered, otherwise the key exports.
    QTest::newRow("Ctrl+Alt+F9 with Menu")
        << int(Qt::Key_F9) << ctrlAlt << (nav + " Menu") << "browse" << int(dxMenu) << true;
    QTest::newRow("Ctrl+Alt+Z cancels")
        << int(Qt::Key_Z) << ctrlAlt << nav << "edit" << int(dxCancel) << true;
    QTest::newRow("Ctrl+Alt+F11 cancels")
        << int(Qt::Key_F11) << ctrlAlt << nav << "edit" << int(dxCancel) << true;
    QTest::newRow("Ctrl+Alt+Z in browse") << int(Qt::Key_Z) << ctrlAlt << nav << "browse" << -1 << false;
    QTest::newRow("plain letter") << int(Qt::Key_D) << 0 << nav << "last" << -1 << false;
}

// "browse" has no branch and means the first record, untouched. The key goes in as a variable
// because LaTouche() sets it to 0 when it takes it; a key it does not want must come back
// unchanged. Comparing the whole list also catches an action run twice.
void TestNavigator::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, visible);
    QFETCH(QString, situation);
    QFETCH(int, action);
    QFETCH(bool, taken);
    m_nav->setVisibleBtns(buttonsOf(visible));
    if (situation == QLatin1String("edit"))
        m_data->X->Edit();
    else if (situation == QLatin1String("last"))
        m_data->X->Last();
    QList<int> seen;
    m_nav->OnExecute = [&](QObject *, int index, bool &cont) {
        seen << index;
        cont = false; // the test looks at the routing only
    };
    int k = key;
    m_nav->LaTouche(m_nav, k, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, action < 0 ? QList<int>{} : QList<int>{action});
    QCOMPARE(k, taken ? 0 : key);
}

// Checks which events reach the bar and in what order. After a move the button event comes before
// the scroll event, so an OnScroll handler finds the buttons already announced. Only the last two
// events are compared, because a move may announce the buttons more than once, but the scroll must
// come exactly once.
void TestNavigator::eventsOrder()
{
    QStringList events;
    m_nav->OnButtonSetChanged = [&](QObject *s) {
        QCOMPARE(s, static_cast<QObject *>(m_nav));
        events << QStringLiteral("buttons");
    };
    m_nav->OnScroll = [&](QObject *) { events << QStringLiteral("scroll"); };
    m_nav->setVisibleBtns(m_nav->VisibleBtns()); // an unchanged set still tells the bar
    QCOMPARE(events, QStringList{QStringLiteral("buttons")});
    events.clear();
    m_data->X->Next();
    QCOMPARE(events.count(QStringLiteral("scroll")), 1);
    QCOMPARE(events.mid(events.size() - 2),
             (QStringList{QStringLiteral("buttons"), QStringLiteral("scroll")}));
    m_data->X->Edit();
    // Emptied after Edit(), so that only events caused by typing are counted.
    events.clear();
    const TqoDBButtonSet before = m_nav->ActiveButtons;
    m_data->X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("frappe"));
    QVERIFY(events.isEmpty()); // typing into a field recomputes nothing
    QCOMPARE(m_nav->ActiveButtons.bits(), before.bits());
    m_data->X->Cancel();
    QVERIFY(events.contains(QStringLiteral("scroll")));
}

// Edits disabled by hand inside the search panel must be usable again once the cursor has moved to
// another record.
void TestNavigator::searchPanelReenabled()
{
    QWidget panel;
    auto *a = new QLineEdit(&panel);
    auto *b = new QLineEdit(&panel);
    a->setEnabled(false);
    b->setEnabled(false);
    m_nav->setSearchPanel(&panel);
    m_data->X->Next();
    QVERIFY(a->isEnabled() && b->isEnabled());
}

// Follows a link on REF through a move, an edit, a post and a reopening. Unlike the navigator, it
// reacts to changes of its own field's value.
void TestNavigator::fieldLinkFollowsItsField()
{
    TqoFieldDataLink link;
    QStringList events;
    link.OnDataChange = [&] { events << QStringLiteral("data"); };
    link.OnEditingChange = [&] { events << QStringLiteral("editing"); };
    link.OnUpdateData = [&] { events << QStringLiteral("update"); };
    link.setDataSource(m_data->ds);
    link.setFieldName(QStringLiteral("REF"));
    QVERIFY(link.Field());
    QCOMPARE(link.Field()->FieldName(), QStringLiteral("REF"));
    events.clear();
    m_data->X->Next();
    QCOMPARE(events, QStringList{QStringLiteral("data")});
    QVERIFY(link.Edit());
    QCOMPARE(m_data->X->State(), dsEdit);
    QVERIFY(events.contains(QStringLiteral("editing")));
    events.clear();
    m_data->X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("autre"));
    QVERIFY(events.isEmpty()); // another field's change is not this link's business
    // Marks the link as changed, so that the Post() below asks it for its value through
    // OnUpdateData before the record is written.
    link.Modified();
    m_data->X->Post();
    QVERIFY(events.contains(QStringLiteral("update")));
    // Reopening rebuilds the dataset's fields: the link never hands out the old one.
    m_data->X->Close();
    QCOMPARE(link.Field(), nullptr);
    m_data->X->Open();
    QVERIFY(link.Field());
    // The move above had left the cursor on AB2; reopening starts again at the first record, so
    // the new field reads AA1.
    QCOMPARE(link.Field()->AsString(), QStringLiteral("AA1"));
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
