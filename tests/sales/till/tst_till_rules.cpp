// The till's rules that need no window: edit lock, order-entry keys, product-list prices,
// payment proposal, pole-display scroll and layout grid.

#include "components/qoTypes.h"
#include "sales/till/TillRules.h"

#include <QColor>
#include <QtTest>

class TstTillRules : public QObject
{
    Q_OBJECT

private slots:
    void lockReason_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("ownOnly");
        QTest::addColumn<int>("commercial");
        QTest::addColumn<bool>("f10c");
        QTest::addColumn<bool>("right130");
        QTest::addColumn<QVariant>("blocage");
        QTest::addColumn<int>("storedAge");  // days before the lock date; -1: none
        QTest::addColumn<int>("enteredAge"); // idem for the date as typed
        QTest::addColumn<int>("lastBL");     // LastBLCode (the ticket is 77)
        QTest::addColumn<int>("reason");
        const QVariant none;
        // admin, ins, own, com, f10c, 130, blocage, stored, entered, last, reason
        QTest::newRow("administrator, everything locked")
            << true << false << true << 3 << true << true << QVariant(0) << 90 << 90 << 0 << 0;
        QTest::newRow("other user's ticket with bit 18")
            << false << false << true << 3 << false << false << none << 0 << 0 << 0 << 1;
        QTest::newRow("other user's ticket without bit 18")
            << false << false << false << 3 << false << false << none << 0 << 0 << 0 << 0;
        QTest::newRow("other user's ticket being created")
            << false << true << true << 3 << false << false << none << 0 << 0 << 0 << 0;
        QTest::newRow("F10C with right 130")
            << false << false << false << 2 << true << true << none << 0 << 0 << 0 << 3;
        QTest::newRow("F10C without right 130")
            << false << false << false << 2 << true << false << none << 0 << 0 << 0 << 0;
        QTest::newRow("F10C over another user's ticket")
            << false << false << true << 3 << true << true << none << 0 << 0 << 0 << 3;
        QTest::newRow("empty delay, old ticket")
            << false << false << false << 2 << false << false << none << 400 << 400 << 0 << 0;
        QTest::newRow("negative delay adds nothing")
            << false << false << false << 2 << false << false << QVariant(-1) << 400 << 400 << 0 << 0;
        QTest::newRow("zero delay, ticket saved last")
            << false << false << false << 2 << false << false << QVariant(0) << 0 << 0 << 77 << 0;
        QTest::newRow("zero delay, another ticket")
            << false << false << false << 2 << false << false << QVariant(0) << 0 << 0 << 0 << 2;
        QTest::newRow("zero delay, ticket being created")
            << false << true << false << 2 << false << false << QVariant(0) << 0 << 0 << 0 << 0;
        QTest::newRow("positive delay, stored date too old")
            << false << false << false << 2 << false << false << QVariant(3) << 4 << 0 << 0 << 2;
        QTest::newRow("positive delay, typed date too old")
            << false << false << false << 2 << false << false << QVariant(3) << 0 << 4 << 0 << 2;
        QTest::newRow("positive delay, exactly on the limit")
            << false << false << false << 2 << false << false << QVariant(3) << 3 << 3 << 0 << 0;
        QTest::newRow("positive delay, stored date ignored while creating")
            << false << true << false << 2 << false << false << QVariant(3) << 4 << 0 << 0 << 0;
        QTest::newRow("delay beats F10C")
            << false << false << false << 2 << true << true << QVariant(3) << 9 << 9 << 0 << 2;
    }
    void lockReason()
    {
        QFETCH(bool, admin);
        QFETCH(bool, inserting);
        QFETCH(bool, ownOnly);
        QFETCH(int, commercial);
        QFETCH(bool, f10c);
        QFETCH(bool, right130);
        QFETCH(QVariant, blocage);
        QFETCH(int, storedAge);
        QFETCH(int, enteredAge);
        QFETCH(int, lastBL);
        QFETCH(int, reason);
        const QDate lock(2024, 6, 15);
        TicketLockInputs in;
        in.Admin = admin;
        in.Inserting = inserting;
        in.OwnDocumentsOnly = ownOnly;
        in.Commercial = commercial;
        in.User = 2;
        in.F10C = f10c;
        in.Right130 = right130;
        in.Blocage = blocage;
        in.StoredDate = storedAge < 0 ? QDate() : lock.addDays(-storedAge);
        in.CurrentDate = enteredAge < 0 ? QDate() : lock.addDays(-enteredAge);
        in.Lock = lock;
        in.Detail = 1;
        in.Code = 77;
        in.LastBLCode = lastBL;
        QCOMPARE(TicketLockReason(in), reason);
    }

    void entryKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("qte"); // the current line's quantity; NaN: no real product
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("mayDiscount");
        QTest::addColumn<QString>("outcome"); // "qte=..", "remise=..,t", "delete", "nothing", refusal text
        QTest::addColumn<bool>("cleared");
        const double none = std::nan("");
        QTest::newRow("* 3 on -2") << "3"
                                   << "*" << -2.0 << 0 << true << "qte=-3" << true;
        QTest::newRow("+ 1 on -2") << "1"
                                   << "+" << -2.0 << 0 << true << "qte=-3" << true;
        QTest::newRow("- 5 on -2 deletes") << "5"
                                           << "-" << -2.0 << 0 << true << "delete" << true;
        QTest::newRow("- 1 on -2") << "1"
                                   << "-" << -2.0 << 0 << true << "qte=-1" << true;
        QTest::newRow("+ alone adds one") << ""
                                          << "+" << 2.0 << 0 << true << "qte=3" << true;
        QTest::newRow("+ 5 adds five") << "5"
                                       << "+" << 2.0 << 0 << true << "qte=7" << true;
        QTest::newRow("- alone on 1 deletes") << ""
                                              << "-" << 1.0 << 0 << true << "delete" << true;
        QTest::newRow("* with a decimal comma") << "2,5"
                                                << "*" << 1.0 << 0 << true << "qte=2.5" << true;
        QTest::newRow("* unreadable counts as 0") << "abc"
                                                  << "*" << 1.0 << 0 << true << "nothing" << true;
        QTest::newRow("* with nothing typed") << ""
                                              << "*" << 1.0 << 0 << true << "nothing" << false;
        QTest::newRow("+ unreadable is ignored") << "x"
                                                 << "+" << 1.0 << 0 << true << "nothing" << false;
        QTest::newRow("* on the placeholder row") << "3"
                                                  << "*" << none << 0 << true << "nothing" << true;
        QTest::newRow("$ amount") << "5"
                                  << "$" << 2.0 << 0 << true << "remise=5,1" << true;
        QTest::newRow("€ amount") << "1.5"
                                  << "€" << 2.0 << 0 << true << "remise=1.5,1" << true;
        QTest::newRow("% percent") << "10"
                                   << "%" << 2.0 << 0 << true << "remise=10,0" << true;
        QTest::newRow("$ on a negative quantity") << "5"
                                                  << "$" << -1.0 << 0 << true << "nothing" << true;
        QTest::newRow("% with nothing typed") << ""
                                              << "%" << 2.0 << 0 << true << "nothing" << false;
        QTest::newRow("$ unreadable") << "x"
                                      << "$" << 2.0 << 0 << true << "nothing" << false;
        QTest::newRow("$ without right 129") << "5"
                                             << "$" << 2.0 << 0 << false << "nothing" << true;
        QTest::newRow("$ on a locked ticket")
            << "5"
            << "$" << 2.0 << 3 << true << "Impossible de modifier le présent bon" << true;
        QTest::newRow("% on a locked ticket")
            << "5"
            << "%" << 2.0 << 3 << true << "Impossible de modifier le présent bon3" << true;
        QTest::newRow("* on a locked ticket")
            << "2"
            << "*" << 2.0 << 1 << true << "Impossible de modifier le présent bon" << true;
        QTest::newRow("+ on a locked ticket")
            << ""
            << "+" << 2.0 << 2 << true << "Impossible de modifier le présent bon2" << true;
        QTest::newRow("- on a locked ticket")
            << ""
            << "-" << 2.0 << 2 << true << "Impossible de modifier le présent bon" << true;
        QTest::newRow("a digit is typed") << "1"
                                          << "7" << 2.0 << 0 << true << "typed" << false;
    }
    void entryKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(double, qte);
        QFETCH(int, lock);
        QFETCH(bool, mayDiscount);
        QFETCH(QString, outcome);
        QFETCH(bool, cleared);
        TillLine line;
        line.RealProduct = !std::isnan(qte);
        line.Qte = line.RealProduct ? qte : 0;
        const EntryKeyOutcome o = InterpretEntryKey(key.at(0), text, line, lock, mayDiscount);
        QString got;
        switch (o.What) {
        case EntryKeyOutcome::NotConsumed:
            got = QStringLiteral("typed");
            break;
        case EntryKeyOutcome::Nothing:
            got = QStringLiteral("nothing");
            break;
        case EntryKeyOutcome::SetQuantity:
            got = QStringLiteral("qte=") + QString::number(o.Qte);
            break;
        case EntryKeyOutcome::SetDiscount:
            got = QStringLiteral("remise=%1,%2").arg(o.Remise).arg(o.TRemise);
            break;
        case EntryKeyOutcome::DeleteLine:
            got = QStringLiteral("delete");
            break;
        case EntryKeyOutcome::Refused:
            got = o.Refusal;
            break;
        }
        QCOMPARE(got, outcome);
        QCOMPARE(o.ClearText, cleared);
    }

    void tariffPrices_data()
    {
        QTest::addColumn<int>("nature");
        QTest::addColumn<QVariant>("valeur");
        QTest::addColumn<QVariant>("ht");
        QTest::addColumn<QVariant>("ttc");
        // TVA 19 %, TIC 2, CMUP 100, PRIX_REF 120, PRIX 80.
        QTest::newRow("0: price with every tax") << 0 << QVariant(150.0) << QVariant() << QVariant(150.0);
        QTest::newRow("1: price without tax") << 1 << QVariant(100.0) << QVariant() << QVariant(121.0);
        QTest::newRow("2: mark-up on the average cost")
            << 2 << QVariant(10.0) << QVariant(110.0) << QVariant(132.9);
        QTest::newRow("3: mark-up on the reference price")
            << 3 << QVariant(10.0) << QVariant(132.0) << QVariant(159.08);
        QTest::newRow("4: mark-up on the larger base")
            << 4 << QVariant(10.0) << QVariant(132.0) << QVariant(159.08);
        QTest::newRow("5: mark-up on the purchase price")
            << 5 << QVariant(25.0) << QVariant(100.0) << QVariant(121.0);
        QTest::newRow("empty value shows no price") << 2 << QVariant() << QVariant() << QVariant();
        QTest::newRow("unknown nature") << 7 << QVariant(10.0) << QVariant() << QVariant();
        QTest::newRow("rounded half up to the price decimals")
            << 2 << QVariant(0.125) << QVariant(100.13) << QVariant(121.1547);
    }
    void tariffPrices()
    {
        QFETCH(int, nature);
        QFETCH(QVariant, valeur);
        QFETCH(QVariant, ht);
        QFETCH(QVariant, ttc);
        PriceRow row;
        row.Nature = nature;
        row.Valeur = valeur;
        row.Tva = 19;
        row.Tic = 2;
        row.Cmup = 100;
        row.PrixRef = 120;
        row.Prix = 80;
        QVariant gotHt, gotTtc;
        TariffPrices(row, 100, gotHt, gotTtc);
        QCOMPARE(gotHt.isNull(), ht.isNull());
        QCOMPARE(gotTtc.isNull(), ttc.isNull());
        if (!ht.isNull())
            QVERIFY2(qAbs(gotHt.toDouble() - ht.toDouble()) < 1e-9, qPrintable(gotHt.toString()));
        if (!ttc.isNull())
            QVERIFY2(qAbs(gotTtc.toDouble() - ttc.toDouble()) < 1e-9, qPrintable(gotTtc.toString()));
    }

    // The ticket grid's discount column: a rate with "%" and no trailing zeros, an amount as
    // money, nothing for none.
    void discountText_data()
    {
        QTest::addColumn<double>("remise");
        QTest::addColumn<int>("tremise");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rate") << 10.0 << 0 << "10 %";
        QTest::newRow("rate with a decimal") << 12.5 << 0 << "12,5 %";
        QTest::newRow("rate of four decimals") << 3.3333 << 0 << "3,3333 %";
        QTest::newRow("none") << 0.0 << 0 << "";
        QTest::newRow("none as an amount") << 0.0 << 1 << "";
        QTest::newRow("amount") << 1.5 << 1 << "1,50";
    }
    void discountText()
    {
        QFETCH(double, remise);
        QFETCH(int, tremise);
        QFETCH(QString, shown);
        const QString text = DiscountText(remise, tremise);
        if (tremise == 1 && !shown.isEmpty()) {
            // Money as the workstation writes it (its separator and currency): no "%".
            QVERIFY2(text.startsWith(QStringLiteral("1")) && text.contains(QStringLiteral("50")) &&
                         !text.contains(QLatin1Char('%')),
                     qPrintable(text));
            return;
        }
        QCOMPARE(text, shown);
    }

    void paymentProposal()
    {
        QCOMPARE(ProposeForRemaining(40).Recu, 40.0);
        QCOMPARE(ProposeForRemaining(40).Rendu, 0.0);
        QCOMPARE(ProposeForRemaining(-25).Recu, 0.0);
        QCOMPARE(ProposeForRemaining(-25).Rendu, 25.0);
    }

    // What the folder holds of a ticket's payments when a till writes one: taken, or refused
    // with the reason.
    void paymentRefusal_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("others");
        QTest::addColumn<bool>("unshown");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("refused"); // a word of the refusal, empty: taken
        QTest::newRow("whole ticket") << 100.0 << 0.0 << false << 0.0 << 100.0 << "";
        QTest::newRow("the rest of it") << 100.0 << 60.0 << false << 0.0 << 40.0 << "";
        QTest::newRow("to the cent") << 100.0 << 99.99 << false << 0.0 << 0.01 << "";
        QTest::newRow("a cent beyond") << 100.0 << 99.99 << false << 0.0 << 0.02 << "(0,01)";
        QTest::newRow("another till's payment") << 100.0 << 100.0 << true << 0.0 << 100.0 << "Un autre poste";
        QTest::newRow("another till's, partly") << 100.0 << 30.0 << true << 0.0 << 20.0 << "Un autre poste";
        QTest::newRow("paid twice on the page") << 100.0 << 100.0 << false << 0.0 << 100.0 << "dépasse";
        // The ticket lessened after it was paid: what lessens the excess is taken.
        QTest::newRow("change given on a lessened ticket") << 80.0 << 100.0 << false << 0.0 << -20.0 << "";
        QTest::newRow("reference on a lessened ticket") << 80.0 << 0.0 << false << 100.0 << 100.0 << "";
        QTest::newRow("more on a lessened ticket") << 80.0 << 0.0 << false << 100.0 << 110.0 << "dépasse";
        QTest::newRow("refund") << -100.0 << 0.0 << false << 0.0 << -100.0 << "";
        QTest::newRow("refund twice") << -100.0 << -100.0 << false << 0.0 << -100.0 << "dépasse";
    }

    void paymentRefusal()
    {
        QFETCH(double, total);
        QFETCH(double, others);
        QFETCH(bool, unshown);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(QString, refused);
        const QString text = TillPaymentRefusal({total, others, unshown, before, after});
        if (refused.isEmpty())
            QCOMPARE(text, QString());
        else
            QVERIFY2(text.contains(refused), qPrintable(text));
    }

    // Both lines scroll together, each over its own length plus five blanks.
    void displayScroll()
    {
        const QString welcome = QStringLiteral("BIENVENU(ES)        "); // padded to 20
        bool start = false;
        QCOMPARE(ScrollDisplayLine(welcome, 0, &start), welcome);
        QVERIFY(start);
        QCOMPARE(ScrollDisplayLine(welcome, 1, &start), QStringLiteral("IENVENU(ES)         "));
        QVERIFY(!start);
        QCOMPARE(ScrollDisplayLine(welcome, 24, &start), QStringLiteral(" BIENVENU(ES)       "));
        QVERIFY(!start);
        ScrollDisplayLine(welcome, 25, &start);
        QVERIFY(start);
        const QString longName = QStringLiteral("Restaurant des Quatre Saisons"); // 29 characters
        QCOMPARE(ScrollDisplayLine(longName, 0).size(), 20);
        ScrollDisplayLine(longName, 33, &start);
        QVERIFY(!start);
        ScrollDisplayLine(longName, 34, &start);
        QVERIFY(start);
    }

    void layoutGrid()
    {
        QCOMPARE(CellOrigin(203), QPoint(75, 110));
        QCOMPARE(CellAt(70 + 5, 5 + 5), 200); // a left edge at 70 goes to column 2
        QCOMPARE(CellOrigin(CellAt(75, 10)).x(), 75);
        QCOMPARE(CellAt(-10, 2), 0);
        QCOMPARE(StoredColor(QVariant(0x0080FF), Qt::black), QColor(255, 128, 0));
        QCOMPARE(StoredColorValue(QColor(255, 128, 0)), 0x0080FF);
        QCOMPARE(StoredColor(QVariant(), Qt::white), QColor(Qt::white));
    }
};

QTEST_MAIN(TstTillRules)
#include "tst_till_rules.moc"
