// What the program takes from the desktop, as a French operator sees it: Qt's own texts
// (context menus, file dialogs) in French, numbers and dates in the French way, and the
// help page shown even where no browser is installed.

#include "core/datamodule/FrenchLocale.h"
#include "core/mainwindow/HelpWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// Checks what Qt itself shows once InstallFrench() has run: menu and dialog texts, number and date
// formats, and the window that displays a help page. The installation is made once, in
// initTestCase(), and the other tests depend on it because they set neither translator nor locale
// themselves. Texts are compared without their accelerator mark.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editMenuInFrench();
    void saveDialogInFrench();
    void fileTypesInFrench();
    void numbersAndDatesInFrench();
    void helpPageWithoutABrowser();
};

// Qt Test runs this once before the others and skips them all if it fails, so missing translations
// are reported once and not as a series of wrong texts.
void TestDesktop::initTestCase()
{
    // Debian's qt6-translations-l10n, installed by the set-up commands.
    QVERIFY2(InstallFrench(), "Qt's French translations are not installed");
}

void TestDesktop::editMenuInFrench()
{
    QLineEdit edit(QStringLiteral("Café"));
    // The caller owns the menu that createStandardContextMenu() returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // An action's text can carry an accelerator mark and, after a tab, its shortcut. Both are cut
    // off, so that "&Undo" with its keys compares as "Undo".
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    for (const char *english : {"Undo", "Cut", "Paste", "Select All"})
        QVERIFY2(!texts.contains(QLatin1String(english)), english);
    for (const char *french : {"Annuler", "Couper", "Copier", "Coller"})
        QVERIFY2(texts.contains(QString::fromUtf8(french)), qPrintable(texts.join(QLatin1Char('|'))));
}

void TestDesktop::saveDialogInFrench()
{
    QFileDialog dlg(nullptr, QString(), QDir::tempPath(), QStringLiteral("VORNA (*.QVK)"));
    // The desktop's native dialog would have no Qt button box to search, so Qt's own dialog is
    // required.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // In save mode the accepting button is the one that reads "Enregistrer".
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    auto *box = dlg.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QStringList captions;
    for (QAbstractButton *b : box->buttons())
        captions << b->text().remove(QLatin1Char('&'));
    QVERIFY2(captions.contains(QStringLiteral("Enregistrer")), qPrintable(captions.join(QLatin1Char('|'))));
    QVERIFY2(captions.contains(QStringLiteral("Annuler")), qPrintable(captions.join(QLatin1Char('|'))));
}

// The file dialog's "Type" column names a folder in French (Qt's catalogue has no entry for it).
void TestDesktop::fileTypesInFrench()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain Qt icon provider is asked, so the French word has to come from what InstallFrench()
    // set up.
    QFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(dir.path())), QStringLiteral("Dossier"));
}

void TestDesktop::numbersAndDatesInFrench()
{
    // A QLocale built without arguments takes the default locale of the process, which is the one
    // under test.
    const QLocale l;
    QCOMPARE(l.toString(14.2, 'f', 1), QStringLiteral("14,2"));
    QCOMPARE(l.toString(QDate(2026, 12, 12), QLocale::ShortFormat), QStringLiteral("12/12/2026"));
    QCOMPARE(l.toString(QDate(2026, 12, 12), QStringLiteral("d MMM yyyy")), QStringLiteral("12 déc. 2026"));
}

void TestDesktop::helpPageWithoutABrowser()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("i.html"));
    QFile f(page);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>Premiers pas</title></head><body><h1>Nouveau dossier</h1></body></html>");
    // Closed before it is shown, so that the whole page is on the disk when the window reads it.
    f.close();

    // Replaces the check for a browser, so the result does not depend on the machine that runs the
    // test.
    DesktopHasPageViewer = [] { return false; };
    QWidget *window = ShowHelpPage(page, nullptr);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The window's title comes from the page's title element, not from the file name.
    QCOMPARE(window->windowTitle(), QStringLiteral("Premiers pas"));
    auto *text = window->findChild<QTextBrowser *>();
    QVERIFY(text);
    QVERIFY(text->toPlainText().contains(QStringLiteral("Nouveau dossier")));
    // Its own close button, in French.
    auto *close = window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close);
    QCOMPARE(close->text().remove(QLatin1Char('&')), QStringLiteral("Fermer"));
    // Becomes null when the window is deleted. Closing must therefore free the window, not just
    // hide it.
    QPointer<QWidget> gone(window);
    QTest::mouseClick(close, Qt::LeftButton);
    // Waits in the event loop, since the deletion may happen after the click has returned.
    QTRY_VERIFY(gone.isNull());
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
