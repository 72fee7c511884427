// The colour drop-down button: palette, choices and the custom colours kept in the registry.
#include "components/ColorPicker.h"
#include "components/qoTypes.h"
#include "platform/Registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Drives the colour button through its drop-down dialog and checks which colour becomes active,
// what the swatches show and what reaches the registry. Each test builds its own button, gets the
// dialog from DropDown, then clicks swatches or sends keys to it. The custom colours are static in
// TColorBtn, so they outlive a button, while init gives each test a new registry file.
class TestLookColor : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    // QtTest runs this before each test function; the random number in the name keeps a test from
    // reading values that an earlier one stored.
    void init()
    {
        Registry::setFileName(
            dir.filePath(QStringLiteral("reg%1.ini").arg(QRandomGenerator::global()->generate())));
    }
    void firstUseWritesWhiteColours();
    void unreadableValueGivesWhite();
    void enterBeforeAnyClickChoosesBlack();
    void targetColourPressesItsSwatch();
    void automaticButton();
    void editCustomColour();
    void arrowWidth();
};

void TestLookColor::firstUseWritesWhiteColours()
{
    TColorBtn btn;
    btn.setRegKey(QString());
    QCOMPARE(btn.RegKey(), QStringLiteral("Tarvisk"));
    QSignalSpy clicked(&btn, &TColorBtn::clicked);
    TColPickDlg *dlg = btn.DropDown();
    for (TColBtn *b : dlg->ColPick->CustColBtns)
        QCOMPARE(b->Color(), QColor(Qt::white));
    dlg->ColPick->ColBtns[18]->click(); // red
    QCOMPARE(btn.ActiveColor(), QColor(Qt::red));
    QCOMPARE(btn.TargetColor(), QColor(Qt::red));
    QCOMPARE(clicked.count(), 1);
    Registry reg;
    QVERIFY(reg.OpenKey(QStringLiteral("SoftWare\\Tarvisk"), false));
    for (char c = 'A'; c <= 'P'; ++c)
        QCOMPARE(reg.ReadString(QStringLiteral("Color") + QLatin1Char(c)), QStringLiteral("FFFFFF"));
}

void TestLookColor::unreadableValueGivesWhite()
{
    Registry::writeValue(QStringLiteral("SoftWare\\qolma"), QStringLiteral("ColorA"),
                         QStringLiteral("0000FF"));
    Registry::writeValue(QStringLiteral("SoftWare\\qolma"), QStringLiteral("ColorC"),
                         QStringLiteral("pas du hexa"));
    // The letter gives the index: ColorA fills entry 0 and ColorC entry 2.
    TColorBtn::ReadCustomColors(QStringLiteral("qolma"));
    QCOMPARE(TColorBtn::CustomColors[0], QColor(Qt::red)); // stored as $00BBGGRR
    QCOMPARE(TColorBtn::CustomColors[2], QColor(Qt::white));
}

void TestLookColor::enterBeforeAnyClickChoosesBlack()
{
    TColorBtn btn;
    btn.setActiveColor(Qt::blue);
    TColPickDlg *dlg = btn.DropDown();
    // Return takes the dialog's own choice, black until a swatch is clicked, and not the button's
    // blue.
    QTest::keyClick(dlg, Qt::Key_Return);
    QCOMPARE(btn.ActiveColor(), QColor(Qt::black));
}

void TestLookColor::targetColourPressesItsSwatch()
{
    TColorBtn btn;
    btn.setTargetColor(fromTColor(0x00808080));
    TColPickDlg *dlg = btn.DropDown();
    QVERIFY(dlg->ColPick->ColBtns[1]->isChecked());
    QTest::keyClick(dlg, Qt::Key_Escape);

    // This colour matches no palette swatch, so OtherColBtn takes it and is pressed instead.
    const QColor odd(12, 34, 56);
    btn.setTargetColor(odd);
    dlg = btn.DropDown();
    QVERIFY(dlg->ColPick->OtherColBtn->isChecked());
    QCOMPARE(dlg->ColPick->OtherColBtn->Color(), odd);
    QTest::keyClick(dlg, Qt::Key_Escape);
    QCOMPARE(btn.ActiveColor(), QColor(Qt::black)); // Escape chooses nothing
}

void TestLookColor::automaticButton()
{
    TColorBtn btn;
    btn.setAutomaticColor(Qt::darkGreen);
    TColPickDlg *dlg = btn.DropDown();
    dlg->ColPick->AutoBtn->click();
    QVERIFY(btn.AutoClicked());
    QCOMPARE(btn.ActiveColor(), QColor(Qt::darkGreen));

    btn.setIsAutomatic(false);
    dlg = btn.DropDown();
    // Without the automatic button the picker loses 22 pixels of height and the swatches move up
    // by as much, from 30 to 8.
    QCOMPARE(dlg->ColPick->height(), 210 - 22);
    QCOMPARE(dlg->ColPick->ColBtns[0]->y(), 30 - 22);
    QTest::keyClick(dlg, Qt::Key_Escape);
}

void TestLookColor::editCustomColour()
{
    // The dialog function is static, shared by the pickers, so the previous one is kept and put
    // back at the end.
    auto saved = TColorPicker::ColorDialog;
    TColorPicker::ColorDialog = [](QColor &c, QWidget *) {
        c = QColor(1, 2, 3);
        return true;
    };
    TColorBtn btn;
    btn.setRegKey(QStringLiteral("Essai"));
    TColPickDlg *dlg = btn.DropDown();
    emit dlg->ColPick->CustColBtns[3]->rightPressed();
    QCOMPARE(dlg->ColPick->CustColBtns[3]->Color(), QColor(1, 2, 3));
    QCOMPARE(btn.ActiveColor(), QColor(Qt::black)); // editing chooses nothing yet
    dlg->ColPick->CustColBtns[3]->click();
    QCOMPARE(btn.ActiveColor(), QColor(1, 2, 3));
    // Swatch 3 answers to the fourth letter, D, and red 1, green 2, blue 3 are stored blue first:
    // 030201.
    QCOMPARE(Registry::readValue(QStringLiteral("SoftWare\\Essai"), QStringLiteral("ColorD")),
             QStringLiteral("030201"));
    TColorPicker::ColorDialog = saved;
}

void TestLookColor::arrowWidth()
{
    TColorBtn btn;
    btn.setDDArrowWidth(3);
    QCOMPARE(btn.DDArrowWidth(), 7);
    QCOMPARE(btn.width(), btn.height() + 7);
    // The width follows from the height and the arrow: the 200 asked for becomes 22 + 7 = 29.
    btn.resize(200, 22);
    QCOMPARE(btn.width(), 22 + 7);
}

QTEST_MAIN(TestLookColor)
#include "tst_lookColor.moc"
