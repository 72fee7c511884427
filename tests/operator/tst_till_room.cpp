#include "tests/operator/TillSteps.h"

#include "core/datamodule/SimpleDataSet.h"
#include "sales/till/VAC_Find.h"

#include <QDir>
#include <QLabel>
#include <QTabWidget>

// The room at the till, from the home screen's "Salle": tables touched, reopened, transferred
// and freed, their colours, and the ticket search with its owner rule. Every step reads the
// folder back.
class TestTillRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freeTableBeginsATicket();
    void occupiedTableOpensItsTicket();
    void transferToAnOccupiedTable_data();
    void transferToAnOccupiedTable();
    void deletedTable();
    void freeing();
    void occupancyColours();
    void ownTicketsOnly_data();
    void ownTicketsOnly();
};

namespace
{

using namespace TillSteps;

const QString CocaBarcode = QStringLiteral("3760123450041");

QVariant TicketOf(int Table)
{
    return Operator::Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(Table));
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// A ticket of another workstation at Table (none: 0), Days ago, one line of 2 Coca-Colas at
// 3,80.
void StoredTicket(int Code, int Numero, int Table, int User, int Days = 0)
{
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, TTABLE, "
                       "CLIENT) VALUES (%1, %2, 3, 1, CURRENT_DATE - %5, %3, %4, 2147483647)")
            .arg(Code)
            .arg(Numero)
            .arg(User)
            .arg(Table ? QString::number(Table) : QStringLiteral("NULL"))
            .arg(Days)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT, TVA) VALUES "
                       "(%1, 1, 1, 4, 2, 3.8, 0)")
            .arg(Code)));
}

} // namespace

void TestTillRoom::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::PrintToFiles();
    Operator::ClearMessages();
    OpenTill();
    QCOMPARE(Operator::Messages(), QStringList());
    // The counter at start.
    QCOMPARE(Till()->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(), -1);
}

// A free table begins a ticket there, stored with its first product.
void TestTillRoom::freeTableBeginsATicket()
{
    ClickTable(102);
    QCOMPARE(Till()->Data->VC->State(), dsInsert);
    QCOMPARE(Till()->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(), 102);
    QCOMPARE(Till()->Data->VC->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date(),
             QDate::currentDate());
    QVERIFY(TicketOf(102).isNull()); // nothing stored before the first product
    FocusEntry();
    Operator::Enter(CocaBarcode);
    Operator::Settle(30);
    QCOMPARE(TicketOf(102).toInt(), Ticket());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// A table holding a ticket of another till reopens that ticket.
void TestTillRoom::occupiedTableOpensItsTicket()
{
    StoredTicket(6000, 904, 103, 1);
    QCOMPARE(TicketOf(103).toInt(), 6000);
    ClickTable(103);
    QCOMPARE(Ticket(), 6000);
    QCOMPARE(Till()->Data->VC->State(), dsBrowse);
    QVERIFY(Till()->Data->F10C); // an existing ticket reopened
    QCOMPARE(Till()->lTotal->text(), QStringLiteral("7,60"));
    QCOMPARE(Till()->lNumero->text(), QStringLiteral("904"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
}

// "Transférer" to a table that holds a ticket (another one, or the ticket's own) is refused;
// nothing moves. (The transfer to a free table: operator.tst_till.)
void TestTillRoom::transferToAnOccupiedTable_data()
{
    QTest::addColumn<int>("target");
    QTest::newRow("a table holding another ticket") << 103;
    QTest::newRow("the ticket's own table") << 102;
}

void TestTillRoom::transferToAnOccupiedTable()
{
    QFETCH(int, target);
    ClickTable(102);
    const int ticket = Ticket();
    QCOMPARE(TicketOf(102).toInt(), ticket);
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Transférer"), Till()));
    QTRY_VERIFY(Till()->PageDesBL->currentWidget() == Till()->TTables);
    TqoButton *table = Till()->Layout->TableButton(target);
    QVERIFY(table);
    Operator::Click(table);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Vous ne pouvez pas transférer cette table.")});
    QVERIFY(!Till()->IsTransfering);
    QCOMPARE(Ticket(), ticket);
    QCOMPARE(TicketOf(102).toInt(), ticket);
    QCOMPARE(TicketOf(103).toInt(), 6000);
    if (Till()->PageDesBL->currentWidget() != Till()->PageBL)
        ClickTable(102);
}

// A table deleted by another workstation: its button does nothing.
void TestTillRoom::deletedTable()
{
    ClickTable(102);
    const int ticket = Ticket();
    QVERIFY(Operator::Exec(QStringLiteral("DELETE FROM TABLES WHERE CODE=105")));
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Tables"), Till()));
    QTRY_VERIFY(Till()->PageDesBL->currentWidget() == Till()->TTables);
    TqoButton *table = Till()->Layout->TableButton(105);
    QVERIFY(table);
    Operator::Click(table);
    Operator::Settle(100);
    QCOMPARE(Ticket(), ticket);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    // Back to the ticket by its own table.
    Operator::Click(Till()->Layout->TableButton(102));
    Operator::Settle(100);
    QCOMPARE(Till()->PageDesBL->currentWidget(), Till()->PageBL);
}

// "Libérer ..." frees the table and begins the next customer's ticket there, printing nothing;
// F12 at the counter frees it, prints the ticket and leaves it on screen.
void TestTillRoom::freeing()
{
    ClickTable(102);
    QVERIFY(TicketOf(102).toInt() != 0);
    const int printed = int(Operator::Printed().size());
    QVERIFY(Operator::ClickButton(QStringLiteral("Libérer ..."), Till()));
    Operator::Settle(100);
    QVERIFY(TicketOf(102).isNull());
    QCOMPARE(Till()->Data->VC->State(), dsInsert);
    QCOMPARE(Till()->Data->VC->FieldByName(QStringLiteral("TTABLE"))->AsInteger(), 102);
    QCOMPARE(int(Operator::Printed().size()), printed);

    NewCounterTicket();
    FocusEntry();
    Operator::Enter(CocaBarcode);
    Operator::Settle(30);
    const int counter = Ticket();
    QCOMPARE(TicketOf(-1).toInt(), counter);
    Operator::Key(Qt::Key_F12);
    Operator::Settle(300);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(TicketOf(-1).isNull());
    QCOMPARE(Ticket(), counter); // still shown until "Comptoir"
    QCOMPARE(int(Operator::Printed().size()), printed + 1);
}

// "Tables" shows each table in its free or occupied colour, where its row places it.
void TestTillRoom::occupancyColours()
{
    ClickTable(101);
    FocusEntry();
    Operator::Enter(CocaBarcode);
    Operator::Settle(30);
    QVERIFY(TicketOf(101).toInt() != 0);
    QVERIFY(TicketOf(104).isNull());
    QVERIFY(Operator::ClickButton(QStringLiteral("Tables"), Till()));
    QTRY_VERIFY(Till()->PageDesBL->currentWidget() == Till()->TTables);
    // OCCUPIED 255 ($0000FF), COLOR 5287936 ($50B000).
    QCOMPARE(Till()->Layout->TableButton(101)->ColorFace(), QColor(255, 0, 0));
    QCOMPARE(Till()->Layout->TableButton(104)->ColorFace(), QColor(0, 0xB0, 0x50));
    QCOMPARE(Till()->Layout->TableButton(104)->size(), QSize(65, 30));
    QCOMPARE(Till()->Layout->TableButton(101)->pos(), QPoint(40, 40)); // XY 101
    Operator::Click(Till()->Layout->TableButton(101));
    Operator::Settle(100);
    QCOMPARE(Till()->PageDesBL->currentWidget(), Till()->PageBL);
}

// With "Modification des documents : Générateur uniquement" the search lists every user's
// ticket of the day; the waiter cannot reopen the administrator's, the administrator can
// reopen the waiter's. Ctrl+F again while the list is shown does nothing.
void TestTillRoom::ownTicketsOnly_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("waiter, own ticket") << "Lucas (serveur)"
                                        << "LUCAS" << 8001 << QString();
    QTest::newRow("waiter, the administrator's ticket")
        << "Lucas (serveur)"
        << "LUCAS" << 8002 << QStringLiteral("Vous n'êtes pas autorisé à modifier ce bon");
    QTest::newRow("administrator, the waiter's ticket") << "Administrateur"
                                                        << "" << 8001 << QString();
}

void TestTillRoom::ownTicketsOnly()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, chosen);
    QFETCH(QString, refusal);
    if (!Operator::Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=8001")).toInt()) {
        // Today's tickets of the waiter and of the administrator, yesterday's of the waiter;
        // the waiter may use the till (right 523: fifth word, bit 22).
        StoredTicket(8001, 801, 0, 2);
        StoredTicket(8002, 802, 0, 1);
        StoredTicket(8003, 803, 0, 2, 1);
        QVERIFY(Operator::Exec(
            QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 4194304) WHERE CODE=2")));
        const int typeGest =
            Operator::Value(QStringLiteral("SELECT COALESCE(TYPEGEST, 0) FROM ENTREPRISE")).toInt();
        QVERIFY(
            Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=%1").arg(typeGest | (1 << 18))));
    }
    QVERIFY(Operator::ChangeUser(user, password));
    Operator::MainWindowActive();
    OpenTill();
    NewCounterTicket();
    const int before = Ticket();
    FocusEntry();
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(Till()->FindBL && Till()->PageDesBL->currentWidget() == Till()->ListeDesBL);
    TFindVAC *find = Till()->FindBL;
    QVERIFY(find->VAC->Locate(QStringLiteral("CODE"), 8001));
    QVERIFY(find->VAC->Locate(QStringLiteral("CODE"), 8002));
    QVERIFY(!find->VAC->Locate(QStringLiteral("CODE"), 8003)); // yesterday's
    Operator::Key(Qt::Key_F, Qt::ControlModifier);             // nothing while the list is shown
    QCOMPARE(Till()->FindBL.data(), find);
    QVERIFY(Operator::FocusOn(find->eNUMERO));
    Operator::Type(QString::number(chosen - 7200));
    Operator::Settle(200);
    QVERIFY(find->VAC->Active() && !find->VAC->IsEmpty());
    QCOMPARE(find->VAC->FieldByName(QStringLiteral("CODE"))->AsInteger(), chosen);
    QCOMPARE(find->BL->RecordCount(), 1); // its line
    QVERIFY(Operator::ClickButton(QStringLiteral("Sélectionner ce BL"), find));
    Operator::Settle(100);
    QCOMPARE(Till()->PageDesBL->currentWidget(), Till()->PageBL);
    if (!refusal.isEmpty()) {
        QCOMPARE(Operator::Messages(), QStringList{refusal});
        QCOMPARE(Ticket(), before);
        return;
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Ticket(), chosen);
    QVERIFY(Till()->Data->F10C);
}

OPERATOR_TEST_MAIN(TestTillRoom)
#include "tst_till_room.moc"
