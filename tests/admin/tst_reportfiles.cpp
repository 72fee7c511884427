// The report definition files: the custom report catalogue "Impressions" (module codes,
// criteria keys, the tree), the report-rights text, and the files of a document folder.

#include "admin/ReportFiles.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Creates the parent folders first, so a test can name a file several levels deep in one call. The
// file is opened without QIODevice::Text, which keeps "\r\n" exactly as given, and accents go out
// as UTF-8. A failed open marks the test as failed but returns from this helper alone, not from
// its caller.
void write(const QString &file, const QString &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The company's profile and modules: TG, then the MODULES bits that are on.
void company(int tg, const QList<int> &modules)
{
    // Each number in the list is a bit position: {1, 3} gives 2 + 8 = 10, and an empty list gives
    // 0.
    int word = 0;
    for (int b : modules)
        word |= 1 << b;
    // The profile and the options outlive a test row, so both are set again for each row;
    // otherwise a row would inherit the modules of the one before.
    CompanyTG = tg;
    ExpandCompanyOptions(0, 0, 0, word, 0);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot runs
// once per row that slot adds.
class TestReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void moduleCodes_data();
    void moduleCodes();
    void criteriaKeys_data();
    void criteriaKeys();
    void catalogueTree();
    void rights_data();
    void rights();
    void addsARightEntry();
    void documentFolderFiles();
    void newFileNames_data();
    void newFileNames();
};

// Each row gives the first line of a report file, the company profile, the module bits that are
// on, and whether the report must be offered. Rows that share a code differ in profile or module,
// so that a pair shows what switches the code on: "3;" is offered with bit 2 set and hidden
// without it.
void TestReportFiles::moduleCodes_data()
{
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<int>("tg");
    QTest::addColumn<QList<int>>("modules");
    QTest::addColumn<bool>("offered");

    const QList<int> none;
    QTest::newRow("6 hides for everybody") << "6;" << 0 << none << false;
    QTest::newRow("0;6; offered under profile 0") << "0;6;" << 0 << none << true;
    QTest::newRow("0;6; not under profile 1") << "0;6;" << 1 << none << false;
    // The 0 has no closing semicolon and does not count here, although "0;6;" is offered under the
    // same profile 0. In the next row the 0 is closed, so it holds, and the open 2 after it
    // changes nothing.
    QTest::newRow("no final ; counts only 0") << "1;0" << 0 << none << false;
    QTest::newRow("no final ;, first code holds") << "0;2" << 0 << none << true;
    QTest::newRow("not a number is skipped") << "x;2;" << 2 << none << true;
    QTest::newRow("-4 profile 4") << "-4;" << 4 << none << true;
    QTest::newRow("1 profile 1") << "1;" << 1 << none << true;
    QTest::newRow("3 treasury on") << "3;" << 1 << QList<int>{2} << true;
    QTest::newRow("3 treasury off") << "3;" << 1 << none << false;
    // The module alone is not enough for code 4: bit 3 is on in this row and in the next, and the
    // report disappears when the profile goes from 0 to 2.
    QTest::newRow("4 packaging, profile 0") << "4;" << 0 << QList<int>{3} << true;
    QTest::newRow("4 packaging, profile 2") << "4;" << 2 << QList<int>{3} << false;
    QTest::newRow("5 production") << "5;" << 0 << QList<int>{1} << true;
    QTest::newRow("10 as 5") << "10;" << 2 << QList<int>{1} << true;
    QTest::newRow("7 depots") << "7;" << 0 << QList<int>{6} << true;
    QTest::newRow("8 kits, profile 2") << "8;" << 2 << none << true;
    QTest::newRow("8 kits, profile 1") << "8;" << 1 << none << false;
    QTest::newRow("9 multi-units") << "9;" << 0 << QList<int>{8} << true;
    // Code 11 has two ways in: profile 2 with no module at all, or, in the next row, bit 11 under
    // profile 0.
    QTest::newRow("11 supply, profile 2") << "11;" << 2 << none << true;
    QTest::newRow("11 supply module, profile 0") << "11;" << 0 << QList<int>{11} << true;
    // Turns on each module bit that the other rows use, so the refusal cannot come from a module
    // that is merely off.
    QTest::newRow("12 never") << "12;" << 0 << QList<int>{1, 2, 3, 6, 8, 11} << false;
    QTest::newRow("-2 never") << "-2;" << 0 << none << false;
}

void TestReportFiles::moduleCodes()
{
    QFETCH(QString, firstLine);
    QFETCH(int, tg);
    QFETCH(QList<int>, modules);
    QFETCH(bool, offered);
    // Must come before ReadCatalogue, whose answer depends on the profile and modules in force
    // when it reads the folder.
    company(tg, modules);
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("005-Ventes du jour.xfr")),
          firstLine + QStringLiteral("\r\nDEBUT\r\n"));
    // The folder holds this one report, so an empty tree means that its module codes kept it out.
    const QList<TCatalogueEntry> tree = ReadCatalogue(dir.path(), true);
    QCOMPARE(!tree.isEmpty(), offered);
}

// Case matters for some keys and not for others: "produit" is found as PRODUIT, while "client" is
// not found as CLIENT. A key must also fill its line, so "CLIENTS" does not count as CLIENT.
void TestReportFiles::criteriaKeys_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::newRow("PRODUIT ignores case") << "produit"
                                          << "PRODUIT" << true;
    QTest::newRow("CLIENT is exact") << "client"
                                     << "CLIENT" << false;
    QTest::newRow("whole line") << "CLIENTS"
                                << "CLIENT" << false;
    QTest::newRow("DEBUT-1") << "DEBUT-1"
                             << "DEBUT-1" << true;
    QTest::newRow("procedure line is no key") << ">PREPARE_VENTES"
                                              << ">PREPARE_VENTES" << false;
}

void TestReportFiles::criteriaKeys()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("001-X.xfr"));
    // The tested line sits between the module codes and two procedure lines. Even the row whose
    // own line starts with ">" must therefore end with P2 as its stored procedure.
    write(file, QStringLiteral("0;\r\n") + line + QStringLiteral("\r\n>P1\r\n>P2\r\n"));
    const TXfrFile x = ReadXfrFile(file);
    QCOMPARE(x.Modules, QStringLiteral("0;"));
    QCOMPARE(XfrHasKey(x, key), found);
    QCOMPARE(x.StoredProc, QStringLiteral("P2")); // the last one wins
}

void TestReportFiles::catalogueTree()
{
    // Profile 0 with no module lets the "0;" files through and keeps out "5;", which needs
    // production, and "6;".
    company(0, {});
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    write(root + QStringLiteral("012-Ventes/005-Ventes par client.xfr"), QStringLiteral("0;\r\nCLIENT\r\n"));
    write(root + QStringLiteral("012-Ventes/006-Hors profil.xfr"), QStringLiteral("6;\r\n"));
    write(root + QStringLiteral("012-Ventes/003-Détail/007-Par produit.xfr"), QStringLiteral("0;\r\n"));
    write(root + QStringLiteral("020-Stocks/001-Réservé.xfr"),
          QStringLiteral("5;\r\n")); // no production: folder left out
    // A separator is a folder with a number and no caption, so it is created directly, without a
    // file in it.
    QDir().mkpath(root + QStringLiteral("050--"));
    write(root + QStringLiteral("004-Caisse.xfr"), QStringLiteral("0;\r\n"));

    // Without separators two entries remain at the top: 004 and 012, in the order of their
    // numbers. 020 goes because its single report is not offered, and 050 because it is a
    // separator.
    const QList<TCatalogueEntry> users = ReadCatalogue(root, false);
    QCOMPARE(users.size(), 2);
    QCOMPARE(users[0].Caption, QStringLiteral("Caisse"));
    QCOMPARE(users[0].RightsPath, QStringLiteral("004"));
    QCOMPARE(users[1].Type, TCatalogueEntry::Folder);
    QCOMPARE(users[1].Caption, QStringLiteral("Ventes"));
    QCOMPARE(users[1].Children.size(), 2);
    QCOMPARE(users[1].Children[0].Caption, QStringLiteral("Détail"));
    // The rights path joins the numbers of each level, so 012-Ventes, 003-Détail and 007-Par
    // produit give "012-003-007". Renaming a caption leaves the path alone; renumbering a folder
    // changes it.
    QCOMPARE(users[1].Children[0].Children.value(0).RightsPath, QStringLiteral("012-003-007"));
    QCOMPARE(users[1].Children[1].RightsPath, QStringLiteral("012-005"));
    QCOMPARE(users[1].Children[1].Caption, QStringLiteral("Ventes par client"));

    const QList<TCatalogueEntry> menu = ReadCatalogue(root, true);
    QCOMPARE(menu.size(), 3);
    QCOMPARE(menu[2].Type, TCatalogueEntry::Separator);
}

void TestReportFiles::rights_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("flags");
    QTest::newRow("export and edit") << "012-005;1010"
                                     << "012-005"
                                     << "1010";
    // "003-012-005" ends with the wanted path, so a plain text search would wrongly find its
    // flags.
    QTest::newRow("whole entry only") << "003-012-005;1111"
                                      << "012-005"
                                      << "";
    QTest::newRow("second line") << "003-012-005;1111\r\n012-005;0001"
                                 << "012-005"
                                 << "0001";
    QTest::newRow("top-level code") << "005;0100\n012-005;1000"
                                    << "005"
                                    << "0100";
    QTest::newRow("missing") << "012-006;1111"
                             << "012-005"
                             << "";
}

void TestReportFiles::rights()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, flags);
    QCOMPARE(ReportRightFlags(text, path), flags);
}

void TestReportFiles::addsARightEntry()
{
    QString text = QStringLiteral("003-012-005;1111");
    // Flags count from 0: setting flag 1 on a path that has no entry yet appends a line with
    // "0100". Setting flag 3 then gives "0101", and clearing flag 1 leaves "0001". The longer path
    // that ends the same way must keep its "1111" throughout.
    text = SetReportRightFlag(text, QStringLiteral("012-005"), 1, true);
    QCOMPARE(text, QStringLiteral("003-012-005;1111\r\n012-005;0100"));
    text = SetReportRightFlag(text, QStringLiteral("012-005"), 3, true);
    text = SetReportRightFlag(text, QStringLiteral("012-005"), 1, false);
    QCOMPARE(ReportRightFlags(text, QStringLiteral("012-005")), QStringLiteral("0001"));
    QCOMPARE(ReportRightFlags(text, QStringLiteral("003-012-005")), QStringLiteral("1111"));
}

void TestReportFiles::documentFolderFiles()
{
    QTemporaryDir dir;
    // Points the registry at a file in the temporary folder before anything reads or writes it, so
    // the shown state and the printer set below stay out of the user's own settings.
    Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
    InitFileKinds();
    const QString folder = dir.path() + QStringLiteral("/Reports/BL");
    write(folder + QStringLiteral("/Facture.FR3"), QString());
    write(folder + QStringLiteral("/BL.fr3"), QString());
    write(folder + QStringLiteral("/Lignes.sql"), QString());
    write(folder + QStringLiteral("/Facture.qr"), QStringLiteral("LIGNES\r\n\r\n?STOCKS\r\n"));
    // Where file names are case-sensitive this is a second, empty file beside Criteria.qsl. The
    // pickers found below then prove that the capitalised one was read.
    write(folder + QStringLiteral("/criteria.qsl"), QString());
    write(folder + QStringLiteral("/Criteria.qsl"), QStringLiteral("compte\r\nMP \r\nGroupe\r\n"));

    // The extension is matched whatever its case, as Facture.FR3 is listed too, and the names come
    // back sorted and without extension.
    QCOMPARE(ListReportFiles(folder, QStringLiteral("fr3")),
             (QStringList{QStringLiteral("BL"), QStringLiteral("Facture")}));
    // The blank line in the file is dropped, and the "?" in front of STOCKS is kept as part of the
    // entry.
    QCOMPARE(ReadQueryList(folder + QStringLiteral("/Facture.qr")),
             (QStringList{QStringLiteral("LIGNES"), QStringLiteral("?STOCKS")}));
    QVERIFY(ReadQueryList(folder + QStringLiteral("/Absent.qr")).isEmpty());
    // Asked with another case for both name and extension, it returns the path as spelled on disk,
    // which a case-sensitive system needs to open the file.
    QCOMPARE(FindReportFile(folder, QStringLiteral("lignes"), QStringLiteral(".SQL")),
             folder + QStringLiteral("/Lignes.sql"));

    const TReportPickers p = ReadReportPickers(folder);
    QVERIFY(p.Compte);
    QVERIFY(p.Groupe);
    QVERIFY(!p.MP); // "MP " is not the whole line "MP"

    // Each colon, slash and backslash becomes one dash, hence the two dashes after "C"; a slash at
    // the end is dropped.
    QCOMPARE(PrinterKeyOf(QStringLiteral("C:\\App\\Reports\\BL")), QStringLiteral("C--App-Reports-BL"));
    QCOMPARE(PrinterKeyOf(QStringLiteral("/opt/vorna/Reports/BL/")), QStringLiteral("-opt-vorna-Reports-BL"));
    // A report with no stored state counts as shown.
    QVERIFY(ReportShown(folder, QStringLiteral("BL")));
    SetReportShown(folder, QStringLiteral("BL"), false);
    QVERIFY(!ReportShown(folder, QStringLiteral("BL")));
    WriteReportPrinter(folder, QStringLiteral("BL"), QStringLiteral("Bureau"));
    bool ok = false;
    QCOMPARE(ReadReportPrinter(folder, QStringLiteral("BL"), &ok), QStringLiteral("Bureau"));
    QVERIFY(ok);
    // Reads the stored value directly, which pins the layout: one key per report folder, one value
    // per report name. Changing it would lose the printers users have already chosen.
    QCOMPARE(Registry::readValue(QStringLiteral("Software/ZQ/QVK/Printers/") + PrinterKeyOf(folder),
                                 QStringLiteral("BL")),
             QStringLiteral("Bureau"));
}

// Two dots are refused wherever they stand, even in "a..b", and so are both kinds of slash, so a
// name cannot lead out of its folder. Blanks and accents inside a name are fine, but a name of
// blanks counts as empty.
void TestReportFiles::newFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "STOCKS" << true;
    QTest::newRow("with blanks and accents") << "Ventes du mois é" << true;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("climbing") << "../../etc/x" << false;
    QTest::newRow("dots inside") << "a..b" << false;
    QTest::newRow("slash") << "sous/dossier" << false;
    QTest::newRow("backslash") << "C:\\x" << false;
    QTest::newRow("empty") << "  " << false;
}

void TestReportFiles::newFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // CheckNewFileName returns the reason for a refusal, so an empty text means the name is
    // accepted.
    QCOMPARE(CheckNewFileName(name).isEmpty(), accepted);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestReportFiles)
#include "tst_reportfiles.moc"
