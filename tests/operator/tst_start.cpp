#include "core/mainwindow/TMF.h"
#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/Ribbon.h"
#include "core/dialogs/UserPassWord.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>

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
    void passwordDialogNamesWhosePassword_data();
    void passwordDialogNamesWhosePassword();
    void escapeOnSignInLeavesTheFolderClosed();
    void folderThatDoesNotOpenIsToldOnce();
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

void TestStart::passwordDialogNamesWhosePassword_data()
{
    QTest::addColumn<QString>("user"); // signed in as
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("caption");
    QTest::newRow("a user's own, from the home screen") << "Lucas (serveur)"
                                                        << "LUCAS"
                                                        << "home"
                                                        << "Mot de passe utilisateur, trice";
    QTest::newRow("the administrator's own, from the home screen") << "Administrateur"
                                                                   << ""
                                                                   << "home"
                                                                   << "Mot de passe utilisateur, trice";
    QTest::newRow("a user's, set by the administrator in the users window") << "Administrateur"
                                                                            << ""
                                                                            << "users"
                                                                            << "Mot de passe administrateur";
}

// The password dialog says whose password its first edit asks: the user's own when he changes his
// own, the administrator's when the administrator changes another user's.
void TestStart::passwordDialogNamesWhosePassword()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, road);
    QFETCH(QString, caption);
    QVERIFY(Operator::ChangeUser(user, password));
    Operator::ClearMessages();
    QString shown;
    bool asked = false;
    Operator::OnDialog([&](QWidget *Dialog) {
        auto *label = Dialog->findChild<QLabel *>(QStringLiteral("_UserLabel"));
        if (!label)
            return false;
        asked = true;
        shown = label->text();
        return Operator::ClickButton(QStringLiteral("Annuler"), Dialog);
    });
    if (road == QLatin1String("home")) {
        QVERIFY(Operator::Home(QStringLiteral("Mot de passe")));
    } else {
        QVERIFY(Operator::Home(QStringLiteral("Utilisateurs")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TUsersF")));
        QWidget *users = Operator::ActiveWindow();
        QVERIFY(Operator::ClickRow(users->findChild<TProGrid *>(QStringLiteral("GCommerciaux")),
                                   QStringLiteral("CODE"), 2));
        // The password page never shows: its tab hands over to the password dialog.
        auto *pages = users->findChild<QTabWidget *>(QStringLiteral("Pages"));
        QVERIFY(pages && pages->tabText(0) == QStringLiteral("Mot de passe"));
        Operator::Click(pages->tabBar(), pages->tabBar()->tabRect(0).center());
    }
    QVERIFY(Operator::WaitFor([&] { return asked; }, 5000));
    QCOMPARE(shown, caption);
    QCOMPARE(Operator::Messages(), QStringList());
    if (road != QLatin1String("home")) {
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(100);
    }
}

// Escape on the sign-in that "Changer d'utilisateur" brought up, its list closed: the sign-in
// closes with the folder, nobody signed in, the program still on its home screen.
void TestStart::escapeOnSignInLeavesTheFolderClosed()
{
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    bool escaped = false;
    Operator::OnDialog([&escaped](QWidget *d) {
        auto *dialog = qobject_cast<TUserPassWordF *>(d);
        if (!dialog)
            return false;
        Operator::Click(dialog->eUser);
        Operator::Settle(100);
        Operator::Key(Qt::Key_Escape); // the list
        Operator::Settle(100);
        if (!dialog->isVisible())
            return true;
        Operator::Key(Qt::Key_Escape); // the sign-in
        escaped = true;
        return true;
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Changer d'utilisateur")));
    QVERIFY(Operator::WaitFor([&escaped] { return escaped && !DataSetsOpen; }, 10000));
    QCOMPARE(UserCode, 0);
    QVERIFY(Operator::MainWindow()->isVisible());
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TMenuFrame"));
    QVERIFY(Operator::Button(QStringLiteral("Ouvrir un dossier")));
}

// A favourite whose folder is gone, chosen from "Ouvrir un dossier": the operator reads once,
// in French, why it did not open, and nobody is signed in; the home screen stays.
void TestStart::folderThatDoesNotOpenIsToldOnce()
{
    QTemporaryDir gone;
    QVERIFY(gone.isValid());
    const QString favourite = QStringLiteral("Software/ZQ/QVK/ShortCuts/Parti");
    Registry::writeValue(favourite, QStringLiteral("Pth"), gone.path() + QLatin1Char('/'));
    Registry::writeValue(favourite, QStringLiteral("Dossier"), QStringLiteral("ABSENT"));
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Ouvrir un dossier")));
    QVERIFY(Operator::PickMenuItem(QStringLiteral("Parti")));
    QVERIFY(Operator::WaitFor([] { return !Operator::Messages().isEmpty(); }, 10000));
    Operator::Settle(200);
    const QStringList told = Operator::Messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("Le fichier de ce dossier est introuvable")),
             qPrintable(told.first()));
    QVERIFY(!DataSetsOpen);
    QCOMPARE(UserCode, 0);
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TMenuFrame"));
}

OPERATOR_TEST_MAIN(TestStart)
#include "tst_start.moc"
