/*
 * Tests the ways of choosing a database folder: typing server, path and name in TDirectAccessF,
 * browsing directories in TSimpleAccessF, and searching the disk in TOpenWithSearch, whose
 * TFindFile works in the background and reports through SearchFinish. A choice ends up in the
 * globals DbServer, DbFolder and DbName and in the registry, so the tests look at both. Choosing
 * and connecting are separate steps: ConnectChosenFolder opens what was chosen and puts the former
 * folder back if that fails. The functions behind the dialogs, for paths and file kinds, are also
 * tested alone with tables of values.
 */
#include "admin/FindFile.h"
#include "admin/FolderChoice.h"
#include "admin/TDirectAccessF.h"
#include "admin/TOpenWithSearch.h"
#include "admin/TSimpleAccessF.h"
#include "core/datamodule/Connection.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

namespace
{

// Creates the missing parent directories too, so a test can name a deep path directly. The size
// matters where the search shows or sorts by it.
void touch(const QString &path, qint64 size = 10)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// Sorted by character code, so upper case comes first: "Shop" stands before "bar" in the expected
// lists.
QStringList listTexts(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    out.sort();
    return out;
}

// Keeps the order on screen, unlike listTexts, because the sorting test compares that order. Only
// the first column is taken.
QStringList treeTexts(const QTreeWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(0);
    return out;
}

// Does nothing unless the environment variable names a folder. The window stays visible
// afterwards.
void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORNA_SCREENS");
    if (dir.isEmpty())
        return;
    w->show();
    QTest::qWait(200);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT
private slots:
    void serverEntry_data();
    void serverEntry();
    void remotePathShown_data();
    void remotePathShown();
    void fileKinds_data();
    void fileKinds();
    void directoryListing();
    void threadedSearch();
    void searchStopsOnRequest();
    void searchSortsByColumn();
    void revealUsesArgumentList();
    void failedConnectRestoresFolder();
    void sameFolderOpenStaysOpen();
    void simpleAccessKeepsServer();
};

// Three typed values, then what is expected from them. For rows that cannot be opened, the columns
// after canOpen are not compared.
void TestFolders::serverEntry_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("dbFolder");
    QTest::addColumn<QString>("dbName");

    const QString me = ComputerName();
    // The name of this computer counts as no server, so the database path gets no "host:" in
    // front. The next two rows show that case and surrounding blanks make no difference.
    QTest::newRow("this host, same case") << me << "/data/shop"
                                          << "Shop" << true << ""
                                          << "/data/shop/"
                                          << "/data/shop/Shop.QVB";
    QTest::newRow("this host, upper case") << me.toUpper() << "/data"
                                           << "Shop" << true << ""
                                           << "/data/"
                                           << "/data/Shop.QVB";
    QTest::newRow("this host, lower case, blanks") << "  " + me.toLower() + " "
                                                   << " /data/ "
                                                   << " Shop " << true << ""
                                                   << "/data/"
                                                   << "/data/Shop.QVB";
    QTest::newRow("no server") << ""
                               << "/data"
                               << "Shop" << true << ""
                               << "/data/"
                               << "/data/Shop.QVB";
    // Backslashes become slashes, and the separator already at the end is not doubled.
    QTest::newRow("windows separators") << ""
                                        << "C:\\Data\\"
                                        << "Shop" << true << ""
                                        << "C:/Data/"
                                        << "C:/Data/Shop.QVB";
    QTest::newRow("remote host") << "srv-base"
                                 << "/srv/firebird"
                                 << "Shop" << true << "srv-base"
                                 << "/srv/firebird/"
                                 << "srv-base:/srv/firebird/Shop.QVB";
    // The first colon ends the server name and the second belongs to the drive: PC1 and
    // C:/Data/Shop.QVB.
    QTest::newRow("remote windows server") << "PC1"
                                           << "C:\\Data"
                                           << "Shop" << true << "PC1"
                                           << "C:/Data/"
                                           << "PC1:C:/Data/Shop.QVB";
    QTest::newRow("empty path") << me << ""
                                << "Shop" << false << ""
                                << ""
                                << "";
    QTest::newRow("blank path") << ""
                                << "   "
                                << "Shop" << false << ""
                                << ""
                                << "";
    QTest::newRow("empty folder") << ""
                                  << "/data"
                                  << "" << false << ""
                                  << ""
                                  << "";
    QTest::newRow("blank folder") << "PC1"
                                  << "/data"
                                  << "  " << false << ""
                                  << ""
                                  << "";
}

// Checks the pure function first and then the dialog with the same input, so that a failure shows
// which of the two is wrong.
void TestFolders::serverEntry()
{
    QFETCH(QString, server);
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, canOpen);
    QFETCH(QString, serverName);
    QFETCH(QString, dbFolder);
    QFETCH(QString, dbName);
    const TServerFolderEntry e = ServerFolderFromEntry(server, path, folder, ComputerName());
    QCOMPARE(e.CanOpen, canOpen);
    if (!canOpen)
        return;
    QCOMPARE(e.ServerName, serverName);
    QCOMPARE(e.Location.server, serverName);
    QCOMPARE(e.Location.folder, dbFolder);
    QCOMPARE(e.Location.name, folder.trimmed());
    QCOMPARE(e.DBName, dbName);

    // The dialog itself: "Ouvrir" follows the edits, and what it opens is the entry's.
    FolderWorkstation ws;
    TDirectAccessF dlg;
    // Comes before the edits, because it fills the fields from the current folder and would
    // overwrite them.
    dlg.FormCreate();
    dlg.eServer->setEditText(server);
    dlg.ePath->setText(path);
    dlg.eDossier->setText(folder);
    QCOMPARE(dlg.OK->isEnabled(), canOpen);
    QCOMPARE(dlg.DBName, dbName);
    // Accepted although no database exists at these paths: the click records the choice without
    // connecting.
    dlg.OKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(DbServer, serverName);
    QCOMPARE(DbFolder, dbFolder);
    QCOMPARE(DbName, folder.trimmed());
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Server")), serverName);
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), dbFolder);
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Dossier")), folder.trimmed());
}

// With a server, the older form "//PC1/C/Data/" loses the host and its one-letter share is read as
// a drive, giving "C:/Data". The final separator is dropped as well.
void TestFolders::remotePathShown_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("older network form") << "PC1"
                                        << "//PC1/C/Data/"
                                        << "C:/Data";
    QTest::newRow("older form, backslashes") << "PC1"
                                             << "\\\\PC1\\C\\Data\\"
                                             << "C:/Data";
    QTest::newRow("server path") << "srv"
                                 << "/srv/firebird/"
                                 << "/srv/firebird";
    QTest::newRow("drive path of a server") << "PC1"
                                            << "D:/Base/"
                                            << "D:/Base";
    // Without a server the text is returned unchanged, final separator included.
    QTest::newRow("local folder as it stands") << ""
                                               << "/home/me/data/"
                                               << "/home/me/data/";
}

void TestFolders::remotePathShown()
{
    QFETCH(QString, server);
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QCOMPARE(ServerFolderPathText(server, folder), shown);
}

// The extension decides, in any case and with any path in front. The base name QVK is the
// exception: it marks the template, which must not be offered as a folder.
void TestFolders::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("database") << "Shop.QVB" << int(ffkDatabase);
    QTest::newRow("database, lower case") << "shop.qvb" << int(ffkDatabase);
    QTest::newRow("template") << "QVK.QVB" << int(ffkNone);
    QTest::newRow("template, other case") << "qvk.Qvb" << int(ffkNone);
    QTest::newRow("template in a path") << "/opt/vorna/QVK.QVB" << int(ffkNone);
    QTest::newRow("copy") << "Shop 2024-05-01- 14.03.09.QVK" << int(ffkCopy);
    QTest::newRow("link") << "Shop.qvl" << int(ffkLink);
    QTest::newRow("link, upper case") << "SHOP.QVL" << int(ffkLink);
    QTest::newRow("other") << "Shop.txt" << int(ffkNone);
    QTest::newRow("compressed template") << "QVK.IP" << int(ffkNone);
}

void TestFolders::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    InitFileKinds();
    QCOMPARE(int(FolderFileKind(name)), kind);
}

void TestFolders::directoryListing()
{
    FolderWorkstation ws;
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    touch(d + "Shop.QVB");
    touch(d + "bar.qvb");
    touch(d + "QVK.QVB");
    touch(d + "Shop 2024-05-01- 14.03.09.QVK");
    touch(d + "Link.QVL");
    touch(d + ".hidden.qvl");
    touch(d + "notes.txt");
    touch(d + "sub/Deep.QVB");
    QDir().mkpath(d + "Folder.QVB"); // a directory whose name matches a mask
    // Set before FormCreate, which opens the tree at the current folder.
    DbFolder = d;
    DbName = QStringLiteral("Shop");

    TSimpleAccessF dlg;
    dlg.FormCreate();
    QCOMPARE(dlg.ShellTree->SelectedDirectory(), d);
    QCOMPARE(listTexts(dlg.FoundDataBases), QStringList({"Shop", "bar"}));
    QCOMPARE(listTexts(dlg.FoundArchives), QStringList({"Shop 2024-05-01- 14.03.09"}));
    QCOMPARE(listTexts(dlg.FoundLinks), QStringList({".hidden", "Link"}));
    QCOMPARE(dlg.FilesPanel->tabText(0), QStringLiteral("Dossiers (2)"));
    QCOMPARE(dlg.FilesPanel->tabText(1), QStringLiteral("Sauvegardes (1)"));
    QCOMPARE(dlg.FilesPanel->tabText(2), QStringLiteral("Raccourcis (2)"));
    QVERIFY(!dlg.OK->isEnabled());

    dlg.FoundDataBases->setCurrentRow(0);
    screenshot(&dlg, QStringLiteral("folders-simpleaccess"));
    // The button follows the visible tab, in its caption as well as in being enabled.
    dlg.FilesPanel->setCurrentIndex(1);
    QCOMPARE(dlg.OK->Caption(), QStringLiteral("&Restaurer"));
    dlg.FoundArchives->setCurrentRow(0);
    QVERIFY(dlg.OK->isEnabled());
    dlg.FilesPanel->setCurrentIndex(2);
    QCOMPARE(dlg.OK->Caption(), QStringLiteral("&Connecter"));
    // The archive selected on the other tab does not count; no link is selected, so the button is
    // off.
    QVERIFY(!dlg.OK->isEnabled());

    // Another directory: the tabs start again from their plain names.
    QVERIFY(dlg.ShellTree->SelectDirectory(d + "sub"));
    QCOMPARE(listTexts(dlg.FoundDataBases), QStringList({"Deep"}));
    QCOMPARE(dlg.FilesPanel->tabText(1), QStringLiteral("Sauvegardes"));
    QCOMPARE(dlg.FilesPanel->tabText(2), QStringLiteral("Raccourcis"));
}

void TestFolders::threadedSearch()
{
    FolderWorkstation ws;
    // Sizes, dates and the elapsed time read the French way.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Puts the default locale back when the test is left, also when a failing check returns early.
    struct RestoreLocale {
        QLocale l;
        ~RestoreLocale() { QLocale::setDefault(l); }
    } restoreLocale{previous};
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    touch(d + "a/Shop.QVB", 2048);
    touch(d + "a/b/Other.qvb", 100);
    touch(d + "QVK.QVB");
    touch(d + "c/Shop 2024.QVK", 5 * 1024 * 1024);
    touch(d + "c/d/e/shop.qvl");
    touch(d + "c/readme.txt");
    QDir().mkpath(d + "Dir.QVB");
    // Following this link would find a/Shop.QVB twice and raise both the file and the folder
    // count.
    QVERIFY(QFile::link(d + "a", d + "loop")); // a linked directory is not searched twice

    TOpenWithSearch dlg;
    dlg.FormCreate();
    // The field holds a list of places to search, each closed by a semicolon.
    QVERIFY(dlg.Location->text().endsWith(QLatin1Char(';')));
    QVERIFY(!dlg.Location->text().contains(QStringLiteral("/proc")));
    dlg.Location->setText(d + ";");
    // Connected before the search starts, so the signal cannot be missed.
    QSignalSpy finished(dlg.FindFile, &TFindFile::SearchFinish);
    dlg.FindButtonClick();
    QVERIFY(dlg.FindFile->Busy());
    QVERIFY(!dlg.FindButton->isEnabled());
    QVERIFY(dlg.StopButton->isEnabled());
    QVERIFY(finished.wait(10000));
    // Only the number is compared, which leaves open which of the two databases comes first.
    QCOMPARE(treeTexts(dlg.FoundDataBases).size(), 2);
    QCOMPARE(treeTexts(dlg.FoundArchives), QStringList({"Shop 2024.QVK"}));
    QCOMPARE(treeTexts(dlg.FoundLinks), QStringList({"shop.qvl"}));
    QCOMPARE(dlg.FilesPanel->tabText(0), QStringLiteral("Dossiers (2)"));
    const QTreeWidgetItem *copy = dlg.FoundArchives->topLevelItem(0);
    QCOMPARE(copy->text(1), d + "c/");
    // 5 * 1024 * 1024 bytes are 5 units of 1024 * 1024, and the French locale writes a decimal
    // comma.
    QCOMPARE(copy->text(2), QStringLiteral("5,0 MB"));
    QCOMPARE(copy->text(3),
             QLocale().toString(QFileInfo(d + "c/Shop 2024.QVK").lastModified(), QLocale::ShortFormat));
    // Pins the pattern itself, with a four-digit year. The comparison above takes both sides from
    // the locale and would pass with another format.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                 .match(copy->text(3))
                 .hasMatch(),
             qPrintable(copy->text(3)));
    QVERIFY(dlg.FindButton->isEnabled());
    QVERIFY(!dlg.StopButton->isEnabled());
    // Folders: the root, a, a/b, c, c/d, c/d/e, Dir.QVB.
    QCOMPARE(dlg.FoundFolders, 7);
    // The four files are Shop.QVB, Other.qvb, Shop 2024.QVK and shop.qvl. The template, readme.txt
    // and the directory Dir.QVB are not counted.
    QVERIFY2(dlg.StatusBar->text().startsWith(
                 QStringLiteral("7 Répertoire(s) recherché(s) et 4 fichier(s) trouvé(s) - ")),
             qPrintable(dlg.StatusBar->text()));
    QVERIFY2(QRegularExpression(QStringLiteral(" - \\d+,\\d{3} seconde\\(s\\)$"))
                 .match(dlg.StatusBar->text())
                 .hasMatch(),
             qPrintable(dlg.StatusBar->text()));

    dlg.FoundDataBases->setCurrentItem(dlg.FoundDataBases->topLevelItem(0));
    screenshot(&dlg, QStringLiteral("folders-search"));

    // A name narrows the search.
    dlg.eFileName->setText(QStringLiteral("shop"));
    dlg.FindButtonClick();
    QVERIFY(finished.wait(10000));
    // The name matches in any case and as part of a longer one: Shop.QVB, Shop 2024.QVK and
    // shop.qvl remain, Other.qvb drops out. The count starts afresh and does not add to the first
    // search.
    QCOMPARE(dlg.FoundCount(), 3);

    // Opening a found database makes it the current folder, server emptied.
    DbServer = QStringLiteral("PC1");
    dlg.FilesPanel->setCurrentIndex(0);
    dlg.FoundDataBases->setCurrentItem(dlg.FoundDataBases->topLevelItem(0));
    QVERIFY(dlg.OK->isEnabled());
    dlg.OKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(DbFolder, d + "a/");
    QCOMPARE(DbName, QStringLiteral("Shop"));
    QCOMPARE(DbServer, QString());
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Server")), QString());
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), d + "a/");
}

void TestFolders::searchStopsOnRequest()
{
    FolderWorkstation ws;
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    // 300 branches of three directories make 900, plus the root. A folder count below 900
    // therefore shows that the search ended early.
    for (int i = 0; i < 300; ++i)
        QDir().mkpath(d + QStringLiteral("n%1/m/o").arg(i));
    TOpenWithSearch dlg;
    dlg.Location->setText(d);
    QSignalSpy finished(dlg.FindFile, &TFindFile::SearchFinish);
    dlg.FindButtonClick();
    // Stopping is a request: the status line changes at once, but the search is over only when
    // SearchFinish arrives with the final text.
    dlg.StopButtonClick();
    QCOMPARE(dlg.StatusBar->text(), QStringLiteral("Abandon de la recherche, veuillez patienter ..."));
    QVERIFY(finished.wait(10000));
    QVERIFY2(dlg.StatusBar->text().startsWith(QStringLiteral("Recherche abandonnée - ")),
             qPrintable(dlg.StatusBar->text()));
    QVERIFY(dlg.FoundFolders < 900);
}

void TestFolders::searchSortsByColumn()
{
    FolderWorkstation ws;
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    touch(d + "b/alpha.QVB", 3000);
    touch(d + "a/Beta.QVB", 20);
    touch(d + "c/gamma.QVB", 100);
    TOpenWithSearch dlg;
    dlg.Location->setText(d);
    QSignalSpy finished(dlg.FindFile, &TFindFile::SearchFinish);
    dlg.FindButtonClick();
    QVERIFY(finished.wait(10000));
    // The first click sorts upwards without regard to case; by character code Beta would stand
    // before alpha. A second click on the same column turns the order round.
    dlg.FoundDataBasesColumnClick(0);
    QCOMPARE(treeTexts(dlg.FoundDataBases), QStringList({"alpha.QVB", "Beta.QVB", "gamma.QVB"}));
    dlg.FoundDataBasesColumnClick(0);
    QCOMPARE(treeTexts(dlg.FoundDataBases), QStringList({"gamma.QVB", "Beta.QVB", "alpha.QVB"}));
    QVERIFY(dlg.Descending);
    dlg.FoundDataBasesColumnClick(1); // another column: ascending
    QVERIFY(!dlg.Descending);
    // Column 1 is the directory, so the order follows a, b, c and not the file names.
    QCOMPARE(treeTexts(dlg.FoundDataBases), QStringList({"Beta.QVB", "alpha.QVB", "gamma.QVB"}));
    // The size column sorts as text, as it always did.
    dlg.FoundDataBasesColumnClick(2);
    // By number Beta with 20 bytes would come first; as text it is gamma with 100.
    QCOMPARE(dlg.FoundDataBases->topLevelItem(0)->text(0), QStringLiteral("gamma.QVB"));
}

// Both hooks are static and capture local variables, so they are cleared right after the call and
// before the first check that could end the test.
void TestFolders::revealUsesArgumentList()
{
    QString program;
    QStringList arguments;
    QString opened;
    TRevealLauncher::Run = [&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return false; // no file manager answers: the folder is opened instead
    };
    TRevealLauncher::OpenFolder = [&](const QString &f) {
        opened = f;
        return true;
    };
    // The name is full of characters that a shell would act on; it has to travel as data inside
    // one argument.
    const QString hostile = QStringLiteral("x\"; rm -rf ~; echo ', $(id) `id`.QVB");
    RevealFile(QStringLiteral("/tmp/a b"), hostile);
    TRevealLauncher::Run = nullptr;
    TRevealLauncher::OpenFolder = nullptr;
    QCOMPARE(program, QStringLiteral("gdbus"));
    QCOMPARE(arguments.size(), 10);
    // The ninth argument is a list in text form with one quoted file address. Inside it a blank
    // becomes %20, a double quote %22 and a semicolon %3B.
    const QString list = arguments.at(8);
    QVERIFY(list.startsWith(QStringLiteral("['file:///tmp/a%20b/x%22%3B%20rm")));
    QVERIFY(list.endsWith(QStringLiteral(".QVB']")));
    // Nothing in the address can close the quoted text or start another argument.
    QCOMPARE(list.count(QLatin1Char('\'')), 2);
    // Leaving out two characters at each end removes the bracket and quote, so that the address
    // alone is examined.
    for (const QChar c : {QLatin1Char('"'), QLatin1Char(';'), QLatin1Char(' '), QLatin1Char('$'),
                          QLatin1Char('`'), QLatin1Char(',')})
        QVERIFY(!list.mid(2, list.size() - 4).contains(c));
    // As Run returned false, the folder itself is opened, with a final separator added.
    QCOMPARE(opened, QStringLiteral("/tmp/a b/"));
}

// OKClick already writes the new choice to the globals and the registry, before any connection is
// tried. A failed connection therefore has to undo both, using the folder the dialog kept in
// Previous.
void TestFolders::failedConnectRestoresFolder()
{
    FolderWorkstation ws;
    TestFolder good;
    QVERIFY(good.isValid());
    ws.useFolder(good);
    SetCurrentFolder({QString(), good.folder(), QStringLiteral("QVK_TEST")}, true);

    TDirectAccessF dlg;
    dlg.FormCreate();
    QCOMPARE(dlg.ePath->text(), good.folder());
    QCOMPARE(dlg.eDossier->text(), QStringLiteral("QVK_TEST"));
    screenshot(&dlg, QStringLiteral("folders-directaccess"));
    dlg.ePath->setText(good.folder() + QStringLiteral("missing"));
    dlg.eDossier->setText(QStringLiteral("Nowhere"));
    dlg.OKClick();
    QCOMPARE(DbName, QStringLiteral("Nowhere"));
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Dossier")), QStringLiteral("Nowhere"));

    // Returns false after one message. Everything checked below is back to the former folder, but
    // the connection stays closed.
    QVERIFY(!ConnectChosenFolder(dlg.Previous));
    QCOMPARE(ws.messages.size(), 1); // the connection's own refusal
    QCOMPARE(DbFolder, good.folder());
    QCOMPARE(DbName, QStringLiteral("QVK_TEST"));
    QCOMPARE(DbServer, QString());
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Pth")), good.folder());
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Dossier")), QStringLiteral("QVK_TEST"));
    QVERIFY(!ws.dm->Connected());
}

// Choosing the folder that is already open must not close it. Names are compared without regard to
// case, and DbName keeps its original spelling.
void TestFolders::sameFolderOpenStaysOpen()
{
    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    FolderWorkstation::addCompany(f);
    ws.useFolder(f);
    ws.signIn(1);
    TDirectAccessF dlg;
    dlg.FormCreate();
    dlg.eDossier->setText(QStringLiteral("qvk_test")); // the same file in another case
    dlg.OKClick();
    QCOMPARE(dlg.result(), 0); // stays open
    QVERIFY(DataSetsOpen);
    QCOMPARE(DbName, QStringLiteral("QVK_TEST"));
}

// Browsing leaves the server alone, unlike the search, which empties it. DoSelect just makes the
// choice available in ChosenDirectory and ChosenName.
void TestFolders::simpleAccessKeepsServer()
{
    FolderWorkstation ws;
    QTemporaryDir tmp;
    touch(tmp.path() + "/Shop.QVB");
    SetCurrentFolder({QStringLiteral("PC1"), tmp.path() + "/", QStringLiteral("Old")}, true);
    TSimpleAccessF dlg;
    QVERIFY(dlg.ShellTree->SelectDirectory(tmp.path()));
    dlg.FoundDataBases->setCurrentRow(0);
    QVERIFY(dlg.OK->isEnabled());
    dlg.DoSelect();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.ChosenName(), QStringLiteral("Shop"));
    // The caller applies the choice and passes the present DbServer along, which is how PC1
    // survives in the global and in the registry.
    SetCurrentFolder({DbServer, dlg.ChosenDirectory(), dlg.ChosenName()}, false);
    QCOMPARE(DbServer, QStringLiteral("PC1"));
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Server")), QStringLiteral("PC1"));
    QCOMPARE(FolderWorkstation::registryValue(QStringLiteral("Dossier")), QStringLiteral("Shop"));
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
