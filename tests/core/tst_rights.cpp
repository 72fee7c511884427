// Rights and company options: the arrays, the predicates, the commands they enable, the
// report rights and the reports menu built from a folder tree.

#include "core/datamodule/Globals.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "platform/Exceptions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace
{

// Creates the missing parent folders, so a test can describe a whole tree by its file paths alone.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Sets the profile and the module word, the fourth argument, with the other options at 0. Module n
// is bit n of the word: 1 << 9 switches on module 9.
void setCompany(int tg, int modules)
{
    CompanyTG = tg;
    ExpandCompanyOptions(0, 0, 0, modules, 0);
}

// A stand-in for the main window: a ribbon with its pages, named controls and the
// right-bearing buttons and menu items.
struct Surface {
    // Parent of the ribbon, the menu and the loose buttons. It deletes them with itself, which is
    // why the pointers below are plain, and it is where controls are looked up by object name.
    QWidget root;
    Ribbon *ribbon = nullptr;
    QList<QToolButton *> buttons;
    QMenu *menu = nullptr;
    TRightsSurface surface;

    Surface()
    {
        root.setObjectName(QStringLiteral("MF"));
        ribbon = new Ribbon(&root);
        for (const char *p :
             {"tbFichiers", "tbTresorerie", "tbVentes", "tbAchats", "tbAutres", "TTPM", "TestPage"})
            ribbon->AddPage(QString::fromLatin1(p), QString::fromLatin1(p));
        RibbonGroup *g = ribbon->AddGroup(ribbon->Page(QStringLiteral("tbFichiers")), QStringLiteral("G"),
                                          QStringLiteral("G"));
        // The name repeats the tag, and the tag is the number of the right: B301 needs right 301.
        // Tag 0 asks for no right.
        for (int tag : {0, 301, 302, 402, 523, 707})
            buttons << g->AddButton(QStringLiteral("B%1").arg(tag), tag, QString(),
                                    QStringLiteral("B%1").arg(tag));
        // These carry tag 0, so no right disables them through their number; the company profile
        // shows or hides them by name.
        for (const char *n :
             {"Fournitures", "Livraisons", "Factures", "Production", "Importations", "Produits"})
            buttons << g->AddButton(QString::fromLatin1(n), 0, QString(), QString::fromLatin1(n));
        // These stand outside the ribbon and are not in RibbonButtons. The code under test can
        // reach them by object name under the root.
        for (const char *n :
             {"qoCart", "qoScript", "MonEntreprise", "ChangeExe", "GrilleMin", "Regulariser", "qoPrices"}) {
            auto *b = new QToolButton(&root);
            b->setObjectName(QString::fromLatin1(n));
        }
        menu = new QMenu(&root);
        // One entry for each case: -1 needs a signed-in user, 100 stays enabled even when signed
        // out, and 301 needs its right.
        for (int tag : {-1, 0, 100, 301}) {
            auto *a = menu->addAction(QStringLiteral("M%1").arg(tag));
            a->setProperty("Tag", tag);
        }
        // Filled last because the lists are copies: a button or menu entry added afterwards would
        // not be in them.
        surface.Root = &root;
        surface.MainTab = ribbon;
        surface.RibbonButtons = buttons;
        surface.MenuItems = menu->actions();
    }
    QToolButton *button(const QString &name) { return root.findChild<QToolButton *>(name); }
    // Returns null for a tag that is not in the menu. The tests use the result directly, so they
    // may ask only for the tags listed above.
    QAction *item(int tag)
    {
        for (QAction *a : menu->actions())
            if (a->property("Tag").toInt() == tag)
                return a;
        return nullptr;
    }
};

} // namespace

// Each test sets the global user, rights and company options, then asks a predicate or applies the
// rights to a Surface or a menu and reads the result there.
class TestRights : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test and each data row. The rights and options are globals, so
    // without it one row would inherit those of the row before. User 2 is an ordinary user; user 1
    // would pass the right checks.
    void init()
    {
        UserCode = 2;
        setCompany(0, 0);
        ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
        UserReportRights.Parse(QString());
    }

    // A right number is the word times 100, plus the bit, plus 1: 523 is word 5, bit 22. The last
    // two digits must lie between 1 and 32. The refused rows with value -1 have every bit of their
    // word set, so it is the number itself that is refused.
    void rightNumbers_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("expected");
        QTest::newRow("bit 0 of V3 is right 301") << 3 << 1 << 301 << true;
        QTest::newRow("bit 0 is not 302") << 3 << 1 << 302 << false;
        QTest::newRow("bit 22 of V5 is right 523") << 5 << (1 << 22) << 523 << true;
        // Bit 31 makes the word negative, and it must still be read as an ordinary right.
        QTest::newRow("sign bit of V7 is right 732") << 7 << int(0x80000000u) << 732 << true;
        QTest::newRow("mod 100 above 32 is no right") << 3 << -1 << 333 << false;
        QTest::newRow("mod 100 of 0 is no right") << 3 << -1 << 300 << false;
        // There are seven words, so 801 has to be refused before a word is looked up.
        QTest::newRow("word 8 does not exist") << 7 << -1 << 801 << false;
    }
    void rightNumbers()
    {
        QFETCH(int, word);
        QFETCH(int, value);
        QFETCH(int, right);
        QFETCH(bool, expected);
        QList<int> words(7, 0);
        // Words are numbered from 1 in the right numbers and from 0 in the list.
        words[word - 1] = value;
        ExpandUserRights(words);
        QCOMPARE(RightBit(right), expected);
        QCOMPARE(HasRight(right), expected);
        UserCode = 1;
        // This holds for the invalid numbers too, such as 300 and 801: for user 1 the bits play no
        // part.
        QVERIFY(HasRight(right)); // the administrator passes every check
    }

    // A module bit is not enough by itself: the profile can withhold a module that is switched on,
    // as with production for profile 1.
    void predicates_data()
    {
        QTest::addColumn<int>("tg");
        QTest::addColumn<int>("modules");
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<bool>("expected");
        QTest::newRow("production, profile 0") << 0 << 0x2 << "HasProduction" << true;
        QTest::newRow("production, profile 1") << 1 << 0x2 << "HasProduction" << false;
        QTest::newRow("treasury, profile 1") << 1 << 0x4 << "HasTreasury" << true;
        QTest::newRow("treasury, profile 4") << 4 << 0x4 << "HasTreasury" << false;
        QTest::newRow("packaging, profile 2") << 2 << 0x8 << "HasPackaging" << false;
        // Supply management has two sources: profile 2 has it without a module, while profile 0
        // gets it from module 11.
        QTest::newRow("supply, profile 2 without module") << 2 << 0 << "HasSupplyManagement" << true;
        QTest::newRow("supply, profile 0 with module") << 0 << (1 << 11) << "HasSupplyManagement" << true;
        QTest::newRow("lots by module 9") << 0 << (1 << 9) << "LotsEnabled" << true;
        QTest::newRow("no lots") << 0 << 0 << "LotsEnabled" << false;
        QTest::newRow("costs hidden for profile 1") << 1 << 0 << "CanSeeCosts" << false;
    }
    void predicates()
    {
        QFETCH(int, tg);
        QFETCH(int, modules);
        QFETCH(QString, predicate);
        QFETCH(bool, expected);
        setCompany(tg, modules);
        // Lets a data row name its predicate as text. A name missing here would give a null
        // function pointer, so a new predicate needs an entry as well as a row.
        const QHash<QString, bool (*)()> fns = {
            {"HasProduction", &HasProduction}, {"HasTreasury", &HasTreasury},
            {"HasPackaging", &HasPackaging},   {"HasSupplyManagement", &HasSupplyManagement},
            {"LotsEnabled", &LotsEnabled},     {"CanSeeCosts", &CanSeeCosts}};
        QCOMPARE(fns.value(predicate)(), expected);
    }

    void costsHiddenForTheAdministratorToo()
    {
        UserCode = 1;
        // In this place a set bit takes something away. Bit 14 of V1, right 115, hides the costs,
        // and it is read as a bit because HasRight would say yes to user 1 whatever the word
        // holds. The six words left out count as zero.
        ExpandUserRights({1 << 14});
        QVERIFY(!CanSeeCosts());
        QVERIFY(CanSeeCustomerBalance());
        UserCode = 2;
        // Bit 3 of V2, right 204, hides the customers' balance and leaves the suppliers' balance
        // visible.
        ExpandUserRights({0, 1 << 3});
        QVERIFY(!CanSeeCustomerBalance());
        QVERIFY(CanSeeSupplierBalance());
    }

    void signedOutDisablesEveryRightBearingCommand()
    {
        Surface s;
        // A default TSignedInUser stands for nobody signed in.
        ApplyUserRights(s.surface, TSignedInUser{});
        QVERIFY(!s.button("B301")->isEnabled());
        QVERIFY(!s.button("B707")->isEnabled());
        QVERIFY(s.button("B0")->isEnabled()); // Tag 0: never disabled by the rights
        QVERIFY(s.item(100)->isEnabled());    // always enabled
        QVERIFY(!s.item(-1)->isEnabled());
        QVERIFY(!s.item(301)->isEnabled());
        QVERIFY(!s.ribbon->IsPageVisible("tbVentes"));
        // The root window is not shown in this test, so isVisible() would be false in any case;
        // isHidden() gives the state of the button itself.
        QVERIFY(!s.ribbon->ExpandButton()->isVisible() && s.ribbon->ExpandButton()->isHidden());
        QVERIFY(s.button("qoCart")->isHidden());
    }

    // The lists name the controls that matter to a row and are not complete; a control in neither
    // list is not checked.
    void commandsOfAUser_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("V3=1: 301 only")
            << 2 << QList<int>{0, 0, 1} << QStringList{"B301", "B0"}
            << QStringList{"B302", "B402", "B707", "qoCart", "MonEntreprise", "qoScript"};
        // Right 523 governs the button that carries its number and also qoCart, which has no tag
        // and is matched by name.
        QTest::newRow("right 523: the till") << 2 << QList<int>{0, 0, 0, 0, 1 << 22}
                                             << QStringList{"B523", "qoCart"} << QStringList{"B301", "B707"};
        // 202 is bit 1 of the second word.
        QTest::newRow("right 202: company identity")
            << 2 << QList<int>{0, 1 << 1} << QStringList{"MonEntreprise"} << QStringList{"B301", "qoPrices"};
        // 322 is bit 21 of the third word.
        QTest::newRow("right 322: the home screen's price categories")
            << 2 << QList<int>{0, 0, 1 << 21} << QStringList{"qoPrices"} << QStringList{"B301"};
        // An empty list of rights is enough for user 1.
        QTest::newRow("administrator: kitchens included")
            << 1 << QList<int>{} << QStringList{"B301", "B707", "qoCart", "qoScript", "qoPrices"}
            << QStringList{};
    }

    // A window opens, by any road, for a user holding one of the rights of its commands.
    void windowRights_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("opens");
        // Ties a window's class name to the rights that open it. This runs before the rows of
        // windowRights, and names unlike those of real windows keep the entries apart from other
        // registrations.
        RegisterWindowRights(QStringLiteral("TTestProduits"), {309});
        RegisterWindowRights(QStringLiteral("TTestImport"), {206, 207});
        RegisterWindowRights(QStringLiteral("TTestAdmin"), {AdministratorOnly});
        // 309 is bit 8 of the third word. The next row sets bit 9, its neighbour 310, and must be
        // refused.
        QTest::newRow("309 given") << 2 << QList<int>{0, 0, 1 << 8} << "TTestProduits" << true;
        QTest::newRow("309 not given") << 2 << QList<int>{0, 0, 1 << 9} << "TTestProduits" << false;
        // Bit 6 is right 207, the second of the two listed, and one is enough. Bit 7 in the next
        // row is 208, which is not listed.
        QTest::newRow("any one of its rights") << 2 << QList<int>{0, 1 << 6} << "TTestImport" << true;
        QTest::newRow("none of its rights") << 2 << QList<int>{0, 1 << 7} << "TTestImport" << false;
        // All bits of all seven words are set and the window still stays shut: AdministratorOnly
        // cannot be granted through the rights.
        QTest::newRow("administrator's window")
            << 2 << QList<int>{-1, -1, -1, -1, -1, -1, -1} << "TTestAdmin" << false;
        QTest::newRow("the administrator") << 1 << QList<int>{} << "TTestAdmin" << true;
        // TTestLibre was not registered, and a window without an entry opens for everyone, even
        // without a single right.
        QTest::newRow("a window no right governs") << 2 << QList<int>{} << "TTestLibre" << true;
    }
    // The two functions must agree: MayOpenWindow answers with a bool, CheckWindowRight raises the
    // message shown to the user.
    void windowRights()
    {
        QFETCH(int, user);
        QFETCH(QList<int>, words);
        QFETCH(QString, window);
        QFETCH(bool, opens);
        UserCode = user;
        ExpandUserRights(words);
        QCOMPARE(MayOpenWindow(window), opens);
        if (opens) {
            // Nothing to compare here: an exception would fail the row.
            CheckWindowRight(window);
        } else {
            try {
                CheckWindowRight(window);
                QFAIL("not refused");
            } catch (const Exception &e) {
                QCOMPARE(e.Message,
                         QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité."));
            }
        }
        UserCode = 1;
    }
    void commandsOfAUser()
    {
        QFETCH(int, user);
        QFETCH(QList<int>, words);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        UserCode = user;
        ExpandUserRights(words);
        Surface s;
        // The first flag means signed in, the second that the year may be changed;
        // pinnedYearKeepsTheYearFixed tests the second.
        ApplyUserRights(s.surface, TSignedInUser{true, true});
        for (const QString &n : enabled)
            QVERIFY2(NamedEnabled(&s.root, n), qPrintable(n));
        for (const QString &n : disabled)
            QVERIFY2(!NamedEnabled(&s.root, n), qPrintable(n));
        QVERIFY(s.item(-1)->isEnabled());
        QVERIFY(s.ribbon->ExpandButton()->isVisibleTo(&s.root) || !s.ribbon->ExpandButton()->isHidden());
    }

    // Applies the rights twice to the same surface. The second call has to enable ChangeExe again,
    // so applying rights must set both states and not just switch commands off.
    void pinnedYearKeepsTheYearFixed()
    {
        Surface s;
        ApplyUserRights(s.surface, TSignedInUser{true, false});
        QVERIFY(!NamedEnabled(&s.root, "ChangeExe"));
        ApplyUserRights(s.surface, TSignedInUser{true, true});
        QVERIFY(NamedEnabled(&s.root, "ChangeExe"));
    }

    // The user has no rights and no module is on, so the profile alone makes the difference
    // between the rows.
    void profileDecidesPagesAndButtons_data()
    {
        QTest::addColumn<int>("tg");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("profile 3") << 3 << QStringList{"Fournitures", "tbAchats", "tbAutres", "tbVentes"}
                                   << QStringList{"Livraisons", "Factures", "qoCart"};
        // Orders without prices: the sales page stays for its delivery notes and orders.
        QTest::newRow("profile 2") << 2 << QStringList{"Fournitures", "Livraisons", "tbAchats", "tbVentes"}
                                   << QStringList{"Factures"};
        // qoCart is shown although this user lacks right 523: for a signed-in user the right
        // decides whether it is enabled, the profile whether it is visible.
        QTest::newRow("profile 0") << 0 << QStringList{"Livraisons", "Factures", "tbVentes", "qoCart"}
                                   << QStringList{"tbTresorerie", "Production", "TTPM", "TestPage"};
        QTest::newRow("profile 4") << 4 << QStringList{"TTPM", "tbVentes"}
                                   << QStringList{"Fournitures", "tbAchats"};
    }
    void profileDecidesPagesAndButtons()
    {
        QFETCH(int, tg);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        setCompany(tg, 0);
        Surface s;
        ApplyUserRights(s.surface, TSignedInUser{true, true});
        // The lists mix ribbon pages and controls. A name with a page index is asked of the
        // ribbon, any other is looked up under the root.
        const auto visible = [&](const QString &n) {
            return s.ribbon->PageIndex(n) >= 0 ? s.ribbon->IsPageVisible(n) : NamedVisible(&s.root, n);
        };
        for (const QString &n : shown)
            QVERIFY2(visible(n), qPrintable(n));
        for (const QString &n : hidden)
            QVERIFY2(!visible(n), qPrintable(n));
    }

    // The text holds entries made of a key, a semicolon and four digits. Digits() returns the
    // digits of the entry whose whole key matches, and an empty string when there is none.
    void reportRights_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("digits");
        QTest::newRow("top-level key") << "07;0110"
                                       << "07;"
                                       << "0110";
        // "12-07;" ends with "07;", so a plain search for the key inside the text would wrongly
        // find it.
        QTest::newRow("nested key does not match a top-level one") << "12-07;0110"
                                                                   << "07;"
                                                                   << "";
        QTest::newRow("nested path") << "12-03-05;1000\r\n07;0000"
                                     << "12-03-05;"
                                     << "1000";
        QTest::newRow("a shorter path is another report") << "12-03-05;1000"
                                                          << "03-05;"
                                                          << "";
        // Entries can follow each other directly because the digits have a fixed length: after
        // "12-05;" come 0001, and the next key starts at "07;".
        QTest::newRow("entries without line breaks") << "12-05;000107;0110"
                                                     << "07;"
                                                     << "0110";
        QTest::newRow("letters compared without case") << "ab-01;1111"
                                                       << "AB-01;"
                                                       << "1111";
        // 0000 means listed with nothing granted, which differs from the empty answer for a report
        // that is not listed.
        QTest::newRow("zero digits are kept as such") << "07;0000"
                                                      << "07;"
                                                      << "0000";
        QTest::newRow("top-level key with its minus") << "12-05;0001\r\n-07;0110"
                                                      << "-07;"
                                                      << "0110";
        // A key asked for with its minus also matches the form without it.
        QTest::newRow("top-level key written without its minus") << "07;0110"
                                                                 << "-07;"
                                                                 << "0110";
        QTest::newRow("the minus key does not match a nested one") << "12-07;0110"
                                                                   << "-07;"
                                                                   << "";
        // When both forms are present the one with the minus wins, even though it comes second:
        // 1111 and not 0000.
        QTest::newRow("the minus key first") << "07;0000\r\n-07;1111"
                                             << "-07;"
                                             << "1111";
    }
    void reportRights()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, digits);
        QCOMPARE(TReportRights(text).Digits(key), digits);
    }

    // The line lists the profiles that may use a report, each code closed by a semicolon.
    void reportModules_data()
    {
        QTest::addColumn<int>("tg");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("0;2; profile 2") << 2 << "0;2;" << true;
        // The 2 has no closing semicolon and is ignored, so profile 2 is refused while the 0
        // before it still counts in the next row.
        QTest::newRow("0;2 without final semicolon, profile 2") << 2 << "0;2" << false;
        QTest::newRow("0;2 without final semicolon, profile 0") << 0 << "0;2" << true;
        QTest::newRow("no valid code") << 0 << "x;y;" << false;
        // Blanks around the code and its minus sign do not matter: this admits profile 4.
        QTest::newRow("-4 for profile 4") << 4 << " -4 ;" << true;
        QTest::newRow("unknown code 6") << 0 << "6;" << false;
    }
    void reportModules()
    {
        QFETCH(int, tg);
        QFETCH(QString, line);
        QFETCH(bool, admitted);
        setCompany(tg, 0);
        QCOMPARE(ReportModulesAdmit(line), admitted);
    }

    // Builds a small tree and the menu from it, first for the administrator, then for a user with
    // listed rights. In file and folder names the leading number gives the position and the key,
    // and the rest is the text shown.
    void reportsMenu()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/Impressions/";
        writeFile(root + "12-Ventes/05-Etat des ventes.xfr", "0;2;\n");
        writeFile(root + "12-Ventes/03-Mensuel/05-Par mois.xfr", "0;\n");
        writeFile(root + "07-Caisse.xfr", "0;1;\n");
        // Profile 0 is not in this list, so the report is left out, and a folder left without
        // reports gets no menu entry.
        writeFile(root + "20-Vide/01-Production.xfr", "5;\n");
        // The line admits profile 0, yet this report is not among the three counted below.
        writeFile(root + "30--/01-Cache.xfr", "0;\n");
        writeFile(root + "notes.txt", "0;\n");

        // The administrator sees everything his profile admits, with Tag 1111.
        UserCode = 1;
        QMenu menu;
        // The count covers reports at every level: Caisse, Par mois and Etat des ventes. Folders
        // are not counted.
        QCOMPARE(BuildReportsMenu(QString(), root, &menu), 3);
        QStringList top;
        for (QAction *a : menu.actions())
            top << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(top, (QStringList{"Caisse", "Ventes", "-"}));
        QAction *caisse = menu.actions().at(0);
        QCOMPARE(caisse->property("Tag").toInt(), 1111);
        // A report directly under the root has a key that starts with a minus. Deeper ones join
        // the numbers of their path: 12, 03 and 05 give "12-03-05;".
        QCOMPARE(caisse->property("ReportKey").toString(), QStringLiteral("-07;"));
        QCOMPARE(caisse->property("Hint").toString(), root + "07-Caisse.xfr");
        QMenu *ventes = menu.actions().at(1)->menu();
        QVERIFY(ventes);
        // The submenu 03 comes before the report 05, hence the positions used below.
        QCOMPARE(ventes->actions().size(), 2);
        QCOMPARE(ventes->actions().at(0)->menu()->actions().at(0)->property("ReportKey").toString(),
                 QStringLiteral("12-03-05;"));
        QCOMPARE(ventes->actions().at(1)->text(), QStringLiteral("Etat des ventes"));
        QCOMPARE(ventes->actions().at(1)->property("ReportKey").toString(), QStringLiteral("12-05;"));

        // The same menu is filled again below, where entries are read by position, so it has to be
        // emptied between builds.
        ClearReportsMenu(&menu);
        QVERIFY(menu.actions().isEmpty());

        // A user sees the reports his rights text lists, whole keys only.
        UserCode = 2;
        // Three cases in one text: 12-07 must not open the top-level report 07, 12-03-05 grants
        // something, and 12-05 is listed with nothing granted. One report remains.
        UserReportRights.Parse("12-07;0110\r\n12-03-05;0200\r\n12-05;0000");
        QCOMPARE(BuildReportsMenu(QString(), root, &menu), 1);
        QCOMPARE(menu.actions().size(), 2); // "Ventes" and the separator
        QMenu *sub = menu.actions().at(0)->menu();
        QCOMPARE(sub->actions().size(), 1); // "Mensuel" only: "Etat des ventes" has 0000
        // The tag is the four digits read as a decimal number, so 0200 becomes 200 and loses its
        // leading zero.
        QCOMPARE(sub->actions().at(0)->menu()->actions().at(0)->property("Tag").toInt(), 200);

        // A top-level report is listed by its key with the leading minus, and by the key
        // older versions wrote without it.
        for (const char *rights : {"-07;0110", "07;0110"}) {
            ClearReportsMenu(&menu);
            UserReportRights.Parse(QString::fromLatin1(rights));
            // Either spelling gives the same single entry, and its 0110 arrives as tag 110.
            QCOMPARE(BuildReportsMenu(QString(), root, &menu), 1);
            QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("Caisse"));
            QCOMPARE(menu.actions().at(0)->property("Tag").toInt(), 110);
        }
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
