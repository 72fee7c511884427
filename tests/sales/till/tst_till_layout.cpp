// Rooms, tables, menu pages and tiles, laid out by the administrator in design mode.

#include "TillFixture.h"

#include "sales/till/TillLayoutDialogs.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

// Drives the design mode of the till: clicks on a free cell create tables, menu pages and tiles, a
// drag moves a table, and a button creates rooms. Before such an action a test calls answer(),
// which installs a hook that fills in the dialog and notes its title, so that m_dialogs tells
// whether anything was asked. Each result is then checked twice, in the folder with SQL and on
// screen through the buttons and pages that Layout finds by code. The grid starts at 5 with a step
// of 35, and positions are stored in one number, 100 x column + row.
class TstTillLayout : public QObject
{
    Q_OBJECT

    QStringList m_dialogs;

    // Dialogs answered by the test: the label, the product and the size given.
    void answer(const QString &label, int produit = 0, int width = 1)
    {
        // Cleared with every new answer, so the list holds only the dialogs opened since then.
        m_dialogs.clear();
        TLayoutDialog::ExecHook = [this, label, produit, width](TLayoutDialog &d) {
            m_dialogs << d.windowTitle();
            // One hook serves all the layout dialogs, and those without a label or a width leave
            // these pointers null.
            if (d.eLIBELLE)
                d.eLIBELLE->setText(label);
            if (produit)
                d.SetProduit(produit);
            if (d.eWidth)
                d.eWidth->setValue(width);
            return true;
        };
    }

private slots:
    // Runs after every test and data row, failed ones included. The hook is static and captures
    // this, so it must not outlive the test that set it.
    void cleanup() { TLayoutDialog::ExecHook = nullptr; }

    void tablesInDesignMode()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        QVERIFY(till->cbConception->isVisibleTo(till.get())); // the administrator's
        till->cbConception->setChecked(true);
        QWidget *room = till->Layout->RoomPage(1);
        QVERIFY(room);
        answer(QStringLiteral("  T9 "), 0, 2);
        QTest::mouseClick(room, Qt::LeftButton, {}, QPoint(150, 80));
        QCOMPARE(m_dialogs, QStringList{QStringLiteral(" Table")});
        QSqlQuery q(fx.other);
        // Looked up as 'T9' although "  T9 " was typed: the label is stored without its outer
        // spaces.
        QVERIFY(
            q.exec(QStringLiteral("SELECT CODE, XY, LIBELLE, WIDTH, SALLE FROM TABLES WHERE LIBELLE='T9'")));
        QVERIFY(q.next());
        // Column 4 and row 2 make 4 x 100 + 2.
        QCOMPARE(q.value(1).toInt(), 402); // Floor(145 / 30), Floor(75 / 30)
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), 1);
        TqoButton *t9 = till->Layout->TableButton(q.value(0).toInt());
        QVERIFY(t9);
        // Left is 5 + 4 x 35 = 145 and top 5 + 2 x 35 = 75; two cells wide is 2 x 35 - 5 = 65.
        QCOMPARE(t9->geometry(), QRect(145, 75, 65, 30));

        // The cell of an existing table: nothing is asked, nothing created.
        answer(QStringLiteral("T10"));
        // The click goes to the room and not to the button of T9, so the room itself has to notice
        // that the cell is taken.
        QTest::mouseClick(room, Qt::LeftButton, {}, QPoint(150, 80));
        QVERIFY(m_dialogs.isEmpty());

        // Dragged to a left edge of 70, T1 goes to column 2 and stands at 75.
        TqoButton *t1 = till->Layout->TableButton(10);
        QCOMPARE(t1->pos(), QPoint(40, 40));
        QTest::mousePress(t1, Qt::LeftButton, {}, QPoint(5, 5));
        // Held at 5 and moved to 35, the button goes 30 to the right, from 40 to 70. It follows
        // the pointer, which is why the release is again at (5, 5) in its own coordinates.
        QTest::mouseMove(t1, QPoint(35, 5));
        QTest::mouseRelease(t1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(t1->pos(), QPoint(75, 40));
        // Column 2, row 1: the drop is stored at once, not only shown.
        QCOMPARE(fx.value(QStringLiteral("SELECT XY FROM TABLES WHERE CODE=10")).toInt(), 201);
        // In design mode a table click does not open its ticket.
        const int ticket = till->Data->TicketCode();
        t1->Click();
        QCOMPARE(till->Data->TicketCode(), ticket);
        // -1 means that the ticket belongs to no table.
        QCOMPARE(till->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(), -1);
    }

    void menusAndTiles()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        till->cbConception->setChecked(true);
        answer(QStringLiteral("Boissons"));
        QTest::mouseClick(till->ParentMenus, Qt::LeftButton, {}, QPoint(80, 115));
        const int menu = fx.value(QStringLiteral("SELECT CODE FROM MENU WHERE LIBELLE='Boissons'")).toInt();
        // (80 - 5) / 30 gives column 2 and (115 - 5) / 30 gives row 3.
        QCOMPARE(fx.value(QStringLiteral("SELECT XY FROM MENU WHERE CODE=%1").arg(menu)).toInt(), 203);
        QCOMPARE(till->Layout->MenuButton(menu)->pos(), QPoint(75, 110)); // column 2, row 3
        QWidget *page = till->Layout->MenuPage(menu);
        QVERIFY(page);

        answer(QString(), 103, 3);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(10, 10));
        const int tile =
            fx.value(QStringLiteral("SELECT CODE FROM MENUELEMENTS WHERE MENU=%1").arg(menu)).toInt();
        QCOMPARE(fx.value(QStringLiteral("SELECT PRODUIT FROM MENUELEMENTS WHERE CODE=%1").arg(tile)).toInt(),
                 103);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT AFFICHAGE FROM MENUELEMENTS WHERE CODE=%1").arg(tile)).toInt(),
            1);
        TqoButton *button = till->Layout->TileButton(tile);
        QVERIFY(button);
        // No label was given, so the tile shows the name of its product.
        QCOMPARE(button->Caption(), QStringLiteral("Jus"));
        // Three cells wide: 3 x 35 - 5 = 100.
        QCOMPARE(button->size(), QSize(100, 30));

        // Outside design mode the menu button shows its page and the tile rings its product up.
        till->cbConception->setChecked(false);
        till->Layout->MenuButton(menu)->Click();
        QCOMPARE(till->InfosPanel->currentWidget(), page);
        button->Click();
        QCOMPARE(
            fx.value(QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=%1").arg(till->Data->TicketCode()))
                .toInt(),
            103);

        // Deleting the menu page keeps its tiles in the folder.
        till->Layout->DeleteMenu(menu);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM MENU WHERE CODE=%1").arg(menu)).toInt(), 0);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT COUNT(*) FROM MENUELEMENTS WHERE CODE=%1").arg(tile)).toInt(), 1);
        // Asked again by code, since the page pointer taken earlier must not be used after the
        // deletion.
        QVERIFY(!till->Layout->MenuPage(menu));
        // The deleted page was the one on display, so the panel has to fall back to T0.
        QCOMPARE(till->InfosPanel->currentWidget(), till->T0);
    }

    // Creating and deleting rooms is the administrator's; room 1 stays.
    void roomsAreTheAdministrators_data()
    {
        QTest::addColumn<int>("user");
        QTest::newRow("cashier") << 2;
        QTest::newRow("administrator") << 1;
    }
    void roomsAreTheAdministrators()
    {
        QFETCH(int, user);
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, user);
        QVERIFY(till);
        // isVisibleTo asks whether the box would show if the till did, so the answer does not
        // depend on the window being on screen.
        QCOMPARE(till->cbConception->isVisibleTo(till.get()), user == 1);
        answer(QStringLiteral("Terrasse"));
        till->findChild<TqoButton *>(QStringLiteral("NouvelleSalle"))->Click();
        const QVariant room = fx.value(QStringLiteral("SELECT CODE FROM SALLES WHERE LIBELLE='Terrasse'"));
        if (user != 1) {
            QVERIFY(room.isNull());
            QCOMPARE(fx.messages.size(), 1);
            // The refusal comes before the dialog: one message, and no label asked for.
            QVERIFY(m_dialogs.isEmpty());
            // A cashier cannot create the room, so it is inserted with SQL to have something to
            // delete. Calling DeleteSalle directly shows that the right is checked there too, with
            // the same text as for creation.
            fx.exec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE, LINE) VALUES (77, 'Terrasse', 2)"));
            QCOMPARE(raisedText([&] { till->Layout->DeleteSalle(77); }), fx.messages.first());
            QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=77")).toInt(), 1);
            return;
        }
        QVERIFY(!room.isNull());
        QVERIFY(till->Layout->RoomButton(room.toInt()));
        // Table 11 is moved into the new room, so that the deletion has a table to leave behind.
        fx.exec(QStringLiteral("UPDATE TABLES SET SALLE=%1 WHERE CODE=11").arg(room.toInt()));
        till->Layout->DeleteSalle(room.toInt());
        QCOMPARE(fx.messages.last(), QStringLiteral("Êtes vous sûr de vouloir supprimer cette salle ?"));
        QVERIFY(fx.value(QStringLiteral("SELECT CODE FROM SALLES WHERE LIBELLE='Terrasse'")).isNull());
        QVERIFY(!till->Layout->RoomButton(room.toInt()));
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM TABLES WHERE CODE=11")).toInt(),
                 1); // tables stay
        // Even the administrator cannot remove room 1.
        till->Layout->DeleteSalle(1);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=1")).toInt(), 1);
    }
};

QTEST_MAIN(TstTillLayout)
#include "tst_till_layout.moc"
