// Paying a ticket at the till: the payment rows the cashier types and what is stored.

#include "TillFixture.h"

// Drives the payment page of an open till by keyboard and checks the row proposed on the page, the
// rows stored in REGLEMENT_C with their amount in DETAILS_C, and what is left to pay. A payment
// takes two entries, the amount received and then the change; the second Enter stores the row,
// unless both amounts are equal. While the ticket is not covered, the page goes on to propose a
// row for the rest.
class TstTillPayment : public QObject
{
    Q_OBJECT

    static void type(TregCaisseF *pay, const QString &text)
    {
        // Selecting the whole cell makes the text replace the amount proposed. With an empty text
        // the proposal stays as it is and Enter accepts it.
        pay->eCell->selectAll();
        if (!text.isEmpty())
            QTest::keyClicks(pay->eCell, text);
        QTest::keyClick(pay->eCell, Qt::Key_Return);
    }
    // A café rung up and paid as proposed: the payment page stays shown.
    static std::unique_ptr<TVAC> openPaid(TillFixture &fx)
    {
        auto till = openTill(fx, 1);
        // QVERIFY returns without a value, so it cannot stand in this helper; a till that did not
        // open goes back as null and the test checks it.
        if (!till)
            return till;
        ring(*till, QStringLiteral("111"));
        QTest::keyClick(till->eCB, Qt::Key_F10);
        // The first Enter accepts the amount received, the second the change.
        type(till->Reglement, QString());
        type(till->Reglement, QString());
        return till;
    }
    static double field(TregCaisseF *pay, const char *name)
    {
        return pay->RG->FieldByName(QString::fromLatin1(name))->AsFloat();
    }

private slots:
    void payments_data()
    {
        QTest::addColumn<double>("lineQte");    // quantity of the one line (price 100)
        QTest::addColumn<QStringList>("typed"); // texts typed, each followed by Enter
        QTest::addColumn<QString>("stored");    // "RECU/RENDU;..." in REGLEMENT_C
        QTest::addColumn<QString>("proposed");  // the row proposed afterwards, "" when none
        QTest::newRow("150 received on 100") << 1.0 << QStringList{"150", ""} << "150/50"
                                             << "";
        QTest::newRow("60 received on 100") << 1.0 << QStringList{"60", ""} << "60/0"
                                            << "40/0";
        // Nothing is typed here: a total of -100 makes the page propose 100 of change by itself,
        // still unstored.
        QTest::newRow("negative total: change only") << -1.0 << QStringList{} << ""
                                                     << "0/100";
        QTest::newRow("negative total paid back") << -1.0 << QStringList{"", ""} << "0/100"
                                                  << "";
        // 100 received and 100 given back come to nothing, so no row is stored and the whole 100
        // is proposed again.
        QTest::newRow("equal amounts vanish") << 1.0 << QStringList{"", "100"} << ""
                                              << "100/0";
    }
    void payments()
    {
        QFETCH(double, lineQte);
        QFETCH(QStringList, typed);
        QFETCH(QString, stored);
        QFETCH(QString, proposed);
        TillFixture fx;
        QVERIFY(fx.ok);
        fx.exec(QStringLiteral("UPDATE PRIXPRODUITS SET VALEUR=100 WHERE PRODUIT=101"));
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("111"));
        if (lineQte != 1) {
            TDataSet *lines = till->Data->Lines;
            lines->Edit();
            lines->FieldByName(QStringLiteral("QTE"))->setAsFloat(lineQte);
            till->PostLine();
        }
        QTest::keyClick(till->eCB, Qt::Key_F10);
        TregCaisseF *pay = till->Reglement;
        QCOMPARE(pay->Montant, 100.0 * lineQte);
        for (const QString &t : typed)
            type(pay, t);
        QStringList rows;
        QSqlQuery q(fx.other);
        // A payment is tied to its ticket through the DETAILS_C row of the same CODE. MONTANT
        // there must be the received amount less the change, as in 150 - 50 = 100.
        QVERIFY(
            q.exec(QStringLiteral("SELECT A.RECU, A.RENDU, B.MONTANT FROM REGLEMENT_C A JOIN DETAILS_C B ON "
                                  "B.CODE=A.CODE AND B.DOCUMENT=3 AND B.NUMERO=%1 ORDER BY A.NUMERO")
                       .arg(till->Data->TicketCode())));
        while (q.next()) {
            rows << QStringLiteral("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
            QCOMPARE(q.value(2).toDouble(), q.value(0).toDouble() - q.value(1).toDouble());
        }
        QCOMPARE(rows.join(QLatin1Char(';')), stored);
        // Counting the whole table catches a REGLEMENT_C row without its DETAILS_C partner, which
        // the join above would leave out.
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), int(rows.size()));
        if (proposed.isEmpty()) {
            QCOMPARE(pay->RG->State(), dsBrowse);
        } else {
            // The proposed row is still being inserted: it shows on the page but is not among the
            // stored rows.
            QCOMPARE(pay->RG->State(), dsInsert);
            QCOMPARE(QStringLiteral("%1/%2").arg(field(pay, "RECU")).arg(field(pay, "RENDU")), proposed);
        }
        // The rows shown, the proposed one with them, cover the ticket.
        QCOMPARE(pay->CalcReste(), 0.0);
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
    }

    // Back on the payment page of a paid ticket: its payments, no new row.
    void reopenedPaidTicket()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openPaid(fx);
        QVERIFY(till);
        // F10 on the payment page leads back to the ticket page, and F10 there opens the payments
        // again.
        QTest::keyClick(till->Reglement->eCell, Qt::Key_F10);
        QCOMPARE(till->Details->currentWidget(), till->P_VC);
        QTest::keyClick(till->eCB, Qt::Key_F10);
        QCOMPARE(till->Reglement->RG->RecordCount(), 1);
        QCOMPARE(till->Reglement->RG->State(), dsBrowse);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), 1);
    }

    // A payment removed by another workstation is stored again as a new one.
    void vanishedPaymentIsStoredAgain()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openPaid(fx);
        QVERIFY(till);
        TregCaisseF *pay = till->Reglement;
        // Kept to tell a fresh insert from an update: the payment stored again must have another
        // CODE.
        const int first = pay->RG->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QVERIFY(fx.exec(QStringLiteral("DELETE FROM DETAILS_C WHERE CODE=%1").arg(first)));
        QVERIFY(fx.exec(QStringLiteral("DELETE FROM REGLEMENT_C WHERE CODE=%1").arg(first)));
        pay->SelectColumn(1);
        QTest::keyClicks(pay->eCell, QStringLiteral("CHQ 12"));
        QTest::keyClick(pay->eCell, Qt::Key_Return);
        pay->PostCurrentRow();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), 1);
        QCOMPARE(fx.value(QStringLiteral("SELECT OBSERVATION FROM REGLEMENT_C")).toString(),
                 QStringLiteral("CHQ 12"));
        QVERIFY(fx.value(QStringLiteral("SELECT CODE FROM REGLEMENT_C")).toInt() != first);
        // The page must take over the new CODE in the row it already shows, not add a second row
        // beside it.
        QCOMPARE(pay->RG->RecordCount(), 1);
        QCOMPARE(pay->RG->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                 fx.value(QStringLiteral("SELECT CODE FROM REGLEMENT_C")).toInt());
    }
};

QTEST_MAIN(TstTillPayment)
#include "tst_till_payment.moc"
