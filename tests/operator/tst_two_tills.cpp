// Two workstations at one table through the Firebird server: two programs, each started as its
// operator starts it, open the same folder through a server of the test's own and ring 60 lines
// each on one table at the same moment, the table holding an open ticket or free until both
// touch it at once. Every line lands on the table's one ticket and the stock moves by exactly
// what was rung.
// Then the money: two tills ring on one ticket and one of them cashes it, the other ringing on
// meanwhile or not: the ticket is paid by what the folder holds, never short. And a till killed
// just after a payment, the table touched again by a program started afresh: the paid ticket
// takes no more lines and is never paid twice.

#include "TillSteps.h"

#include "tests/support/Workstations.h"

#include "core/datamodule/SimpleDataSet.h"

#include <QLabel>
#include <QLocale>

namespace
{

constexpr int Ticket = 1900001; // table 101's open ticket
constexpr int OpenTable = 101;
constexpr int FreeTable = 102;
constexpr int Rings = 60;    // by each workstation
constexpr int PayRings = 10; // by each workstation before one of them cashes the ticket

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
        if (!qEnvironmentVariable("VORNA_TWO_TILLS_CASE").isEmpty())
            QSKIP("another case");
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

    // Both ring on the table's ticket at once; A rings once more when both are done, so that
    // B's screen is behind the folder; B cashes the ticket (A ringing again while B's payment
    // page is open, when asked).
    void ringThenPay()
    {
        if (qEnvironmentVariable("VORNA_TWO_TILLS_CASE") != QLatin1String("pay"))
            QSKIP("another case");
        const int table = qEnvironmentVariable("VORNA_TWO_TILLS_TABLE").toInt();
        const int ticket = qEnvironmentVariable("VORNA_TWO_TILLS_TICKET").toInt();
        const bool ringWhilePaying = qEnvironmentVariable("VORNA_TWO_TILLS_MORE") == QLatin1String("1");
        const bool a = Workstations::Name() == QLatin1String("A");
        TillSteps::ClickTable(table);
        QCOMPARE(TillSteps::Ticket(), ticket);
        QVERIFY(Workstations::Meet(QStringLiteral("ring")));
        for (int i = 0; i < PayRings; ++i) {
            TillSteps::FocusEntry();
            Operator::Enter(QString::fromLatin1(a ? Coca : Orangina));
            QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(u'|')));
        }
        QVERIFY(Workstations::Meet(QStringLiteral("rung")));
        if (a) {
            TillSteps::FocusEntry();
            Operator::Enter(QString::fromLatin1(Biere));
            QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(u'|')));
        }
        QVERIFY(Workstations::Meet(QStringLiteral("ready")));
        if (a) {
            if (ringWhilePaying) {
                QVERIFY(Workstations::Meet(QStringLiteral("paying")));
                TillSteps::FocusEntry();
                Operator::Enter(QString::fromLatin1(Biere));
                QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(u'|')));
                QVERIFY(Workstations::Meet(QStringLiteral("more")));
            }
            return;
        }
        const auto stored = [ticket] {
            return Operator::Value(QStringLiteral("SELECT TTC FROM BL WHERE CODE=%1").arg(ticket)).toDouble();
        };
        TVAC *till = TillSteps::Till();
        TillSteps::FocusEntry();
        Operator::Key(Qt::Key_F10);
        QTRY_COMPARE(till->Details->currentWidget(), till->DetailsReG);
        TregCaisseF *pay = till->Reglement;
        // The page asks for the ticket as the folder holds it, and the till shows all its lines.
        QCOMPARE(pay->RG->State(), dsInsert);
        QCOMPARE(qRound(pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat() * 100),
                 qRound(stored() * 100));
        QCOMPARE(
            till->Data->Lines->RecordCount(),
            Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt());
        QCOMPARE(till->lTotal->text(), QLocale(QLocale::French).toString(stored(), 'f', 2));
        Operator::ClearMessages();
        if (ringWhilePaying) {
            QVERIFY(Workstations::Meet(QStringLiteral("paying")));
            QVERIFY(Workstations::Meet(QStringLiteral("more")));
            const double typed = pay->RG->FieldByName(QStringLiteral("RECU"))->AsFloat();
            TillSteps::TypeCell(QString());
            TillSteps::TypeCell(QString());
            Operator::Settle(20);
            // Nothing stored against the total the page showed: the cashier is told, the ticket
            // shown as it now stands, what remains beyond the typed row shown.
            QVERIFY2(Operator::Messages().size() == 1 &&
                         Operator::Messages().first().contains(QStringLiteral("a été modifié")),
                     qPrintable(Operator::Messages().join(u'|')));
            QCOMPARE(Operator::Value(
                         QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1")
                             .arg(ticket))
                         .toInt(),
                     0);
            QCOMPARE(qRound(pay->CalcReste() * 100), qRound((stored() - typed) * 100));
            QCOMPARE(till->Data->Lines->RecordCount(),
                     Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket))
                         .toInt());
            Operator::ClearMessages();
            // The typed row stored, then the rest proposed and stored.
            TillSteps::TypeCell(QString());
            TillSteps::TypeCell(QString());
            QCOMPARE(Operator::Messages(), QStringList());
            TillSteps::TypeCell(QString());
            TillSteps::TypeCell(QString());
        } else {
            TillSteps::TypeCell(QString());
            TillSteps::TypeCell(QString());
        }
        Operator::Settle(20);
        QCOMPARE(Operator::Messages(), QStringList());
        QCOMPARE(pay->CalcReste(), 0.0);
        Operator::Key(Qt::Key_F10);
        QTRY_COMPARE(till->Details->currentWidget(), till->P_VC);
        QCOMPARE(Operator::Messages(), QStringList());
    }

    // A cashes the table's ticket and is killed; B, a program started afresh, touches the table
    // and rings the next customer's coke.
    void killedAfterPaying()
    {
        if (qEnvironmentVariable("VORNA_TWO_TILLS_CASE") != QLatin1String("killed"))
            QSKIP("another case");
        const int table = qEnvironmentVariable("VORNA_TWO_TILLS_TABLE").toInt();
        const int ticket = qEnvironmentVariable("VORNA_TWO_TILLS_TICKET").toInt();
        TVAC *till = TillSteps::Till();
        if (Workstations::Name() == QLatin1String("A")) {
            TillSteps::ClickTable(table);
            QCOMPARE(TillSteps::Ticket(), ticket);
            TillSteps::FocusEntry();
            Operator::Key(Qt::Key_F10);
            QTRY_COMPARE(till->Details->currentWidget(), till->DetailsReG);
            TillSteps::TypeCell(QString());
            TillSteps::TypeCell(QString());
            Operator::Settle(20);
            QCOMPARE(Operator::Messages(), QStringList());
            QCOMPARE(till->Reglement->CalcReste(), 0.0);
            Workstations::Meet(QStringLiteral("paid"));
            Workstations::KillSelf();
        }
        QVERIFY(Workstations::Meet(QStringLiteral("paid")));
        Operator::Settle(300);
        TillSteps::ClickTable(table);
        QVERIFY2(TillSteps::Ticket() != ticket, "the paid ticket was opened for the next customer");
        TillSteps::FocusEntry();
        Operator::Enter(QString::fromLatin1(Coca));
        QCOMPARE(Operator::Messages(), QStringList());
        const int next = TillSteps::Ticket();
        QVERIFY(next != ticket);
        Operator::Key(Qt::Key_F10);
        QTRY_COMPARE(till->Details->currentWidget(), till->DetailsReG);
        QCOMPARE(till->Reglement->RG->RecordCount(), 0);
        TillSteps::TypeCell(QString());
        TillSteps::TypeCell(QString());
        Operator::Key(Qt::Key_F10);
        QTRY_COMPARE(till->Details->currentWidget(), till->P_VC);
        QCOMPARE(Operator::Messages(), QStringList());
        QVERIFY(Workstations::Tell(QString::number(next)));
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

    // The table's ticket, opened earlier with one line: a tea, or a line of 100 without tax.
    bool openTicket(int Ticket, int Table, bool Hundred)
    {
        return stations.Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, "
                                            "COMMERCIAL, TTABLE, OPDATE) VALUES (%1, %2, 3, 1, 2147483647, "
                                            "1, %3, CURRENT_DATE)")
                                 .arg(Ticket)
                                 .arg(Ticket - 1900000 + 9000)
                                 .arg(Table)) &&
               stations.Exec(
                   QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, "
                                  "PUHT, TVA) VALUES (%1, 1, 1, 3, 1, 1, 1, %2, %3)")
                       .arg(Ticket)
                       .arg(Hundred ? "100" : "3.18")
                       .arg(Hundred ? "0" : "10"));
    }
    double allocated(int Ticket)
    {
        return stations
            .Value(QStringLiteral(
                       "SELECT COALESCE(SUM(MONTANT), 0) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO=%1")
                       .arg(Ticket))
            .toDouble();
    }
    double total(int Ticket)
    {
        return stations.Value(QStringLiteral("SELECT TTC FROM BL WHERE CODE=%1").arg(Ticket)).toDouble();
    }

    void twoTillsRingThenOnePays_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("ticket");
        QTest::addColumn<bool>("ringWhilePaying");
        QTest::newRow("the other till done before the payment") << 103 << 1900103 << false;
        QTest::newRow("the other till ringing while the payment is typed") << 104 << 1900104 << true;
    }

    void twoTillsRingThenOnePays()
    {
        QFETCH(int, table);
        QFETCH(int, ticket);
        QFETCH(bool, ringWhilePaying);
        QVERIFY(openTicket(ticket, table, false));
        QString said;
        QVERIFY2(stations.Run({{QStringLiteral("VORNA_TWO_TILLS_CASE"), QStringLiteral("pay")},
                               {QStringLiteral("VORNA_TWO_TILLS_TABLE"), QString::number(table)},
                               {QStringLiteral("VORNA_TWO_TILLS_TICKET"), QString::number(ticket)},
                               {QStringLiteral("VORNA_TWO_TILLS_MORE"), ringWhilePaying ? "1" : "0"}},
                              &said),
                 qPrintable(said));
        QCOMPARE(
            stations.Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(),
            1 + 2 * PayRings + (ringWhilePaying ? 2 : 1));
        // Paid by what it holds: not a cent short.
        QCOMPARE(qRound64(allocated(ticket) * 100), qRound64(total(ticket) * 100));
    }

    void killedTillStartedAgain()
    {
        constexpr int table = 105, ticket = 1900105;
        QVERIFY(openTicket(ticket, table, true));
        QString said;
        QVERIFY2(stations.Run({{QStringLiteral("VORNA_TWO_TILLS_CASE"), QStringLiteral("killed")},
                               {QStringLiteral("VORNA_TWO_TILLS_TABLE"), QString::number(table)},
                               {QStringLiteral("VORNA_TWO_TILLS_TICKET"), QString::number(ticket)}},
                              &said, {QStringLiteral("A")}),
                 qPrintable(said));
        // The paid ticket is as it was cashed, paid once.
        QCOMPARE(total(ticket), 100.0);
        QCOMPARE(allocated(ticket), 100.0);
        QCOMPARE(charged(ticket, 4), 0.0);
        // The next customer's coke went on a ticket of its own, paid by its own total.
        const int next = stations.Told(QStringLiteral("B")).toInt();
        QVERIFY(next != 0 && next != ticket);
        QCOMPARE(charged(next, 4), 1.0);
        QCOMPARE(qRound64(allocated(next) * 100), qRound64(total(next) * 100));
        QVERIFY(total(next) > 0);
    }
};

WORKSTATIONS_TEST_MAIN(Workstation, TestTwoTills)

#include "tst_two_tills.moc"
