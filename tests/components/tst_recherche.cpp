/*
 * Types into a search box bound to a dataset and checks together the row reached, the text
 * completed and the part left selected. Each test gets a new form with a line edit before and
 * after the box, over the small T_REC list; the last test builds its own forms over the longer
 * T_SEEK. Keys go to the box, which moves or filters the dataset, and moves of the dataset come
 * back as text when nobody is typing. The tables are created once, and the global filter hook is
 * cleared after each test.
 */
#include "DataControlsFixture.h"

#include "components/Recherche.h"
#include "components/qoHooks.h"

#include <QLineEdit>
#include <QVBoxLayout>

// The search box typed into as an operator does, over a product list of the test folder.
class TestRecherche : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typingLandsOnTheRow_data();
    void typingLandsOnTheRow();
    void partialTextWithoutFullText();
    void backspaceSearchesTheShorterText();
    void slashFilters();
    void upDownAndWheelStep();
    void keysReachTheForm();
    void arrowsHandTheFocusOn();
    void followsTheDatasetWhenNotTyping();
    void noSearchWhileInserting();
    void sameRowWhetherTheListIsReadOrNot_data();
    void sameRowWhetherTheListIsReadOrNot();

private:
    // Sends the characters one key at a time, so a search runs after each letter as it would for
    // an operator.
    void type(const QString &text) { QTest::keyClicks(m_box, text); }
    // Reads the dataset and not the box: comparing it with the text shows whether both agree on
    // the row.
    QString ref() const { return m_data->X->FieldByName(QStringLiteral("REF"))->AsString(); }

    TestFolder m_folder;
    // Destroying the form deletes the widgets below, so those pointers hold only from init to
    // cleanup.
    std::unique_ptr<QWidget> m_form;
    FormData *m_data = nullptr;
    TRecherche *m_box = nullptr;
    QLineEdit *m_before = nullptr;
    QLineEdit *m_after = nullptr;
};

void TestRecherche::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.open(QStringLiteral("FBConnection")).isOpen());
    QVERIFY(m_folder.exec(QStringLiteral(
        "CREATE TABLE T_REC (CODE INTEGER NOT NULL PRIMARY KEY, REF VARCHAR(20), D VARCHAR(60))")));
    // References and codes rise together, so sorting by either gives the same rows: AA1, AB2, AB3,
    // BC1. AB2 and AB3 share a beginning on purpose, and the doubled quote is how SQL writes an
    // apostrophe.
    for (const char *row : {"1, 'AA1', 'Café crème'", "2, 'AB2', 'Thé vert menthe'",
                            "3, 'AB3', 'Jus d''orange'", "4, 'BC1', 'Thé noir'"})
        QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_REC VALUES (%1)").arg(QString::fromUtf8(row))));

    // A longer list whose references differ in case and accents only, stored in no order.
    QVERIFY(m_folder.exec(QStringLiteral("CREATE TABLE T_SEEK (CODE INTEGER NOT NULL PRIMARY KEY, REF "
                                         "VARCHAR(20), D VARCHAR(60))")));
    // The codes run from 1 to 28. The last test checks for that number of rows, so adding a
    // reference means changing it there too.
    int code = 1;
    for (const char *ref :
         {"zebu",   "Éclair", "AB-3", "ab_2",  "eclair2", "ÉCOLE", "école2", "Ça va", "ca",   "çb",
          "ZÈBRE",  "Zéro",   "aa1",  "AA2",   "ab",      "Abc",   "ABD",    "Œuf",   "oeuf", "e",
          "Ecluse", "b",      "B2",   "éclat", "x-1",     "X_2",   "xyz",    "Ébène"}) {
        // The first arg replaces both %1 marks, in the code and in the label: the first row
        // becomes 1, 'zebu', 'Produit 1'.
        QVERIFY(m_folder.exec(QStringLiteral("INSERT INTO T_SEEK VALUES (%1, '%2', 'Produit %1')")
                                  .arg(code++)
                                  .arg(QString::fromUtf8(ref))));
    }
}

void TestRecherche::init()
{
    m_form = std::make_unique<QWidget>();
    auto *lay = new QVBoxLayout(m_form.get());
    m_before = new QLineEdit(m_form.get());
    m_box = new TRecherche(m_form.get());
    m_box->setObjectName(QStringLiteral("eSearch"));
    m_after = new QLineEdit(m_form.get());
    lay->addWidget(m_before);
    lay->addWidget(m_box);
    lay->addWidget(m_after);
    m_data =
        makeTriplet(m_form.get(), QStringLiteral("SELECT * FROM T_REC ORDER BY CODE"), QStringLiteral("REF"));
    m_box->setDataSet(m_data->X);
    m_box->setField(QStringLiteral("REF"));
    m_box->setIndexName(QStringLiteral("IDX_REF"));
    m_box->setPreviousControl(m_before);
    m_box->setNextControl(m_after);
    // The window has to be active, or the box could not take the keyboard focus checked just
    // below.
    QVERIFY(showActive(m_form.get()));
    m_box->setFocus();
    QVERIFY(m_box->hasFocus());
    // The box may already show the current row; the tests count on starting from an empty text.
    m_box->ForceClear();
}

void TestRecherche::cleanup()
{
    // The hook is global and its lambda refers to a local list of slashFilters. It must go before
    // the form does, and cleanup also runs when a test has failed.
    ApplyLikeFilterHook = nullptr;
    m_form.reset();
}

void TestRecherche::typingLandsOnTheRow_data()
{
    QTest::addColumn<QString>("order"); // how the list is sorted when the operator types
    QTest::newRow("index without case") << "IDX_REF";
    QTest::newRow("sorted with case") << "fields";
    QTest::newRow("no index named") << "";
}

// The same keys must give the same result whether the list is sorted by the box's index, by the
// dataset's own field order, or with no index named.
void TestRecherche::typingLandsOnTheRow()
{
    QFETCH(QString, order);
    if (order == QLatin1String("fields")) {
        // The box gets no index here; the sorting comes from the dataset alone.
        m_box->setIndexName(QString());
        m_data->X->setIndexFieldNames(QStringLiteral("REF"));
    } else {
        m_box->setIndexName(order);
    }
    m_data->X->First();
    QCOMPARE(ref(), QStringLiteral("AA1"));

    // The letter typed finds AA1. The text takes the record's own case, and what was not typed,
    // A1, is selected after the cursor so that the next key replaces it.
    type(QStringLiteral("a"));
    QCOMPARE(ref(), QStringLiteral("AA1"));
    QCOMPARE(m_box->text(), QStringLiteral("AA1"));
    QCOMPARE(m_box->selectedText(), QStringLiteral("A1"));
    QCOMPARE(m_box->cursorPosition(), 1);

    // The b replaces the selected A1, which makes Ab; the first match is AB2 and only its 2
    // remains selected.
    type(QStringLiteral("b"));
    QCOMPARE(ref(), QStringLiteral("AB2"));
    QCOMPARE(m_box->text(), QStringLiteral("AB2"));
    QCOMPARE(m_box->selectedText(), QStringLiteral("2"));
    QCOMPARE(m_box->cursorPosition(), 2);

    // A character no record continues is refused: the previous match stays.
    type(QStringLiteral("x"));
    QCOMPARE(ref(), QStringLiteral("AB2"));
    QCOMPARE(m_box->text(), QStringLiteral("AB2"));
    QCOMPARE(m_box->selectedText(), QStringLiteral("2"));

    // The 3 replaces the selected 2. The whole reference is now typed, so nothing is left to
    // select.
    type(QStringLiteral("3"));
    QCOMPARE(ref(), QStringLiteral("AB3"));
    QCOMPARE(m_box->text(), QStringLiteral("AB3"));
    QVERIFY(!m_box->hasSelectedText());
}

// Without full text the row is still found, but the box shows only the part typed, in the record's
// case: ab becomes AB.
void TestRecherche::partialTextWithoutFullText()
{
    m_box->setFullText(false);
    type(QStringLiteral("ab"));
    QCOMPARE(ref(), QStringLiteral("AB2"));
    QCOMPARE(m_box->text(), QStringLiteral("AB"));
    QVERIFY(!m_box->hasSelectedText());
}

// Backspace has to remove the completion and one typed letter as well. Removing only the selection
// would bring the same completion back at once.
void TestRecherche::backspaceSearchesTheShorterText()
{
    type(QStringLiteral("b"));
    QCOMPARE(ref(), QStringLiteral("BC1"));
    QCOMPARE(m_box->selectedText(), QStringLiteral("C1"));
    QTest::keyClick(m_box, Qt::Key_Backspace);
    // The typed letter goes with its completion: the box is empty, the record stays.
    QCOMPARE(m_box->text(), QString());
    QCOMPARE(ref(), QStringLiteral("BC1"));
    type(QStringLiteral("ab"));
    QCOMPARE(ref(), QStringLiteral("AB2"));
    QTest::keyClick(m_box, Qt::Key_Backspace);
    // A is left to search for. The current row AB2 still begins with it, so the search stays there
    // and does not go back to AA1, the first match.
    QCOMPARE(m_box->text(), QStringLiteral("AB2"));
    QCOMPARE(m_box->selectedText(), QStringLiteral("B2"));
    QCOMPARE(m_box->cursorPosition(), 1);
}

// A text that begins with a slash is handed whole to the filter hook, together with the field and
// the base filter, and moves nothing. The hook is replaced here by a recorder, so no row is really
// filtered out.
void TestRecherche::slashFilters()
{
    QStringList calls;
    ApplyLikeFilterHook = [&](bool active, TDataSet *ds, const QString &text, const QString &field,
                              const QString &base) {
        QCOMPARE(ds, static_cast<TDataSet *>(m_data->X));
        // The last three values are replaced in a single call, so a percent sign in one of them is
        // not taken for a mark. The flag is written as 1 or 0.
        calls << QStringLiteral("%1|%2|%3|%4").arg(active).arg(text, field, base);
    };
    m_box->setField(QStringLiteral("D"));
    m_box->setFilter(QStringLiteral("CODE > 0"));
    // Setting the field and the filter may have called the hook already; only the calls caused by
    // typing matter.
    calls.clear();
    m_data->X->Next();
    m_box->selectAll(); // the operator types over the value shown
    type(QStringLiteral("/th/ver"));
    QCOMPARE(calls.last(), QStringLiteral("1|/th/ver|D|CODE > 0"));
    QCOMPARE(m_data->X->RecNo(), 2); // a filter, not a move
    QCOMPARE(m_box->text(), QStringLiteral("/th/ver"));
    QTest::keyClick(m_box, Qt::Key_Backspace);
    QCOMPARE(m_box->text(), QStringLiteral("/th/ve"));
    QCOMPARE(calls.last(), QStringLiteral("1|/th/ve|D|CODE > 0"));
    // A base filter changed while the box has no focus waits for the box.
    m_after->setFocus();
    m_box->setFilter(QStringLiteral("CODE > 1"));
    // The new base filter is passed on at once, but with the flag at 0, and the typed text is
    // kept.
    QCOMPARE(calls.last(), QStringLiteral("0|/th/ve|D|CODE > 1"));
}

void TestRecherche::upDownAndWheelStep()
{
    QList<int> formKeys;
    m_box->setOnKeyDown([&](QObject *, int &key, Qt::KeyboardModifiers) { formKeys << key; });
    // Up on the first row stays there, as Down does on the last one below.
    QTest::keyClick(m_box, Qt::Key_Up);
    QCOMPARE(m_data->X->RecNo(), 1);
    QTest::keyClick(m_box, Qt::Key_Down);
    QCOMPARE(ref(), QStringLiteral("AB2"));
    QCOMPARE(m_box->text(), QStringLiteral("AB2"));
    m_data->X->Last();
    QTest::keyClick(m_box, Qt::Key_Down);
    QCOMPARE(ref(), QStringLiteral("BC1"));
    QVERIFY(formKeys.isEmpty()); // the arrows are the box's own keys

    // An angle of 120 is one notch of an ordinary wheel, turned away from the user. It goes back
    // one row, from BC1 to AB3.
    QWheelEvent up(QPointF(5, 5), m_box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_box, &up);
    QCOMPARE(ref(), QStringLiteral("AB3"));
    QCOMPARE(m_box->text(), QStringLiteral("AB3"));
}

// F2 has two destinations. While the New button is off, the key goes to the form's handler like
// Return; once it is on, the box calls OnNew and the form no longer sees the key.
void TestRecherche::keysReachTheForm()
{
    QList<int> formKeys;
    int news = 0;
    m_box->setOnKeyDown([&](QObject *, int &key, Qt::KeyboardModifiers) { formKeys << key; });
    QTest::keyClick(m_box, Qt::Key_Return);
    QTest::keyClick(m_box, Qt::Key_F2);
    QCOMPARE(formKeys, (QList<int>{Qt::Key_Return, Qt::Key_F2}));
    // Keys passed on to the form must not put anything into the box.
    QVERIFY(m_box->text().isEmpty());
    formKeys.clear();
    m_box->setShowNew(true);
    m_box->OnNew = [&](QObject *sender) {
        QCOMPARE(sender, static_cast<QObject *>(m_box));
        ++news;
    };
    QVERIFY(m_box->NewButton()->isVisible());
    QCOMPARE(m_box->NewButton()->toolTip(), QStringLiteral("Nouveau (F2)"));
    QTest::keyClick(m_box, Qt::Key_F2);
    QCOMPARE(news, 1);
    QVERIFY(formKeys.isEmpty());
    QTest::mouseClick(m_box->NewButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(news, 2);
    m_after->setFocus();
    QVERIFY(!m_box->NewButton()->isVisible()); // shown only while the box has the focus
}

void TestRecherche::arrowsHandTheFocusOn()
{
    QTest::keyClick(m_box, Qt::Key_Left); // empty text: at both ends
    QVERIFY(m_before->hasFocus());
    m_box->setFocus();
    // This gives AA1 with its 1 selected. The first Right only moves the cursor to the end, and
    // the second one, with nowhere further to go, hands the focus on.
    type(QStringLiteral("aa"));
    QCOMPARE(m_box->text(), QStringLiteral("AA1"));
    QTest::keyClick(m_box, Qt::Key_Right); // collapses the selection first
    QVERIFY(m_box->hasFocus());
    QTest::keyClick(m_box, Qt::Key_Right);
    QVERIFY(m_after->hasFocus());
}

// While the operator is typing, the text belongs to them and moves of the dataset leave it alone.
// Once the focus is elsewhere, the box follows every kind of change tried here: a move, another
// field, and a posted edit.
void TestRecherche::followsTheDatasetWhenNotTyping()
{
    int actions = 0;
    m_box->EAction = [&](QObject *) { ++actions; };
    type(QStringLiteral("ab"));
    m_data->X->Last();
    QCOMPARE(m_box->text(), QStringLiteral("AB2")); // the operator's typing is never overwritten
    QVERIFY(actions > 0);
    m_after->setFocus();
    m_data->X->Prior();
    QCOMPARE(m_box->text(), QStringLiteral("AB3"));
    m_box->setField(QStringLiteral("D"));
    QCOMPARE(m_box->text(), QStringLiteral("Jus d'orange"));
    m_data->X->Edit();
    m_data->X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Jus de pomme"));
    m_data->X->Post();
    QCOMPARE(m_box->text(), QStringLiteral("Jus de pomme"));
    // Counted in the table itself, so the post did reach it. The table is not filled again, so
    // later tests must not rely on this row's D.
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM T_REC WHERE D = 'Jus de pomme'")), 1);
    m_box->setField(QStringLiteral("NOPE")); // a name the dataset lacks shows nothing new
    QCOMPARE(m_box->text(), QStringLiteral("Jus de pomme"));
    m_box->setField(QStringLiteral("D"));
    // Rows moved over, edited and posted while the controls are held: the box shows the row
    // reached once they are let go.
    {
        // The controls are held until the closing brace, which is why the text is checked only
        // after it.
        const TControlsHeld held(m_data->X);
        m_data->X->Edit();
        m_data->X->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("Jus de poire"));
        m_data->X->Post();
        // First and two Next end on row 3 again, the row just edited. The row number is the same
        // as before, so only a fresh reading of the field gives the new text.
        m_data->X->First();
        m_data->X->Next();
        m_data->X->Next();
    }
    QCOMPARE(m_box->text(), QStringLiteral("Jus de poire"));
}

// A search would move to another row and so leave the record being inserted. The text therefore
// stays as typed, neither completed nor put in capitals, and the insert goes on.
void TestRecherche::noSearchWhileInserting()
{
    m_data->X->Insert();
    type(QStringLiteral("ab"));
    QCOMPARE(m_box->text(), QStringLiteral("ab"));
    QCOMPARE(m_data->X->State(), dsInsert);
    m_data->X->Cancel();
    QCOMPARE(ref(), QStringLiteral("AA1"));
}

QTEST_MAIN(TestRecherche)
#include "tst_recherche.moc"

void TestRecherche::sameRowWhetherTheListIsReadOrNot_data()
{
    // Each row gives only the text to type. No result is written down, because the two runs are
    // compared with each other.
    QTest::addColumn<QString>("typed");
    QTest::newRow("one letter, lower case") << "a";
    QTest::newRow("capitals find lower case") << "AB";
    QTest::newRow("punctuation after the letters") << "ab_";
    QTest::newRow("dash") << "ab-";
    QTest::newRow("accent typed in capitals") << QString::fromUtf8("ÉC");
    QTest::newRow("accent typed in lower case") << QString::fromUtf8("écl");
    QTest::newRow("without the accent") << "ecl";
    QTest::newRow("cedilla") << QString::fromUtf8("ç");
    QTest::newRow("ligature") << QString::fromUtf8("œ");
    QTest::newRow("a letter no reference continues") << "abq";
    QTest::newRow("nothing begins so") << "q";
    QTest::newRow("last in order") << "z";
}

// A fresh list reads a first packet only: the first keys are searched on the server, the
// rest of the list is read while the program is idle, then in memory. The operator sees
// the same row, the same completion and the same next rows either way.
void TestRecherche::sameRowWhetherTheListIsReadOrNot()
{
    QFETCH(QString, typed);
    // What one run leaves to compare: the row found, the text shown, the references of the next
    // three rows, and whether the list was complete after the last key and after a wait.
    struct Seen {
        QString ref, text, next;
        bool readWhole = false;
        bool readWhileIdle = false;
    };
    // Builds its own form, query and dataset, so the second run gains nothing from the rows read
    // by the first.
    const auto run = [&](bool readFirst) {
        Seen seen;
        QWidget form;
        auto *lay = new QVBoxLayout(&form);
        auto *box = new TRecherche(&form);
        lay->addWidget(box);
        auto *q = new TSQLQuery(&form);
        q->setSQL(QStringLiteral("SELECT * FROM T_SEEK"));
        auto *x = new TqoDataSet(&form);
        x->setDataSet(q);
        x->AddIndex(QStringLiteral("IDX_REF"), QStringLiteral("REF"), ixCaseInsensitive);
        // With 28 rows, packets of 3 leave 25 unread after opening, so the first keys meet an
        // incomplete list.
        x->setPacketRecords(3);
        x->Open();
        // The reference run has everything read and sorted before the box is attached.
        if (readFirst) {
            x->FetchAll();
            x->setIndexName(QStringLiteral("IDX_REF"));
        }
        box->setDataSet(x);
        box->setField(QStringLiteral("REF"));
        box->setIndexName(QStringLiteral("IDX_REF"));
        // A window that cannot be activated gives back an empty result, whose false readWhileIdle
        // makes the test fail below.
        if (!showActive(&form))
            return seen;
        box->setFocus();
        box->ForceClear();
        for (const QChar c : typed) // accented letters as a French keyboard sends them
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Taken right after the last key. The wait that follows lets the idle reading run and
        // would hide the difference.
        seen.readWhole = x->IsFetchComplete();
        seen.ref = x->FieldByName(QStringLiteral("REF"))->AsString();
        seen.text = box->text();
        // Waits up to five seconds for both conditions: a complete list that is not yet sorted by
        // the index would give other next rows.
        seen.readWhileIdle = QTest::qWaitFor(
            [&] { return x->IsFetchComplete() && x->IndexName() == QLatin1String("IDX_REF"); }, 5000);
        // Three steps down check the order around the row found, and that completing the list did
        // not lose the position.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
            seen.next += x->FieldByName(QStringLiteral("REF"))->AsString() + QLatin1Char(' ');
        }
        // Every row once, whichever way it was found.
        if (x->RecordCount() != 28)
            seen.next += QStringLiteral("[%1 rows]").arg(x->RecordCount());
        return seen;
    };
    const Seen read = run(true);
    const Seen fresh = run(false);
    // Proves that the keys were really typed on an incomplete list; otherwise both runs would have
    // searched the same way and their agreement would show nothing.
    QVERIFY(!fresh.readWhole);
    QVERIFY(fresh.readWhileIdle);
    QCOMPARE(fresh.ref, read.ref);
    QCOMPARE(fresh.text, read.text);
    QCOMPARE(fresh.next, read.next);
}
