#include "tests/support/Operator.h"

#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/TMF.h"

#include <QImage>
#include <QMap>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

// The main window's own controls as the operator sees and works them: the ribbon's buttons
// (those a user may not use stay readable, greyed), ...
class TestCoreWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void disabledRibbonButtonsShowTheirCaption();
};

namespace
{

// The pixels of a button's caption band (below its icon) that stand out from the button's
// own background: none when the caption is drawn in the background's colour or not at all.
int CaptionPixels(QToolButton *Button)
{
    const QImage picture = Button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int top = Button->iconSize().height() + 4;
    const QRgb background = picture.pixel(1, picture.height() - 2);
    int shown = 0;
    for (int y = top; y < picture.height() - 1; ++y)
        for (int x = 1; x < picture.width() - 1; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAbs(qGray(p) - qGray(background)) > 40)
                ++shown;
        }
    return shown;
}

} // namespace

void TestCoreWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

// Every page of the ribbon shown by its tab: the caption pixels of each button shown, by its
// caption, and whether it was enabled.
static QMap<QString, QPair<int, bool>> RibbonCaptions()
{
    QMap<QString, QPair<int, bool>> seen;
    Ribbon *ribbon = Operator::MainWindow()->MainTab;
    for (int page = 0; page < ribbon->count(); ++page) {
        if (!ribbon->isTabVisible(page))
            continue;
        Operator::Click(ribbon->tabBar(), ribbon->tabBar()->tabRect(page).center());
        Operator::Settle(50);
        Operator::Shot(QStringLiteral("ribbon-page-%1").arg(page));
        for (QToolButton *b : ribbon->currentWidget()->findChildren<QToolButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                seen.insert(b->text(), {CaptionPixels(b), b->isEnabled()});
    }
    return seen;
}

// Signed in as a waiter, the buttons of the rights he lacks are disabled, and still show their
// caption about as clearly as the administrator sees it.
void TestCoreWindows::disabledRibbonButtonsShowTheirCaption()
{
    const QMap<QString, QPair<int, bool>> administrator = RibbonCaptions();
    QVERIFY(!administrator.isEmpty());
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    const QMap<QString, QPair<int, bool>> waiter = RibbonCaptions();
    int greyed = 0;
    for (auto it = waiter.cbegin(); it != waiter.cend(); ++it) {
        if (it->second || !administrator.value(it.key()).second)
            continue;
        ++greyed;
        const int readable = administrator.value(it.key()).first;
        QVERIFY2(readable > 20, qPrintable(it.key()));
        QVERIFY2(it->first > readable / 3,
                 qPrintable(QStringLiteral("%1: %2 pixels, %3 enabled").arg(it.key()).arg(it->first).arg(readable)));
    }
    QVERIFY(greyed > 0);
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
}

OPERATOR_TEST_MAIN(TestCoreWindows)
#include "tst_core_windows.moc"
