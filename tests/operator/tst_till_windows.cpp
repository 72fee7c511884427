#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "core/dialogs/Traitement.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Registry.h"
#include "platform/serial/ComPort.h"
#include "components/RxToolEdit.h"
#include "sales/till/TillLayoutDialogs.h"
#include "tests/support/VirtualPorts.h"
#include "stock/products/QProducts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QSerialPort>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// The till's own pages as the waiter and the owner work them, from the home screen's "Salle":
// the customer list (F9) searched by typing, the kitchen slips on each kitchen's printer (F6),
// the pole display and the cash drawer on their ports (F12), and the room laid out in design
// mode. Every step reads the folder (or the device) back.
class TestTillWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void customerFoundByTyping_data();
    void customerFoundByTyping();
    void kitchenSlipsOnTheirPrinters();
    void displayAndDrawer();
    void tableCreatedAndMovedInDesignMode();
    void menuPageAndTileCreated();
    void unknownBarcodeCreatesTheProduct();
    void roomsAreTheAdministrators();
    void tabShownAgainAndClosed();
    void cleanupTestCase();
};

namespace
{

using namespace TillSteps;

const QString CafeBarcode = QStringLiteral("3760123450010");
const QString OranginaBarcode = QStringLiteral("3760123450058");

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// Reads Port until what came holds Wanted (or the time is up); the program runs meanwhile.
QByteArray ReadUntil(QSerialPort &Port, const QByteArray &Wanted, int ms = 4000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.contains(Wanted) && t.elapsed() < ms) {
        Operator::Settle(20);
        got += Port.readAll();
    }
    return got;
}

QTemporaryDir *Ports = nullptr;
PortPair *PoleDisplay = nullptr;
PortPair *Drawer = nullptr;

// The Configuration page of the till, then back to the ticket.
void ShowConfiguration()
{
    QVERIFY(Operator::ShowTab(Till()->SwitchBL, QStringLiteral("Configuration")));
}
void ShowTicket()
{
    QVERIFY(Operator::ShowTab(Till()->SwitchBL, QStringLiteral("Ticket")));
}

// A check box of the Configuration page clicked until it shows Checked.
void SetOption(QCheckBox *Box, bool Checked)
{
    ShowConfiguration();
    // The page is a scroll box: the operator scrolls to the box first.
    for (QWidget *w = Box->parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(Box);
            break;
        }
    // On its square: a check box wider than its caption takes no click at its middle.
    if (Box->isChecked() != Checked)
        Operator::Click(Box, QPoint(8, Box->height() / 2));
    QCOMPARE(Box->isChecked(), Checked);
    ShowTicket();
}

// "Mode conception" of the ticket page's header (back from the rooms first).
void DesignMode(bool On)
{
    if (Till()->PageDesBL->currentWidget() == Till()->TTables)
        QVERIFY(Operator::ClickButton(QStringLiteral("Revenir à la caisse"), Till()));
    QCOMPARE(Till()->PageDesBL->currentWidget(), Till()->PageBL);
    QCheckBox *box = Till()->cbConception;
    QVERIFY(box->isVisible());
    if (box->isChecked() != On)
        Operator::Click(box, QPoint(8, box->height() / 2));
    QCOMPARE(box->isChecked(), On);
}

} // namespace

void TestTillWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    Operator::PrintToFiles();
    // Each kitchen prints on its own printer (demo: 1 "Cuisine", 2 "Bar").
    Registry reg;
    reg.OpenKey(TVACData::KitchenPrintersKey(), true);
    reg.WriteString(QStringLiteral("1"), QStringLiteral("Cuisine-Printer"));
    reg.WriteString(QStringLiteral("2"), QStringLiteral("Bar-Printer"));
    // The pole display and the drawer stand on two pairs of virtual ports, set up as the
    // workstation's before the till opens.
    if (!QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
        Ports = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/till-ports-XXXXXX"));
        PoleDisplay = new PortPair;
        Drawer = new PortPair;
        QVERIFY(PoleDisplay->start(Ports->path(), QStringLiteral("afficheur")));
        QVERIFY(Drawer->start(Ports->path(), QStringLiteral("tiroir")));
        Registry::writeValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"), QStringLiteral("Port"),
                             PoleDisplay->programEnd);
        Registry::writeValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Tirroir"), QStringLiteral("Port"),
                             Drawer->programEnd);
        Registry settings;
        settings.OpenKey(TVAC::SettingsKey(), true);
        settings.WriteBool(QStringLiteral("cxAfficheur.Checked"), true);
        settings.WriteBool(QStringLiteral("cxTirroir.Checked"), true);
        settings.WriteString(QStringLiteral("eCMD.Text"), QStringLiteral("OUVRE"));
    }
    Operator::ClearMessages();
    OpenTill();
    QCOMPARE(Operator::Messages(), QStringList());
}

// F9 on a ticket with a line: the customer list, searched by what is typed in its code or name
// edit (the column "Rechercher les clients par :" chooses), Enter gives the ticket that
// customer and the focus goes back to the order entry.
void TestTillWindows::customerFoundByTyping_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("customer");
    QTest::newRow("code") << 0 << QStringLiteral("CL0003") << 1003;
    QTest::newRow("code, small letters, begun") << 0 << QStringLiteral("cl0002") << 1002;
    QTest::newRow("name") << 1 << QStringLiteral("Cabinet") << 1002;
    QTest::newRow("name, any case") << 1 << QStringLiteral("ASSOC") << 1003;
}

void TestTillWindows::customerFoundByTyping()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, customer);
    // "Rechercher les clients par :" moved by the arrow keys.
    ShowConfiguration();
    QVERIFY(Operator::FocusOn(Till()->CXPosition));
    Operator::Key(column == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(Till()->CXPosition->currentIndex(), column);
    ShowTicket();

    NewCounterTicket();
    FocusEntry();
    Operator::Enter(CafeBarcode);
    Operator::Settle(50);
    const int ticket = Ticket();
    QVERIFY(ticket);
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F9);
    Operator::Settle(50);
    QCOMPARE(Till()->MainPanel->currentWidget(), Till()->TClients);
    QLineEdit *search = column == 0 ? Till()->ePrincipal : Till()->eDenomination;
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(search));
    Operator::Type(typed);
    Operator::Settle(50);
    QCOMPARE(DM->CX->FieldByName(QStringLiteral("CODE"))->AsInteger(), customer);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Till()->MainPanel->currentWidget(), Till()->PageTVAC);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eCB));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=%1").arg(ticket)).toInt(),
             customer);
}

// F6 at a table, a line taken from the customer's order and one rung: a slip for each kitchen
// on its own printer (twice with the memory copies), holding only that kitchen's lines; the lines printed are
// marked; a second F6 prints nothing; a line added since goes out alone.
void TestTillWindows::kitchenSlipsOnTheirPrinters()
{
    // An open order of the walk-in customer: 3 "Croque-monsieur" (the kitchen's), its line 5.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, ETAT) VALUES "
                                          "(7000, 1, 2147483647, CURRENT_DATE, 0)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, LIV, PUHT) "
                                          "VALUES (7000, 5, 1, 7, 3, 0, 7.727273)")));
    SetOption(Till()->cbMemoryPrint, true);
    ClickTable(105);
    FocusEntry();
    // "/C": the customer's open orders; "2*" takes two of the order's line; "/c" back.
    Operator::Enter(QStringLiteral("/C"));
    QCOMPARE(Till()->Details->currentWidget(), Till()->TabBCC);
    QCOMPARE(Till()->Data->DBCC->RecordCount(), 1);
    Operator::Type(QStringLiteral("2*"));
    Operator::Settle(50);
    // The ticket's first save shows the ticket page again; "/c" also returns to it.
    if (Till()->Details->currentWidget() == Till()->TabBCC)
        Operator::Enter(QStringLiteral("/c"));
    QCOMPARE(Till()->Details->currentWidget(), Till()->P_VC);
    const int ticket = Ticket();
    QCOMPARE(Charged(ticket, 7), 2.0);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT LINE FROM DETAILBL WHERE BL=%1 AND PRODUIT=7").arg(ticket))
            .toInt(),
        5);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT DOCUMENT FROM DETAILBL WHERE BL=%1 AND PRODUIT=7").arg(ticket))
            .toInt(),
        -7000);
    Operator::Enter(CafeBarcode); // the bar's
    Operator::Settle(50);
    QCOMPARE(Charged(ticket, 1), 1.0);
    Operator::ClearMessages();
    const QStringList before = Operator::Printed();
    Operator::Key(Qt::Key_F6);
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(NewlyPrinted(before),
             (QStringList{QStringLiteral("Bar-Printer-2.pdf"), QStringLiteral("Bar-Printer.pdf"),
                          QStringLiteral("Cuisine-Printer-2.pdf"), QStringLiteral("Cuisine-Printer.pdf")}));
    const QString bar = Operator::PrintedText(QStringLiteral("Bar-Printer.pdf"));
    QVERIFY2(bar.contains(QStringLiteral("Café expresso")) && !bar.contains(QStringLiteral("Croque")),
             qPrintable(bar));
    const QString kitchen = Operator::PrintedText(QStringLiteral("Cuisine-Printer.pdf"));
    QVERIFY2(kitchen.contains(QStringLiteral("Croque-monsieur")) &&
                 !kitchen.contains(QStringLiteral("expresso")),
             qPrintable(kitchen));
    QVERIFY(
        Operator::PrintedText(QStringLiteral("Bar-Printer-2.pdf")).contains(QStringLiteral("Café expresso")));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRINTED=1").arg(ticket))
            .toInt(),
        2);

    // Nothing new: nothing printed.
    const QStringList sent = Operator::Printed();
    Operator::Key(Qt::Key_F6);
    Operator::Settle(100);
    QCOMPARE(NewlyPrinted(sent), QStringList());

    // One copy, no running total: the line added since goes out alone.
    SetOption(Till()->cbMemoryPrint, false);
    SetOption(Till()->cbCumul, false);
    FocusEntry();
    Operator::Enter(OranginaBarcode);
    Operator::Settle(50);
    Operator::Key(Qt::Key_F6);
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(NewlyPrinted(sent), QStringList{QStringLiteral("Bar-Printer-3.pdf")});
    const QString added = Operator::PrintedText(QStringLiteral("Bar-Printer-3.pdf"));
    QVERIFY2(added.contains(QStringLiteral("Orangina")) && !added.contains(QStringLiteral("expresso")),
             qPrintable(added));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT PRINTED FROM DETAILBL WHERE BL=%1 AND PRODUIT=5").arg(ticket))
            .toInt(),
        1);
    SetOption(Till()->cbCumul, true);
}

// The display greets, shows the total of what is rung and thanks; F12 opens the drawer with its
// command; switched off, the display is sent nothing more.
void TestTillWindows::displayAndDrawer()
{
    if (!PoleDisplay)
        QSKIP("socat is not installed: no virtual serial ports");
    QVERIFY2(Till()->Afficheur->Connected(), qPrintable(Shown()));
    QSerialPort screen, box;
    screen.setPortName(PoleDisplay->deviceEnd);
    box.setPortName(Drawer->deviceEnd);
    QVERIFY(screen.open(QIODevice::ReadOnly));
    QVERIFY(box.open(QIODevice::ReadOnly));

    // The lines scroll across the display's 20 characters: what is read is looked at in parts.
    Operator::Settle(100);
    screen.readAll();
    NewCounterTicket();
    const QByteArray greeted = ReadUntil(screen, "BIENVENU");
    QVERIFY2(greeted.contains("0.00") && greeted.contains("BIENVENU"), greeted.constData());
    FocusEntry();
    Operator::Enter(OranginaBarcode);
    const QByteArray shown = ReadUntil(screen, "3.80");
    QVERIFY2(shown.contains("3.80"), shown.constData());
    const QByteArray thanked =
        shown.contains("VOTRE VISITE") ? shown : shown + ReadUntil(screen, "VOTRE VISITE");
    QVERIFY2(thanked.contains("VOTRE VISITE"), thanked.constData());

    Operator::ClearMessages();
    FocusEntry();
    Operator::Key(Qt::Key_F12);
    Operator::Settle(100);
    QCOMPARE(ReadUntil(box, "OUVRE"), QByteArray("OUVRE"));

    // Switched off from the Configuration page: nothing more reaches the display.
    SetOption(Till()->cxAfficheur, false);
    QVERIFY(!Till()->Afficheur->Connected());
    screen.readAll();
    NewCounterTicket();
    FocusEntry();
    Operator::Enter(CafeBarcode);
    QCOMPARE(ReadUntil(screen, "1.90", 800), QByteArray());
}

// Design mode ("Mode conception", the administrator's): a click on an empty cell of a room
// asks the table's label and size and creates it there; a click on a table's cell asks nothing;
// a table dragged goes to the cell under it; a table's click opens no ticket meanwhile.
void TestTillWindows::tableCreatedAndMovedInDesignMode()
{
    DesignMode(true);
    QVERIFY(Operator::ClickButton(QStringLiteral("Tables"), Till()));
    QWidget *room = Till()->Layout->RoomPage(1);
    QVERIFY(room);
    Till()->Layout->Rooms->setCurrentWidget(room);

    QStringList asked;
    const auto table = [&asked](const QString &Label, int Width) {
        Operator::OnDialog([&asked, Label, Width](QWidget *d) {
            asked << d->windowTitle();
            auto *dialog = qobject_cast<TLayoutDialog *>(d);
            if (!dialog || !Operator::FocusOn(dialog->eLIBELLE))
                return false;
            Operator::Type(Label);
            Operator::FocusOn(dialog->eWidth);
            dialog->eWidth->selectAll();
            Operator::Type(QString::number(Width));
            return Operator::ClickButton(QStringLiteral("OK"), d);
        });
    };
    table(QStringLiteral("  T9 "), 2);
    Operator::Click(room, QPoint(150, 80));
    Operator::Settle(100);
    QCOMPARE(asked, QStringList{QStringLiteral(" Table")});
    const QList<QVariantList> rows =
        Operator::Rows(QStringLiteral("SELECT CODE, XY, WIDTH, SALLE FROM TABLES WHERE LIBELLE='T9'"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1].toInt(), 402);
    QCOMPARE(rows[0][2].toInt(), 2);
    QCOMPARE(rows[0][3].toInt(), 1);
    TqoButton *t9 = Till()->Layout->TableButton(rows[0][0].toInt());
    QVERIFY(t9);
    QCOMPARE(t9->geometry(), QRect(145, 75, 65, 30));

    // A table's cell: nothing asked, nothing created.
    asked.clear();
    Operator::Click(room, QPoint(150, 80));
    Operator::Settle(50);
    QVERIFY(asked.isEmpty());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TABLES WHERE SALLE=1")).toInt(), 6);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    // "Table 5" (302, at 110) dragged 70 to the right: the cell under its corner, at a pitch of
    // 30, is column 6, which stands at 215.
    TqoButton *t5 = Till()->Layout->TableButton(105);
    QVERIFY(t5);
    QCOMPARE(t5->pos(), QPoint(110, 75));
    Operator::Drag(t5, QPoint(5, 5), QPoint(70, 0));
    QCOMPARE(t5->pos(), QPoint(215, 75));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT XY FROM TABLES WHERE CODE=105")).toInt(), 602);

    // A click on a table opens no ticket in design mode.
    const int ticket = Ticket();
    Operator::Click(Till()->Layout->TableButton(101));
    Operator::Settle(50);
    QCOMPARE(Ticket(), ticket);
    QCOMPARE(Till()->PageDesBL->currentWidget(), Till()->TTables);
    DesignMode(false);
}

// Design mode on the menus: a click on the menus' page creates a menu page button; a click in
// that page creates a tile for the product chosen in the dialog; outside design mode the tile
// rings its product; the menu page deleted keeps its tiles in the folder.
void TestTillWindows::menuPageAndTileCreated()
{
    DesignMode(true);
    QVERIFY(Operator::ClickButton(QStringLiteral("Menus"), Till()));
    Operator::OnDialog([](QWidget *d) {
        auto *dialog = qobject_cast<TLayoutDialog *>(d);
        if (!dialog || !Operator::FocusOn(dialog->eLIBELLE))
            return false;
        Operator::Type(QStringLiteral("Desserts"));
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
    Operator::Click(Till()->ParentMenus, QPoint(80, 115));
    Operator::Settle(100);
    const int menu =
        Operator::Value(QStringLiteral("SELECT CODE FROM MENU WHERE LIBELLE='Desserts'")).toInt();
    QVERIFY2(menu, qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT XY FROM MENU WHERE CODE=%1").arg(menu)).toInt(), 203);
    QCOMPARE(Till()->Layout->MenuButton(menu)->pos(), QPoint(75, 110));
    QWidget *page = Till()->Layout->MenuPage(menu);
    QVERIFY(page);

    // The tile's product, searched by its designation and taken with Enter; three cells wide.
    // (In design mode a button is moved, not run: the page is shown outside it.)
    DesignMode(false);
    QVERIFY(Operator::ClickButton(QStringLiteral("Menus"), Till()));
    Operator::Click(Till()->Layout->MenuButton(menu));
    QCOMPARE(Till()->InfosPanel->currentWidget(), page);
    DesignMode(true);
    QCOMPARE(Till()->InfosPanel->currentWidget(), page);
    // The products offered show their stock beside the reference.
    QStringList offered;
    Operator::OnDialog([&offered](QWidget *d) {
        auto *dialog = qobject_cast<TLayoutDialog *>(d);
        if (!dialog || !Operator::FocusOn(dialog->eProduit))
            return false;
        Operator::Type(QStringLiteral("tarte"));
        Operator::Settle(50);
        const QAbstractItemModel *products = dialog->eProduit->model();
        for (int column = 0; column < products->columnCount() && products->rowCount() > 0; ++column)
            offered << products->index(0, column).data().toString();
        Operator::Key(Qt::Key_Return);
        Operator::FocusOn(dialog->eWidth);
        dialog->eWidth->selectAll();
        Operator::Type(QStringLiteral("3"));
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
    Operator::Click(page, QPoint(10, 10));
    Operator::Settle(100);
    const double stock =
        Operator::Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=9")).toDouble();
    QCOMPARE(offered, (QStringList{QStringLiteral("Tarte Tatin"), QStringLiteral("TATIN"),
                                   QLocale().toString(stock, 'f', 2)}));
    const int tile =
        Operator::Value(QStringLiteral("SELECT CODE FROM MENUELEMENTS WHERE MENU=%1").arg(menu)).toInt();
    QVERIFY2(tile, qPrintable(Shown()));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT PRODUIT FROM MENUELEMENTS WHERE CODE=%1").arg(tile)).toInt(),
        9);
    TqoButton *button = Till()->Layout->TileButton(tile);
    QVERIFY(button);
    QCOMPARE(button->Caption(), QStringLiteral("Tarte Tatin"));
    QCOMPARE(button->size(), QSize(100, 30));

    // Outside design mode the tile rings its product.
    DesignMode(false);
    NewCounterTicket();
    TouchTile(tile);
    QCOMPARE(Charged(Ticket(), 9), 1.0);

    // The menu page deleted from its button's menu keeps its tiles in the folder.
    DesignMode(true);
    QVERIFY(Operator::ClickButton(QStringLiteral("Menus"), Till()));
    Operator::Answer(QStringLiteral("supprimer ce menu"), 6);
    QVERIFY(Operator::ContextMenu(Till()->Layout->MenuButton(menu), QStringLiteral("Supprimer")));
    Operator::Settle(100);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MENU WHERE CODE=%1").arg(menu)).toInt(), 0);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM MENUELEMENTS WHERE CODE=%1").arg(tile)).toInt(),
        1);
    QVERIFY(!Till()->Layout->MenuPage(menu));
    DesignMode(false);
}

// An unknown barcode rung by the administrator: asked, "Oui", the quick product card with the
// barcode shown; its reference (Enter goes on to the designation), designation, VAT and price
// typed, "Enregistrer" (Space), its opening stock closed: the product is stored with its
// barcode and rung on the ticket.
void TestTillWindows::unknownBarcodeCreatesTheProduct()
{
    NewCounterTicket();
    FocusEntry();
    Operator::ClearMessages();
    QString shownBarcode;
    bool typed = false;
    Operator::Answer(QStringLiteral("Désirez-vous le créer"), 6);
    Operator::OnDialog([&](QWidget *d) {
        auto *card = qobject_cast<TQProductsF *>(d);
        if (!card)
            return false;
        shownBarcode = card->eCB->text();
        if (!Operator::FocusOn(card->eREF))
            return false;
        Operator::Enter(QStringLiteral("JUS"));
        if (Operator::Focus() != card->eD)
            return false;
        Operator::Type(QStringLiteral("Jus d'orange"));
        QLineEdit *vat = card->eTVA->findChild<QLineEdit *>();
        QLineEdit *price = card->ePRIX_VENTE->findChild<QLineEdit *>();
        if (!Operator::FocusOn(vat ? static_cast<QWidget *>(vat) : card->eTVA))
            return false;
        // What the edit holds replaced: End, Shift+Home, the number.
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Type(QStringLiteral("10"));
        if (!Operator::FocusOn(price ? static_cast<QWidget *>(price) : card->ePRIX_VENTE))
            return false;
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Type(QStringLiteral("2.5"));
        // "Enregistrer" (a button of the card that takes no focus): clicked.
        Operator::Click(card->qoSave);
        typed = true;
        return true;
    });
    // The card goes on to the product's opening stock: none here, "Fermer".
    bool stockAsked = false;
    Operator::OnDialog([&stockAsked](QWidget *d) {
        stockAsked = d->inherits("TInitialStore");
        return stockAsked && Operator::ClickButton(QStringLiteral("Fermer"), d);
    });
    Operator::Enter(QStringLiteral("999"));
    Operator::Settle(200);
    QVERIFY(stockAsked);
    QCOMPARE(shownBarcode, QStringLiteral("999"));
    QVERIFY(typed);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral(
                 "Le code à barres que vous avez introduit n'existe pas. Désirez-vous le créer ?")});
    const QList<QVariantList> product = Operator::Rows(
        QStringLiteral("SELECT P.CODE, P.D, CAST(P.TVA AS INTEGER) FROM PRODUITS P JOIN CODEBARRE C "
                       "ON C.PRODUIT=P.CODE WHERE C.CODEBARRE='999' AND P.REF='JUS'"));
    QCOMPARE(product.size(), 1);
    QCOMPARE(product[0][1].toString(), QStringLiteral("Jus d'orange"));
    QCOMPARE(product[0][2].toInt(), 10);
    QCOMPARE(Charged(Ticket(), product[0][0].toInt()), 1.0);
}

// Rooms are created and deleted by the administrator only (deleting asks, and the room's tables
// stay; the first room stays); a waiter does not see design mode and is refused in French.
void TestTillWindows::roomsAreTheAdministrators()
{
    const auto newRoom = [](const QString &Label) {
        Operator::OnDialog([Label](QWidget *d) {
            auto *dialog = qobject_cast<TLayoutDialog *>(d);
            if (!dialog || !Operator::FocusOn(dialog->eLIBELLE))
                return false;
            Operator::Type(Label);
            return Operator::ClickButton(QStringLiteral("OK"), d);
        });
        Operator::Click(Till()->findChild<TqoButton *>(QStringLiteral("NouvelleSalle")));
        Operator::Settle(100);
        return Operator::Value(QStringLiteral("SELECT CODE FROM SALLES WHERE LIBELLE='%1'").arg(Label))
            .toInt();
    };
    const QString refused =
        QStringLiteral("Vous n'êtes pas autorisé(e) à modifier la disposition des salles.");
    QVERIFY(Operator::ClickButton(QStringLiteral("Tables"), Till()));
    Operator::ClearMessages();
    const int veranda = newRoom(QStringLiteral("Véranda"));
    QVERIFY2(veranda, qPrintable(Shown()));
    QVERIFY(Till()->Layout->RoomButton(veranda));
    const int garden = newRoom(QStringLiteral("Jardin"));
    QVERIFY2(garden, qPrintable(Shown()));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE TABLES SET SALLE=%1 WHERE CODE=203").arg(garden)));

    Operator::Answer(QStringLiteral("supprimer cette salle"), 6);
    QVERIFY(Operator::ContextMenu(Till()->Layout->RoomButton(garden), QStringLiteral("Supprimer")));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer cette salle ?")});
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=%1").arg(garden)).toInt(),
             0);
    QVERIFY(!Till()->Layout->RoomButton(garden));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TABLES WHERE CODE=203")).toInt(), 1);
    // The first room's "Supprimer" is disabled.
    QVERIFY(!Operator::ContextMenu(Till()->Layout->RoomButton(1), QStringLiteral("Supprimer")));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=1")).toInt(), 1);

    // The waiter may use the till (right 523: fifth word, bit 22), nothing more.
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 4194304) WHERE CODE=2")));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    Operator::MainWindowActive();
    OpenTill();
    QVERIFY(Till()->PageBL->isVisible());
    QVERIFY(!Till()->cbConception->isVisible());
    QVERIFY(Operator::ClickButton(QStringLiteral("Tables"), Till()));
    Operator::ClearMessages();
    QCOMPARE(newRoom(QStringLiteral("Cave")), 0);
    QCOMPARE(Operator::Messages(), QStringList{refused});
    Operator::ClearMessages();
    QVERIFY(Operator::ContextMenu(Till()->Layout->RoomButton(veranda), QStringLiteral("Supprimer")));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList{refused});
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=%1").arg(veranda)).toInt(), 1);
}

// The "…" of "Commande :" shows three dots and opens the product search. The till's tab shown
// again after another window: the shared lists it shows are looked at, each named on the
// progress note after "Chargement de :", and the keys go back to "Commande :". The widths of
// the ticket's columns are kept when the till closes and found at its next opening.
void TestTillWindows::tabShownAgainAndClosed()
{
    Operator::ClearMessages();
    // The owner, who opens the other windows too.
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    Operator::MainWindowActive();
    OpenTill();
    QVERIFY(Till());
    auto *dots = Till()->eCB->findChild<QAction *>(QStringLiteral("FindPX"));
    QVERIFY(dots);
    const QImage drawn = dots->icon().pixmap(16, 16).toImage();
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, y)) > 0;
    QVERIFY(inked > 0);
    QToolButton *button = nullptr;
    for (QToolButton *b : Till()->eCB->findChildren<QToolButton *>())
        if (b->defaultAction() == dots)
            button = b;
    QVERIFY(button && button->isVisible());
    Operator::Click(button);
    Operator::Settle(50);
    QCOMPARE(Till()->MainPanel->currentWidget(), Till()->TPX);
    FocusEntry();

    Operations->Ecrire(QString(), QString());
    QVERIFY(Operator::FocusOn(Till()->GTICKET));
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY(Operator::ShowTab(Operator::MainWindow()->WindowsPanel, QStringLiteral("Salle")));
    Operator::Settle(100);
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TVAC"));
    const QString said = Operations->Texte->text();
    QVERIFY2(said.contains(QStringLiteral("Chargement de :")) && said.contains(QStringLiteral("Lots")),
             qPrintable(said));
    QVERIFY(!Operations->isVisible());
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(Till()->eCB));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const int ref = Till()->GTICKET->ColumnIndex(QStringLiteral("REF"));
    QVERIFY(ref >= 0);
    Till()->GTICKET->Columns()[ref]->setWidth(137); // as the waiter drags its border
    QVERIFY(Operator::ClickButton(QStringLiteral("Ferme cette fenêtre")));
    QVERIFY2(Operator::WaitFor([] { return Operator::ActiveClass() != QLatin1String("TVAC"); }, 5000),
             qPrintable(Shown()));
    Registry stored;
    QVERIFY(stored.OpenKey(TVAC::SettingsKey() + QStringLiteral("/GTICKET"), false));
    QVERIFY(stored.ReadString(QStringLiteral("Columns")).split(u';').contains(QStringLiteral("REF=137")));
    OpenTill();
    QCOMPARE(Till()->GTICKET->Columns()[ref]->Width(), 137);
}

void TestTillWindows::cleanupTestCase()
{
    delete PoleDisplay;
    delete Drawer;
    delete Ports;
}

OPERATOR_TEST_MAIN(TestTillWindows)
#include "tst_till_windows.moc"
