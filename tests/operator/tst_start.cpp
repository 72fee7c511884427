#include "core/mainwindow/TMF.h"
#include "tests/support/Operator.h"

#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/UserPassWord.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The program started as its operator starts it: signed in on the demo folder, the windows
// of the day opened through the ribbon with no message.
class TestStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsOpenWithoutMessage_data();
    void windowsOpenWithoutMessage();
    void everyRibbonButtonOpensWithoutError();
    void fileDatesInFrench();
    void userListAfterChangeOfUser();
};

void TestStart::initTestCase()
{
    QVERIFY(Operator::SignIn());
}

void TestStart::windowsOpenWithoutMessage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("clients (fichiers)") << "Fichiers"
                                        << "Clients"
                                        << "TClientsF";
    QTest::newRow("clients (ventes)") << "Documents de vente"
                                      << "Clients"
                                      << "TClientsF";
    QTest::newRow("fournisseurs") << "Fichiers"
                                  << "Fournisseurs"
                                  << "TFournisseursF";
    QTest::newRow("produits") << "Fichiers"
                              << "Produits"
                              << "TProductsF";
}

void TestStart::windowsOpenWithoutMessage()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, window);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY2(Operator::WaitForWindow(window), qPrintable(Operator::ActiveClass()));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
}

// Every command of the ribbon, clicked as the administrator: what it opens comes up with no
// error message, the navigator bar drives it, and Ctrl+F6 closes it again.
void TestStart::everyRibbonButtonOpensWithoutError()
{
    TMF *mf = Operator::MainWindow();
    QStringList faults;
    for (int p = 0; p < mf->MainTab->count(); ++p) {
        if (!mf->MainTab->isTabVisible(p) ||
            mf->MainTab->widget(p)->objectName() == QLatin1String("TestPage"))
            continue;
        const QString page = mf->MainTab->tabText(p).simplified();
        for (QToolButton *b : mf->MainTab->widget(p)->findChildren<QToolButton *>()) {
            if (b->property("Command").toString().isEmpty() || !b->isVisibleTo(mf->MainTab->widget(p)) ||
                !b->isEnabled())
                continue;
            const QString caption = b->text().simplified();
            Operator::ClearMessages();
            if (!Operator::Ribbon(page, caption)) {
                faults << page + QStringLiteral(" / ") + caption + QStringLiteral(": not clickable");
                continue;
            }
            Operator::Settle(150);
            // A command that opens a dialog of its own is answered by closing it.
            for (const QString &m : Operator::Messages())
                faults << page + QStringLiteral(" / ") + caption + QStringLiteral(": ") + m;
            if (QWidget *w = Operator::ActiveWindow()) {
                // The bar drives the window on screen, or nothing.
                if (mf->BarNavigator() != AsNavigatorLink(FormNavigator(w)))
                    faults << page + QStringLiteral(" / ") + caption +
                                  QStringLiteral(": the bar drives another window");
                Operator::Key(Qt::Key_F6, Qt::ControlModifier);
                Operator::Settle(50);
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The file dialogs list a file's date as the program writes dates, in French ("13/12/2026"),
// whatever the machine's locale; they follow the system's locale, which the program reads as
// French for its dates.
void TestStart::fileDatesInFrench()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Etat.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 5));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    // The model the file dialogs list files with.
    QFileSystemModel files;
    files.setRootPath(dir.path());
    QModelIndex index;
    QVERIFY(Operator::WaitFor([&] {
        index = files.index(file.fileName());
        return index.isValid() && !files.data(index.siblingAtColumn(3)).toString().isEmpty();
    }));
    const QString shown = files.data(index.siblingAtColumn(3)).toString();
    QCOMPARE(shown, QLocale(QLocale::French, QLocale::France).toString(when, QLocale::ShortFormat));
}

// "Changer d'utilisateur": the sign-in comes up in the middle of the screen, its user list
// drops under its field, and the first Escape closes the list only; the user then signs in.
void TestStart::userListAfterChangeOfUser()
{
    struct {
        QRect dialog, field, list;
        bool openAfterEscape = false;
    } seen;
    Operator::OnDialog([&seen](QWidget *d) {
        auto *dialog = qobject_cast<TUserPassWordF *>(d);
        if (!dialog)
            return false;
        seen.dialog = QRect(dialog->mapToGlobal(QPoint()), dialog->size());
        seen.field = QRect(dialog->eUser->mapToGlobal(QPoint()), dialog->eUser->size());
        Operator::Click(dialog->eUser);
        Operator::Settle(100);
        if (QWidget *list = QApplication::activePopupWidget())
            seen.list = QRect(list->mapToGlobal(QPoint()), list->size());
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(100);
        seen.openAfterEscape = dialog->isVisible() && !QApplication::activePopupWidget();
        Operator::FocusOn(dialog->ePassWord);
        Operator::Key(Qt::Key_Return); // the administrator, who has no password
        return true;
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Changer d'utilisateur")));
    QVERIFY(Operator::WaitFor([] { return DataSetsOpen && UserCode == 1; }, 30000));
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((seen.dialog.center() - middle).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(seen.dialog.x()).arg(seen.dialog.y())));
    QVERIFY(!seen.list.isEmpty());
    QVERIFY2(qAbs(seen.list.left() - seen.field.left()) <= 4 &&
                 seen.list.top() >= seen.field.top() - seen.list.height() &&
                 seen.list.top() <= seen.field.bottom() + 4,
             qPrintable(QStringLiteral("list at %1,%2, field at %3,%4")
                            .arg(seen.list.x())
                            .arg(seen.list.y())
                            .arg(seen.field.x())
                            .arg(seen.field.y())));
    QVERIFY(seen.openAfterEscape);
}

OPERATOR_TEST_MAIN(TestStart)
#include "tst_start.moc"
