#include <QtTest>

#include "core/Connection.h"
#include "core/StartUp.h"
#include "platform/Registry.h"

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
    void sameFolder();

private:
    QTemporaryDir m_dir;
};

void TestStartUp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Registry::setFileName(m_dir.filePath(QStringLiteral("registry.ini")));
}

void TestStartUp::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ext");
    QTest::newRow("none") << QStringList{"vorna"} << "" << "";
    QTest::newRow("blanks split by the shell")
        << QStringList{"vorna", "/home/a/My", "Data/Shop.QVB"} << "/home/a/My Data/Shop.QVB" << ".QVB";
    QTest::newRow("lower-case database") << QStringList{"vorna", "shop.qvb"} << "shop.qvb" << ".QVB";
    QTest::newRow("link upper") << QStringList{"vorna", "SHOP.QVL"} << "SHOP.QVL" << ".QVL";
    QTest::newRow("copy") << QStringList{"vorna", "/tmp/x.y/Shop 2026.qvk"} << "/tmp/x.y/Shop 2026.qvk" << ".QVK";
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

void TestStartUp::linkLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("thisComputer");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("unc read on the server itself")
        << "SRV;\\\\SRV\\D\\Base\\;Shop" << "srv" << true << "" << "D:/Base/" << "Shop";
    QTest::newRow("unc read elsewhere")
        << "SRV;\\\\SRV\\D\\Base\\;Shop" << "poste2" << true << "SRV" << "D:/Base/" << "Shop";
    QTest::newRow("server equal to this host, any case")
        << "MyPC;/srv/data;Cafe" << "mypc" << true << "" << "/srv/data/" << "Cafe";
    QTest::newRow("another host, linux path")
        << "fbhost;/srv/data/;Cafe" << "mypc" << true << "fbhost" << "/srv/data/" << "Cafe";
    QTest::newRow("unix unc form")
        << "x;//fbhost/srv/data/;Cafe" << "mypc" << true << "fbhost" << "/srv/data/" << "Cafe";
    QTest::newRow("trailing separator on the folder")
        << "mypc;/srv/data;Cafe\\" << "mypc" << true << "" << "/srv/data/" << "Cafe";
    QTest::newRow("blanks trimmed")
        << " mypc ; /srv/data ; Cafe " << "mypc" << true << "" << "/srv/data/" << "Cafe";
    QTest::newRow("empty") << "" << "mypc" << false << "" << "" << "";
    QTest::newRow("dot") << "." << "mypc" << false << "" << "" << "";
    QTest::newRow("one separator only") << "mypc;Cafe" << "mypc" << false << "" << "" << "";
    QTest::newRow("no folder") << "mypc;/srv/data;" << "mypc" << false << "" << "" << "";
}

void TestStartUp::linkLine()
{
    QFETCH(QString, line);
    QFETCH(QString, thisComputer);
    QFETCH(bool, valid);
    const auto loc = ResolveLinkLine(line, thisComputer);
    QCOMPARE(loc.has_value(), valid);
    if (!valid)
        return;
    QTEST(loc->server, "server");
    QTEST(loc->folder, "folder");
    QTEST(loc->name, "name");
}

void TestStartUp::databasePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local windows") << "D:\\Data\\CAFE.QVB" << "D:\\Data\\CAFE.QVB";
    QTest::newRow("local linux") << "/srv/data/CAFE.QVB" << "/srv/data/CAFE.QVB";
    QTest::newRow("unc") << "\\\\SRV\\D\\Data\\Cafe.QVB" << "SRV:D:/Data/Cafe.QVB";
    QTest::newRow("unc deep") << "\\\\SRV\\D\\A\\B\\C.QVB" << "SRV:D:/A/B/C.QVB";
    QTest::newRow("unc to a linux server") << "//SRV/srv/data/C.QVB" << "SRV:/srv/data/C.QVB";
    QTest::newRow("one backslash") << "\\Data\\Cafe.QVB" << "\\Data\\Cafe.QVB";
    QTest::newRow("no share") << "\\\\SRV" << "\\\\SRV";
}

void TestStartUp::databasePath()
{
    QFETCH(QString, path);
    QTEST(FirebirdDatabasePath(path), "expected");
}

void TestStartUp::databaseFileOnCommandLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "/home/a/shop.qvb" << "/home/a/" << "shop";
    QTest::newRow("blanks") << "/home/a/My Data/Shop.QVB" << "/home/a/My Data/" << "Shop";
    QTest::newRow("dots in the name") << "/d/Shop.2026.QVB" << "/d/" << "Shop.2026";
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
    RememberFolder({QStringLiteral("fbhost"), QStringLiteral("/srv/data/"), QStringLiteral("Cafe")});
    const FolderLocation loc = RememberedFolder();
    QCOMPARE(loc.server, QStringLiteral("fbhost"));
    QCOMPARE(loc.folder, QStringLiteral("/srv/data/"));
    QCOMPARE(loc.name, QStringLiteral("Cafe"));
    // A name stored with a trailing separator is used without it.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("Dossier"), QStringLiteral("Cafe\\"));
    QCOMPARE(RememberedFolder().name, QStringLiteral("Cafe"));
    QStringList servers;
    QVERIFY(!ListNetworkComputers(servers));
    QVERIFY(servers.contains(QStringLiteral("fbhost")));
}

void TestStartUp::registryIgnoresCase()
{
    Registry r;
    QVERIFY(r.OpenKey(QStringLiteral("SOFTWARE\\ZQ\\COMPTOIR\\Afficheur"), true));
    r.WriteString(QStringLiteral("Port"), QStringLiteral("ttyS1"));
    r.CloseKey();
    QCOMPARE(Registry::readValue(QStringLiteral("Software/zq/comptoir/AFFICHEUR"), QStringLiteral("port")),
             QStringLiteral("ttyS1"));
    // "server" and "Server" are one value.
    Registry::writeValue(FolderKeyPath(), QStringLiteral("server"), QStringLiteral("a"));
    Registry::writeValue(FolderKeyPath(), QStringLiteral("Server"), QStringLiteral("b"));
    Registry r2;
    QVERIFY(r2.OpenKey(FolderKeyPath(), false));
    QCOMPARE(r2.ReadString(QStringLiteral("SERVER")), QStringLiteral("b"));
    QCOMPARE(r2.GetValueNames().filter(QStringLiteral("server"), Qt::CaseInsensitive).size(), 1);
    QVERIFY(!r2.OpenKey(QStringLiteral("Software/Nothing/Here"), false));
}

void TestStartUp::linkFile()
{
    const QString path = m_dir.filePath(QStringLiteral("shop.qvl"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("SRV;\\\\SRV\\D\\Base\\;Caf\xc3\xa9\r\nsecond line;ignored;x\r\n");
    f.close();
    QString line, error;
    QVERIFY(ReadLinkFileLine(path, line, error));
    QCOMPARE(line, QStringLiteral("SRV;\\\\SRV\\D\\Base\\;Café"));
    QVERIFY(!ReadLinkFileLine(m_dir.filePath(QStringLiteral("missing.qvl")), line, error));
    QVERIFY(!error.isEmpty());
    // A link the program writes reads back to the same folder.
    const FolderLocation here{QString(), QStringLiteral("/srv/data/"), QStringLiteral("Cafe")};
    QCOMPARE(ResolveLinkLine(MakeLinkLine(here, QStringLiteral("mypc")), QStringLiteral("mypc")).value(), here);
    const FolderLocation remote{QStringLiteral("fb"), QStringLiteral("/srv/data/"), QStringLiteral("Cafe")};
    QCOMPARE(ResolveLinkLine(MakeLinkLine(remote, QStringLiteral("mypc")), QStringLiteral("mypc")).value(),
             remote);
}

void TestStartUp::sameFolder()
{
    const FolderLocation a{QString(), QStringLiteral("/d/"), QStringLiteral("Cafe")};
    QVERIFY(SameFolder(a, {QString(), QStringLiteral("/D/"), QStringLiteral("CAFE")}, QStringLiteral(".QVB")));
    QVERIFY(!SameFolder(a, {QStringLiteral("otherhost"), QStringLiteral("/d/"), QStringLiteral("Cafe")},
                        QStringLiteral(".QVB")));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
