// Two workstations at one table through the Firebird server: two programs, each started as its
// operator starts it, open the same folder through a server of the test's own and ring 60 lines
// each on one table at the same moment, the table holding an open ticket or free until both
// touch it at once. Every line lands on the table's one ticket and the stock moves by exactly
// what was rung.

#include "TillSteps.h"

#include "tests/support/Workstations.h"

namespace
{

constexpr int Ticket = 1900001; // table 101's open ticket
constexpr int OpenTable = 101;
constexpr int FreeTable = 102;
constexpr int Rings = 60; // by each workstation

const char *const Coca = "3760123450041";     // product 4
const char *const Orangina = "3760123450058"; // product 5
const char *const Biere = "3760123450065";    // product 6

// What a workstation rings: A alternates Coca and Bière, B Orangina and Bière.
QString barcodeOf(const QString &Workstation, int Ring)
{
    if (Ring % 2 == 0)
        return QString::fromLatin1(Biere);
    return QString::fromLatin1(Workstation == QLatin1String("A") ? Coca : Orangina);
}

} // namespace

// One workstation: the till opened from the home screen, the table touched, then (once the
// other workstation is there too) 60 barcodes rung one after the other.
class Workstation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Operator::SignIn());
        QApplication::setActiveWindow(Operator::MainWindow());
        Operator::ClearMessages();
        TillSteps::OpenTill();
        QCOMPARE(Operator::Messages(), QStringList());
    }

    void ringOnTheTablesTicket()
    {
        const int table = qEnvironmentVariable("VORNA_TWO_TILLS_TABLE").toInt();
        // A free table is touched by both at once; one with a ticket before, at leisure.
        if (table == OpenTable) {
            TillSteps::ClickTable(table);
            QCOMPARE(TillSteps::Ticket(), Ticket);
            QVERIFY(Workstations::Meet());
        } else {
            QVERIFY(Workstations::Meet());
            TillSteps::ClickTable(table);
            if (!Operator::Messages().isEmpty())
                qInfo("the table touched: %s", qPrintable(Operator::Messages().join(u'|')));
            Operator::ClearMessages();
        }
        const QString me = Workstations::Name();
        int ticket = table == OpenTable ? Ticket : 0;
        for (int i = 0; i < Rings; ++i) {
            TillSteps::FocusEntry();
            Operator::Enter(barcodeOf(me, i));
            // The till that opened a free table second is told, once, that the other till
            // opened it meanwhile; its lines go on that ticket.
            if (i == 0 && table == FreeTable &&
                Operator::Messages() ==
                    QStringList{QStringLiteral("Un autre poste vient d'ouvrir un ticket sur cette "
                                               "table. Votre saisie est ajoutée à son ticket.")}) {
                qInfo("told at the first ring: %s", qPrintable(Operator::Messages().first()));
                Operator::ClearMessages();
            }
            QVERIFY2(Operator::Messages().isEmpty(),
                     qPrintable(QStringLiteral("ring %1: %2").arg(i).arg(Operator::Messages().join(u'|'))));
            if (!ticket)
                ticket = TillSteps::Ticket();
            QCOMPARE(TillSteps::Ticket(), ticket);
        }
        Operator::Settle(200);
        QCOMPARE(Operator::Messages(), QStringList());
    }
};

class TestTwoTills : public QObject
{
    Q_OBJECT

    Workstations stations; // the server started with the test

    double stock(int Product)
    {
        return stations.Value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(Product))
            .toDouble();
    }
    double charged(int OnTicket, int Product)
    {
        return stations
            .Value(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                       .arg(OnTicket)
                       .arg(Product))
            .toDouble();
    }

private slots:
    void initTestCase()
    {
        if (const QString why = stations.unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(stations.isValid());
    }

    void twoTillsRingOnOneTicket_data()
    {
        QTest::addColumn<int>("table");
        QTest::newRow("a table with its ticket open") << OpenTable;
        QTest::newRow("a free table touched by both") << FreeTable;
    }

    void twoTillsRingOnOneTicket()
    {
        QFETCH(int, table);
        if (table == OpenTable) {
            // The table's ticket, opened earlier with one tea.
            QVERIFY(stations.Exec(
                QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, "
                               "COMMERCIAL, TTABLE, OPDATE) VALUES (%1, 9001, 3, 1, 2147483647, "
                               "1, %2, CURRENT_DATE)")
                    .arg(Ticket)
                    .arg(table)));
            QVERIFY(stations.Exec(
                QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, "
                               "PUHT, TVA) VALUES (%1, 1, 1, 3, 1, 1, 1, 3.18, 10)")
                    .arg(Ticket)));
            QCOMPARE(
                stations.Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(table)).toInt(),
                Ticket);
        } else {
            QVERIFY(stations.Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(table))
                        .isNull());
            QCOMPARE(
                stations.Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE TTABLE=%1").arg(table)).toInt(),
                0);
        }
        const double coca = stock(4), orangina = stock(5), biere = stock(6);

        QString said;
        QVERIFY2(stations.Run({{QStringLiteral("VORNA_TWO_TILLS_TABLE"), QString::number(table)}}, &said),
                 qPrintable(said));

        // Every line both tills showed as saved is on the table's one ticket, none elsewhere.
        QCOMPARE(stations
                     .Value(QStringLiteral(
                         "SELECT COUNT(*) FROM DETAILBL D WHERE D.NAUTO<>2147483647 AND D.BL NOT IN "
                         "(0, 1) AND NOT EXISTS (SELECT 1 FROM BL B WHERE B.CODE=D.BL)"))
                     .toInt(),
                 0);
        QCOMPARE(stations.Value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE TTABLE=%1").arg(table)).toInt(),
                 1);
        const int ticket =
            stations.Value(QStringLiteral("SELECT CODE FROM BL WHERE TTABLE=%1").arg(table)).toInt();
        QCOMPARE(stations.Value(QStringLiteral("SELECT TICKET FROM TABLES WHERE CODE=%1").arg(table)).toInt(),
                 ticket);
        QCOMPARE(
            stations
                .Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT IN (4, 5, 6)")
                           .arg(ticket))
                .toInt(),
            2 * Rings);
        QCOMPARE(charged(ticket, 4), Rings / 2.0);
        QCOMPARE(charged(ticket, 5), Rings / 2.0);
        QCOMPARE(charged(ticket, 6), double(Rings));
        QCOMPARE(charged(ticket, 3), table == OpenTable ? 1.0 : 0.0);
        // The stock moved by exactly the lines.
        QCOMPARE(stock(4), coca - Rings / 2.0);
        QCOMPARE(stock(5), orangina - Rings / 2.0);
        QCOMPARE(stock(6), biere - Rings);
    }
};

WORKSTATIONS_TEST_MAIN(Workstation, TestTwoTills)

#include "tst_two_tills.moc"
