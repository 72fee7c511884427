// The till on a small restaurant folder, for looking at its pages.
#include "tests/manual/ManualRun.h"
#include "tests/sales/till/TillFixture.h"
#include "tests/support/ProgramStart.h"

#include <QCheckBox>
#include <QTabWidget>

namespace
{
void settle(int ms = 400)
{
    settleFor(ms);
}
void shoot(const QString &dir, const QString &name)
{
    shootScreen(dir, name);
}
} // namespace

// Walks one till through its pages in a fixed order, each step starting from the state the last
// one left: the ticket rung up is the one taken to payment. A fixture that fails or a refused
// sign-in ends the run with 1 before the till is built.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = shotsFolder(app.arguments());
    TillFixture fx;
    if (!fx.ok)
        return 1;
    // Menu 900 goes in before its two elements, which name it in their MENU column, and all three
    // before the till exists to read them.
    fx.exec(QStringLiteral(
        "INSERT INTO MENU (CODE, LIBELLE, COLOR, TEXTCOLOR, LINECOLOR, ITEM, XY, WIDTH, HEIGHT) "
        "VALUES (900, 'Boissons', 8388608, 16777215, 33023, 1, 0, 2, 1)"));
    fx.exec(QStringLiteral(
        "INSERT INTO MENUELEMENTS (CODE, MENU, PRODUIT, XY, COLOR, TEXTCOLOR, LINECOLOR, WIDTH, "
        "HEIGHT, AFFICHAGE) VALUES (901, 900, 101, 0, 32768, 16777215, 33023, 3, 2, 1)"));
    fx.exec(QStringLiteral(
        "INSERT INTO MENUELEMENTS (CODE, MENU, PRODUIT, XY, COLOR, TEXTCOLOR, LINECOLOR, WIDTH, "
        "HEIGHT, AFFICHAGE) VALUES (902, 900, 103, 300, 128, 16777215, 33023, 3, 2, 1)"));
    if (!fx.signIn(1))
        return 1;
    TVAC till;
    till.setWindowTitle(QStringLiteral("VORNA - Café, Restaurant — Salle"));
    till.resize(1366, 768);
    till.showMaximized();
    settle(800);
    till.RefreshData(); // what the main window does when the tab becomes active
    till.Layout->TableButton(10)->Click();
    // Four entries for three codes: "111" comes back at the end, so the ticket also shows a
    // product rung up twice.
    for (const char *code : {"111", "222", "333", "111"})
        ring(till, QString::fromLatin1(code));
    shoot(dir, QStringLiteral("ticket"));

    QTest::keyClick(till.eCB, Qt::Key_F10);
    // Selected so that the typing replaces the content; a cell showing 50 would otherwise end up
    // as 50200 or 20050.
    till.Reglement->eCell->selectAll();
    QTest::keyClicks(till.Reglement->eCell, QStringLiteral("200"));
    QTest::keyClick(till.Reglement->eCell, Qt::Key_Return);
    shoot(dir, QStringLiteral("payment"));
    QTest::keyClick(till.Reglement->eCell, Qt::Key_Return);
    QTest::keyClick(till.Reglement->eCell, Qt::Key_F10);

    till.ShowAllTables();
    shoot(dir, QStringLiteral("tables"));

    till.RevenirClick();
    // Ticked before the menus button is clicked and cleared after the picture, so the later pages
    // are shot with it off.
    till.cbConception->setChecked(true);
    till.findChild<TqoCustomButton *>(QStringLiteral("BtnMenus"))->Click();
    shoot(dir, QStringLiteral("design"));
    till.cbConception->setChecked(false);

    till.SwitchBL->setCurrentWidget(till.Configuration);
    shoot(dir, QStringLiteral("configuration"));

    till.SwitchBL->setCurrentWidget(till.tComptoir);
    till.FindTicket();
    shoot(dir, QStringLiteral("search"));
    // Without a folder the same steps have run, and the till then stays open on the search for use
    // by hand.
    if (dir.isEmpty())
        return app.exec();
    return 0;
}
