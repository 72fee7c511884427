#include "tests/operator/TillSteps.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/till/VAC_Find.h"

#include <QCheckBox>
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
    void ticketsFoundByCustomerOrProduct_data();
    void ticketsFoundByCustomerOrProduct();
    void ticketLinesByKeys();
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

// Today's ticket of Client with one line of Quantity × Product packed by Mult.
void CustomerTicket(int Code, int Client, int Product, double Quantity, double Mult)
{
    QVERIFY(Operator::Exec(
        QStringLiteral(
            "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, CLIENT, PRINTED) "
            "VALUES (%1, %1, 3, 1, CURRENT_DATE, 1, %2, 1)")
            .arg(Code)
            .arg(Client)));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, TVA) VALUES "
                       "(%1, 1, 1, %2, %3, %4, 3.8, 0)")
            .arg(Code)
            .arg(Product)
            .arg(Quantity)
            .arg(Mult)));
}

// Two customers' tickets of the day: Lefèvre's of Coca-Colas, Martin's of beers and of
// Coca-Colas by six; then the ticket search on screen (Ctrl+F from the order entry when it is
// not).
TFindVAC *TicketSearch()
{
    if (!Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CODE=8101")).toInt()) {
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (8101, "
                                      "'LEF01', 'Lefèvre Traiteur', 0)"));
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (8102, "
                                      "'MAR01', 'Martin Frères', 0)"));
        CustomerTicket(8201, 8101, 4, 2, 1);
        CustomerTicket(8202, 8102, 6, 3, 1);
        CustomerTicket(8203, 8102, 4, 2, 6);
    }
    if (Till()->PageDesBL->currentWidget() != Till()->ListeDesBL || !Till()->FindBL) {
        FocusEntry();
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(100);
    }
    return Till()->PageDesBL->currentWidget() == Till()->ListeDesBL ? Till()->FindBL.data() : nullptr;
}

// Text typed over what Edit shows, then Enter.
void TypeCriterion(QLineEdit *Edit, const QString &Text)
{
    QVERIFY(Operator::FocusOn(Edit));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Key(Qt::Key_Delete);
    Operator::Enter(Text);
    Operator::Settle(100);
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

// The search's customer by its code or the start of its name (whatever the case), its product
// by reference or designation: the day's tickets of that customer or with that product are
// listed, the others not; a name that names nobody is refused, not dropped for all tickets.
void TestTillRoom::ticketsFoundByCustomerOrProduct_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QString>("shown"); // the customer's or product's code and name shown after
    QTest::addColumn<QString>("refusal");
    QTest::newRow("customer by name")
        << "eDenomination"
        << "Lefèvre" << QList<int>{8201} << QList<int>{8202, 8203} << "LEF01 Lefèvre Traiteur" << QString();
    QTest::newRow("customer by name, lower case")
        << "eDenomination"
        << "lef" << QList<int>{8201} << QList<int>{8202, 8203} << "LEF01 Lefèvre Traiteur" << QString();
    QTest::newRow("customer by code")
        << "ePrincipal"
        << "MAR01" << QList<int>{8202, 8203} << QList<int>{8201} << "MAR01 Martin Frères" << QString();
    QTest::newRow("customer by name in the code box")
        << "ePrincipal"
        << "Martin" << QList<int>{8202, 8203} << QList<int>{8201} << "MAR01 Martin Frères" << QString();
    QTest::newRow("product by reference") << "eProduit"
                                          << "biere25" << QList<int>{8202} << QList<int>{8201, 8203}
                                          << "BIERE25 Bière blonde pression 25 cl" << QString();
    QTest::newRow("product by designation")
        << "eDesignation"
        << "Coca" << QList<int>{8201, 8203} << QList<int>{8202} << "COCA33 Coca-Cola 33 cl" << QString();
    QTest::newRow("customer nobody is named") << "eDenomination"
                                              << "Lefèvrx" << QList<int>{8201, 8202, 8203} << QList<int>{}
                                              << " " << QStringLiteral("Client introuvable : « Lefèvrx ».");
    QTest::newRow("product nothing is named") << "eProduit"
                                              << "XYZ-404" << QList<int>{8201, 8202, 8203} << QList<int>{}
                                              << " " << QStringLiteral("Produit introuvable : « XYZ-404 ».");
}

void TestTillRoom::ticketsFoundByCustomerOrProduct()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QList<int>, listed);
    QFETCH(QList<int>, left);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    TFindVAC *find = TicketSearch();
    QVERIFY(find);
    // Each case starts from every customer and product.
    for (QLineEdit *e : {find->ePrincipal, find->eProduit})
        if (!e->text().isEmpty())
            TypeCriterion(e, QString());
    Operator::ClearMessages();
    auto *typedInto = find->findChild<QLineEdit *>(edit);
    QVERIFY(typedInto);
    TypeCriterion(typedInto, typed);
    QCOMPARE(Operator::Messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QVERIFY(find->VAC->Active());
    for (int code : listed)
        QVERIFY2(find->VAC->Locate(QStringLiteral("CODE"), code), qPrintable(QString::number(code)));
    for (int code : left)
        QVERIFY2(!find->VAC->Locate(QStringLiteral("CODE"), code), qPrintable(QString::number(code)));
    const bool customer = edit == QLatin1String("ePrincipal") || edit == QLatin1String("eDenomination");
    const QString pair = customer ? find->ePrincipal->text() + QLatin1Char(' ') + find->eDenomination->text()
                                  : find->eProduit->text() + QLatin1Char(' ') + find->eDesignation->text();
    QCOMPARE(pair, shown);
}

// The lines of the ticket chosen: the printed mark leads the tickets; "Utiliser les
// multiplicateurs de quantités" unticked shows the quantities times their multiplier; Enter
// walks the line grid's columns, the reference and designation taking their search over them.
void TestTillRoom::ticketLinesByKeys()
{
    TFindVAC *find = TicketSearch();
    QVERIFY(find);
    for (QLineEdit *e : {find->ePrincipal, find->eProduit})
        if (!e->text().isEmpty())
            TypeCriterion(e, QString());
    QVERIFY(find->VAC->Locate(QStringLiteral("CODE"), 8203));
    Operator::Settle(50);
    QCOMPARE(find->UDetails->ColumnIndex(QStringLiteral("PRINTED")), 0);
    QCOMPARE(find->BL->RecordCount(), 1);
    const int quantity = find->GDetails->ColumnIndex(QStringLiteral("Qt"));
    QVERIFY(quantity >= 0);
    QCOMPARE(find->BL->FieldByName(QStringLiteral("Qt"))->AsFloat(), 2.0);
    QCOMPARE(find->rxREF->text(), QStringLiteral("COCA33"));
    // On its square: the box is wider than its caption.
    const QPoint square(8, find->UseMult->height() / 2);
    Operator::Click(find->UseMult, square);
    Operator::Settle(50);
    QVERIFY(!find->UseMult->isChecked());
    QCOMPARE(find->GDetails->Columns()[quantity]->FieldName(), QStringLiteral("eQX"));
    QCOMPARE(find->BL->FieldByName(QStringLiteral("eQX"))->AsFloat(), 12.0);
    Operator::Click(find->UseMult, square);
    QCOMPARE(find->GDetails->Columns()[quantity]->FieldName(), QStringLiteral("Qt"));

    // The reference's search stands over its cell; Enter goes to the last column, Enter there
    // to the next line's designation (the only line: it stays), with its search.
    QVERIFY(Operator::ClickRow(find->GDetails, QStringLiteral("PRODUIT"), 4, 0));
    Operator::Settle(50);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(find->rxREF));
    Operator::Key(Qt::Key_Right); // at the end of the reference: the designation
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(find->rxD));
    QCOMPARE(find->GDetails->SelectedIndex(), find->GDetails->ColumnIndex(QStringLiteral("D")));
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left); // at its start: back to the reference
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(find->rxREF));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(find->GDetails->SelectedIndex(), find->GDetails->Columns().Count() - 1);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(find->GDetails));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(find->GDetails->SelectedIndex(), 1);
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(find->rxD));
}

OPERATOR_TEST_MAIN(TestTillRoom)
#include "tst_till_room.moc"
