#include "DataControlsFixture.h"

#include "components/qoDBLookupEdit.h"
#include "components/qoHooks.h"
#include "platform/Guard.h"

#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

// The lookup edit picking a customer code on a document of the test folder, by typing its
// name and through the drop-down list, as an operator does.
class TestLookupEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheLabelOfTheStoredKey();
    void labelOfARecordNotReadYet();
    void pickByTypingTheLabel();
    void typingCompletesOrRefuses_data();
    void typingCompletesOrRefuses();
    void pickFromTheDropDown();
    void listLeavesTheKeyboardToItsWindow();
    void listPlacement();
    void acceptingEmptyAndSameRows();
    void escapeClearsOrRestores();
    void filteredPickLeavesNoFilterBehind();
    void refusalWhileAcceptingLeavesTheEditUsable();
    void keysAtTheEdges();

private:
    // The operator types over the label shown (as after tabbing into the edit).
    void type(const QString &t)
    {
        if (m_edit->cursorPosition() == m_edit->text().length() && !m_edit->hasSelectedText())
            m_edit->selectAll();
        QTest::keyClicks(m_edit, t);
    }
    QVariant client() const { return m_doc->X->FieldByName(QStringLiteral("CLIENT"))->Value(); }

    TestFolder m_folder;
    std::unique_ptr<QWidget> m_form;
    FormData *m_doc = nullptr;
    FormData *m_cli = nullptr;
    TqoDBLookupEdit *m_edit = nullptr;
    QLineEdit *m_before = nullptr;
    QStringList m_events;
};

void TestLookupEdit::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.open(QStringLiteral("FBConnection")).isOpen());
    QVERIFY(m_folder.exec(QStringLiteral(
        "CREATE TABLE T_CLI (CODE INTEGER NOT NULL PRIMARY KEY, RSOUNOM VARCHAR(60), VILLE VARCHAR(30))")));
    QVERIFY(m_folder.exec(QStringLiteral(
        "CREATE TABLE T_DOC (CODE INTEGER NOT NULL PRIMARY KEY, CLIENT INTEGER, LIB VARCHAR(30))")));
    for (const char *row : {"10, 'Abc', 'Alger'", "11, 'abd', 'Oran'", "12, 'Dupont Paris', 'Paris'",
                            "13, 'Durand Lyon', 'Lyon'", "14, 'Martin Paris', 'Paris'"})
        QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_CLI VALUES (%1)").arg(QString::fromLatin1(row))));
    // Stand-in for the program's "/" filter (the core's routine is tested with the real one).
    ApplyLikeFilterHook = [](bool active, TDataSet *ds, const QString &text, const QString &field,
                             const QString &base) {
        if (!active || field.isEmpty())
            return;
        QStringList terms;
        if (!base.isEmpty())
            terms << base;
        if (text.size() > 1 && text.startsWith(QLatin1Char('/')))
            for (const QString &w : text.mid(1).split(QLatin1Char('/')))
                terms << QStringLiteral("(%1 LIKE '%%2%')").arg(field, w);
        ds->setFilterOptions(foCaseInsensitive);
        ds->setFilter(terms.join(QStringLiteral("AND")));
        ds->setFiltered(!terms.isEmpty());
    };
}

void TestLookupEdit::init()
{
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_DOC")));
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_DOC VALUES (1, 12, 'un')")));
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_DOC VALUES (2, NULL, 'deux')")));
    QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_DOC VALUES (3, 13, 'trois')")));
    m_form = std::make_unique<QWidget>();
    m_form->resize(400, 120);
    auto *lay = new QVBoxLayout(m_form.get());
    m_before = new QLineEdit(m_form.get());
    m_edit = new TqoDBLookupEdit(m_form.get());
    m_edit->setObjectName(QStringLiteral("eClient"));
    lay->addWidget(m_before);
    lay->addWidget(m_edit);
    m_doc = makeTriplet(m_form.get(), QStringLiteral("SELECT * FROM T_DOC ORDER BY CODE"));
    m_cli = makeTriplet(m_form.get(), QStringLiteral("SELECT * FROM T_CLI"), QStringLiteral("RSOUNOM"));
    m_edit->setLookupSource(m_cli->ds);
    m_edit->setLookupField(QStringLiteral("CODE"));
    m_edit->setLookupDisplay(QStringLiteral("RSOUNOM"));
    m_edit->setIndexName(QStringLiteral("IDX_RSOUNOM"));
    m_edit->setEscapeClear(false);
    m_edit->setDataSource(m_doc->ds);
    m_edit->setDataField(QStringLiteral("CLIENT"));
    m_edit->setPreviousControl(m_before);
    m_events.clear();
    m_edit->OnScroll = [this](QObject *) { m_events << QStringLiteral("scroll"); };
    m_edit->OnLookupValueChanged = [this](QObject *) { m_events << QStringLiteral("value"); };
    m_edit->OnChange = [this](QObject *) { m_events << QStringLiteral("change"); };
    QVERIFY(showActive(m_form.get()));
}

void TestLookupEdit::cleanup()
{
    m_edit->OnScroll = m_edit->OnLookupValueChanged = m_edit->OnChange = nullptr;
    SetGuardHandler(nullptr);
    m_form.reset();
}

void TestLookupEdit::showsTheLabelOfTheStoredKey()
{
    m_before->setFocus();
    m_edit->RefreshValues();
    QCOMPARE(m_edit->text(), QStringLiteral("Dupont Paris"));
    m_doc->X->Next(); // no customer
    QCOMPARE(m_edit->text(), QString());
    m_edit->setEmptyValue(QStringLiteral("0"));
    m_edit->setDisplayEmpty(QStringLiteral("Tous"));
    m_doc->X->Edit();
    m_doc->X->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(0);
    QCOMPARE(m_edit->text(), QStringLiteral("Tous"));
    m_edit->setFocus();
    QCOMPARE(m_edit->text(), QString()); // nothing chosen: an empty text to type into
    m_doc->X->Cancel();
    m_before->setFocus();
    m_doc->X->Next();
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));
}

// A sheet's label over a long list that orders its rows: the label of a record the list has
// not read is asked of the server, the list read no further and left on its record.
void TestLookupEdit::labelOfARecordNotReadYet()
{
    QVERIFY(m_folder.exec(
        QStringLiteral("RECREATE TABLE T_MANY (CODE INTEGER NOT NULL PRIMARY KEY, RSOUNOM VARCHAR(60))")));
    // the names run against the codes: code 12 is the 988th in the list's order
    QVERIFY(m_folder.exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
        "INSERT INTO T_MANY VALUES (:I, 'Client ' || LPAD(1000 - :I, 4, '0')); I = I + 1; END END")));
    FormData *many = makeTriplet(m_form.get(), QStringLiteral("SELECT * FROM T_MANY ORDER BY RSOUNOM"));
    many->X->Close();
    many->X->setPacketRecords(50);
    many->X->Open();
    auto *sheet = new TqoDBLookupEdit(m_form.get());
    sheet->setLookupSource(many->ds);
    sheet->setLookupField(QStringLiteral("CODE"));
    sheet->setLookupDisplay(QStringLiteral("RSOUNOM"));
    sheet->setLabelFromServer(true);
    sheet->setDataSource(m_doc->ds);
    sheet->setDataField(QStringLiteral("CLIENT"));
    QCOMPARE(sheet->text(), QStringLiteral("Client 0988"));
    m_doc->X->Next(); // no customer
    QCOMPARE(sheet->text(), QString());
    m_doc->X->Next();
    QCOMPARE(sheet->text(), QStringLiteral("Client 0987"));
    QVERIFY2(many->X->RecordCount() <= 100, "the list was read up to the label");
    QCOMPARE(many->X->FieldByName(QStringLiteral("CODE"))->AsInteger(), 999);
}

void TestLookupEdit::pickByTypingTheLabel()
{
    m_doc->X->Next(); // the document without a customer
    m_edit->setFocus();
    type(QStringLiteral("dur"));
    QVERIFY(m_edit->PopupVisible());
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));
    QCOMPARE(m_edit->selectedText(), QStringLiteral("and Lyon"));
    QVERIFY(client().isNull());                          // typing never writes the field
    QVERIFY(m_edit->property("OwnKeyHandler").toBool()); // Enter is the edit's while the list is open
    m_events.clear();
    QTest::keyClick(m_edit, Qt::Key_Return);
    QVERIFY(!m_edit->PopupVisible());
    QCOMPARE(client().toInt(), 13);
    QCOMPARE(m_doc->X->State(), dsEdit); // posting is the form's business
    QCOMPARE(m_events, (QStringList{"scroll", "value", "change"}));
    m_doc->X->Post();
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM T_DOC WHERE CODE = 2 AND CLIENT = 13")), 1);
    QCOMPARE(m_doc->applied, QStringList{QStringLiteral("post")});
}

void TestLookupEdit::typingCompletesOrRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("key");
    QTest::newRow("a: any case, index order") << "a"
                                              << "Abc"
                                              << "bc" << 10;
    QTest::newRow("abd") << "abd"
                         << "abd"
                         << "" << 11;
    QTest::newRow("refused character") << "dux"
                                       << "Dupont Paris"
                                       << "pont Paris" << 12;
    QTest::newRow("second word") << "m"
                                 << "Martin Paris"
                                 << "artin Paris" << 14;
}

void TestLookupEdit::typingCompletesOrRefuses()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, key);
    m_edit->setFocus();
    type(typed);
    QCOMPARE(m_edit->text(), text);
    QCOMPARE(m_edit->selectedText(), selected);
    QCOMPARE(m_cli->X->FieldByName(QStringLiteral("CODE"))->AsInteger(), key);
    QVERIFY(m_events.contains(QStringLiteral("scroll")) || key == 10);
}

void TestLookupEdit::pickFromTheDropDown()
{
    m_edit->setFocus();
    QTest::mouseClick(m_edit->DownButton(), Qt::LeftButton, {}, QPoint(10, 8));
    QVERIFY(m_edit->PopupVisible());
    TqoLookupWindow *list = m_edit->FLookupWindow;
    QVERIFY(m_edit->hasFocus()); // the list never takes the focus
    QCOMPARE(list->Columns().Count(), 1);
    QCOMPARE(list->Columns().GetItem(0)->FieldName(), QStringLiteral("RSOUNOM"));
    // Down steps through the list and shows each label.
    m_cli->X->First();
    QTest::keyClick(m_edit, Qt::Key_Down);
    QCOMPARE(m_edit->text(), QStringLiteral("abd"));
    QTest::keyClick(m_edit, Qt::Key_Down);
    QCOMPARE(m_edit->text(), QStringLiteral("Dupont Paris"));
    QVERIFY(client().toInt() == 12);
    // A click on the fifth row of the list accepts it.
    QObject *sender = nullptr;
    m_edit->OnChange = [&](QObject *s) { sender = s; };
    const int rh = list->RowHeight();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 4 * rh + rh / 2));
    QVERIFY(!list->isVisible());
    QCOMPARE(client().toInt(), 14);
    QCOMPARE(sender, static_cast<QObject *>(list));
    QCOMPARE(m_edit->text(), QStringLiteral("Martin Paris"));
    // A second click on the down button closes an open list.
    QTest::mouseClick(m_edit->DownButton(), Qt::LeftButton, {}, QPoint(10, 8));
    QVERIFY(m_edit->PopupVisible());
    QTest::mouseClick(m_edit->DownButton(), Qt::LeftButton, {}, QPoint(10, 8));
    QVERIFY(!m_edit->PopupVisible());
    QCOMPARE(m_edit->text(), QStringLiteral("Martin Paris"));
}

// The list never takes the keyboard, even where the platform activates every window it shows
// (the offscreen one does); going to another window and back is no exit from the edit and
// keeps what was typed.
void TestLookupEdit::listLeavesTheKeyboardToItsWindow()
{
    m_doc->X->Next(); // the document without a customer
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(10, m_edit->height() / 2));
    QTest::qWait(50);
    QVERIFY(m_edit->PopupVisible());
    QVERIFY(m_form->isActiveWindow());
    QVERIFY(m_edit->hasFocus());
    QTest::keyClicks(m_edit, QStringLiteral("dur"));
    QTest::qWait(50);
    QVERIFY(m_edit->PopupVisible());
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));

    QWidget other;
    other.resize(100, 50);
    QVERIFY(showActive(&other));
    QVERIFY(!m_edit->PopupVisible()); // the window lost the keyboard: the list closes
    QVERIFY(showActive(m_form.get()));
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));
    QVERIFY(client().isNull());
    QTest::keyClick(m_edit, Qt::Key_Down); // the list opens again on the same row
    QTest::keyClick(m_edit, Qt::Key_Up);
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(client().toInt(), 13);
}

void TestLookupEdit::listPlacement()
{
    // The display column stands under the edit: the columns left of it open to its left.
    TLookupColumn *ville = m_edit->LookupColumns().Add();
    ville->setFieldName(QStringLiteral("VILLE"));
    ville->setWidth(70);
    m_edit->LookupColumns().Add()->setFieldName(QStringLiteral("RSOUNOM"));
    TLookupColumn *code = m_edit->LookupColumns().Add();
    code->setFieldName(QStringLiteral("CODE"));
    code->setWidth(40);
    m_edit->setFocus();
    m_edit->ShowPW();
    TqoLookupWindow *list = m_edit->FLookupWindow;
    QVERIFY(list->isVisible());
    const QPoint origin = m_edit->mapToGlobal(QPoint(0, 0));
    QCOMPARE(list->pos(), QPoint(origin.x() - 71, origin.y() + m_edit->height()));
    QCOMPARE(list->Columns().Count(), 3);
    QCOMPARE(list->Columns().GetItem(1)->Width(), m_edit->width());
    QCOMPARE(list->Columns().GetItem(1)->Color(), m_edit->palette().color(QPalette::Base));
    QCOMPARE(list->height(), 250);
    m_edit->ShowPW();
    QVERIFY(!list->isVisible());

    // Near the bottom of the screen the list opens above the edit.
    const int screenHeight = m_edit->screen()->geometry().height();
    m_form->move(m_form->x(), screenHeight - m_form->height());
    QTRY_VERIFY(m_edit->mapToGlobal(QPoint(0, 0)).y() + m_edit->height() + 250 > screenHeight);
    m_edit->ShowPW();
    QCOMPARE(list->y(), m_edit->mapToGlobal(QPoint(0, 0)).y() - 250);
}

void TestLookupEdit::acceptingEmptyAndSameRows()
{
    m_edit->setEmptyValue(QStringLiteral("0"));
    m_edit->setFocus();
    // The row of the key the field holds: nothing written, no OnChange.
    m_edit->ShowPW();
    m_events.clear();
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(m_events, (QStringList{"scroll", "value"}));
    QCOMPARE(m_doc->X->State(), dsBrowse);
    // A list left empty by a filter: Enter writes EmptyValue.
    m_edit->selectAll();
    type(QStringLiteral("/zzz"));
    QVERIFY(m_cli->X->IsEmpty());
    m_events.clear();
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(client().toInt(), 0);
    QCOMPARE(m_events, (QStringList{"scroll", "value", "change"}));
    QVERIFY(!m_cli->X->Filtered());
}

void TestLookupEdit::escapeClearsOrRestores()
{
    m_edit->setFocus();
    type(QStringLiteral("ma"));
    QCOMPARE(m_edit->text(), QStringLiteral("Martin Paris"));
    QTest::keyClick(m_edit, Qt::Key_Escape); // the first Escape only closes the list
    QVERIFY(!m_edit->PopupVisible());
    QCOMPARE(client().toInt(), 12);
    QTest::keyClick(m_edit, Qt::Key_Escape); // EscapeClear off: the stored label comes back
    QCOMPARE(m_edit->text(), QStringLiteral("Dupont Paris"));
    QCOMPARE(m_doc->X->State(), dsBrowse);

    m_edit->setEscapeClear(true);
    m_edit->setEmptyValue(QStringLiteral("0"));
    m_edit->setDisplayEmpty(QStringLiteral("Tous"));
    QVERIFY(m_edit->CancelButton()->isVisible());
    QTest::keyClick(m_edit, Qt::Key_Escape);
    QCOMPARE(client().toInt(), 0);
    QCOMPARE(m_edit->text(), QStringLiteral("Tous"));
    m_doc->X->Post();
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM T_DOC WHERE CODE = 1 AND CLIENT = 0")), 1);
}

void TestLookupEdit::filteredPickLeavesNoFilterBehind()
{
    m_doc->X->Next(); // no customer yet
    m_edit->setFocus();
    type(QStringLiteral("/mar/par"));
    QVERIFY(m_cli->X->Filtered());
    QCOMPARE(m_cli->X->RecordCount(), 1);
    QCOMPARE(m_edit->text(), QStringLiteral("/mar/par")); // a filter text stays as typed
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(client().toInt(), 14);
    m_doc->X->Post();
    QVERIFY(!m_cli->X->Filtered());
    // The next document's customer lies outside that filter: its label still shows.
    m_before->setFocus();
    m_doc->X->Next();
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));
    // A filter left by typing without choosing does not hide labels either.
    m_edit->setFocus();
    type(QStringLiteral("/abc"));
    QVERIFY(m_cli->X->Filtered());
    m_doc->X->First();
    m_edit->RefreshValues();
    QCOMPARE(m_edit->text(), QStringLiteral("Dupont Paris"));
}

void TestLookupEdit::refusalWhileAcceptingLeavesTheEditUsable()
{
    QStringList errors;
    SetGuardHandler([&](std::exception_ptr e) {
        if (!IsAbort(e))
            errors << ExceptionText(e);
    });
    m_doc->X->BeforeEdit = [](TDataSet *) { throw Exception(QStringLiteral("Document verrouillé")); };
    m_edit->setFocus();
    type(QStringLiteral("ma"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(errors, QStringList{QStringLiteral("Document verrouillé")});
    QVERIFY(!m_edit->PopupVisible());
    QCOMPARE(client().toInt(), 12);
    QCOMPARE(m_edit->text(), QStringLiteral("Dupont Paris"));
    // Typing searches again and the edit still follows the document.
    m_edit->selectAll();
    type(QStringLiteral("dur"));
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));
    m_before->setFocus();
    m_doc->X->Last();
    QCOMPARE(m_edit->text(), QStringLiteral("Durand Lyon"));
    m_doc->X->First();
    QCOMPARE(m_edit->text(), QStringLiteral("Dupont Paris"));
    m_doc->X->BeforeEdit = nullptr;
}

void TestLookupEdit::keysAtTheEdges()
{
    m_edit->setFocus();
    m_edit->setCursorPosition(0);
    QTest::keyClick(m_edit, Qt::Key_Left); // at the start: the focus moves, no list opens
    QVERIFY(m_before->hasFocus());
    QVERIFY(!m_edit->PopupVisible());

    m_edit->setFocus();
    m_cli->X->First();
    m_events.clear();
    QTest::keyClick(m_edit, Qt::Key_Up); // first row: no move, no OnScroll, the label shows
    QCOMPARE(m_cli->X->RecNo(), 1);
    QVERIFY(!m_events.contains(QStringLiteral("scroll")));
    QCOMPARE(m_edit->text(), QStringLiteral("Abc"));

    m_edit->setCursorPosition(0);
    QTest::keyClick(m_edit, Qt::Key_Backspace); // at position 0 the whole text goes
    QCOMPARE(m_edit->text(), QString());

    int searches = 0, news = 0;
    m_edit->OnSearch = [&](QObject *s) {
        QCOMPARE(s, static_cast<QObject *>(m_edit));
        ++searches;
    };
    m_edit->OnNew = [&](QObject *) { ++news; };
    QTest::keyClick(m_edit, Qt::Key_F3);
    QTest::keyClick(m_edit, Qt::Key_F2);
    QCOMPARE(searches + news, 0); // not offered
    m_edit->setShowSearch(true);
    m_edit->setShowNew(true);
    QVERIFY(m_edit->SearchButton()->isVisible() && m_edit->NewButton()->isVisible());
    QTest::keyClick(m_edit, Qt::Key_F3);
    QTest::keyClick(m_edit, Qt::Key_F2);
    QCOMPARE(searches, 1);
    QCOMPARE(news, 1);
}

QTEST_MAIN(TestLookupEdit)
#include "tst_lookupedit.moc"
