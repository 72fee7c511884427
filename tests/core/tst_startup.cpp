/*
 * Checks how the program settles which database folder to use: from command-line words, a database
 * path, a one-line link file or the folder kept in the settings. Most checks are table driven: a
 * slot ending in _data fills rows, and the slot of the same name runs once per row. The first slot
 * points the settings at a temporary ini file, and later slots share that file, so values written
 * by one are still there for the next. The link and settings file checks use POSIX calls for pipes
 * and permission bits.
 */
#include <QtTest>

#include "core/datamodule/Connection.h"
#include "core/mainwindow/StartUp.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"
#include "tests/support/DialogAnswerer.h"

#include <QElapsedTimer>

#include <sys/stat.h>

class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void linkLine_data();
    void linkLine();
    void databasePath_data();
    void databasePath();
    void databaseFileOnCommandLine_data();
    void databaseFileOnCommandLine();
    void rememberedFolderKeepsServer();
    void registryIgnoresCase();
    void linkFile();
    void linkFileRefusals_data();
    void linkFileRefusals();
    void unknownServerAsks();
    void settingsFileForTheUserAlone();
    void sameFolder();

private:
    // Holds the ini file and the link file written by the tests; it goes away with its contents
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestStartUp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before any other use of Registry, so that the tests do not read or write the
    // settings of whoever runs them.
    Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
}

void TestStartUp::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ext");
    // The first word is the program itself, so a list of one word gives no file and no extension.
    QTest::newRow("none") << QStringList{"vorna"} << ""
                          << "";
    // An unquoted path with a blank arrives as two words; they are joined again with one blank,
    // giving "/home/a/My Data/Shop.QVB".
    QTest::newRow("blanks split by the shell")
        << QStringList{"vorna", "/home/a/My", "Data/Shop.QVB"} << "/home/a/My Data/Shop.QVB"
        << ".QVB";
    // Only the extension is turned to upper case for comparing; the file name keeps its own case,
    // as Linux file names need.
    QTest::newRow("lower-case database") << QStringList{"vorna", "shop.qvb"} << "shop.qvb"
                                         << ".QVB";
    QTest::newRow("link upper") << QStringList{"vorna", "SHOP.QVL"} << "SHOP.QVL"
                                << ".QVL";
    // The dot in the folder "x.y" must not be taken for the start of the extension.
    QTest::newRow("copy") << QStringList{"vorna", "/tmp/x.y/Shop 2026.qvk"} << "/tmp/x.y/Shop 2026.qvk"
                          << ".QVK";
}

void TestStartUp::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, ext);
    const QString f = CommandLineFileName(args);
    QCOMPARE(f, file);
    QCOMPARE(UpperExtension(f), ext);
}

// A line has three fields, server;folder;name. The last three columns hold the expected result; in
// refused rows they are fillers, since linkLine() returns before comparing them.
void TestStartUp::linkLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("thisComputer");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    // The UNC folder is split: SRV is the host, the one-letter share D becomes "D:", and
    // backslashes turn into slashes. The host equals "srv" when case is ignored, so the server
    // comes back empty, which stands for this computer.
    QTest::newRow("unc read on the server itself") << "SRV;\\\\SRV\\D\\Base\\;Shop"
                                                   << "srv" << true << ""
                                                   << "D:/Base/"
                                                   << "Shop";
    // Same line as above, read on another computer: now the host has to be kept.
    QTest::newRow("unc read elsewhere") << "SRV;\\\\SRV\\D\\Base\\;Shop"
                                        << "poste2" << true << "SRV"
                                        << "D:/Base/"
                                        << "Shop";
    // The folder also gains its final slash here: "/srv/data" becomes "/srv/data/".
    QTest::newRow("server equal to this host, any case") << "MyPC;/srv/data;Cafe"
                                                         << "mypc" << true << ""
                                                         << "/srv/data/"
                                                         << "Cafe";
    QTest::newRow("another host, linux path") << "fbhost;/srv/data/;Cafe"
                                              << "mypc" << true << "fbhost"
                                              << "/srv/data/"
                                              << "Cafe";
    // The host inside the folder wins over the first field, "x". The share "srv" is longer than
    // one letter, so it stays a directory and gets no colon.
    QTest::newRow("unix unc form") << "x;//fbhost/srv/data/;Cafe"
                                   << "mypc" << true << "fbhost"
                                   << "/srv/data/"
                                   << "Cafe";
    // The doubled backslash is a single one in the string; it is dropped from the name, whereas a
    // separator inside the name makes the line refused.
    QTest::newRow("trailing separator on the folder") << "mypc;/srv/data;Cafe\\"
                                                      << "mypc" << true << ""
                                                      << "/srv/data/"
                                                      << "Cafe";
    QTest::newRow("blanks trimmed") << " mypc ; /srv/data ; Cafe "
                                    << "mypc" << true << ""
                                    << "/srv/data/"
                                    << "Cafe";
    QTest::newRow("empty") << ""
                           << "mypc" << false << ""
                           << ""
                           << "";
    QTest::newRow("dot") << "."
                         << "mypc" << false << ""
                         << ""
                         << "";
    QTest::newRow("one separator only") << "mypc;Cafe"
                                        << "mypc" << false << ""
                                        << ""
                                        << "";
    QTest::newRow("no folder") << "mypc;/srv/data;"
                               << "mypc" << false << ""
                               << ""
                               << "";
    // Joined to the folder, this name would give /srv/data/../../etc/x, which is /etc/x; the name
    // has to be one plain folder name below the folder.
    QTest::newRow("folder climbing out") << "mypc;/srv/data;../../etc/x"
                                         << "mypc" << false << ""
                                         << ""
                                         << "";
    // There is no separator in this name, so looking for separators alone would let it through.
    QTest::newRow("folder with two dots") << "mypc;/srv/data;.."
                                          << "mypc" << false << ""
                                          << ""
                                          << "";
    QTest::newRow("folder with a separator") << "mypc;/srv/data;sub/Cafe"
                                             << "mypc" << false << ""
                                             << ""
                                             << "";
    QTest::newRow("folder with a backslash") << "mypc;/srv/data;sub\\Cafe"
                                             << "mypc" << false << ""
                                             << ""
                                             << "";
    // Neither a slash nor two dots here: the colon has to be enough to refuse the name.
    QTest::newRow("folder with a drive") << "mypc;/srv/data;C:Cafe"
                                         << "mypc" << false << ""
                                         << ""
                                         << "";
}

void TestStartUp::linkLine()
{
    QFETCH(QString, line);
    QFETCH(QString, thisComputer);
    QFETCH(bool, valid);
    const auto loc = ResolveLinkLine(line, thisComputer);
    QCOMPARE(loc.has_value(), valid);
    // A refused line yields an empty optional, which must not be dereferenced below.
    if (!valid)
        return;
    QTEST(loc->server, "server");
    QTEST(loc->folder, "folder");
    QTEST(loc->name, "name");
}

// Only a path with both a host and a share is rewritten, to the host:path form that Firebird
// connects with; the others must come back unchanged.
void TestStartUp::databasePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local windows") << "D:\\Data\\CAFE.QVB"
                                   << "D:\\Data\\CAFE.QVB";
    QTest::newRow("local linux") << "/srv/data/CAFE.QVB"
                                 << "/srv/data/CAFE.QVB";
    // A one-letter share is read as a drive: \\SRV\D\Data gives SRV:D:/Data.
    QTest::newRow("unc") << "\\\\SRV\\D\\Data\\Cafe.QVB"
                         << "SRV:D:/Data/Cafe.QVB";
    QTest::newRow("unc deep") << "\\\\SRV\\D\\A\\B\\C.QVB"
                              << "SRV:D:/A/B/C.QVB";
    // A longer share is the first directory under the root, hence SRV:/srv/data and not a drive.
    QTest::newRow("unc to a linux server") << "//SRV/srv/data/C.QVB"
                                           << "SRV:/srv/data/C.QVB";
    // One leading separator does not name a host, so even the backslashes are left alone.
    QTest::newRow("one backslash") << "\\Data\\Cafe.QVB"
                                   << "\\Data\\Cafe.QVB";
    // With a host but nothing after it there is no path to build.
    QTest::newRow("no share") << "\\\\SRV"
                              << "\\\\SRV";
}

void TestStartUp::databasePath()
{
    QFETCH(QString, path);
    QTEST(FirebirdDatabasePath(path), "expected");
}

// The folder keeps its final slash and the name loses its extension in either case, the same form
// that the link lines resolve to.
void TestStartUp::databaseFileOnCommandLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "/home/a/shop.qvb"
                                << "/home/a/"
                                << "shop";
    QTest::newRow("blanks") << "/home/a/My Data/Shop.QVB"
                            << "/home/a/My Data/"
                            << "Shop";
    // Only the last extension goes: "Shop.2026.QVB" gives "Shop.2026".
    QTest::newRow("dots in the name") << "/d/Shop.2026.QVB"
                                      << "/d/"
                                      << "Shop.2026";
}

void TestStartUp::databaseFileOnCommandLine()
{
    QFETCH(QString, file);
    const FolderLocation loc = FolderOfDatabaseFile(file);
    QTEST(loc.folder, "folder");
    QTEST(loc.name, "name");
}

void TestStartUp::rememberedFolderKeepsServer()
{
    // The fields are given in the order server, folder, name.
    RememberFolder({QStringLiteral("fbhost"), QStringLiteral("/srv/data/"), QStringLiteral("Cafe")});
    const FolderLocation loc = RememberedFolder();
    QCOMPARE(loc.server, QStringLiteral("fbhost"));
    QCOMPARE(loc.folder, QStringLiteral("/srv/data/"));
    QCOMPARE(loc.name, QStringLiteral("Cafe"));
    // A name stored with a trailing separator is used without it.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("Dossier"), QStringLiteral("Cafe\\"));
    QCOMPARE(RememberedFolder().name, QStringLiteral("Cafe"));
    QStringList servers;
    // False does not mean an empty list here: the server remembered above must still be offered.
    QVERIFY(!ListNetworkComputers(servers));
    QVERIFY(servers.contains(QStringLiteral("fbhost")));
}

void TestStartUp::registryIgnoresCase()
{
    Registry r;
    // With true a key that is not there yet can be opened; the last check of this test shows that
    // false refuses one.
    QVERIFY(r.OpenKey(QStringLiteral("SOFTWARE\\ZQ\\COMPTOIR\\Afficheur"), true));
    r.WriteString(QStringLiteral("Port"), QStringLiteral("ttyS1"));
    r.CloseKey();
    // Read back with the other kind of separator as well as other case, so both have to be evened
    // out before the key is looked up.
    QCOMPARE(Registry::readValue(QStringLiteral("Software/zq/comptoir/AFFICHEUR"), QStringLiteral("port")),
             QStringLiteral("ttyS1"));
    // "server" and "Server" are one value.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("server"), QStringLiteral("a"));
    Registry::writeValue(FolderKeyPath(), QStringLiteral("Server"), QStringLiteral("b"));
    Registry r2;
    QVERIFY(r2.OpenKey(FolderKeyPath(), false));
    QCOMPARE(r2.ReadString(QStringLiteral("SERVER")), QStringLiteral("b"));
    // The filter matches any name containing "server", so the count also guards against a second
    // spelling being stored; another value with that word in its name would upset it.
    QCOMPARE(r2.GetValueNames().filter(QStringLiteral("server"), Qt::CaseInsensitive).size(), 1);
    QVERIFY(!r2.OpenKey(QStringLiteral("Software/Nothing/Here"), false));
}

void TestStartUp::linkFile()
{
    const QString path = m_dir.filePath(QStringLiteral("shop.qvl"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes \xc3\xa9 are é in UTF-8. The line read back must be decoded, lose its \r\n and
    // stop before the second line.
    f.write("SRV;\\\\SRV\\D\\Base\\;Caf\xc3\xa9\r\nsecond line;ignored;x\r\n");
    f.close();
    QString line, error;
    QVERIFY(ReadLinkFileLine(path, line, error));
    QCOMPARE(line, QStringLiteral("SRV;\\\\SRV\\D\\Base\\;Café"));
    QVERIFY(!ReadLinkFileLine(m_dir.filePath(QStringLiteral("missing.qvl")), line, error));
    QVERIFY(!error.isEmpty());
    // A link the program writes reads back to the same folder.
    const FolderLocation here{QString(), QStringLiteral("/srv/data/"), QStringLiteral("Cafe")};
    // Both calls get the same computer name, so the empty server must come back empty. value()
    // throws if the line is refused.
    QCOMPARE(ResolveLinkLine(MakeLinkLine(here, QStringLiteral("mypc")), QStringLiteral("mypc")).value(),
             here);
    const FolderLocation remote{QStringLiteral("fb"), QStringLiteral("/srv/data/"), QStringLiteral("Cafe")};
    QCOMPARE(ResolveLinkLine(MakeLinkLine(remote, QStringLiteral("mypc")), QStringLiteral("mypc")).value(),
             remote);
}

// "read" is the result expected from ReadLinkFileLine(). "message" is looked for in its error when
// that is false, otherwise in LinkLineRefusal(); an empty message means that the line is accepted.
void TestStartUp::linkFileRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("message");
    QTest::newRow("huge file, good first line") << "huge-with-line" << true << "";
    QTest::newRow("huge file, no line end") << "huge-no-line" << false << "trop longue";
    QTest::newRow("named pipe") << "fifo" << false << "n'est pas un fichier de raccourci";
    QTest::newRow("folder named like a link") << "directory" << false << "n'est pas un fichier de raccourci";
    // Reading succeeds because the file itself is in order; it is the check of the line that
    // refuses the name.
    QTest::newRow("folder name with ..") << "dotdot" << true << "n'est pas un simple nom";
}

void TestStartUp::linkFileRefusals()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.qvl"));
    if (kind.startsWith(QLatin1String("huge"))) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("huge-with-line"))
            f.write("SRV;/srv/data/;Cafe\r\n");
        // Without the line written above, the file is nothing but zero bytes, so no line end is
        // ever found and the reader has to give up at some length.
        QVERIFY(f.resize(300LL * 1024 * 1024)); // sparse: 300 MB that cost nothing to make
    } else if (kind == QLatin1String("fifo")) {
        // Opening a pipe for reading normally waits for a writer, and none comes here, so the kind
        // of file matters before its contents.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.qvl")));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SRV;/srv/data/;../../home/x\r\n");
    }
    QElapsedTimer t;
    t.start();
    QString line, error;
    const bool ok = ReadLinkFileLine(path, line, error);
    QVERIFY2(t.elapsed() < 2000, "reading a link must not take long, whatever the file");
    QCOMPARE(ok, read);
    if (!read) {
        QVERIFY2(error.contains(message), qPrintable(error));
        return;
    }
    if (message.isEmpty()) {
        QCOMPARE(line, QStringLiteral("SRV;/srv/data/;Cafe"));
        QVERIFY(LinkLineRefusal(line).isEmpty());
    } else {
        QVERIFY2(LinkLineRefusal(line).contains(message), qPrintable(LinkLineRefusal(line)));
    }
}

void TestStartUp::unknownServerAsks()
{
    QStringList asked;
    // Captured by reference: changing it later changes the reply of the handler already installed.
    // 7 makes the function return false, 6 true.
    int answer = 7;
    // Declared after the variables its handler uses, so it is destroyed before them.
    DialogAnswerer answerer;
    answerer.OnMessage([&](const TShownDialog &d) {
        asked << d.Text;
        return answer;
    });
    // Never used from this workstation: asked, naming the server; Non stays home.
    QVERIFY(!ConfirmUnknownServer(QStringLiteral("inconnu.example")));
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(QStringLiteral("« inconnu.example »")));
    answer = 6;
    QVERIFY(ConfirmUnknownServer(QStringLiteral("inconnu.example")));
    // A server used before, and this computer, are not asked about.
    asked.clear();
    RememberNetworkComputer(QStringLiteral("fbconnu"));
    // Remembered as "fbconnu": the case of a host name makes no difference.
    QVERIFY(ConfirmUnknownServer(QStringLiteral("FBCONNU")));
    QVERIFY(ConfirmUnknownServer(QString()));
    QVERIFY(ConfirmUnknownServer(ComputerName()));
    QVERIFY(asked.isEmpty());
}

void TestStartUp::settingsFileForTheUserAlone()
{
    // The file name is shared by the whole program, so it is put back at the end.
    const QString saved = Registry::fileName();
    QTemporaryDir dir;
    // With 022, files made with ordinary modes come out as 0644 and folders as 0755. Under a
    // stricter mask such as 077 the checks below would pass without the program doing anything.
    const mode_t oldMask = ::umask(022);
    // Gives the permission bits alone, without the file type, or -1 when the file is missing,
    // which equals no expected mode.
    const auto mode = [](const QString &path) {
        struct stat st {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // A first start: the settings and their folder are made for the user alone.
    const QString fresh = dir.filePath(QStringLiteral("config/ZQ/VORNA.ini"));
    // Neither "config" nor "config/ZQ" exists yet, so the write has to create them.
    Registry::setFileName(fresh);
    Registry::writeValue(QStringLiteral("Software/ZQ/QVK/Database"), QStringLiteral("Password"),
                         QStringLiteral("nouveau secret"));
    QCOMPARE(mode(fresh), 0600);
    // A folder needs the execute bit to be entered, hence 0700 and not 0600.
    QCOMPARE(mode(dir.filePath(QStringLiteral("config/ZQ"))), 0700);
    QCOMPARE(Registry::readValue(QStringLiteral("Software/ZQ/QVK/Database"), QStringLiteral("Password")),
             QStringLiteral("nouveau secret"));
    // Settings left readable by everyone by an older version are closed at the next use.
    const QString old = dir.filePath(QStringLiteral("old.ini"));
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Software]\n");
    f.close();
    // Set explicitly, so that the starting mode does not depend on the umask.
    QVERIFY(::chmod(QFile::encodeName(old).constData(), 0644) == 0);
    Registry::setFileName(old);
    Registry::writeValue(QStringLiteral("Software/ZQ/QVK/Archive"), QStringLiteral("Password"),
                         QStringLiteral("x"));
    QCOMPARE(mode(old), 0600);
    ::umask(oldMask);
    Registry::setFileName(saved);
}

void TestStartUp::sameFolder()
{
    const FolderLocation a{QString(), QStringLiteral("/d/"), QStringLiteral("Cafe")};
    // Folder and name are compared without regard to case.
    QVERIFY(
        SameFolder(a, {QString(), QStringLiteral("/D/"), QStringLiteral("CAFE")}, QStringLiteral(".QVB")));
    // Same folder and name, but on another host: that is a different database.
    QVERIFY(!SameFolder(a, {QStringLiteral("otherhost"), QStringLiteral("/d/"), QStringLiteral("Cafe")},
                        QStringLiteral(".QVB")));
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
