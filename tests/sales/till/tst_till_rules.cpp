// The till's rules that need no window: edit lock, order-entry keys, product-list prices,
// payment proposal, pole-display scroll and layout grid; and the frame's operations on a ticket
// (a customer's order line, the ticket discount, the customer, the price typed, the kitchen
// slips), run on the frame alone, which asks nothing of the cashier.

#include "TillFixture.h"
#include "components/qoTypes.h"
#include "sales/till/TillRules.h"

#include <QColor>
#include <QtTest>

namespace
{
// Client code used both as the default of a new ticket and as the CLIENT of the test orders, so
// that the order list opened for it finds them.
constexpr int Walkin = 2147483647;

// The frame alone on a new counter ticket of the user signed in; products rung up as the window
// rings them, a zero price accepted.
struct FrameTicket {
    TVACData data;
    // Stays false when the sign-in fails. The datasets are then unopened, so a test checks it
    // before using data.
    bool ok = false;
    // Begins a ticket without a window: sign-in, an empty ticket query, an appended ticket row,
    // then its lines. The ticket is left in insert state and is stored only when a first line is
    // rung up.
    explicit FrameTicket(TillFixture &fx, int user)
    {
        if (!fx.signIn(user))
            return;
        data.Initialiser();
        data.Codes->CreateDataSet();
        data.Codes->Append();
        // The code asked for is the lowest 32-bit integer, meant to match no ticket, so that VC
        // opens without a row and the Append below starts a new one.
        data.QVC->setSQL(QStringLiteral("SELECT *\rFROM BL\rWHERE (CODE=-2147483648)"));
        // The defaults are put in place before the Append that begins the ticket row.
        data.DefaultClient = Walkin;
        data.DefaultDetail = 1;
        data.VC->Open();
        data.VC->Append();
        // A valid date with a null time gives midnight, so the ticket carries the working date
        // without a time of day.
        data.VC->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime()));
        data.VC->FieldByName(QStringLiteral("TTABLE"))->setAsInteger(-1);
        data.OpenDetails();
        ok = true;
    }
    // Rings up a product that must go through at once: the zero price is agreed to beforehand and
    // any outcome but Written fails. A failing QCOMPARE leaves only this helper, so the calling
    // test records the failure and goes on.
    void ring(int produit)
    {
        TTillRing e;
        e.Produit = produit;
        e.Answers.ZeroPrice = true;
        QCOMPARE(int(data.Ring(e).What), int(TLineOutcome::Written));
    }
    int ticket() { return data.TicketCode(); }
    void openOrders()
    {
        // The list is closed and opened again so that the query runs with the new CLIENT value.
        // Orders must be inserted before this call to be seen.
        data.DBCC->Close();
        data.DBCC->InnerQuery()->ParamByName(QStringLiteral("CLIENT"))->setAsInteger(Walkin);
        data.DBCC->Open();
    }
};

// The lines of a ticket as the database holds them: "PRODUIT:column" per line, in NAUTO order.
QString stored(TillFixture &fx, int ticket, const QString &column)
{
    QSqlQuery q(fx.other);
    // The column goes into the SQL as it stands, so an expression such as COALESCE(PRINTED, 0)
    // works too. The row excluded is the one with the placeholder product. A NULL reads as 0, and
    // two lines come out as "101:1;102:1".
    q.exec(
        QStringLiteral("SELECT PRODUIT, %1 FROM DETAILBL WHERE BL=%2 AND PRODUIT<>2147483647 ORDER BY NAUTO")
            .arg(column)
            .arg(ticket));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(':') + QString::number(q.value(1).toDouble());
    return rows.join(QLatin1Char(';'));
}
} // namespace

class TstTillRules : public QObject
{
    Q_OBJECT

private slots:
    // The reason expected is 0 for a ticket that may be changed, 1 for another user's ticket, 2
    // for the delay and 3 for F10C. The rows also fix the precedence: an administrator passes
    // whatever else is set, the delay wins over F10C, and F10C wins over the other user's ticket.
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
        // A null delay means that no delay applies, which is not the same as a delay of 0.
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
        // Reasons 1 and 3 both apply to this ticket; 3 is the one reported.
        QTest::newRow("F10C over another user's ticket")
            << false << false << true << 3 << true << true << none << 0 << 0 << 0 << 3;
        QTest::newRow("empty delay, old ticket")
            << false << false << false << 2 << false << false << none << 400 << 400 << 0 << 0;
        // A delay of -1 behaves like an empty one: even 400 days lock nothing.
        QTest::newRow("negative delay adds nothing")
            << false << false << false << 2 << false << false << QVariant(-1) << 400 << 400 << 0 << 0;
        // With a zero delay the dates do not decide: the ticket stays open while its code, 77, is
        // the one saved last. The next row changes only LastBLCode to 0 and gets reason 2.
        QTest::newRow("zero delay, ticket saved last")
            << false << false << false << 2 << false << false << QVariant(0) << 0 << 0 << 77 << 0;
        QTest::newRow("zero delay, another ticket")
            << false << false << false << 2 << false << false << QVariant(0) << 0 << 0 << 0 << 2;
        QTest::newRow("zero delay, ticket being created")
            << false << true << false << 2 << false << false << QVariant(0) << 0 << 0 << 0 << 0;
        // With a lock date of 15 June and a delay of 3, the oldest date accepted is 12 June. The
        // stored date, 11 June, is too old although the typed one is 15 June; either date is
        // enough to lock.
        QTest::newRow("positive delay, stored date too old")
            << false << false << false << 2 << false << false << QVariant(3) << 4 << 0 << 0 << 2;
        QTest::newRow("positive delay, typed date too old")
            << false << false << false << 2 << false << false << QVariant(3) << 0 << 4 << 0 << 2;
        QTest::newRow("positive delay, exactly on the limit")
            << false << false << false << 2 << false << false << QVariant(3) << 3 << 3 << 0 << 0;
        // A ticket being created has no stored date to respect, so an age of 4 is passed over and
        // the typed date decides.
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
        // A fixed lock date keeps the ages in the table independent of the day the test runs.
        const QDate lock(2024, 6, 15);
        TicketLockInputs in;
        in.Admin = admin;
        in.Inserting = inserting;
        in.OwnDocumentsOnly = ownOnly;
        in.Commercial = commercial;
        // The user is 2 throughout, so a commercial of 2 makes the ticket his own and 3 makes it
        // another user's.
        in.User = 2;
        in.F10C = f10c;
        in.Right130 = right130;
        in.Blocage = blocage;
        // Ages count backwards from the lock date: an age of 4 gives 11 June. A negative age gives
        // a null date.
        in.StoredDate = storedAge < 0 ? QDate() : lock.addDays(-storedAge);
        in.CurrentDate = enteredAge < 0 ? QDate() : lock.addDays(-enteredAge);
        in.Lock = lock;
        in.Detail = 1;
        in.Code = 77;
        in.LastBLCode = lastBL;
        QCOMPARE(TicketLockReason(in), reason);
    }

    // Each row gives the text in the entry field, the key pressed and the line it acts on, then
    // the outcome and whether the field is emptied. The cleared flag matters by itself: some rows
    // do nothing but empty the field, others do nothing and keep the text.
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
        // The quantity typed takes the sign of the line: 3 on a line of -2 gives -3, so a returned
        // article stays a return.
        QTest::newRow("* 3 on -2") << "3"
                                   << "*" << -2.0 << 0 << true << "qte=-3" << true;
        // "+" and "-" work on the size of the quantity, not its signed value: 2 + 1 = 3, shown as
        // -3 on a negative line.
        QTest::newRow("+ 1 on -2") << "1"
                                   << "+" << -2.0 << 0 << true << "qte=-3" << true;
        // 2 - 5 falls below zero, and the line is deleted instead of changing sign.
        QTest::newRow("- 5 on -2 deletes") << "5"
                                           << "-" << -2.0 << 0 << true << "delete" << true;
        QTest::newRow("- 1 on -2") << "1"
                                   << "-" << -2.0 << 0 << true << "qte=-1" << true;
        // With nothing typed, "+" and "-" count as 1.
        QTest::newRow("+ alone adds one") << ""
                                          << "+" << 2.0 << 0 << true << "qte=3" << true;
        QTest::newRow("+ 5 adds five") << "5"
                                       << "+" << 2.0 << 0 << true << "qte=7" << true;
        // 1 - 1 = 0: reaching zero deletes the line, just as going below it does.
        QTest::newRow("- alone on 1 deletes") << ""
                                              << "-" << 1.0 << 0 << true << "delete" << true;
        QTest::newRow("* with a decimal comma") << "2,5"
                                                << "*" << 1.0 << 0 << true << "qte=2.5" << true;
        // After "*" an unreadable text is consumed as 0: the line is untouched but the field is
        // emptied. After "+" or "$" such a text stays in the field, as rows below show.
        QTest::newRow("* unreadable counts as 0") << "abc"
                                                  << "*" << 1.0 << 0 << true << "nothing" << true;
        QTest::newRow("* with nothing typed") << ""
                                              << "*" << 1.0 << 0 << true << "nothing" << false;
        QTest::newRow("+ unreadable is ignored") << "x"
                                                 << "+" << 1.0 << 0 << true << "nothing" << false;
        // The placeholder row has no product to change, yet the key is consumed and the field
        // emptied.
        QTest::newRow("* on the placeholder row") << "3"
                                                  << "*" << none << 0 << true << "nothing" << true;
        // The second figure is the discount type: 1 for an amount, given by "$" or "€", and 0 for
        // a rate, given by "%".
        QTest::newRow("$ amount") << "5"
                                  << "$" << 2.0 << 0 << true << "remise=5,1" << true;
        QTest::newRow("€ amount") << "1.5"
                                  << "€" << 2.0 << 0 << true << "remise=1.5,1" << true;
        QTest::newRow("% percent") << "10"
                                   << "%" << 2.0 << 0 << true << "remise=10,0" << true;
        // No discount is given on a returned article. The key does nothing but empty the field,
        // without a refusal text.
        QTest::newRow("$ on a negative quantity") << "5"
                                                  << "$" << -1.0 << 0 << true << "nothing" << true;
        QTest::newRow("% with nothing typed") << ""
                                              << "%" << 2.0 << 0 << true << "nothing" << false;
        QTest::newRow("$ unreadable") << "x"
                                      << "$" << 2.0 << 0 << true << "nothing" << false;
        // A missing right is met with silence, unlike a lock, which gives a refusal text.
        QTest::newRow("$ without right 129") << "5"
                                             << "$" << 2.0 << 0 << false << "nothing" << true;
        // The refusal text depends on the key: for "%" and "+" the lock reason is appended to it,
        // as in "bon3", while for "$", "*" and "-" it is not. The rows hold these differences
        // exactly.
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
        // A digit is no command: the key is left to the entry field and the text already there is
        // kept.
        QTest::newRow("a digit is typed") << "1"
                                          << "7" << 2.0 << 0 << true << "typed" << false;
    }
    // Turns the outcome into one short text, so that a row needs a single expected string whatever
    // kind of outcome it describes.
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
        // NaN in the table stands for a line without a real product; the quantity is then passed
        // as 0 so that no NaN gets into the rule.
        line.RealProduct = !std::isnan(qte);
        line.Qte = line.RealProduct ? qte : 0;
        const EntryKeyOutcome o = InterpretEntryKey(key.at(0), text, line, lock, mayDiscount);
        QString got;
        // An outcome missing from this switch leaves the text empty, which matches no row and so
        // fails the test.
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

    // One product is priced under each nature. The price without tax is filled for the mark-ups,
    // natures 2 to 5, and stays null for 0 and 1, where the value itself is the price. The price
    // with tax adds 19 % and then the flat 2.
    void tariffPrices_data()
    {
        QTest::addColumn<int>("nature");
        QTest::addColumn<QVariant>("valeur");
        QTest::addColumn<QVariant>("ht");
        QTest::addColumn<QVariant>("ttc");
        // TVA 19 %, TIC 2, CMUP 100, PRIX_REF 120, PRIX 80.
        QTest::newRow("0: price with every tax") << 0 << QVariant(150.0) << QVariant() << QVariant(150.0);
        // 100 × 1.19 + 2 = 121: the 2 is added after the VAT and bears none itself.
        QTest::newRow("1: price without tax") << 1 << QVariant(100.0) << QVariant() << QVariant(121.0);
        // 100 × 1.10 = 110 without tax, then 110 × 1.19 + 2 = 132.90.
        QTest::newRow("2: mark-up on the average cost")
            << 2 << QVariant(10.0) << QVariant(110.0) << QVariant(132.9);
        // 120 × 1.10 = 132 without tax, then 132 × 1.19 + 2 = 159.08.
        QTest::newRow("3: mark-up on the reference price")
            << 3 << QVariant(10.0) << QVariant(132.0) << QVariant(159.08);
        // The base of 120 is larger than the average cost of 100, so the result equals the row
        // before.
        QTest::newRow("4: mark-up on the larger base")
            << 4 << QVariant(10.0) << QVariant(132.0) << QVariant(159.08);
        // 80 × 1.25 = 100, and the price with tax follows as for nature 1.
        QTest::newRow("5: mark-up on the purchase price")
            << 5 << QVariant(25.0) << QVariant(100.0) << QVariant(121.0);
        QTest::newRow("empty value shows no price") << 2 << QVariant() << QVariant() << QVariant();
        QTest::newRow("unknown nature") << 7 << QVariant(10.0) << QVariant() << QVariant();
        // 100 × 1.00125 = 100.125 is rounded to 100.13. The price with tax starts from that
        // rounded figure, 100.13 × 1.19 + 2 = 121.1547, and is not rounded in turn.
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
        // Nulls are compared before the figures because a null QVariant converts to 0 and would
        // pass for a price of zero.
        QCOMPARE(gotHt.isNull(), ht.isNull());
        QCOMPARE(gotTtc.isNull(), ttc.isNull());
        // A small tolerance is needed: products such as 110 × 1.19 have no exact binary value.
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
        // All four decimals are kept, while a whole rate such as 10 shows none.
        QTest::newRow("rate of four decimals") << 3.3333 << 0 << "3,3333 %";
        QTest::newRow("none") << 0.0 << 0 << "";
        // A zero discount shows nothing under either type, so the empty text does not depend on
        // TREMISE.
        QTest::newRow("none as an amount") << 0.0 << 1 << "";
        QTest::newRow("amount") << 1.5 << 1 << "1,50";
    }
    void discountText()
    {
        QFETCH(double, remise);
        QFETCH(int, tremise);
        QFETCH(QString, shown);
        const QString text = DiscountText(remise, tremise);
        // The amount's text is checked by its parts because separator and currency vary, so the
        // "1,50" of the table is not compared literally.
        if (tremise == 1 && !shown.isEmpty()) {
            // Money as the workstation writes it (its separator and currency): no "%".
            QVERIFY2(text.startsWith(QStringLiteral("1")) && text.contains(QStringLiteral("50")) &&
                         !text.contains(QLatin1Char('%')),
                     qPrintable(text));
            return;
        }
        QCOMPARE(text, shown);
    }

    // The price typed including tax, stored without; the ticket discount taken as a rate of the
    // ticket's total without tax, refused below 0 or above that total.
    void ticketDiscountAndPrices_data()
    {
        QTest::addColumn<double>("value"); // the ticket's discount
        QTest::addColumn<double>("mht");
        QTest::addColumn<QVariant>("rate"); // null: the ticket's discount is refused
        // 20 of 200 gives a rate of 10. Both ends are allowed: 0 gives 0 and the whole 200 gives
        // 100.
        QTest::newRow("a tenth") << 20.0 << 200.0 << QVariant(10.0);
        QTest::newRow("nothing clears") << 0.0 << 200.0 << QVariant(0.0);
        QTest::newRow("the whole total") << 200.0 << 200.0 << QVariant(100.0);
        QTest::newRow("above the total") << 200.01 << 200.0 << QVariant();
        QTest::newRow("below 0") << -1.0 << 200.0 << QVariant();
        // Without a total there is nothing to take a rate of, so even a discount of 0 is refused.
        QTest::newRow("ticket without total") << 0.0 << 0.0 << QVariant();
    }
    void ticketDiscountAndPrices()
    {
        QFETCH(double, value);
        QFETCH(double, mht);
        QFETCH(QVariant, rate);
        const std::optional<double> taken = TicketDiscountRate(value, mht);
        // A refusal comes back as an empty optional, so a rate of 0, which clears the discount,
        // stays distinct from it.
        QCOMPARE(taken.has_value(), !rate.isNull());
        if (taken)
            QCOMPARE(*taken, rate.toDouble());
        // 119 including 19 % is 100 without it. A VAT of 0 leaves the price as it was.
        QCOMPARE(PriceWithoutTax(119, 19), 100.0);
        QCOMPARE(PriceWithoutTax(7.5, 0), 7.5);
    }

    // A round of kitchen slips goes up to the ticket's last line in display order, and marks the
    // lines it took: not yet sent, with a kitchen, up to that line.
    void slipLines_data()
    {
        QTest::addColumn<QString>("lines"); // ITEM/NAUTO/printed/kitchen, ...
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("marked"); // NAUTO of the lines marked
        // The last line has no kitchen and still sets the limit at 3; it is simply not marked.
        QTest::newRow("in order") << "1/1/0/1,2/2/0/1,3/3/0/0" << 3 << "1,2";
        // The limit is a NAUTO, not a display position. ITEM 3 is shown last and has NAUTO 2, so
        // the limit is 2, and the line with NAUTO 3 stays unmarked although it is unsent and has a
        // kitchen.
        QTest::newRow("moved up: the last shown") << "1/1/0/1,3/2/0/1,2/3/0/1" << 2 << "1,2";
        // Both lines have ITEM 1; the higher NAUTO, 4, becomes the limit, so that neither line is
        // left out.
        QTest::newRow("equal display order: the later") << "1/1/0/1,1/4/0/1" << 4 << "1,4";
        QTest::newRow("already sent") << "1/1/1/1,2/2/0/1" << 2 << "2";
        QTest::newRow("none") << "" << 0 << "";
    }
    void slipLines()
    {
        QFETCH(QString, lines);
        QFETCH(int, limit);
        QFETCH(QString, marked);
        QList<SlipLine> all;
        // Skipping empty parts turns the empty text into no lines at all. One empty part would be
        // split into a single field, and f[1] would be out of range.
        for (const QString &l : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList f = l.split(QLatin1Char('/'));
            all.append({f[0].toInt(), f[1].toInt(), f[2] == QLatin1String("1"), f[3] == QLatin1String("1")});
        }
        QCOMPARE(SlipLimit(all), limit);
        QStringList got;
        for (const SlipLine &l : all)
            if (SentOnSlips(l, limit))
                got << QString::number(l.Nauto);
        QCOMPARE(got.join(QLatin1Char(',')), marked);
    }

    // A product rung up on the frame: what it asks before writing the line, and what it writes
    // with the answers. "Café" 101 (50), "Croissant" 102 made as the row says.
    void ringOutcomes_data()
    {
        // A row describes up to two calls of Ring for the same entry: the first asks or refuses,
        // the second runs with the answer added. An empty "then" means that there is no second
        // call.
        QTest::addColumn<QString>("product"); // "zero price", "kit", "by lot", "unknown", "locked"
        QTest::addColumn<QString>("asked");   // the first outcome: "ask:<question>", "unchanged", refusal
        QTest::addColumn<QString>("answer");  // given before ringing again ("": none)
        QTest::addColumn<QString>("then");    // the second outcome
        QTest::addColumn<QString>("lines");   // PRODUIT:column of the ticket after both
        QTest::newRow("zero price, Oui") << "zero price"
                                         << "ask:ZeroPrice"
                                         << "oui"
                                         << "written"
                                         << "102:0";
        QTest::newRow("zero price, Non") << "zero price"
                                         << "ask:ZeroPrice"
                                         << "non"
                                         << "declined"
                                         << "";
        // For a kit the last column shows NOMENCLATURE, so "102:3" is product 102 with formula 3
        // chosen, not a quantity.
        QTest::newRow("kit") << "kit"
                             << "ask:Formula"
                             << "formula 3"
                             << "written"
                             << "102:3";
        QTest::newRow("by lot") << "by lot"
                                << "ask:Lot 0"
                                << "lot 7"
                                << "written"
                                << "102:7";
        QTest::newRow("unknown barcode") << "unknown"
                                         << "unchanged, barcode unknown"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("locked ticket") << "locked"
                                       << "Impossible de modifier le présent bon"
                                       << ""
                                       << ""
                                       << "101:0";
    }
    void ringOutcomes()
    {
        QFETCH(QString, product);
        QFETCH(QString, asked);
        QFETCH(QString, answer);
        QFETCH(QString, then);
        QFETCH(QString, lines);
        TillFixture fx;
        QVERIFY(fx.ok);
        // With a zero delay for user 2, a ticket can be locked later on by LastBLCode alone. The
        // first ticket stays open for the rows that do not touch it.
        fx.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
        if (product == QLatin1String("zero price"))
            fx.exec(QStringLiteral("UPDATE PRIXPRODUITS SET VALEUR=0 WHERE PRODUIT=102"));
        // A kit needs its nature, a formula to choose and the content of that formula, here one of
        // product 101.
        if (product == QLatin1String("kit")) {
            fx.exec(QStringLiteral("UPDATE PRODUITS SET NATURE=4 WHERE CODE=102"));
            fx.exec(
                QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (102, 3, 'Menu 3')"));
            fx.exec(QStringLiteral(
                "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (102, 3, 1, 101, 1)"));
        }
        // A product followed by lot makes the frame ask for the lot; lot 7 is the one the answer
        // below picks.
        if (product == QLatin1String("by lot")) {
            fx.exec(QStringLiteral("UPDATE PRODUITS SET LOT=1 WHERE CODE=102"));
            fx.exec(
                QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (102, 7, 'L-7', 0)"));
        }
        FrameTicket t(fx, 2);
        QVERIFY(t.ok);
        // The line is rung first, as ring() must succeed and the ticket has to exist before it can
        // be locked.
        if (product == QLatin1String("locked")) {
            t.ring(101);
            LastBLCode = 0; // with a zero delay only the ticket saved last may change
        }
        // Sums up an outcome in words for the comparison with the table. A wrong question or text
        // then shows in the failure message.
        const auto said = [](const TLineOutcome &o, const TTillRing &e) {
            switch (o.What) {
            case TLineOutcome::Ask: {
                // Indexed by the value of o.Asked, so the names must stand in the order of that
                // enumeration.
                static const char *const names[] = {"NoQuestion", "ZeroPrice", "BelowMinimum", "Duplicate",
                                                    "Formula",    "Lot",       "StockLot",     "YesNo"};
                QString text = QStringLiteral("ask:") + QLatin1String(names[o.Asked]);
                if (o.Asked == TLineOutcome::Lot)
                    text += QLatin1Char(' ') + QString::number(o.LotKind);
                // The till's own words for a zero price.
                if (o.Asked == TLineOutcome::ZeroPrice &&
                    o.Text != QStringLiteral("Vous avez introduit un prix nul\rDésirez-vous continuer ?"))
                    text += QStringLiteral(" worded ") + o.Text;
                return text;
            }
            case TLineOutcome::Written:
                return o.Focus == TLineField::Price ? QStringLiteral("written, price next")
                                                    : QStringLiteral("written");
            case TLineOutcome::Unchanged:
                return e.UnknownBarcode ? QStringLiteral("unchanged, barcode unknown")
                                        : QStringLiteral("unchanged");
            // A refusal without text is what a "Non" to the zero price leads to: there is nothing
            // to tell a cashier who has just declined. Other refusals carry their text.
            case TLineOutcome::Refused:
                return o.Text.isEmpty() ? QStringLiteral("declined") : o.Text;
            }
            return QString();
        };
        TTillRing e;
        if (product == QLatin1String("unknown"))
            e.Barcode = QStringLiteral("999");
        else
            e.Produit = 102;
        // The entry is kept between the two calls: the answer goes into the same object and Ring
        // starts over with it. The frame itself waits for nothing.
        QCOMPARE(said(t.data.Ring(e), e), asked);
        if (answer == QLatin1String("oui") || answer == QLatin1String("non"))
            e.Answers.ZeroPrice = answer == QLatin1String("oui");
        else if (answer.startsWith(QLatin1String("formula")))
            e.Answers.Formula = answer.section(QLatin1Char(' '), 1).toInt();
        else if (answer.startsWith(QLatin1String("lot")))
            e.Answers.Lot = LotStockChoice{answer.section(QLatin1Char(' '), 1).toInt(), 0, false};
        if (!then.isEmpty())
            QCOMPARE(said(t.data.Ring(e), e), then);
        // The column compared is the one the answer ends up in: the formula number in
        // NOMENCLATURE, the lot in LOT, otherwise the price in PUHT.
        const QString column = product == QLatin1String("kit")      ? QStringLiteral("NOMENCLATURE")
                               : product == QLatin1String("by lot") ? QStringLiteral("LOT")
                                                                    : QStringLiteral("PUHT");
        QCOMPARE(stored(fx, t.ticket(), column),
                 product == QLatin1String("locked") ? QStringLiteral("101:50") : lines);
        // The frame asks through its outcome and shows no message of its own.
        QCOMPARE(fx.messages, QStringList());
    }

    // "*" on the order page: the order line goes on the ticket with the quantity typed, taken
    // from the order (LINE, DOCUMENT, PUHT) and the lot chosen; the order list shows less left.
    // A locked ticket and a quantity of 0 write nothing.
    void orderLine_data()
    {
        QTest::addColumn<bool>("byLot");
        QTest::addColumn<double>("qte");
        QTest::addColumn<QString>("ticket"); // "": a new one; "locked"; "gone": deleted by another till
        QTest::addColumn<QString>("lines");  // PRODUIT:QTE of the ticket
        QTest::addColumn<double>("left");    // the order list's quantity left
        // The order is for 3 with none delivered, so 2 on the ticket leave 1 in the list.
        QTest::newRow("two of three") << false << 2.0 << ""
                                      << "102:2" << 1.0;
        QTest::newRow("by lot, after the lot") << true << 2.0 << ""
                                               << "102:2" << 1.0;
        QTest::newRow("no quantity") << false << 0.0 << ""
                                     << "" << 3.0;
        // The 101:1 is the line rung up before the lock; the order line must not join it.
        QTest::newRow("locked ticket") << false << 2.0 << "locked"
                                       << "101:1" << 3.0;
        // The ticket and its lines are gone from the database, so nothing is stored and the order
        // keeps its 3.
        QTest::newRow("ticket deleted elsewhere") << false << 2.0 << "gone"
                                                  << "" << 3.0;
    }
    void orderLine()
    {
        QFETCH(bool, byLot);
        QFETCH(double, qte);
        QFETCH(QString, ticket);
        QFETCH(QString, lines);
        QFETCH(double, left);
        // Both named states, "locked" and "gone", end without an order line on the ticket, though
        // in different ways: the first returns an outcome, the second raises.
        const bool refused = !ticket.isEmpty();
        TillFixture fx;
        QVERIFY(fx.ok);
        fx.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
        fx.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, ETAT) VALUES (7000, 1, %1, "
                               "CURRENT_DATE, 0)")
                    .arg(Walkin));
        // The line number 5 and the price 7.5 differ from what ringing product 102 directly would
        // give, so finding them on the ticket shows that they come from the order.
        fx.exec(QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, LIV, PUHT) VALUES "
                               "(7000, 5, 1, 102, 3, 0, 7.5)"));
        if (byLot) {
            fx.exec(QStringLiteral("UPDATE PRODUITS SET LOT=1 WHERE CODE=102"));
            fx.exec(
                QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (102, 7, 'L-7', 0)"));
        }
        FrameTicket t(fx, 2);
        QVERIFY(t.ok);
        // A ticket must be stored before it can be locked or deleted, hence a first line of
        // another product.
        if (refused)
            t.ring(101);
        if (ticket == QLatin1String("locked"))
            LastBLCode = 0; // with a zero delay only the ticket saved last may change
        // The rows are deleted behind the frame's back: its datasets still hold the ticket when
        // the order line is rung.
        if (ticket == QLatin1String("gone")) {
            QVERIFY(fx.exec(QStringLiteral("DELETE FROM DETAILBL WHERE BL=%1").arg(t.ticket())));
            QVERIFY(fx.exec(QStringLiteral("DELETE FROM BL WHERE CODE=%1").arg(t.ticket())));
        }
        // Opened after the order has been inserted. The single row also becomes the current one,
        // which RingOrderLine takes as its source.
        t.openOrders();
        QCOMPARE(t.data.DBCC->RecordCount(), 1);
        TTillOrderRing entry;
        entry.Qte = qte;
        if (ticket == QLatin1String("locked")) {
            const TLineOutcome o = t.data.RingOrderLine(entry);
            QCOMPARE(int(o.What), int(TLineOutcome::Refused));
            QCOMPARE(o.Text, QStringLiteral("Impossible de modifier le présent bon"));
        } else if (refused) {
            QVERIFY(raisedText([&] { t.data.RingOrderLine(entry); }) != QLatin1String("<none>"));
            // Nothing left half-typed for the next post to store.
            QCOMPARE(int(t.data.Lines->State()), int(dsBrowse));
        } else {
            TLineOutcome o = t.data.RingOrderLine(entry);
            // The lot is asked for before anything is written, which the empty ticket below
            // confirms. The same entry, with its quantity, then goes through a second time with
            // lot 7.
            if (byLot) {
                QCOMPARE(int(o.What), int(TLineOutcome::Ask));
                QCOMPARE(int(o.Asked), int(TLineOutcome::Lot));
                QCOMPARE(o.Product, 102);
                QCOMPARE(o.LotKind, 0);
                QCOMPARE(stored(fx, t.ticket(), QStringLiteral("QTE")), QString());
                entry.Answers.Lot = LotStockChoice{7, 0, false};
                o = t.data.RingOrderLine(entry);
            }
            QCOMPARE(int(o.What), int(qte > 0 ? TLineOutcome::Written : TLineOutcome::Unchanged));
        }
        QCOMPARE(stored(fx, t.ticket(), QStringLiteral("QTE")), lines);
        // The list in memory must show the new remainder without being opened again: 3 - 2 = 1.
        QCOMPARE(t.data.DBCC->FieldByName(QStringLiteral("QTE"))->AsFloat(), left);
        if (!refused && qte > 0) {
            QCOMPARE(stored(fx, t.ticket(), QStringLiteral("LINE")), QStringLiteral("102:5"));
            // DOCUMENT holds the order's code with its sign turned, -7000, and LINE the order line
            // within it.
            QCOMPARE(stored(fx, t.ticket(), QStringLiteral("DOCUMENT")), QStringLiteral("102:-7000"));
            QCOMPARE(stored(fx, t.ticket(), QStringLiteral("PUHT")), QStringLiteral("102:7.5"));
            QCOMPARE(stored(fx, t.ticket(), QStringLiteral("LOT")),
                     byLot ? QStringLiteral("102:7") : QStringLiteral("102:0"));
            // The line is fully posted, with no change left pending after the order's price and
            // lot were put in.
            QVERIFY(!t.data.Lines->Modified());
        }
        QCOMPARE(fx.messages, QStringList());
    }

    // F8 on the frame: the discount spread over the lines and stored; refused or too large, the
    // lines keep theirs. The ticket: "Café" 50 with 2 as an amount, "Croissant" 30.
    void ticketDiscount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("maxPrice"); // the price limit of changed lines; 0: none
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("remises");
        // 16 of 80 is 20 %. The croissant holds its discount as a rate and gets 20; the café holds
        // an amount and gets 20 % of 50, which is 10.
        QTest::newRow("16 of 80") << 16.0 << 0.0 << ""
                                  << "102:20;101:10";
        QTest::newRow("0 clears") << 0.0 << 0.0 << ""
                                  << "102:0;101:0";
        // 81 exceeds the total of 80: the call returns false without raising, and the café keeps
        // its 2.
        QTest::newRow("above the total") << 81.0 << 0.0 << ""
                                         << "102:0;101:2";
        // The first line is stored, the second (over the limit) refused: the ticket's total
        // shows the one stored, and nothing stays half-typed.
        QTest::newRow("a line over the price limit")
            << 16.0 << 40.0 << "Vous n'êtes pas autorisé à vendre à ce prix"
            << "102:20;101:2";
    }
    void ticketDiscount()
    {
        QFETCH(double, value);
        QFETCH(double, maxPrice);
        QFETCH(QString, refusal);
        QFETCH(QString, remises);
        TillFixture fx;
        QVERIFY(fx.ok);
        FrameTicket t(fx, 1);
        QVERIFY(t.ok);
        // A ticket without lines gives an empty optional, which is not the same as a discount of
        // 0.
        QVERIFY(!t.data.TicketDiscount()); // nothing to discount yet
        t.ring(102);
        t.ring(101);
        // The change goes to the current line, the café rung last; TREMISE 1 makes its 2 an
        // amount.
        t.data.ChangeLine([&] {
            t.data.Lines->FieldByName(QStringLiteral("REMISE"))->setAsFloat(2);
            t.data.Lines->FieldByName(QStringLiteral("TREMISE"))->setAsInteger(1);
        });
        // Asked with what the ticket's lines give off now (the 2 of the café).
        QCOMPARE(t.data.TicketDiscount().value_or(-1), 2.0);
        // Set after the lines are rung and changed, so that the limit of 40 meets only the
        // spreading and not the setup.
        t.data.MaxPX = maxPrice;
        // SpreadTicketDiscount answers whether the amount was accepted, true up to the total of
        // 80. When a line is refused it raises, and the inner comparison is not reached.
        const QString raised = raisedText([&] { QCOMPARE(t.data.SpreadTicketDiscount(value), value <= 80); });
        QCOMPARE(raised, refusal.isEmpty() ? QStringLiteral("<none>") : refusal);
        QCOMPARE(stored(fx, t.ticket(), QStringLiteral("REMISE")), remises);
        QCOMPARE(int(t.data.Lines->State()), int(dsBrowse));
        // The total on the frame must agree with the BL row even when the spreading stopped
        // half-way with one line already stored.
        QCOMPARE(t.data.VC->FieldByName(QStringLiteral("REMISE"))->AsFloat(),
                 fx.value(QStringLiteral("SELECT REMISE FROM BL WHERE CODE=%1").arg(t.ticket())).toDouble());
        QCOMPARE(fx.messages, QStringList());
    }

    // A locked ticket refuses the discount before it is asked.
    void ticketDiscountLocked()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        fx.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
        FrameTicket t(fx, 2);
        QVERIFY(t.ok);
        t.ring(101);
        // The line was just stored by this ticket; setting the last code to 0 makes it count as
        // another ticket, which the zero delay locks.
        LastBLCode = 0;
        // The refusal is raised instead of a value returned, so a caller has no current discount
        // to put in a question.
        QCOMPARE(raisedText([&] { t.data.TicketDiscount(); }),
                 QStringLiteral("Impossible de modifier le présent bon"));
    }

    // The customer and his tariff go to the ticket; its retail flag is cleared and set again, so
    // that it stays a retail sale. The same customer again changes nothing.
    void assignCustomer_data()
    {
        QTest::addColumn<bool>("stored"); // the ticket stored before the customer is given
        QTest::newRow("stored ticket") << true;
        QTest::newRow("ticket being begun") << false;
    }
    void assignCustomer()
    {
        QFETCH(bool, stored);
        TillFixture fx;
        QVERIFY(fx.ok);
        // The customer's tariff 2 must exist and differ from what the ticket starts with, so that
        // the change of PRIX can be seen.
        fx.exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE) VALUES (2, 'Gros')"));
        fx.exec(
            QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, PRIX) VALUES (12, 'C12', "
                           "'Hôtel des Dunes', 1, 2)"));
        FrameTicket t(fx, 1);
        QVERIFY(t.ok);
        // Ringing a line stores the ticket. Without it the ticket is still in insert state, and
        // the customer must not cause it to be posted.
        if (stored)
            t.ring(101);
        // The result tells whether the customer changed: true for the first call, false for the
        // same customer again and for code 0, which also leaves customer 12 in place.
        QVERIFY(t.data.AssignCustomer(12));
        QVERIFY(!t.data.AssignCustomer(12));
        QVERIFY(!t.data.AssignCustomer(0));
        TDataSet *vc = t.data.VC;
        QCOMPARE(vc->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 12);
        QCOMPARE(vc->FieldByName(QStringLiteral("PRIX"))->AsInteger(), 2);
        QCOMPARE(vc->FieldByName(QStringLiteral("DETAIL"))->AsInteger(), 1);
        QCOMPARE(vc->State() == dsInsert, !stored);
        // A ticket still being begun has no row in BL to compare, so the database is read for the
        // stored one alone.
        if (stored)
            QCOMPARE(fx.value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=%1").arg(t.ticket())).toInt(),
                     12);
    }

    // The price typed on the current line, including its VAT, is stored without; a text that
    // is no number, or a locked ticket, leaves the line's price.
    void typedPrice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("puht");
        // 59.50 including 19 % is 59.50 / 1.19 = 50 without it. The comma is read as the decimal
        // sign.
        QTest::newRow("with VAT") << "59,5" << false << "" << 50.0;
        QTest::newRow("not a number") << "5x" << false << "Prix invalide" << 42.0;
        // The figure 2 at the end of the refusal is the lock reason, here the delay.
        QTest::newRow("locked ticket") << "59.5" << true << "Impossible de modifier le présent bon2" << 42.0;
    }
    void typedPrice()
    {
        QFETCH(QString, typed);
        QFETCH(bool, locked);
        QFETCH(QString, refusal);
        QFETCH(double, puht);
        TillFixture fx;
        QVERIFY(fx.ok);
        fx.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
        // The rate is set before the line is rung, because the line carries its own TVA, checked
        // below.
        fx.exec(QStringLiteral("UPDATE PRODUITS SET TVA=19 WHERE CODE=101"));
        FrameTicket t(fx, 2);
        QVERIFY(t.ok);
        t.ring(101);
        // The price is moved to 42 first: the café's own price is 50, the very result expected
        // from 59,5, so an untouched line could not be told from a changed one.
        t.data.ChangeLine([&] { t.data.Lines->FieldByName(QStringLiteral("PUHT"))->setAsFloat(42); });
        QCOMPARE(t.data.Lines->FieldByName(QStringLiteral("TVA"))->AsFloat(), 19.0);
        // Locked only now, since the price of 42 could not be put on a locked ticket.
        if (locked)
            LastBLCode = 0;
        QCOMPARE(raisedText([&] { t.data.TypePrice(typed); }),
                 refusal.isEmpty() ? QStringLiteral("<none>") : refusal);
        QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1").arg(t.ticket())).toDouble(),
                 puht);
        QVERIFY(!t.data.Lines->Modified());
    }

    // One slip per kitchen of the unsent lines, on the printer remembered for it; the lines of a
    // product without kitchen are never marked; a second round finds nothing.
    void kitchenSlips()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        // The last argument leaves this product without a kitchen; it counts among the lines but
        // must not yield a slip.
        fx.addProduct(104, QStringLiteral("EAU"), QStringLiteral("Eau"), 10, QStringLiteral("444"), 0);
        FrameTicket t(fx, 1);
        QVERIFY(t.ok);
        QVERIFY(t.data.KitchenSlips().Slips.isEmpty()); // a ticket begun, not stored
        // A printer is remembered for kitchen 501 alone, so the slip for 502 comes with an empty
        // printer name.
        t.data.PostPrinter(501, QStringLiteral("Bar-Printer"));
        for (int p : {101, 102, 103, 104})
            t.ring(p);
        TKitchenSlips k = t.data.KitchenSlips();
        QCOMPARE(k.Ticket, t.ticket());
        QCOMPARE(k.LastLine, 4);
        QCOMPARE(k.Table.toInt(), -1);
        QStringList slips;
        for (const TKitchenSlip &s : k.Slips)
            slips << QStringLiteral("%1=%2").arg(s.Kitchen).arg(s.Printer);
        // Sorted so that the test does not depend on the order in which the kitchens come.
        slips.sort();
        QCOMPARE(slips, QStringList({QStringLiteral("501=Bar-Printer"), QStringLiteral("502=")}));
        // Marking is a separate step that takes the limit of the round. Until it is called, the
        // same lines would be found unsent again.
        t.data.MarkSentToKitchen(k.LastLine);
        QCOMPARE(stored(fx, t.ticket(), QStringLiteral("COALESCE(PRINTED, 0)")),
                 QStringLiteral("101:1;102:1;103:1;104:0"));
        QVERIFY(t.data.KitchenSlips().Slips.isEmpty());
        // A line added after the round is unsent by itself, although product 102 was on the
        // earlier slip: one new slip, for kitchen 502.
        t.ring(102);
        k = t.data.KitchenSlips();
        QCOMPARE(k.Slips.size(), 1);
        QCOMPARE(k.Slips.first().Kitchen, 502);
    }

    // The frame deletes the current line without a question: the window asks first.
    void deleteLineAsksNothing()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        FrameTicket t(fx, 1);
        QVERIFY(t.ok);
        t.ring(101);
        t.ring(102);
        // The line rung last, 102, is the current one and therefore the one deleted; 101 must
        // remain.
        QVERIFY(t.data.HasLineToDelete());
        t.data.DeleteLine();
        QCOMPARE(stored(fx, t.ticket(), QStringLiteral("QTE")), QStringLiteral("101:1"));
        QCOMPARE(fx.messages, QStringList());
    }

    // The proposal fills one side only: what is still owed is proposed as received, and a negative
    // rest of -25 becomes 25 of change, not a negative receipt.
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
        // "others" is the sum of the ticket's other payments, and "unshown" tells whether some of
        // them are missing from the page. "before" and "after" are the amount of the row being
        // written, before and after the change. The basic rule is that others plus after may not
        // go beyond the total.
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("others");
        QTest::addColumn<bool>("unshown");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("refused"); // a word of the refusal, empty: taken
        QTest::addColumn<QVariant>("shown");  // the total the page shows; null: the ticket's
        QTest::newRow("whole ticket") << 100.0 << 0.0 << false << 0.0 << 100.0 << "" << QVariant();
        QTest::newRow("the rest of it") << 100.0 << 60.0 << false << 0.0 << 40.0 << "" << QVariant();
        // 99.99 + 0.01 is exactly the total and must pass in spite of binary rounding; one cent
        // more is refused in the next row.
        QTest::newRow("to the cent") << 100.0 << 99.99 << false << 0.0 << 0.01 << "" << QVariant();
        QTest::newRow("a cent beyond") << 100.0 << 99.99 << false << 0.0 << 0.02 << "(0,01)" << QVariant();
        // The excess is the same as in "paid twice on the page", but the reason given differs: the
        // cashier cannot see the other payment, so the text names the other workstation.
        QTest::newRow("another till's payment")
            << 100.0 << 100.0 << true << 0.0 << 100.0 << "Un autre poste" << QVariant();
        // 30 + 20 stays well below 100 and is refused all the same: payments the page does not
        // show are reason enough.
        QTest::newRow("another till's, partly")
            << 100.0 << 30.0 << true << 0.0 << 20.0 << "Un autre poste" << QVariant();
        QTest::newRow("paid twice on the page")
            << 100.0 << 100.0 << false << 0.0 << 100.0 << "dépasse" << QVariant();
        // The ticket lessened after it was paid: what lessens the excess is taken.
        QTest::newRow("change given on a lessened ticket")
            << 80.0 << 100.0 << false << 0.0 << -20.0 << "" << QVariant();
        // The payment of 100 exceeds the lessened total of 80, but its amount does not change, so
        // correcting its reference is allowed.
        QTest::newRow("reference on a lessened ticket")
            << 80.0 << 0.0 << false << 100.0 << 100.0 << "" << QVariant();
        // Going from 100 to 110 makes the excess larger, and that is refused.
        QTest::newRow("more on a lessened ticket")
            << 80.0 << 0.0 << false << 100.0 << 110.0 << "dépasse" << QVariant();
        // For a negative total the comparison is mirrored: -100 covers the refund, and a second
        // -100 goes beyond it.
        QTest::newRow("refund") << -100.0 << 0.0 << false << 0.0 << -100.0 << "" << QVariant();
        // Another workstation changed the ticket while its payment was typed: the page's total is
        // no longer the ticket's, and a payment typed against it would leave it short.
        QTest::newRow("the ticket grew meanwhile")
            << 25.90 << 0.0 << false << 0.0 << 24.80 << "a été modifié" << QVariant(24.80);
        QTest::newRow("the ticket lessened meanwhile")
            << 80.0 << 0.0 << false << 0.0 << 100.0 << "a été modifié" << QVariant(100.0);
        // The page shows 24.80 while the ticket is at 25.90, yet the row's amount stays at 24.80,
        // so the outdated total does no harm.
        QTest::newRow("the reference only, on a changed ticket")
            << 25.90 << 0.0 << false << 24.80 << 24.80 << "" << QVariant(24.80);
        QTest::newRow("refund twice")
            << -100.0 << -100.0 << false << 0.0 << -100.0 << "dépasse" << QVariant();
    }

    void paymentRefusal()
    {
        QFETCH(double, total);
        QFETCH(double, others);
        QFETCH(bool, unshown);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(QString, refused);
        QFETCH(QVariant, shown);
        // A null "shown" means that the page agrees with the ticket, so the total is passed twice
        // and the check for a changed ticket stays out of play.
        const QString text = TillPaymentRefusal(
            {total, others, unshown, before, after, shown.isNull() ? total : shown.toDouble()});
        if (refused.isEmpty())
            QCOMPARE(text, QString());
        else
            QVERIFY2(text.contains(refused), qPrintable(text));
    }

    // The ticket's discount spread over its lines as the database rounds each: the lines' shares
    // add up to the amount typed, to the cent.
    void spreadDiscount_data()
    {
        QTest::addColumn<QString>("lines"); // QTE/PUHT/TREMISE, ...
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("remises"); // each line's REMISE; empty: refused
        // 20 of 200 is 10 %, which both lines hold as a rate.
        QTest::newRow("a rate of two lines") << "1/100/0,1/100/0" << 20.0 << "10;10";
        // Each line bears 10. The first has two units and holds an amount per unit, so it gets 10
        // / 2 = 5; the second holds a rate of 10.
        QTest::newRow("an amount per unit") << "2/50/1,1/100/0" << 20.0 << "5;10";
        // 7.30 / 3 is 2.4333, and three shares of 2.43 make 7.29. The missing cent goes to one
        // line, here the first, which gets 2.44.
        QTest::newRow("a third is no whole cent") << "1/100/1,1/100/0,1/100/0" << 7.30 << "2.44;2.43;2.43";
        // The small line's share, 0.245, becomes 0.25, a rate of 2.5. The line of 290 takes the
        // remaining 7.10, a rate of 7.10 / 290 = 2.44828 %.
        QTest::newRow("the largest line takes the rounding") << "1/10/0,1/290/0" << 7.35 << "2.5;2.44828";
        QTest::newRow("nothing clears") << "1/100/0" << 0.0 << "0";
        // A refused amount gives an empty list, unlike a discount of 0, which gives each line a 0.
        QTest::newRow("above the total") << "1/100/0" << 100.01 << "";
        QTest::newRow("below 0") << "1/100/0" << -1.0 << "";
    }
    void spreadDiscount()
    {
        QFETCH(QString, lines);
        QFETCH(double, value);
        QFETCH(QString, remises);
        QList<ShownLine> shown;
        for (const QString &l : lines.split(QLatin1Char(','))) {
            const QStringList f = l.split(QLatin1Char('/'));
            ShownLine line;
            line.Qte = f.at(0).toDouble();
            line.Puht = f.at(1).toDouble();
            line.TRemise = f.at(2).toInt();
            shown << line;
        }
        const QList<double> got = SpreadDiscount(shown, value, 100);
        QStringList text;
        // Rounded to six decimals before printing, so that binary noise does not show in the text.
        for (double r : got)
            text << QString::number(std::round(r * 1000000) / 1000000);
        QCOMPARE(text.join(QLatin1Char(';')), remises);
        if (got.isEmpty())
            return;
        // What the database makes of them: the discount typed.
        for (int i = 0; i < shown.size(); ++i)
            shown[i].Remise = got.at(i);
        // Compared as whole cents, since the sum of rounded shares and the amount typed may differ
        // in their last binary digits.
        QCOMPARE(qRound64(SumLines(shown, 100).Remise * 100), qRound64(value * 100));
    }

    // The lines shown make the ticket's stored totals, or another workstation changed them.
    void linesMakeTicket_data()
    {
        // Each line is rounded before adding: 3 × 7.73 + 100 = 123.19, while the unrounded sum
        // would give 123.18. The total is taken before the discount, which is compared separately
        // as 10.
        QTest::addColumn<double>("mht");
        QTest::addColumn<double>("remise");
        QTest::addColumn<bool>("same");
        // 3 × 7,7272... (each line 7,73), and a line of 100 with 10 % off.
        QTest::newRow("as shown") << 123.19 << 10.0 << true;
        // 126.99 is 3.80 more than the lines shown add up to.
        QTest::newRow("a line rung elsewhere") << 126.99 << 10.0 << false;
        // The total agrees here, so the difference shows only in the discount: both figures have
        // to match.
        QTest::newRow("a discount given elsewhere") << 123.19 << 12.0 << false;
        // 123.19 - 7.73 = 115.46: one of the three equal lines is missing from the stored total.
        QTest::newRow("a line taken back elsewhere") << 115.46 << 10.0 << false;
    }
    void linesMakeTicket()
    {
        QFETCH(double, mht);
        QFETCH(double, remise);
        QFETCH(bool, same);
        QList<ShownLine> shown;
        for (int i = 0; i < 3; ++i) {
            ShownLine l;
            l.Qte = 1;
            // A price without a finite decimal form, 7.7272..., makes the rounding of each line
            // matter.
            l.Puht = 8.5 / 1.1;
            shown << l;
        }
        ShownLine discounted;
        discounted.Qte = 1;
        discounted.Puht = 100;
        discounted.Remise = 10;
        shown << discounted;
        QCOMPARE(LinesMakeTicket(SumLines(shown, 100), mht, remise), same);
        // Fixed cases that do not depend on the row: equal amounts count as paid in full, even 0
        // against 0, while 200 against 100 or 0 against 3.80 do not.
        QVERIFY(PaidInFullBy(100, 100));
        QVERIFY(PaidInFullBy(0, 0));
        QVERIFY(!PaidInFullBy(200, 100));
        QVERIFY(!PaidInFullBy(0, 3.80));
    }

    // Both lines scroll together, each over its own length plus five blanks.
    void displayScroll()
    {
        const QString welcome = QStringLiteral("BIENVENU(ES)        "); // padded to 20
        bool start = false;
        // The welcome text fills 20 places, and with five blanks a round takes 25 steps. The flag
        // is set at step 0 and again at step 25, not in between.
        QCOMPARE(ScrollDisplayLine(welcome, 0, &start), welcome);
        QVERIFY(start);
        QCOMPARE(ScrollDisplayLine(welcome, 1, &start), QStringLiteral("IENVENU(ES)         "));
        QVERIFY(!start);
        // Step 24 is the last of the round: one blank of the gap is left and the text comes in
        // again behind it, cut to 20 places.
        QCOMPARE(ScrollDisplayLine(welcome, 24, &start), QStringLiteral(" BIENVENU(ES)       "));
        QVERIFY(!start);
        ScrollDisplayLine(welcome, 25, &start);
        QVERIFY(start);
        const QString longName = QStringLiteral("Restaurant des Quatre Saisons"); // 29 characters
        // A text longer than the display is cut to a window of 20 characters. The flag may be left
        // out of the call.
        QCOMPARE(ScrollDisplayLine(longName, 0).size(), 20);
        // 29 characters and five blanks make a round of 34 steps: 33 is still within it, 34 starts
        // the next one.
        ScrollDisplayLine(longName, 33, &start);
        QVERIFY(!start);
        ScrollDisplayLine(longName, 34, &start);
        QVERIFY(start);
    }

    void layoutGrid()
    {
        // A cell number is the column times 100 plus the row: 203 is column 2, row 3, whose corner
        // lies at x 75 and y 110.
        QCOMPARE(CellOrigin(203), QPoint(75, 110));
        QCOMPARE(CellAt(70 + 5, 5 + 5), 200); // a left edge at 70 goes to column 2
        // A cell's origin falls within that same cell, so a button put down on the grid keeps its
        // place when its position is read again.
        QCOMPARE(CellOrigin(CellAt(75, 10)).x(), 75);
        // A position left of the grid is brought back to the first column instead of giving a
        // negative cell.
        QCOMPARE(CellAt(-10, 2), 0);
        // The stored number holds red in its lowest byte: in 0x0080FF that is FF = 255, then 80 =
        // 128 for green and 0 for blue. The next line checks the way back.
        QCOMPARE(StoredColor(QVariant(0x0080FF), Qt::black), QColor(255, 128, 0));
        QCOMPARE(StoredColorValue(QColor(255, 128, 0)), 0x0080FF);
        // A null colour gives the fallback passed in, not black.
        QCOMPARE(StoredColor(QVariant(), Qt::white), QColor(Qt::white));
    }
};

// Supplies main() and runs the private slots, each with its _data table where there is one. The
// moc output is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TstTillRules)
#include "tst_till_rules.moc"
