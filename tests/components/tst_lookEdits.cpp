// The numeric edit and the arrow keys that move between fields, typed as an operator would.
#include "components/GraphBtn.h"
#include "components/RxToolEdit.h"
#include "platform/Exceptions.h"

#include <QClipboard>
#include <QLocale>
#include <QtTest>

// Drives a numeric edit, linked combo edits and a date edit through real key clicks and setters,
// then compares the text and values that result. Before each test, init builds a fresh active form
// with the numeric edit focused and a plain line edit below it, and cleanup deletes that form, so
// no widget state passes from one test to the next. Moving the focus to the plain edit is how the
// tests leave the numeric one. The arrow and date tests build their own widgets and leave the
// shared form alone. The French locale, set once before the first test, decides the decimal comma
// in the expected texts.
class TestLookEdits : public QObject
{
    Q_OBJECT
private:
    // Owns ed and after as their parent, so deleting it in cleanup frees both, and neither may be
    // deleted separately.
    QWidget *form = nullptr;
    TIntEditor *ed = nullptr;
    QLineEdit *after = nullptr;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    void init();
    void cleanup() { delete form; }
    void negativeBecomesZeroOnLeaving();
    void minValueOne();
    void equalBounds();
    void displayZero();
    void asInteger_data();
    void asInteger();
    void entryRules();
    void paste_data();
    void paste();
    void readOnlyAndEditorDisabled();
    void loneMinusFails();
    void arrowsMoveAtTheEnds();
    void hiddenOrFreedNeighbour();
    void dateEdit();
};

void TestLookEdits::init()
{
    form = new QWidget;
    ed = new TIntEditor(form);
    after = new QLineEdit(form);
    after->move(0, 40);
    form->show();
    form->activateWindow();
    // Focus and key handling depend on an active window, so the wait must come before setFocus.
    QVERIFY(QTest::qWaitForWindowActive(form));
    ed->setFocus();
}

void TestLookEdits::negativeBecomesZeroOnLeaving()
{
    // A negative number may be typed as it stands; it is corrected only when the focus leaves,
    // with no bounds set here.
    QTest::keyClicks(ed, QStringLiteral("-5"));
    QCOMPARE(ed->text(), QStringLiteral("-5"));
    after->setFocus();
    QCOMPARE(ed->text(), QStringLiteral("0"));
}

void TestLookEdits::minValueOne()
{
    ed->setMinValue(1);
    // With a minimum of 1, the untouched editor reads 0 through AsInteger, while IntValue and
    // Value give the minimum.
    QCOMPARE(ed->AsInteger(), 0);
    QCOMPARE(ed->IntValue(), 1);
    QCOMPARE(ed->Value(), 1.0);
    ed->setValue(1);
    // Down from 1 would give 0, below the minimum, so the text stays; the two Ups then count 2 and
    // 3.
    QTest::keyClick(ed, Qt::Key_Down);
    QCOMPARE(ed->text(), QStringLiteral("1"));
    QTest::keyClick(ed, Qt::Key_Up);
    QTest::keyClick(ed, Qt::Key_Up);
    QCOMPARE(ed->AsInteger(), 3);
}

void TestLookEdits::equalBounds()
{
    ed->setMinValue(5);
    ed->setMaxValue(5);
    // Equal bounds mean no limits at all: with 5 and 5, a typed 9 survives leaving the field.
    QTest::keyClicks(ed, QStringLiteral("9"));
    after->setFocus();
    QCOMPARE(ed->text(), QStringLiteral("9"));
    ed->setMinValue(0);
    ed->setMaxValue(10);
    // Unlike typed text, a value set by code is brought within the bounds at once: 12 becomes 10
    // with no change of focus.
    ed->setValue(12);
    QCOMPARE(ed->text(), QStringLiteral("10"));
}

void TestLookEdits::displayZero()
{
    ed->setDisplayZero(false);
    ed->setValue(0);
    QCOMPARE(ed->text(), QString());
    // Only an exact zero is blanked; 0.5 must not be cut to 0 before that check.
    ed->setValue(0.5);
    QCOMPARE(ed->text(), QStringLiteral("0,5"));
}

void TestLookEdits::asInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asInteger");
    QTest::newRow("whole") << QStringLiteral("42") << 42;
    // A fraction is neither rounded nor truncated: "2,5" gives 0, not 2 or 3.
    QTest::newRow("fraction") << QStringLiteral("2,5") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestLookEdits::asInteger()
{
    QFETCH(QString, text);
    QFETCH(int, asInteger);
    ed->setText(text);
    QCOMPARE(ed->AsInteger(), asInteger);
}

void TestLookEdits::entryRules()
{
    // Letters are dropped one by one while the digits and the comma stay, so seven keys leave
    // "12,5".
    QTest::keyClicks(ed, QStringLiteral("1a2,b5x"));
    QCOMPARE(ed->text(), QStringLiteral("12,5"));
    QTest::keyClick(ed, Qt::Key_Backspace);
    QCOMPARE(ed->text(), QStringLiteral("12,"));
    // Enter is left to the form.
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(ed->text(), QStringLiteral("12,"));
}

void TestLookEdits::paste_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("result");
    QTest::newRow("whole number") << QStringLiteral("12") << QStringLiteral("12");
    // A comma can be typed but not pasted: the clip is refused whole, with no digits salvaged, and
    // the edit stays empty.
    QTest::newRow("decimal") << QStringLiteral("1,5") << QString();
    QTest::newRow("letters") << QStringLiteral("abc") << QString();
}

void TestLookEdits::paste()
{
    QFETCH(QString, clip);
    QFETCH(QString, result);
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ed->text(), result);
}

void TestLookEdits::readOnlyAndEditorDisabled()
{
    ed->setValue(4);
    // Read-only also stops the stepping keys, which a disabled editor still allows further down.
    ed->setReadOnly(true);
    QTest::keyClick(ed, Qt::Key_Up);
    QCOMPARE(ed->text(), QStringLiteral("4"));
    ed->setReadOnly(false);
    ed->setEditorEnabled(false);
    // Puts the cursor after the 4, so that an accepted 7 would show as "47" and an accepted
    // Backspace would empty the text.
    ed->setCursorPosition(1);
    QTest::keyClicks(ed, QStringLiteral("7"));
    QTest::keyClick(ed, Qt::Key_Backspace);
    QCOMPARE(ed->text(), QStringLiteral("4"));
    QTest::keyClick(ed, Qt::Key_Up);
    QCOMPARE(ed->text(), QStringLiteral("5")); // stepping still works
    // A whole number is a valid clip, so only the disabled editor can be the reason for its
    // refusal.
    QApplication::clipboard()->setText(QStringLiteral("3"));
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ed->text(), QStringLiteral("5"));
}

void TestLookEdits::loneMinusFails()
{
    ed->setText(QStringLiteral("-"));
    // A minus sign without digits is no number, and reading the value throws instead of giving 0.
    QVERIFY_THROWS_EXCEPTION(Exception, ed->Value());
    // Leaving the box does not let the failure escape into the event loop.
    after->setFocus();
    QCOMPARE(ed->text(), QStringLiteral("-"));
}

void TestLookEdits::arrowsMoveAtTheEnds()
{
    QWidget w;
    auto *ref = new TCustomComboEdit(&w);
    auto *label = new TCustomComboEdit(&w);
    auto *qty = new TCustomComboEdit(&w);
    label->move(0, 30);
    qty->move(0, 60);
    // Each link works one way only, so the way back from label to ref needs its own call.
    ref->setNextControl(label);
    label->setPreviousControl(ref);
    label->setNextControl(qty);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ref->setFocus();
    QTest::keyClicks(ref, QStringLiteral("AB"));
    QVERIFY(ref->EofLine());
    QTest::keyClick(ref, Qt::Key_Right);
    QVERIFY(label->hasFocus());
    // An empty field is at both ends: Left goes back at once.
    QVERIFY(label->BofLine());
    QTest::keyClick(label, Qt::Key_Left);
    QVERIFY(ref->hasFocus());
    // Entered with its whole text selected: the first Right collapses, the second moves.
    ref->selectAll();
    QVERIFY(!ref->EofLine());
    QTest::keyClick(ref, Qt::Key_Right);
    QVERIFY(ref->hasFocus());
    // Right has just collapsed the selection to the end of the text, so this one moves on; Shift
    // does not keep the focus in the field.
    QTest::keyClick(ref, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(label->hasFocus());
    // In the middle of a text the arrows stay in the field.
    label->setText(QStringLiteral("abc"));
    label->setCursorPosition(1);
    QTest::keyClick(label, Qt::Key_Left);
    QVERIFY(label->hasFocus());
    QCOMPARE(label->cursorPosition(), 0);
}

void TestLookEdits::hiddenOrFreedNeighbour()
{
    QWidget w;
    auto *a = new TCustomComboEdit(&w);
    auto *b = new TCustomComboEdit(&w);
    a->setNextControl(b);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    a->setFocus();
    b->hide();
    QTest::keyClick(a, Qt::Key_Right);
    QVERIFY(a->hasFocus());
    // The link must not dangle once the neighbour is freed: NextControl turns null and Right then
    // has nowhere to go.
    delete b;
    QCOMPARE(a->NextControl(), nullptr);
    QTest::keyClick(a, Qt::Key_Right);
    QVERIFY(a->hasFocus());
}

void TestLookEdits::dateEdit()
{
    TDateEdit d;
    d.setMinDate(QDate(2020, 3, 1));
    d.setMaxDate(QDate(2024, 12, 31));
    // Dates outside the range are moved to the nearest bound: 2019 gives 1 March 2020, and 2030
    // gives the last day of 2024.
    d.setDate(QDate(2019, 5, 5));
    QCOMPARE(d.Date(), QDate(2020, 3, 1));
    d.setDate(QDate(2030, 1, 1));
    QCOMPARE(d.text(), QStringLiteral("31/12/2024"));
    d.setText(QStringLiteral("15/06/2022"));
    QCOMPARE(d.Date(), QDate(2022, 6, 15));
    // A null date is not raised to the minimum; it empties the text.
    d.setDate(QDate());
    QCOMPARE(d.text(), QString());
}

QTEST_MAIN(TestLookEdits)
#include "tst_lookEdits.moc"
