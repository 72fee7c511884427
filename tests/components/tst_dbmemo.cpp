/*
 * Drives a TqoDBMemo with simulated keys, clicks and dataset moves, then compares the text it
 * shows, the dataset's state and the value stored in T_FICHE. The table is created once; before
 * each test its two rows are put back and a new form is built, so a test may leave its record
 * changed or still in edit. Typed text goes from the memo to the field when the focus leaves or a
 * Post comes, and the fixture's AfterPost then applies it to the table, where storedValue reads
 * it.
 */
#include "components/BarButton.h"
#include "components/qoButton.h"
#include "components/qoDBMemo.h"
#include "components/qoHooks.h"
#include "platform/Guard.h"
#include "tst_dbedit_fixture.h"

#include <QLineEdit>
#include <QVBoxLayout>

// The data-aware memo over a real folder: blob text read when asked, keys that open the
// record for editing, the whole text written back, Enter kept from breaking a one-line memo.
class TestDbMemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blobWithoutAutoDisplayShowsLabel();
    void autoDisplaySwitch();
    void typingPostsWholeText();
    void escapeRestores();
    void changeByCodeReloadsWhileEditing();
    void refusedOnReadOnlyDataSet();
    void enterFollowsWantReturns();
    void nonBlobFieldAndSelectionTests();
    void buttonsLayout();

private:
    // Kept for the whole run, unlike the form and what it holds, which init builds anew.
    TestFolder m_folder;
    QWidget *m_form = nullptr;
    FicheData *m_data = nullptr;
    TqoDBMemo *m_memo = nullptr;
    // Takes the focus when a test needs the memo to lose it.
    QLineEdit *m_other = nullptr;
};

void TestDbMemo::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(createFicheTable(m_folder));
    // Exceptions that reach the guard are dropped unrecorded; tests here judge by text, state and
    // stored value alone.
    SetGuardHandler([](std::exception_ptr) {});
}

void TestDbMemo::init()
{
    // The rows must be back before FicheData is built, since its constructor opens the query.
    QVERIFY(fillFicheTable(m_folder));
    m_form = new QWidget;
    m_data = new FicheData(m_form);
    auto *lay = new QVBoxLayout(m_form);
    m_memo = new TqoDBMemo(m_form);
    m_memo->setDataSource(m_data->source);
    m_memo->setDataField(QStringLiteral("NOTE"));
    m_other = new QLineEdit(m_form);
    lay->addWidget(m_other);
    lay->addWidget(m_memo);
    m_form->resize(300, 80);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_other->setFocus();
}

void TestDbMemo::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void TestDbMemo::blobWithoutAutoDisplayShowsLabel()
{
    m_data->field("NOTE")->setDisplayLabel(QStringLiteral("Note"));
    m_memo->setAutoDisplay(false);
    // Switching AutoDisplay off leaves a text already loaded in place, so the record is left and
    // entered again to get the unloaded state.
    m_data->ds->Next();
    m_data->ds->First();
    QCOMPARE(m_memo->Text(), QStringLiteral("(Note)"));
    QVERIFY(!m_memo->MemoLoaded());
    m_memo->setFocus();
    QVERIFY(m_memo->isReadOnly());
    // Any key but Enter is swallowed until the text is loaded.
    QTest::keyClicks(m_memo, QStringLiteral("ab"));
    QCOMPARE(m_memo->Text(), QStringLiteral("(Note)"));
    QCOMPARE(m_data->ds->State(), dsBrowse);
    // Enter loads the text without opening the record: the state stays dsBrowse.
    QTest::keyClick(m_memo, Qt::Key_Return);
    QVERIFY(m_memo->MemoLoaded());
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
    QCOMPARE(m_data->ds->State(), dsBrowse);
    // A double-click loads as well.
    m_data->ds->Next();
    m_data->ds->First();
    QVERIFY(!m_memo->MemoLoaded());
    QTest::mouseDClick(m_memo->viewport(), Qt::LeftButton);
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
}

void TestDbMemo::autoDisplaySwitch()
{
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
    m_memo->setAutoDisplay(false);
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne")); // stays loaded
    // Record 2 has a null NOTE, yet the label shows, because nothing is loaded; with no display
    // label set it carries the field name.
    m_data->ds->Next();
    QCOMPARE(m_memo->Text(), QStringLiteral("(NOTE)"));
    m_memo->setAutoDisplay(true);
    QVERIFY(m_memo->MemoLoaded());
    QCOMPARE(m_memo->Text(), QString()); // a null note
}

void TestDbMemo::typingPostsWholeText()
{
    m_memo->setWantReturns(true);
    m_memo->setFocus();
    // The arguments are start and length, so this puts the caret after the last character.
    m_memo->setSelection(m_memo->Text().size(), 0);
    QCOMPARE(m_data->ds->State(), dsBrowse);
    typeText(m_memo, QStringLiteral(" et suite"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    // Losing the focus is what writes the text into the field, before any Post.
    m_other->setFocus();
    QCOMPARE(m_data->field("NOTE")->AsString(), QStringLiteral("Première ligne et suite"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), QStringLiteral("Première ligne et suite"));
    // A memo that is not a one-line field keeps its line breaks.
    auto *memo = new TExDBMemo(m_form);
    memo->setDataSource(m_data->source);
    memo->setDataField(QStringLiteral("NOTE"));
    memo->show();
    memo->setFocus();
    memo->setSelection(0, 0);
    typeText(memo, QStringLiteral("Titre"));
    QTest::keyClick(memo, Qt::Key_Return);
    // The memo still has the focus here, so the Post itself must collect the typed text.
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(),
             QStringLiteral("Titre\nPremière ligne et suite"));
}

void TestDbMemo::escapeRestores()
{
    m_memo->setFocus();
    m_memo->setSelection(0, 0);
    typeText(m_memo, QStringLiteral("xx"));
    QCOMPARE(m_memo->Text(), QStringLiteral("xxPremière ligne"));
    // Escape brings back the field's text but does not cancel the edit, so the Post below is still
    // allowed and stores the old note.
    QTest::keyClick(m_memo, Qt::Key_Escape);
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), QStringLiteral("Première ligne"));
}

void TestDbMemo::changeByCodeReloadsWhileEditing()
{
    m_memo->setAutoDisplay(false);
    m_memo->LoadMemo();
    QVERIFY(m_memo->MemoLoaded());
    m_data->ds->Edit();
    // A loaded memo follows a change made through the field at once; Cancel then drops the loaded
    // text and the label returns.
    m_data->field("NOTE")->setAsString(QStringLiteral("Changée par le programme"));
    QCOMPARE(m_memo->Text(), QStringLiteral("Changée par le programme"));
    m_data->ds->Cancel();
    QCOMPARE(m_memo->Text(), QStringLiteral("(NOTE)"));
}

void TestDbMemo::refusedOnReadOnlyDataSet()
{
    // No reset is needed afterwards, as the next test gets a new dataset.
    m_data->ds->setReadOnly(true);
    m_memo->setFocus();
    QTest::keyClicks(m_memo, QStringLiteral("zz"));
    QTest::keyClick(m_memo, Qt::Key_Backspace);
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
    QCOMPARE(m_data->ds->State(), dsBrowse);
}

void TestDbMemo::enterFollowsWantReturns()
{
    auto *def = new TqoButton(QStringLiteral("OK"), m_form);
    def->setDefault(true);
    def->show();
    int clicks = 0;
    connect(def, &TqoButton::clicked, this, [&] { ++clicks; });
    m_memo->setWantReturns(false);
    m_memo->setFocus();
    QTest::keyClick(m_memo, Qt::Key_Return);
    QCOMPARE(clicks, 1);
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
    // The memo now keeps Enter from the default button, yet adds no line break and does not open
    // the record.
    m_memo->setWantReturns(true);
    m_memo->setFocus();
    QTest::keyClick(m_memo, Qt::Key_Return);
    QCOMPARE(clicks, 1);
    QCOMPARE(m_memo->Text(), QStringLiteral("Première ligne"));
    QCOMPARE(m_data->ds->State(), dsBrowse);
}

void TestDbMemo::nonBlobFieldAndSelectionTests()
{
    m_memo->setDataField(QStringLiteral("NOM"));
    QCOMPARE(m_memo->Text(), QStringLiteral("Café du port"));
    m_memo->setFocus();
    m_memo->setSelection(0, 0);
    QVERIFY(m_memo->BofLine());
    QVERIFY(!m_memo->EofLine());
    // Start 5 plus length 7 is 12, the full length of the name, so the selection touches the end
    // but not the start; typing then replaces "du port".
    m_memo->setSelection(5, 7);
    QVERIFY(m_memo->EofLine());
    QVERIFY(!m_memo->BofLine());
    typeText(m_memo, QStringLiteral("Tél"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOM"), 1).toString(), QStringLiteral("Café Tél"));
    // Without the focus EofLine answers false.
    m_other->setFocus();
    QVERIFY(!m_memo->EofLine());
}

void TestDbMemo::buttonsLayout()
{
    m_memo->setFixedWidth(200);
    m_memo->setShowSearch(true);
    m_memo->setShowDown(true);
    QCoreApplication::processEvents();
    // Buttons take 20 pixels each from the right, 2 in from the edge: Search at 178, Down at 158.
    // The text stops at 200 - 4 - 2 * 20 = 156.
    QCOMPARE(m_memo->SearchButton()->x(), 200 - 22);
    QCOMPARE(m_memo->DownButton()->x(), 200 - 42);
    QCOMPARE(m_memo->EditTextRect().right() + 1, 200 - 44);
    QVERIFY(m_memo->viewport()->geometry().right() < 200 - 44);
    m_memo->setShowSearch(false);
    // Hiding Search moves Down into the outer slot at once, with no event processing between.
    QCOMPARE(m_memo->DownButton()->x(), 200 - 22);
    QObject *sender = nullptr;
    m_memo->OnDown = [&](QObject *s) { sender = s; };
    // The handler receives the button, not the memo, and the click also brings the focus to the
    // memo.
    m_memo->DownButton()->Click();
    QCOMPARE(sender, m_memo->DownButton());
    QVERIFY(m_memo->hasFocus());
}

QTEST_MAIN(TestDbMemo)
#include "tst_dbmemo.moc"
