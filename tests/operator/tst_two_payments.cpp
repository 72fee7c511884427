// Two tills cashing at the same moment, a hundred times, through the Firebird server: each
// workstation opens a ticket, shows its payment page (F10, the whole 100 proposed) and, once the
// other is there too, stores it.
// - The same ticket: one payment is stored, allocated to it; the other till is told in French
//   that nothing of its own was stored and keeps its row as typed, and its page's close
//   afterwards stores nothing more.
// - Two tickets of the counter's customer, on one cash desk (the two payments meet on the
//   customer's and the cash desk's balance): both are stored, each allocated to its ticket.
// - Tickets of two customers, on one cash desk (the payments meet on the cash desk's balance).
// - One till cashing a customer's tickets while the other workstation enters that customer's
//   payments in "Règlements client" (the payments meet on both balances).
// No ticket payment is left without its allocation, no ticket paid beyond its total, and the
// balances moved by exactly what was stored: on their own rows, nothing left aside once both
// workstations are done.

#include "TillSteps.h"

#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "core/datamodule/SimpleDataSet.h"
#include "documents/payments/PaymentForms.h"
#include "sales/till/regCaisse.h"
#include "tests/support/Workstations.h"

namespace
{

constexpr int FirstTicket = 1950001;
constexpr int Rounds = 100;
// The rounds of the till against the payment window, whose typing takes longer.
constexpr int WindowRounds = 25;

// The rounds of this run, inside a workstation.
int RoundsOfRun()
{
    return qEnvironmentVariable("VORNA_TWO_PAYMENTS_WINDOW") == QLatin1String("1") ? WindowRounds : Rounds;
}
constexpr double Total = 100;
constexpr int Counter = 2147483647; // the counter's customer, "Clients divers"

double Field(const char *Name)
{
    return TillSteps::Till()->Reglement->RG->FieldByName(QString::fromLatin1(Name))->AsFloat();
}

} // namespace

class Workstation : public QObject
{
    Q_OBJECT

    int m_paid = 0;
    int m_refused = 0;

    void backToTicket()
    {
        QTRY_COMPARE(TillSteps::Till()->Details->currentWidget(), TillSteps::Till()->P_VC);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Operator::SignIn());
        QApplication::setActiveWindow(Operator::MainWindow());
        Operator::ClearMessages();
        TillSteps::OpenTill();
        QCOMPARE(Operator::Messages(), QStringList());
    }

    void cashTheSameTicket()
    {
        if (qEnvironmentVariable("VORNA_TWO_PAYMENTS_WINDOW") == QLatin1String("1") &&
            Workstations::Name() == QLatin1String("B")) {
            payInTheWindow();
            return;
        }
        const bool same = qEnvironmentVariable("VORNA_TWO_PAYMENTS_SAME") == QLatin1String("1");
        const int first = qEnvironmentVariable("VORNA_TWO_PAYMENTS_FIRST").toInt();
        const int own = same || Workstations::Name() == QLatin1String("A") ? 0 : Rounds;
        for (int round = 0; round < RoundsOfRun(); ++round) {
            const int ticket = first + own + round;
            TVAC *till = TillSteps::Till();
            till->OpenBL(ticket, -1);
            QCOMPARE(TillSteps::Ticket(), ticket);
            TillSteps::FocusEntry();
            Operator::Key(Qt::Key_F10);
            QTRY_COMPARE(till->Details->currentWidget(), till->DetailsReG);
            TregCaisseF *pay = till->Reglement;
            QCOMPARE(pay->RG->State(), dsInsert);
            QCOMPARE(Field("RECU"), Total);
            Operator::ClearMessages();
            QVERIFY(Workstations::Meet(QStringLiteral("pay%1").arg(round)));
            TillSteps::TypeCell(QString()); // received: the whole ticket
            TillSteps::TypeCell(QString()); // no change: the row is stored
            Operator::Settle(20);
            const QStringList said = Operator::Messages();
            if (said.isEmpty()) {
                ++m_paid;
                QCOMPARE(pay->RG->State(), dsBrowse);
                QCOMPARE(pay->CalcReste(), 0.0);
                Operator::Key(Qt::Key_F10);
                backToTicket();
            } else {
                ++m_refused;
                QVERIFY2(same, qPrintable(said.join(u'|')));
                QVERIFY2(said.size() == 1 && said.first().contains(QStringLiteral("Un autre poste")),
                         qPrintable(said.join(u'|')));
                // The typing is kept, over the other till's payment now shown.
                QCOMPARE(pay->RG->State(), dsInsert);
                QCOMPARE(Field("RECU"), Total);
                QCOMPARE(pay->RG->RecordCount(), 1);
                QCOMPARE(pay->CalcReste(), -Total);
                // Leaving the page as it stands would pay the ticket twice: refused as well.
                Operator::ClearMessages();
                Operator::Key(Qt::Key_F10);
                Operator::Settle(20);
                QVERIFY2(Operator::Messages().size() == 1 &&
                             Operator::Messages().first().contains(QStringLiteral("dépasse")),
                         qPrintable(Operator::Messages().join(u'|')));
                QCOMPARE(till->Details->currentWidget(), till->DetailsReG);
                // The cashier lets the row go and leaves.
                Operator::ClearMessages();
                QVERIFY(Operator::FocusOn(pay->eCell));
                Operator::Key(Qt::Key_Escape);
                Operator::Key(Qt::Key_F10);
                backToTicket();
                QCOMPARE(Operator::Messages(), QStringList());
            }
            QVERIFY(Workstations::Meet(QStringLiteral("end%1").arg(round)));
        }
        QVERIFY(Workstations::Tell(QStringLiteral("%1 %2").arg(m_paid).arg(m_refused)));
    }

private:
    // The customer's payments of 100, each typed in a new payment of "Règlements client" (the
    // amount, the customer's code, Enter) and saved with the bar once the till is there too.
    void payInTheWindow()
    {
        const QString customer = qEnvironmentVariable("VORNA_TWO_PAYMENTS_CODE");
        for (int round = 0; round < WindowRounds; ++round) {
            if (Operator::ActiveClass() != QLatin1String("TMvtClient")) {
                QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"),
                                         QStringLiteral("Règlements client")));
                QVERIFY(Operator::WaitForWindow(QStringLiteral("TRGC")));
            }
            Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
            QVERIFY(Operator::WaitForWindow(QStringLiteral("TMvtClient")));
            Operator::Settle(50);
            Operator::MainWindowActive();
            auto *w = qobject_cast<TPaymentWindow *>(Operator::ActiveWindow());
            QVERIFY(w);
            QVERIFY(Operator::FocusOn(w->eMontant));
            Operator::Key(Qt::Key_A, Qt::ControlModifier);
            Operator::Enter(QStringLiteral("100"));
            QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->ePrincipal));
            Operator::Type(customer);
            Operator::Key(Qt::Key_Return);
            Operator::Settle(50);
            QCOMPARE(w->ePrincipal->text(), customer);
            Operator::ClearMessages();
            QVERIFY(Workstations::Meet(QStringLiteral("pay%1").arg(round)));
            Operator::Answer(QStringLiteral("pas été épuisé en entier"), 1);
            Operator::Key(Qt::Key_E, Qt::ControlModifier);
            Operator::Settle(20);
            QCOMPARE(Operator::Messages(),
                     QStringList{QStringLiteral("Le règlement n'a pas été épuisé en entier.")});
            ++m_paid;
            QVERIFY(Workstations::Meet(QStringLiteral("end%1").arg(round)));
        }
        QVERIFY(Workstations::Tell(QStringLiteral("%1 0").arg(m_paid)));
    }
};

class TestTwoPayments : public QObject
{
    Q_OBJECT

    Workstations stations;

    int count(const QString &Sql) { return stations.Value(Sql).toInt(); }

private slots:
    void initTestCase()
    {
        if (const QString why = stations.unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(stations.isValid());
    }

    void twoTillsCash_data()
    {
        QTest::addColumn<bool>("same");
        QTest::addColumn<int>("customerA");
        QTest::addColumn<int>("customerB");
        QTest::addColumn<QString>("window"); // the customer's code B types in "Règlements client"
        QTest::newRow("the same ticket") << true << Counter << Counter << QString();
        QTest::newRow("two tickets of the counter's customer") << false << Counter << Counter << QString();
        QTest::newRow("two customers, one cash desk") << false << 1002 << 1003 << QString();
        QTest::newRow("a till and the payment window, one customer")
            << false << 1002 << 1002 << QStringLiteral("CL0002");
    }

    void twoTillsCash()
    {
        QFETCH(bool, same);
        QFETCH(int, customerA);
        QFETCH(int, customerB);
        QFETCH(QString, window);
        // Counter tickets of one line at 100, no tax: one a round, or one a round for each till,
        // after those of the rows before.
        const int first = FirstTicket + m_used;
        const int tickets = !window.isEmpty() ? WindowRounds : same ? Rounds : 2 * Rounds;
        const int windowPayments = window.isEmpty() ? 0 : WindowRounds;
        m_used += tickets;
        for (int r = 0; r < tickets; ++r) {
            QVERIFY(stations.Exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, "
                                                 "COMMERCIAL, OPDATE) VALUES (%1, %2, 3, 1, %3, 1, "
                                                 "CURRENT_DATE)")
                                      .arg(first + r)
                                      .arg(9000 + first - FirstTicket + r)
                                      .arg(r < Rounds ? customerA : customerB)));
            QVERIFY(stations.Exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, "
                                                 "MPRIX, PUHT, TVA) VALUES (%1, 1, 1, 3, 1, 1, 1, 100, 0)")
                                      .arg(first + r)));
        }
        const QString among = QStringLiteral("BETWEEN %1 AND %2").arg(first).arg(first + tickets - 1);
        QCOMPARE(stations.Value(QStringLiteral("SELECT MIN(TTC) FROM BL WHERE CODE ") + among).toDouble(),
                 Total);
        QCOMPARE(stations.Value(QStringLiteral("SELECT MAX(TTC) FROM BL WHERE CODE ") + among).toDouble(),
                 Total);
        const QString unallocated =
            QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C R WHERE NOT EXISTS (SELECT 1 FROM DETAILS_C D "
                           "WHERE D.CODE=R.CODE)");
        const int unallocatedBefore = count(unallocated);
        // The customers' and the cash desks' balances, with what was kept aside for them.
        const QString customers = QStringLiteral("%1, %2").arg(customerA).arg(customerB);
        const auto owed = [this, &customers] {
            return stations
                .Value(QStringLiteral("SELECT (SELECT SUM(MOUVEMENT) FROM CLIENTS WHERE CODE IN (%1)) + "
                                      "COALESCE((SELECT SUM(MOUVEMENT) FROM SOLDES_ATTENTE WHERE TIERS IN "
                                      "(%1)), 0) FROM RDB$DATABASE")
                           .arg(customers))
                .toDouble();
        };
        const auto cashed = [this] {
            return stations
                .Value(QStringLiteral("SELECT (SELECT SUM(MOUVEMENT) FROM CAISSES) + COALESCE((SELECT "
                                      "SUM(MOUVEMENT) FROM SOLDES_ATTENTE WHERE CAISSE IS NOT NULL), 0) FROM "
                                      "RDB$DATABASE"))
                .toDouble();
        };
        const double owedBefore = owed(), cashedBefore = cashed();

        QString said;
        QVERIFY2(stations.Run({{QStringLiteral("VORNA_TWO_PAYMENTS_SAME"), same ? "1" : "0"},
                               {QStringLiteral("VORNA_TWO_PAYMENTS_FIRST"), QString::number(first)},
                               {QStringLiteral("VORNA_TWO_PAYMENTS_WINDOW"), window.isEmpty() ? "0" : "1"},
                               {QStringLiteral("VORNA_TWO_PAYMENTS_CODE"), window}},
                              &said),
                 qPrintable(said));

        // No payment of a ticket without its allocation; those of the window are left to allocate.
        QCOMPARE(count(unallocated), unallocatedBefore + windowPayments);
        // Each ticket paid once, by its whole total: none overpaid, none left unpaid.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DETAILS_C WHERE DOCUMENT=3 AND NUMERO ") + among),
                 tickets);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BL B WHERE B.CODE %1 AND (SELECT SUM(D.MONTANT) "
                                      "FROM DETAILS_C D WHERE D.DOCUMENT=3 AND D.NUMERO=B.CODE) IS DISTINCT "
                                      "FROM B.TTC")
                           .arg(among)),
                 0);
        // The payments are those the tills showed as stored: received 100, no change.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C R JOIN DETAILS_C D ON D.CODE=R.CODE "
                                      "WHERE D.DOCUMENT=3 AND D.NUMERO %1 AND R.RECU=100 AND R.RENDU=0")
                           .arg(among)),
                 tickets);
        // The same ticket: every round one till stored, the other was refused; two tickets: both
        // stored every round.
        const QStringList a = stations.Told(QStringLiteral("A")).split(u' ');
        const QStringList b = stations.Told(QStringLiteral("B")).split(u' ');
        QCOMPARE(a.size(), 2);
        QCOMPARE(b.size(), 2);
        qInfo("stored by A %s, by B %s; refused A %s, B %s", qPrintable(a[0]), qPrintable(b[0]),
              qPrintable(a[1]), qPrintable(b[1]));
        QCOMPARE(a[0].toInt() + b[0].toInt(), tickets + windowPayments);
        QCOMPARE(a[1].toInt() + b[1].toInt(), same ? Rounds : 0);
        // Every payment stored moved its customer's and its cash desk's balance once; what a
        // payment met held by the other workstation was added to the rows once both were done.
        const qint64 paid = qint64(tickets + windowPayments) * 100 * 100;
        QCOMPARE(qRound64((owedBefore - owed()) * 100), paid);
        QCOMPARE(qRound64((cashed() - cashedBefore) * 100), paid);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SOLDES_ATTENTE")), 0);
    }

private:
    int m_used = 0; // tickets made by the rows before
};

WORKSTATIONS_TEST_MAIN(Workstation, TestTwoPayments)

#include "tst_two_payments.moc"
