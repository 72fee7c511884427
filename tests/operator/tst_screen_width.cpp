#include "GestureSteps.h"

#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/TMF.h"

#include <QTabBar>
#include <QToolButton>
#include <QtTest>

// Every window the ribbon opens fits a laptop's screen, 1366 pixels wide: a window wider than
// that widens the main window past the screen's edge for the rest of the session, and with it
// the tab's close button, "Précédent", the home screen's user buttons and "Quitter".
class TestScreenWidth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
};

namespace
{

constexpr int ScreenWidth = 1366;

QString plain(QString Text)
{
    return Text.remove(u'&').replace(u'\n', u' ').simplified();
}

} // namespace

void TestScreenWidth::initTestCase()
{
    // Every module on: each window shows all it can.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 862)")));
    QVERIFY(Operator::SignIn());
    Operator::MainWindowActive();
    QVERIFY2(Operator::MainWindow()->minimumSizeHint().width() <= ScreenWidth, "the home screen");
}

void TestScreenWidth::windowFitsTheScreen_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    ::Ribbon *ribbon = Operator::MainWindow()->MainTab;
    for (int i = 0; i < ribbon->count(); ++i) {
        if (!ribbon->isTabVisible(i))
            continue;
        const QString page = plain(ribbon->tabText(i));
        for (QToolButton *b : ribbon->widget(i)->findChildren<QToolButton *>())
            if (b->isEnabled() && !b->isHidden() && !plain(b->text()).isEmpty())
                QTest::addRow("%s: %s", qPrintable(page), qPrintable(plain(b->text())))
                    << page << plain(b->text());
    }
}

void TestScreenWidth::windowFitsTheScreen()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    GestureSteps::CloseWindows();
    QVERIFY(Operator::Ribbon(page, button));
    Operator::Settle(200);
    const QString opened = Operator::ActiveClass();
    const int width = Operator::MainWindow()->minimumSizeHint().width();
    GestureSteps::CloseWindows();
    QVERIFY2(width <= ScreenWidth, qPrintable(QStringLiteral("%1 needs %2 pixels").arg(opened).arg(width)));
}

OPERATOR_TEST_MAIN(TestScreenWidth)
#include "tst_screen_width.moc"
