#include "components/BarButton.h"
#include "components/DateEditGuard.h"
#include "components/RxToolEdit.h"
#include "components/TitleButton.h"
#include "components/qoButton.h"
#include "components/qoDBEdit.h"
#include "components/qoHooks.h"
#include "platform/Guard.h"
#include "tst_dbedit_fixture.h"

#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>

// The data-aware edit over a real folder: what the operator types reaches the table, the
// dataset's state and current record drive the edit, and refusals keep the text.
class TestDbEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typingEditsAndPosts();
    void followsCurrentRecord();
    void readOnlyUntilEditing();
    void refusedKeysOnReadOnlyDataSet_data();
    void refusedKeysOnReadOnlyDataSet();
    void escapeRestoresFieldAndStaysInEdit();
    void numericFieldRejectsLetters();
    void firstKeyReplacesNewRecordDefault();
    void refusedTextKeepsFocus();
    void enterAndEscapeStayInEdit();
    void functionKeys();
    void maxLengthFollowsField();
    void pasted_data();
    void pasted();
    void typedBeyondTheColumn();
    void typedDate_data();
    void typedDate();
    void partsLayout();
    void unfocusedRightAlignedText();

private:
    TestFolder m_folder;
    QWidget *m_form = nullptr;
    FicheData *m_data = nullptr;
    TqoDBEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
    QStringList m_errors;
    QStringList m_said;
};

void TestDbEdit::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(createFicheTable(m_folder));
    SetGuardHandler([this](std::exception_ptr e) {
        if (!IsAbort(e))
            m_errors << ExceptionText(e);
    });
}

void TestDbEdit::init()
{
    m_errors.clear();
    m_said.clear();
    MsgDlgHook = [this](const QString &Text, int, int) {
        m_said << Text;
        return 1;
    };
    QVERIFY(fillFicheTable(m_folder));
    m_form = new QWidget;
    m_data = new FicheData(m_form);
    auto *lay = new QVBoxLayout(m_form);
    m_edit = new TqoDBEdit(m_form);
    m_edit->setDataSource(m_data->source);
    m_edit->setDataField(QStringLiteral("NOM"));
    m_other = new QLineEdit(m_form);
    lay->addWidget(m_edit);
    lay->addWidget(m_other);
    m_form->resize(300, 80);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestDbEdit::cleanup()
{
    MsgDlgHook = nullptr;
    delete m_form;
    m_form = nullptr;
}

void TestDbEdit::typingEditsAndPosts()
{
    QCOMPARE(m_edit->text(), QStringLiteral("Café du port"));
    m_edit->setFocus();
    QVERIFY(m_edit->hasFocus());
    m_edit->setCursorPosition(m_edit->text().size());
    QCOMPARE(m_data->ds->State(), dsBrowse);
    QTest::keyClicks(m_edit, QStringLiteral(" Sud"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    // Leaving the edit writes the text into the field; the post reaches the table.
    m_other->setFocus();
    QCOMPARE(m_data->field("NOM")->AsString(), QStringLiteral("Café du port Sud"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOM"), 1).toString(), QStringLiteral("Café du port Sud"));

    // A post while the edit still has the focus takes the text typed so far.
    m_edit->setFocus();
    m_edit->selectAll();
    typeText(m_edit, QStringLiteral("Le Môle"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOM"), 1).toString(), QStringLiteral("Le Môle"));
    QCOMPARE(m_edit->text(), QStringLiteral("Le Môle"));
}

void TestDbEdit::followsCurrentRecord()
{
    m_data->ds->Next();
    QCOMPARE(m_edit->text(), QStringLiteral("Brasserie"));
    m_data->ds->Edit();
    m_data->field("NOM")->setAsString(QStringLiteral("Bistrot"));
    QCOMPARE(m_edit->text(), QStringLiteral("Bistrot"));
    m_data->ds->Cancel();
    QCOMPARE(m_edit->text(), QStringLiteral("Brasserie"));
    m_data->ds->Close();
    QCOMPARE(m_edit->text(), QString());
    QVERIFY(m_edit->Field() == nullptr);
    m_data->ds->Open();
    QCOMPARE(m_edit->text(), QStringLiteral("Café du port"));
}

void TestDbEdit::readOnlyUntilEditing()
{
    m_other->setFocus();
    QVERIFY(m_edit->isReadOnly());
    m_data->ds->Edit();
    QVERIFY(!m_edit->isReadOnly());
    m_data->ds->Cancel();
    QVERIFY(m_edit->isReadOnly());
    // The link's own read-only flag keeps it closed even while the dataset is edited.
    m_edit->setReadOnly(true);
    m_data->ds->Edit();
    QVERIFY(m_edit->isReadOnly());
    m_data->ds->Cancel();
}

void TestDbEdit::refusedKeysOnReadOnlyDataSet_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("caractère") << int(Qt::Key_X) << QStringLiteral("x");
    QTest::newRow("retour arrière") << int(Qt::Key_Backspace) << QString();
    QTest::newRow("suppr") << int(Qt::Key_Delete) << QString();
}

void TestDbEdit::refusedKeysOnReadOnlyDataSet()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    m_data->ds->setReadOnly(true);
    m_edit->setFocus();
    m_edit->setCursorPosition(4);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(m_edit, &press);
    QCOMPARE(m_edit->text(), QStringLiteral("Café du port"));
    QCOMPARE(m_data->ds->State(), dsBrowse);
    m_data->ds->setReadOnly(false);
}

void TestDbEdit::escapeRestoresFieldAndStaysInEdit()
{
    m_edit->setFocus();
    m_edit->setCursorPosition(0);
    QTest::keyClicks(m_edit, QStringLiteral("Le "));
    QCOMPARE(m_edit->text(), QStringLiteral("Le Café du port"));
    QTest::keyClick(m_edit, Qt::Key_Escape);
    QCOMPARE(m_edit->text(), QStringLiteral("Café du port"));
    QCOMPARE(m_edit->selectedText(), QStringLiteral("Café du port"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    // Nothing typed is left to write.
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOM"), 1).toString(), QStringLiteral("Café du port"));
}

void TestDbEdit::numericFieldRejectsLetters()
{
    m_edit->setDataField(QStringLiteral("QTE"));
    QCOMPARE(m_edit->FieldAlignment(), taRightJustify);
    m_edit->setFocus();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("7a"));
    QCOMPARE(m_edit->text(), QStringLiteral("7"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("QTE"), 1).toDouble(), 7.0);
}

void TestDbEdit::firstKeyReplacesNewRecordDefault()
{
    // An empty table: the first key begins the record, whose default the edit then shows.
    QVERIFY(m_folder.exec(QStringLiteral("DELETE FROM T_FICHE")));
    m_data->ds->Close();
    m_data->ds->OnNewRecord = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("CODE"))->setAsInteger(3);
        d->FieldByName(QStringLiteral("QTE"))->setAsFloat(0);
    };
    m_data->ds->Open();
    QVERIFY(m_data->ds->IsEmpty());
    m_edit->setDataField(QStringLiteral("QTE"));
    m_edit->setFocus();
    QTest::keyClicks(m_edit, QStringLiteral("1,5"));
    QCOMPARE(m_data->ds->State(), dsInsert);
    QCOMPARE(m_edit->text(), QStringLiteral("1,5"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("QTE"), 3).toDouble(), 1.5);
}

void TestDbEdit::refusedTextKeepsFocus()
{
    m_edit->setDataField(QStringLiteral("QTE"));
    m_edit->setFocus();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("1--2"));
    m_other->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_edit->selectedText(), QStringLiteral("1--2"));
    QCOMPARE(m_data->field("QTE")->AsFloat(), 12.5);
    m_data->ds->Cancel();
}

void TestDbEdit::enterAndEscapeStayInEdit()
{
    auto *def = new TqoButton(QStringLiteral("OK"), m_form);
    def->setDefault(true);
    auto *cancel = new TqoButton(QStringLiteral("Annuler"), m_form);
    cancel->setCancel(true);
    def->show();
    cancel->show();
    int clicks = 0;
    connect(def, &TqoButton::clicked, this, [&] { ++clicks; });
    connect(cancel, &TqoButton::clicked, this, [&] { ++clicks; });
    m_edit->setFocus();
    QTest::keyClick(m_edit, Qt::Key_End);
    QTest::keyClick(m_edit, Qt::Key_Return);
    QTest::keyClick(m_edit, Qt::Key_Escape);
    QCOMPARE(clicks, 0);
    QCOMPARE(m_edit->text(), QStringLiteral("Café du port"));
    // A plain line edit of the same form lets Enter reach the default button.
    m_other->setFocus();
    QTest::keyClick(m_other, Qt::Key_Return);
    QCOMPARE(clicks, 1);
}

void TestDbEdit::functionKeys()
{
    QList<QObject *> senders;
    m_edit->OnNew = [&](QObject *s) { senders << s; };
    m_edit->OnSearch = [&](QObject *s) { senders << s; };
    int formKeys = 0;
    struct Spy : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3)
                ++*count;
            return false;
        }
    } spy;
    spy.count = &formKeys;
    m_form->installEventFilter(&spy);
    m_edit->setFocus();
    // Buttons hidden: F2 and F3 are not consumed and reach the form.
    QTest::keyClick(m_edit, Qt::Key_F2);
    QTest::keyClick(m_edit, Qt::Key_F3);
    QCOMPARE(senders.size(), 0);
    QCOMPARE(formKeys, 1);
    m_edit->setShowNew(true);
    m_edit->setShowSearch(true);
    QTest::keyClick(m_edit, Qt::Key_F2);
    QTest::keyClick(m_edit, Qt::Key_F3);
    QCOMPARE(senders, (QList<QObject *>{m_edit, m_edit}));
    QCOMPARE(formKeys, 1);
    // A click on a button focuses the edit and passes the button.
    m_other->setFocus();
    m_edit->SearchButton()->Click();
    QCOMPARE(senders.last(), m_edit->SearchButton());
    QVERIFY(m_edit->hasFocus());
    m_form->removeEventFilter(&spy);
}

void TestDbEdit::maxLengthFollowsField()
{
    QCOMPARE(m_edit->MaxLength(), 40);
    m_edit->setDataField(QStringLiteral("COURT"));
    QCOMPARE(m_edit->MaxLength(), 12);
    m_edit->setDataField(QStringLiteral("QTE"));
    QCOMPARE(m_edit->MaxLength(), 0);
    // A limit set by the form stays.
    m_edit->setMaxLength(5);
    m_edit->setDataField(QStringLiteral("NOM"));
    QCOMPARE(m_edit->MaxLength(), 5);
}

void TestDbEdit::pasted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("replacing"); // the whole text selected, else pasted at its end
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("said"); // a part of the one message shown, empty: none
    const QString name = QStringLiteral("Café du port");
    QTest::newRow("several lines in a name")
        << "NOM"
        << "Ligne 1\nLigne 2\r\nLigne 3\rLigne 4" << true << "Ligne 1 Ligne 2 Ligne 3 Ligne 4"
        << QVariant("Ligne 1 Ligne 2 Ligne 3 Ligne 4") << QString();
    QTest::newRow("five thousand characters in a name")
        << "NOM" << QString(5000, u'x') << true << QString(40, u'x') << QVariant(QString(40, u'x'))
        << QString();
    QTest::newRow("several long lines at the end of a short text")
        << "COURT"
        << "abcdef\nghijkl" << false << "courtabcdef " << QVariant("courtabcdef ") << QString();
    QTest::newRow("nothing but line breaks over a name") << "NOM"
                                                         << "\r\n\n  \n"
                                                         << true << name << QVariant(name) << QString();
    // Empty: the text shown before.
    QTest::newRow("letters in a number") << "QTE"
                                         << "12abc" << true << "" << QVariant(12.5) << "attend un nombre";
    QTest::newRow("a number in a number") << "QTE"
                                          << "7" << true << "7" << QVariant(7.0) << QString();
}

// Whatever is pasted into a one-line edit is kept to one line that fits the column, and never
// takes the value away: a paste of nothing leaves it, letters in a number are refused aloud.
void TestDbEdit::pasted()
{
    QFETCH(QString, field);
    QFETCH(QString, clip);
    QFETCH(bool, replacing);
    QFETCH(QString, shown);
    QFETCH(QVariant, stored);
    QFETCH(QString, said);
    m_edit->setDataField(field);
    m_edit->setFocus();
    QCoreApplication::processEvents();
    const QString before = m_edit->text();
    replacing ? m_edit->selectAll() : m_edit->end(false);
    QGuiApplication::clipboard()->setText(clip);
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_edit->text(), shown.isEmpty() ? before : shown);
    QCOMPARE(m_said.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QVERIFY2(m_said.first().contains(said), qPrintable(m_said.first()));
    if (m_data->ds->State() != dsBrowse)
        m_data->ds->Post();
    QVERIFY(m_errors.isEmpty());
    const QVariant v = storedValue(field, 1);
    if (stored.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), stored.toDouble());
    else
        QCOMPARE(v.toString(), stored.toString());
}

// A character typed into a full text is refused with a word, not dropped silently.
void TestDbEdit::typedBeyondTheColumn()
{
    m_edit->setDataField(QStringLiteral("COURT"));
    m_edit->setFocus();
    m_edit->end(false);
    typeText(m_edit, QStringLiteral("abcdefgHIJ"));
    QCOMPARE(m_edit->text(), QStringLiteral("courtabcdefg"));
    QCOMPARE(m_said.size(), 3);
    QVERIFY2(m_said.first().contains(QStringLiteral("ne prend que 12 caractères")),
             qPrintable(m_said.first()));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("COURT"), 1).toString(), QStringLiteral("courtabcdefg"));
    // Letters in a number: each refused aloud, nothing changed.
    m_said.clear();
    m_edit->setDataField(QStringLiteral("QTE"));
    m_edit->setFocus();
    m_edit->selectAll();
    typeText(m_edit, QStringLiteral("x"));
    QCOMPARE(m_said.size(), 1);
    QVERIFY2(m_said.first().contains(QStringLiteral("attend un nombre")), qPrintable(m_said.first()));
    QCOMPARE(m_data->ds->State(), dsBrowse);
    QCOMPARE(storedValue(QStringLiteral("QTE"), 1).toDouble(), 12.5);
}

void TestDbEdit::typedDate_data()
{
    QTest::addColumn<QString>("typed");
    // How the operator reaches the date edit: the day part selected by Tab, or the whole text.
    QTest::addColumn<bool>("wholeText");
    QTest::addColumn<QDate>("shown"); // afterwards; the date before when refused
    QTest::addColumn<bool>("refused");
    const QDate before(2026, 12, 18);
    QTest::newRow("31/02/2026") << "31/02/2026" << false << before << true;
    QTest::newRow("31022026") << "31022026" << false << before << true;
    QTest::newRow("31/02/2026 over the whole text") << "31/02/2026" << true << before << true;
    QTest::newRow("30/02/26, left by Tab") << "30/02/26" << false << before << true;
    QTest::newRow("29/02/2028, a leap year") << "29/02/2028" << false << QDate(2028, 2, 29) << false;
    QTest::newRow("15/03/2026") << "15/03/2026" << false << QDate(2026, 3, 15) << false;
    QTest::newRow("15032026 over the whole text") << "15032026" << true << QDate(2026, 3, 15) << false;
    QTest::newRow("05/01/27, left by Tab") << "05/01/27" << false << QDate(2027, 1, 5) << false;
    QTest::newRow("the day alone") << "20" << false << QDate(2026, 12, 20) << false;
    QTest::newRow("32/01/2026") << "32/01/2026" << false << before << true;
    QTest::newRow("15/13/2026") << "15/13/2026" << false << before << true;
}

// Every day-first date edit: a whole date typed is the date shown when it exists; one that does
// not exist is refused in French and the date shown before stays. What the platform's edit
// would make of it (another day of its choosing) never shows.
void TestDbEdit::typedDate()
{
    QFETCH(QString, typed);
    QFETCH(bool, wholeText);
    QFETCH(QDate, shown);
    QFETCH(bool, refused);
    InstallDateEditGuard();
    auto *date = new QDateEdit(m_form);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date->setDate(QDate(2026, 12, 18));
    m_form->layout()->addWidget(date);
    QList<QDate> changes;
    connect(date, &QDateEdit::dateChanged, this, [&changes](const QDate &d) { changes << d; });
    m_other->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(m_other, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QVERIFY(date->hasFocus());
    if (wholeText)
        date->findChild<QLineEdit *>()->selectAll();
    for (const QChar c : typed)
        QTest::keyClick(date, c.toLatin1());
    QTest::keyClick(date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(date->date(), shown);
    QCOMPARE(m_said.size(), refused ? 1 : 0);
    // The message quotes the date as the calendar writes it, separators put in.
    const QString quoted =
        typed.contains(u'/') ? typed : typed.left(2) + u'/' + typed.mid(2, 2) + u'/' + typed.mid(4);
    if (refused)
        QVERIFY2(m_said.first().contains(QStringLiteral("« %1 »").arg(quoted)), qPrintable(m_said.first()));
    // A year of two digits is read when the edit is left: refused, the date is typed again there.
    if (refused && typed.endsWith(QLatin1String("/26")))
        QVERIFY(date->hasFocus());
    // The window that follows the edit ends with the date shown.
    QCOMPARE(changes.isEmpty() ? QDate(2026, 12, 18) : changes.last(), shown);
    delete date;

    // The library's own date edit (a plain line typed): the same date refused or taken when it
    // is left.
    m_said.clear();
    auto *own = new TDateEdit(m_form);
    m_form->layout()->addWidget(own);
    own->setDate(QDate(2026, 12, 18));
    own->setFocus();
    QCoreApplication::processEvents();
    own->selectAll();
    QTest::keyClicks(own, typed);
    m_other->setFocus();
    QCoreApplication::processEvents();
    // A date typed by its parts alone is no whole date for this edit: left as the edit reads it.
    if (typed != QLatin1String("20")) {
        QCOMPARE(own->Date(), shown);
        QCOMPARE(m_said.size(), refused ? 1 : 0);
    }
    delete own;
}

void TestDbEdit::partsLayout()
{
    m_edit->setFixedWidth(240);
    QCoreApplication::processEvents();
    const int w = m_edit->width();
    QCOMPARE(m_edit->EditTextRect().left(), 85);
    QCOMPARE(m_edit->Title()->geometry(), QRect(2, 2, 80, m_edit->height() - 5));
    m_edit->setShowTitle(false);
    QCOMPARE(m_edit->EditTextRect().left(), 3);
    QVERIFY(m_edit->Title()->x() < 0);
    m_edit->setShowNew(true);
    QCOMPARE(m_edit->NewButton()->x(), w - 22);
    QVERIFY(m_edit->SearchButton()->x() < 0);
    QCOMPARE(m_edit->EditTextRect().right() + 1, w - 4 - 20);
    m_edit->setShowDown(true);
    m_edit->setShowSearch(true);
    QCOMPARE(m_edit->DownButton()->x(), w - 22);
    QCOMPARE(m_edit->SearchButton()->x(), w - 42);
    QCOMPARE(m_edit->NewButton()->x(), w - 62);
    QCOMPARE(m_edit->EditTextRect().right() + 1, w - 4 - 60);
    QCOMPARE(m_edit->HeightIs(), m_edit->fontMetrics().height() + 8);
}

void TestDbEdit::unfocusedRightAlignedText()
{
    m_edit->setFixedWidth(240);
    m_edit->setShowSearch(true);
    m_edit->setDataField(QStringLiteral("QTE"));
    m_other->setFocus();
    QCoreApplication::processEvents();
    const QImage img = m_edit->grab().toImage();
    const QRect r = m_edit->EditTextRect();
    int rightmost = -1, leftmost = img.width();
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 110) {
                rightmost = qMax(rightmost, x);
                leftmost = qMin(leftmost, x);
            }
    QVERIFY2(rightmost >= 0, "no text drawn");
    // The text ends margin + 1 before the text rectangle's right edge (Width - 4 - 20).
    QVERIFY2(rightmost <= r.right() - 3 && rightmost >= r.right() - 8,
             qPrintable(QString::number(rightmost)));
    QVERIFY(leftmost > r.left() + 40);
    // Focused, the edit format shows from the left.
    m_edit->setFocus();
    QCOMPARE(m_edit->text(), m_data->field("QTE")->Text());
}

QTEST_MAIN(TestDbEdit)
#include "tst_dbedit.moc"
