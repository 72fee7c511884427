// Buttons, picture check box and title button driven with the keyboard and the mouse.
#include "components/GMButtons.h"
#include "components/TitleButton.h"
#include "components/qoButton.h"
#include "components/qoSpeedButton.h"
#include "tests/support/SamePixels.h"

#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// A dialog with an edit, a default "OK" (1), a cancel "Annuler" (2) and a third button.
struct Form {
    // The dialog is held by value and parents every other widget here, so the raw pointers below
    // need no delete and stay valid as long as the Form does.
    QDialog dlg;
    QLineEdit *edit;
    TqoButton *ok, *cancel, *other;
    Form()
    {
        dlg.resize(300, 120);
        edit = new QLineEdit(&dlg);
        edit->setGeometry(10, 10, 200, 22);
        ok = new TqoButton(QStringLiteral("&OK"), &dlg);
        ok->setGeometry(10, 60, 75, 25);
        ok->setModalResult(1);
        ok->setDefault(true);
        cancel = new TqoButton(QStringLiteral("&Annuler"), &dlg);
        cancel->setGeometry(90, 60, 75, 25);
        cancel->setModalResult(2);
        cancel->setCancel(true);
        other = new TqoButton(QStringLiteral("&Ignorer"), &dlg);
        other->setGeometry(170, 60, 75, 25);
        other->setModalResult(5);
        // open() shows the dialog modally and returns at once. exec() would block in its own event
        // loop here, and the test could not send its keys.
        dlg.open();
        dlg.activateWindow();
        QVERIFY2(QTest::qWaitForWindowExposed(&dlg), "dialog not shown");
        // Starting in the edit means Enter, Esc and Alt shortcuts first go to a widget that is not
        // a button, so the default and cancel buttons have to react without having the focus.
        edit->setFocus();
    }
    // Sends a press and a release to the widget holding the focus, or to the dialog if there is
    // none. The target is looked up on each call, so moving the focus between two calls redirects
    // the keys.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
        QTest::keyClick(target, Qt::Key(k), m);
    }
};

// The offscreen pointer may rest over a fresh window: start from the normal state.
void leave(QWidget *w)
{
    // sendEvent delivers before returning and does not take ownership, so an event on the stack is
    // enough.
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Renders the widget afresh, so no pending repaint has to be awaited. The coordinates are local to
// the widget and match image pixels at a device pixel ratio of 1.
QColor pixel(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

} // namespace

// Qt Test runs the private slots as test functions, except that a slot ending in _data supplies
// the rows for the slot of the same name. Each test builds its own widgets, so none depends on the
// order in which they run.
class TestLookButtons : public QObject
{
    Q_OBJECT
private slots:
    void dialogKeys_data();
    void dialogKeys();
    void spaceAndEnterOnFocusedButton();
    void accelerator();
    void schemes();
    void transparentSky();
    void facelessButtonShowsWhatLiesUnder();
    void disabledLook();
    void focusRectangle();
    void dropDownGeometry();
    void mouseStates();
    void speedButtonTakesNoFocus();
    void checkBoxField_data();
    void checkBoxField();
    void checkBoxStates();
    void titleButton();
};

// The focused button takes Enter over the default one (5 rather than 1), while Esc goes to the
// cancel button wherever the focus is (2). The value -1 is free to mean "still open" because the
// form's buttons use 1, 2 and 5.
void TestLookButtons::dialogKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("focusOther");
    QTest::addColumn<int>("result"); // -1: the dialog stays open
    QTest::newRow("enter in edit: default") << int(Qt::Key_Return) << 0 << false << 1;
    QTest::newRow("esc: cancel") << int(Qt::Key_Escape) << 0 << false << 2;
    QTest::newRow("ctrl+esc: nothing") << int(Qt::Key_Escape) << int(Qt::ControlModifier) << false << -1;
    QTest::newRow("enter on other button") << int(Qt::Key_Return) << 0 << true << 5;
    QTest::newRow("esc on other button") << int(Qt::Key_Escape) << 0 << true << 2;
}

void TestLookButtons::dialogKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, focusOther);
    QFETCH(int, result);
    Form f;
    if (focusOther)
        f.other->setFocus();
    // The spy must be attached before the key is sent, because the dialog may finish while the key
    // is being handled.
    QSignalSpy finished(&f.dlg, &QDialog::finished);
    f.key(key, Qt::KeyboardModifiers(modifiers));
    if (result < 0) {
        QCOMPARE(finished.count(), 0);
        QVERIFY(f.dlg.isVisible());
    } else {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
    }
}

// Only Space is sent here; Enter on a focused button is a row of dialogKeys. Space presses the
// button down and clicks on release, and that click then closes the dialog with the button's modal
// result.
void TestLookButtons::spaceAndEnterOnFocusedButton()
{
    Form f;
    f.cancel->setFocus();
    QSignalSpy clicked(f.cancel, &TqoButton::clicked);
    QTest::keyPress(f.cancel, Qt::Key_Space);
    QCOMPARE(f.cancel->State(), bsDown);
    QCOMPARE(clicked.count(), 0);
    QTest::keyRelease(f.cancel, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(f.dlg.result(), 2);
}

void TestLookButtons::accelerator()
{
    Form f;
    QSignalSpy finished(&f.dlg, &QDialog::finished);
    f.key(Qt::Key_I, Qt::AltModifier);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 5);
}

// The steps build on each other, so their order matters: each scheme is applied over the colours
// left by the one before.
void TestLookButtons::schemes()
{
    TqoButton b;
    QCOMPARE(b.ColorScheme(), csNeoDesert);
    QCOMPARE(b.ColorFace(), rgb(0xFFECC6));
    QCOMPARE(b.OverColorGrad(), clWhite); // a button built in code fades to white
    b.setColorScheme(csNeoSky);
    QCOMPARE(b.OverColorGrad(), rgb(0x46A3FF));
    QCOMPARE(b.ColorScheme(), csNeoSky);
    // Changing a single colour turns the scheme into csCustom but leaves the other colours of
    // csNeoSky in place, as the next checks show.
    b.setDownColorFace(Qt::red);
    QCOMPARE(b.ColorScheme(), csCustom);
    QCOMPARE(b.ColorFace(), rgb(0xDDEEFF));
    QCOMPARE(b.DisabledColorText(), rgb(0x808080));
    b.setColorScheme(csSilver);
    QVERIFY(!b.Gradient());
    QCOMPARE(b.ColorGrad(), rgb(0x6CB6FF)); // kept from the previous scheme
    QCOMPARE(b.ColorFocusRect(), rgb(0x8A8A8A));
}

namespace
{
// A parent that paints a pattern of its own, which no palette colour stands for.
class Striped : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Paints every second row in its own green: row 10 gets 40, row 12 gets 48. The values
        // would repeat after 64 rows, more than the 60 of the parent used below, so a flat fill by
        // the button cannot go unnoticed.
        for (int y = 0; y < height(); y += 2)
            p.fillRect(0, y, width(), 1, QColor(40, 4 * y % 256, 90));
    }
};
} // namespace

// A button without a face leaves what lies under it as it is, the parent's own painting and a
// sibling below alike: only its caption and outline are its own.
void TestLookButtons::facelessButtonShowsWhatLiesUnder()
{
    Striped parent;
    parent.resize(160, 60);
    // Created before the button, so it is lower in the stacking order. It spans x 50 to 69, inside
    // the button's 10 to 109, which puts both stripes and sibling under the button.
    auto *below = new QWidget(&parent);
    below->setGeometry(50, 0, 20, 60);
    below->setAutoFillBackground(true);
    QPalette pal = below->palette();
    pal.setColor(QPalette::Window, QColor(200, 30, 30));
    below->setPalette(pal);
    // The empty caption leaves no text that could differ between the two images.
    auto *b = new TqoButton(QString(), &parent);
    b->setGeometry(10, 10, 100, 30);
    b->setColorScheme(csTransparentSky);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const QImage shown = parent.grab().toImage();
    b->hide();
    const QImage bare = parent.grab().toImage();
    // The outline is left out: the scheme draws none at rest, its corners aside.
    const QString covered = FirstDifference(shown, bare, QRect(12, 12, 96, 26));
    // The compared area is the button's rectangle less two pixels on each side: x 12 to 107 and y
    // 12 to 37. An empty string stands for no difference, otherwise the text goes into the failure
    // message.
    QVERIFY2(covered.isEmpty(), qPrintable(QStringLiteral("covered by the button at ") + covered));
}

void TestLookButtons::transparentSky()
{
    QWidget parent;
    parent.resize(120, 60);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 10));
    parent.setPalette(pal);
    auto *b = new TqoButton(QString(), &parent);
    b->setGeometry(10, 10, 75, 25);
    b->setColorScheme(csTransparentSky);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(pixel(b, 0, 12), QColor(10, 200, 10)); // no outline, the parent shows
    // The first point is local to the button; the other two add its position (10, 10), giving (15,
    // 15). Sending the event directly makes the hover independent of the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(b, &enter);
    QCOMPARE(b->State(), bsActive);
    QCOMPARE(pixel(b, 0, 12), rgb(0x0059B3));
}

void TestLookButtons::disabledLook()
{
    QWidget parent;
    auto *b = new TqoButton(QStringLiteral("Test"), &parent);
    b->setGeometry(0, 0, 75, 25);
    b->setColorScheme(csNeoRose);
    // Three unequal channels make the way of graying visible: the plain average is (200 + 100 +
    // 30) / 3 = 110, whereas a luminance weighting would give another value.
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(QColor(200, 100, 30));
    b->setPicture(pic);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    leave(b);
    b->setEnabled(false);
    const QImage unfocused = b->grab().toImage();
    // Qt gives no focus to a disabled widget, so the second image has to equal the first.
    b->setFocus();
    const QImage img = b->grab().toImage();
    QCOMPARE(img, unfocused);                                             // no focus rectangle
    QCOMPARE(img.pixelColor(0, 12), rgb(0x808080));                       // disabled border
    QCOMPARE(img.pixelColor(5, (25 - 8) / 2 + 1), QColor(110, 110, 110)); // grayed picture
}

void TestLookButtons::focusRectangle()
{
    QWidget parent;
    auto *b = new TqoButton(QString(), &parent);
    b->setGeometry(0, 0, 75, 25);
    parent.show();
    parent.activateWindow();
    // hasFocus() is true only in the active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    leave(b);
    b->setFocus();
    QVERIFY(b->hasFocus());
    QCOMPARE(pixel(b, 10, 3), rgb(0xFF8040));
    // Without a normal border: no focus rectangle, and an outline of none takes the focus
    // colour.
    b->setColorBorder(clNone);
    // With both borders set to none, the focus colour leaves the inner rectangle at row 3 and
    // appears on the outline at row 0.
    b->setOverColorBorder(clNone);
    QVERIFY(pixel(b, 10, 3) != rgb(0xFF8040));
    QCOMPARE(pixel(b, 10, 0), rgb(0xFF8040));
}

void TestLookButtons::dropDownGeometry()
{
    QWidget parent;
    auto *b = new TqoButton(QString(), &parent);
    b->setGeometry(0, 0, 75, 25);
    b->setColorScheme(csNeoSilver);
    b->setDropDownButton(true);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    leave(b);
    const QImage img = b->grab().toImage();
    const QColor border = rgb(0x626262);
    // The button is 75 wide, so column 74 is its right border and the drop-down part runs from 60
    // to 74. Column 61 must differ, or the dividing line would be two pixels thick.
    QCOMPARE(img.pixelColor(60, 12), border); // the two parts share one line
    QCOMPARE(img.pixelColor(74, 12), border);
    QVERIFY(img.pixelColor(61, 12) != border);
    // The row is (25 - 4) / 2 = 10. Columns 64 and 70 lie equally far from 67, the middle of the
    // drop-down part.
    QCOMPARE(img.pixelColor(64, (25 - 4) / 2), QColor(Qt::black)); // arrow in the text colour
    QCOMPARE(img.pixelColor(70, (25 - 4) / 2), QColor(Qt::black));

    // A press on the drop-down part without a menu is an ordinary press.
    QSignalSpy clicked(b, &TqoButton::clicked);
    QTest::mouseMove(b, QPoint(68, 12));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(68, 12));
    QCOMPARE(clicked.count(), 1);
}

void TestLookButtons::mouseStates()
{
    QWidget parent;
    parent.resize(200, 100);
    auto *b = new TqoButton(QStringLiteral("Valider"), &parent);
    b->setGeometry(10, 10, 75, 25);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(b, &TqoButton::clicked);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(b->State(), bsDown);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(b->State(), bsActive);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
    // The point is local to the button and lies outside its 75 by 25 area, so the press is
    // abandoned: the count stays at 1 and the hover look goes too.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(120, 60));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(b->State(), bsInactive);
}

void TestLookButtons::speedButtonTakesNoFocus()
{
    QWidget parent;
    auto *edit = new QLineEdit(&parent);
    auto *b = new TqoSpeedButton(QStringLiteral("&Nouveau"), &parent);
    b->setGeometry(0, 30, 75, 25);
    parent.show();
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    edit->setFocus();
    QSignalSpy clicked(b, &TqoSpeedButton::clicked);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(edit->hasFocus());
    // The key goes to the edit, yet the mnemonic of "&Nouveau" clicks the button. Once the button
    // is disabled the same key must leave the count at 2.
    QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(clicked.count(), 2);
    b->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(clicked.count(), 2);
}

// A value equal to neither setting, such as 2 or null, shows as unchecked, so the click writes the
// checked value. Text "1" counts as equal to the number 1 and is therefore shown checked, and the
// click writes 0.
void TestLookButtons::checkBoxField_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("valueChecked");
    QTest::addColumn<int>("valueUnchecked");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QVariant>("written");
    QTest::newRow("2 with checked 1") << QVariant(2) << 1 << 0 << false << QVariant(1);
    QTest::newRow("null") << QVariant() << 1 << 0 << false << QVariant(1);
    QTest::newRow("checked 1 unchecks") << QVariant(1) << 1 << 0 << true << QVariant(0);
    QTest::newRow("-1 and 1, value 0") << QVariant(0) << -1 << 1 << false << QVariant(-1);
    QTest::newRow("numeric text") << QVariant(QStringLiteral("1")) << 1 << 0 << true << QVariant(0);
}

void TestLookButtons::checkBoxField()
{
    QFETCH(QVariant, value);
    QFETCH(int, valueChecked);
    QFETCH(int, valueUnchecked);
    QFETCH(bool, shown);
    QFETCH(QVariant, written);
    // The field and the flag are declared before the box because the link's lambdas hold
    // references to them; they are thus destroyed after it.
    QVariant field = value;
    bool editing = false;
    TGMCheckBox box(QStringLiteral("Actif"));
    box.setValueChecked(valueChecked);
    box.setValueUnchecked(valueUnchecked);
    box.setDataField(QStringLiteral("ACTIF"));
    TGMCheckBox::FieldLink link;
    link.value = [&] { return field; };
    link.setValue = [&](const QVariant &v) { field = v; };
    link.edit = [&] { editing = true; };
    box.setFieldLink(link);
    QCOMPARE(box.Checked(), shown);
    // Attached after the link is set, so that only the change made by the click is counted.
    QSignalSpy changed(&box, &TGMCheckBox::checkedChanged);
    box.Click();
    QVERIFY(editing);
    // Compared as integers, so the type in which the box writes its value does not matter.
    QCOMPARE(field.toInt(), written.toInt());
    QCOMPARE(box.Checked(), !shown);
    QCOMPARE(changed.count(), 1);
}

void TestLookButtons::checkBoxStates()
{
    QWidget parent;
    parent.resize(200, 60);
    auto *box = new TGMCheckBox(QStringLiteral("Remise client"), &parent);
    box->setGeometry(5, 5, 150, 10);
    QCOMPARE(box->height(), 14); // never lower than its box
    box->setDynamicCaption(true);
    box->setDisPlayValueUnChecked(QStringLiteral("Sans remise"));
    parent.show();
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    box->setFocus();

    QSignalSpy clicked(box, &TGMCheckBox::clicked);
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(box->Checked());
    QCOMPARE(box->Value(), 1);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!box->Checked());

    // An inactive box ignores both Space and the mouse, so the click count stays at the 2 reached
    // above.
    box->setActive(false);
    QTest::keyClick(box, Qt::Key_Space);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!box->Checked());
    QCOMPARE(clicked.count(), 2);

    QSignalSpy changed(box, &TGMCheckBox::checkedChanged);
    // The state can still be set from code while the box is inactive. Going from unchecked to
    // grayed leaves Checked() false, so checkedChanged must not be emitted.
    box->setState(cbGrayed);
    QVERIFY(!box->Checked());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(box->grab().toImage().pixelColor(2, 3), QColor(0xC0, 0xC0, 0xC0));
}

void TestLookButtons::titleButton()
{
    QWidget parent;
    parent.resize(200, 60);
    auto *t = new TTitleButton(&parent);
    t->setCaption(QStringLiteral("Mot de passe"));
    t->setGeometry(0, 0, 120, 25);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(t, &TTitleButton::clicked);
    QTest::mousePress(t, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(t->State(), bsDown);
    QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(0, 10));
    QCOMPARE(t->State(), bsDown); // released on its edge: keeps its pressed look
    QCOMPARE(clicked.count(), 0);
    // The button is still in its pressed look from the previous release, and a full press and
    // release inside it must bring it back to bsActive with one click.
    QTest::mousePress(t, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(t->State(), bsActive);
    QCOMPARE(clicked.count(), 1);

    t->setTextDisabledColor(Qt::red);
    t->setEnabled(false);
    const QImage img = t->grab().toImage();
    // Glyph positions depend on the font, so the whole image is searched for one pixel close to
    // the disabled text colour. Pixels half blended with a light background fail the green limit:
    // red over white gives about 127, above 80.
    bool red = false;
    for (int x = 0; x < img.width() && !red; ++x)
        for (int y = 0; y < img.height() && !red; ++y)
            red = img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 80;
    QVERIFY(red);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file rather than a header.
QTEST_MAIN(TestLookButtons)
#include "tst_lookButtons.moc"
