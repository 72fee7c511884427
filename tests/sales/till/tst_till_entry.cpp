// Ringing products up at the till, by keys and pad, on a real folder.

#include "TillFixture.h"

#include "components/RxToolEdit.h"
#include "core/datamodule/QueriesXI.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"

#include <optional>

namespace
{
// The stock's dialogs as the till calls them: the answer is the test's.
struct LotStub : ILotDialog {
    // Left empty, it plays a cancelled dialog.
    std::optional<int> answer;
    QList<QPair<int, int>> asked; // (product, lot kind)
    std::optional<int> OpenLots(int Produit, int LotKind, QWidget *) override
    {
        asked << qMakePair(Produit, LotKind);
        return answer;
    }
};
// A missing answer reaches the till in two forms: 0 from OpenFormula, an empty optional from
// ChooseFormula.
struct FormulaStub : IFormulaChoice {
    std::optional<int> answer;
    int OpenFormula(int, QWidget *) override { return answer.value_or(0); }
    std::optional<int> ChooseFormula(int, QWidget *) override { return answer; }
};
} // namespace

// Each test builds its own folder and till, rings products up by barcode and then acts through the
// keys or the pad. Results are mostly read back with SQL by ticket code, so a check covers what
// was stored and not just what the screen shows. The prices behind the totals are 50 for barcode
// 111, 30 for 222 and 20 for 333.
class TstTillEntry : public QObject
{
    Q_OBJECT

    static void setQuantity(TVAC &till, double qte)
    {
        // Writes the quantity straight into the current line, past the entry keys, so that a row
        // can start from a return such as -2. The cursor must be on the line just rung up.
        TDataSet *lines = till.Data->Lines;
        lines->Edit();
        lines->FieldByName(QStringLiteral("QTE"))->setAsFloat(qte);
        till.PostLine();
    }

private slots:
    // (quantity on the line, what the cashier types) -> the line's quantity, or its deletion.
    void quantityKeys_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("typed"); // "P+" is the pad's plus key
        QTest::addColumn<double>("qte");    // NaN: the line is gone
        QTest::addColumn<double>("remise");
        QTest::addColumn<int>("tremise");
        // On a return the keys work on the size of the quantity and keep its sign: 3* makes -2
        // into -3, and 1+ also takes it to -3, not to -1.
        QTest::newRow("*3 on -2") << -2.0 << "3*" << -3.0 << 0.0 << 0;
        QTest::newRow("+1 on -2") << -2.0 << "1+" << -3.0 << 0.0 << 0;
        // Taking 5 from a return of 2 would pass zero, so the line goes instead, once the question
        // is answered.
        QTest::newRow("-5 on -2 deletes after the question") << -2.0 << "5-" << std::nan("") << 0.0 << 0;
        QTest::newRow("keyboard + after 5 adds 5") << 1.0 << "5+" << 6.0 << 0.0 << 0;
        // The pad's plus ignores the 5 typed before it and takes 1 to 2, where the keyboard's plus
        // gives 6.
        QTest::newRow("pad + after 5 adds 1") << 1.0 << "5P+" << 2.0 << 0.0 << 0;
        QTest::newRow("percent discount") << 1.0 << "10%" << 1.0 << 10.0 << 0;
        // REMISE holds the figure in both cases; TREMISE tells an amount (1) from a percentage
        // (0).
        QTest::newRow("amount discount") << 1.0 << "4$" << 1.0 << 4.0 << 1;
        QTest::newRow("amount discount on a return does nothing") << -1.0 << "4$" << -1.0 << 0.0 << 0;
    }
    void quantityKeys()
    {
        QFETCH(double, start);
        QFETCH(QString, typed);
        QFETCH(double, qte);
        QFETCH(double, remise);
        QFETCH(int, tremise);
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("111"));
        // Ringing up already gives a quantity of 1.
        if (start != 1)
            setQuantity(*till, start);
        // Read before the keys are played, so the queries below look at the ticket that received
        // the line, whatever the keys do.
        const int ticket = till->Data->TicketCode();
        for (int i = 0; i < typed.size(); ++i) {
            // "P+" takes two characters of the text. The extra ++i steps over its "+", which would
            // otherwise be typed on the keyboard as well.
            if (typed.mid(i, 2) == QLatin1String("P+")) {
                till->findChild<TqoCustomButton *>(QStringLiteral("PadPlus"))->Click();
                ++i;
            } else {
                QTest::keyClicks(till->eCB, typed.mid(i, 1));
            }
        }
        QVERIFY2(fx.messages.size() <= 1, qPrintable(fx.messages.join(QLatin1Char('|'))));
        // NaN is not equal even to itself, so the deletion row has to be recognised with isnan. It
        // returns early because there is no line left to read.
        if (std::isnan(qte)) {
            QCOMPARE(fx.messages, QStringList{QStringLiteral(
                                      "Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?")});
            QCOMPARE(
                fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), 0);
            return;
        }
        // An operator key uses up the number, leaving the entry box empty for the next barcode.
        QCOMPARE(till->eCB->text(), QString());
        QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(),
                 qte);
        QCOMPARE(fx.value(QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=%1").arg(ticket)).toDouble(),
                 remise);
        QCOMPARE(fx.value(QStringLiteral("SELECT TREMISE FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(),
                 tremise);
    }

    // A product marked mergeable adds to its line; others get a line each.
    void mergeableProducts()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        // Only product 101 is made mergeable; 102 stays as it is and serves as the counterexample.
        fx.exec(QStringLiteral("UPDATE PRODUITS SET JUMELABLE=1 WHERE CODE=101"));
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("111"));
        ring(*till, QStringLiteral("111"));
        ring(*till, QStringLiteral("222"));
        ring(*till, QStringLiteral("222"));
        const int ticket = till->Data->TicketCode();
        QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILBL WHERE BL=%1 AND PRODUIT=101").arg(ticket))
                     .toDouble(),
                 2.0);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=102").arg(ticket))
                .toInt(),
            2);
        // Merged or not, the money is the same: 2 x 50 + 2 x 30 = 160.
        QCOMPARE(till->Data->TotalTTC(), 160.0);
    }

    // Tickets share their number series with the delivery notes of the year.
    void numberingFollowsDeliveryNotes()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        // A note numbered 7, dated today, is the last of the series before the till opens, so the
        // ticket has to take 8.
        fx.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL) VALUES "
                               "(5000, 7, 3, 0, CURRENT_DATE, 1)"));
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("333"));
        QCOMPARE(fx.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=%1").arg(till->Data->TicketCode()))
                     .toInt(),
                 8);
        QCOMPARE(LastBLCode, till->Data->TicketCode());
        // With no customer chosen, CLIENT holds the largest 32-bit integer and the name stays
        // empty.
        QCOMPARE(fx.value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=%1").arg(till->Data->TicketCode()))
                     .toInt(),
                 2147483647);
        QCOMPARE(till->Data->VC->FieldByName(QStringLiteral("Denomination"))->AsString(), QString());
    }

    // F4 opens the product list; typing asks the server for the matching products and
    // Enter rings the one under the cursor up.
    void productList()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        QTest::keyClick(till->eCB, Qt::Key_F4);
        QCOMPARE(till->MainPanel->currentWidget(), till->TPX);
        QCOMPARE(till->Data->Prix->RecordCount(), 3);
        // Focus may arrive only once the event loop has run, so the check is retried rather than
        // made once.
        QTRY_VERIFY(till->eREF->hasFocus());
        QTest::keyClicks(till->eREF, QStringLiteral("ju"));
        // "ju" leaves one of the three products, which puts the cursor on it without any move in
        // the list.
        QCOMPARE(till->Data->Prix->RecordCount(), 1);
        QCOMPARE(till->Data->Prix->FieldByName(QStringLiteral("TTC"))->AsFloat(), 20.0);
        // Enter is pressed in the search box, not in the list: the list's cursor still decides
        // what is rung up.
        QTest::keyClick(till->eREF, Qt::Key_Return);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT PRODUIT FROM DETAILBL WHERE BL=%1").arg(till->Data->TicketCode()))
                .toInt(),
            103);
        QCOMPARE(till->MainPanel->currentWidget(), till->PageTVAC);
    }

    // A product managed by lot asks for the lot, a kit for its recipe; cancelling adds nothing.
    void lotsAndRecipes_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("lotAnswer");     // -1: cancelled
        QTest::addColumn<int>("formulaAnswer"); // 0: cancelled or none
        QTest::addColumn<int>("lot");           // on the line; -1: no line
        QTest::addColumn<int>("nomenclature");
        QTest::newRow("lot chosen") << "UPDATE PRODUITS SET LOT=1 WHERE CODE=101" << 7 << 0 << 7 << 0;
        QTest::newRow("lot cancelled") << "UPDATE PRODUITS SET LOT=1 WHERE CODE=101" << -1 << 0 << -1 << 0;
        // A lot of 0 means a line without a lot, unlike -1, which means no line at all. The lot
        // answer of -1 plays no part in this row.
        QTest::newRow("recipe chosen") << "UPDATE PRODUITS SET NATURE=4 WHERE CODE=101" << -1 << 2 << 0 << 2;
        QTest::newRow("recipe cancelled")
            << "UPDATE PRODUITS SET NATURE=4 WHERE CODE=101" << -1 << 0 << -1 << 0;
    }
    void lotsAndRecipes()
    {
        QFETCH(QString, setup);
        QFETCH(int, lotAnswer);
        QFETCH(int, formulaAnswer);
        QFETCH(int, lot);
        QFETCH(int, nomenclature);
        TillFixture fx;
        QVERIFY(fx.ok);
        QVERIFY(fx.exec(setup));
        // The lot and the recipe are created for every row, so that only setup and the two answers
        // make the difference.
        QVERIFY(fx.exec(
            QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (101, 7, 'L-7', 0)")));
        // Recipe 2 of the kit: one croissant.
        QVERIFY(fx.exec(
            QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (101, 2, 'Menu')")));
        QVERIFY(fx.exec(QStringLiteral(
            "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (101, 2, 1, 102, 1)")));
        // The test keeps its own pointer to the stub, to fill in the answer now and read the
        // recorded questions later.
        auto lots = std::make_shared<LotStub>();
        if (lotAnswer >= 0)
            lots->answer = lotAnswer;
        auto formulas = std::make_shared<FormulaStub>();
        if (formulaAnswer > 0)
            formulas->answer = formulaAnswer;
        // Both services are in place before the till opens. As locals go in reverse order, the
        // till is also destroyed before the services are withdrawn.
        ScopedService<ILotDialog> lotService(lots);
        ScopedService<IFormulaChoice> formulaService(formulas);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("111"));
        // Holds for the cancelled rows too: giving up a choice is silent.
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
        // Comparing the whole list also proves that the question came exactly once.
        if (setup.contains(QLatin1String("LOT=1")))
            QCOMPARE(lots->asked, (QList<QPair<int, int>>{qMakePair(101, 0)}));
        const int ticket = till->Data->TicketCode();
        if (lot < 0) {
            QCOMPARE(
                fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), 0);
            return;
        }
        QCOMPARE(fx.value(QStringLiteral("SELECT LOT FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(), lot);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT NOMENCLATURE FROM DETAILBL WHERE BL=%1").arg(ticket)).toInt(),
            nomenclature);
    }

    // F8 spreads a discount over the ticket: a rate on percent lines, an amount per unit on
    // amount lines; more than the ticket's total changes nothing.
    void ticketDiscount_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("remises"); // café (amount line), croissant, jus
        // The ticket is 50 + 30 + 20 = 100, so 10 is a rate of 10%. The percent lines get 10, and
        // the café gets 10% of its 50, an amount of 5 that replaces its earlier 2. The discounts
        // add up to 5 + 3 + 2 = 10.
        QTest::newRow("10 on 100") << 10.0 << "5;10;10";
        QTest::newRow("0 clears the discounts") << 0.0 << "0;0;0";
        // 150 is more than 100, so the café keeps the 2 it had and the other lines stay at 0.
        QTest::newRow("above the total") << 150.0 << "2;0;0";
    }
    void ticketDiscount()
    {
        QFETCH(double, typed);
        QFETCH(QString, remises);
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("111"));
        // Typed before the other products are rung up, while the café is still the current line.
        QTest::keyClicks(till->eCB, QStringLiteral("2$")); // the café's discount is an amount
        ring(*till, QStringLiteral("222"));
        ring(*till, QStringLiteral("333"));
        // The hook runs as the form is being shown, so the answer is queued for the form's own
        // event loop. With the form as context, the call is dropped if the form goes first.
        TxiQueryShowHook = [typed](TxiQuery *form) {
            QTimer::singleShot(0, form, [form, typed] {
                form->eCalc->setValue(typed);
                form->OkBtn->Click();
            });
        };
        QTest::keyClick(till->eCB, Qt::Key_F8);
        // The hook is global and would answer later forms as well.
        TxiQueryShowHook = nullptr;
        QStringList got;
        QSqlQuery q(fx.other);
        // NAUTO gives the order in which the expected text lists the lines: café, croissant, jus.
        QVERIFY(q.exec(QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=%1 ORDER BY NAUTO")
                           .arg(till->Data->TicketCode())));
        while (q.next())
            got << QString::number(q.value(0).toDouble());
        QCOMPARE(got.join(QLatin1Char(';')), remises);
    }

    // F9 lists the customers; Enter gives the ticket the customer under the cursor and his
    // tariff.
    void customer()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        QVERIFY(fx.exec(QStringLiteral(
            "INSERT INTO TPRIX (CODE, LIBELLE, NATURE, TVA, TIC) VALUES (2, 'Gros', 1, 0, 0)")));
        // The customer carries tariff 2, created just above, and the ticket's PRIX must take it
        // over.
        QVERIFY(fx.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, PRIX) VALUES "
                                       "(500, 'C001', 'Dupont', 1, 2)")));
        auto till = openTill(fx, 1);
        QVERIFY(till);
        ring(*till, QStringLiteral("111"));
        QTest::keyClick(till->eCB, Qt::Key_F9);
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
        QCOMPARE(till->MainPanel->currentWidget(), till->TClients);
        // Enter takes the customer under the cursor, so the cursor is set first; Locate must
        // succeed or the wrong customer would be tested.
        QVERIFY(DM->CX->Locate(QStringLiteral("CODE"), 500));
        QTest::keyClick(till->ePrincipal, Qt::Key_Return);
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
        const int ticket = till->Data->TicketCode();
        QCOMPARE(fx.value(QStringLiteral("SELECT CLIENT FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 500);
        QCOMPARE(fx.value(QStringLiteral("SELECT PRIX FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 2);
        QCOMPARE(fx.value(QStringLiteral("SELECT DETAIL FROM BL WHERE CODE=%1").arg(ticket)).toInt(), 1);
        QCOMPARE(till->MainPanel->currentWidget(), till->PageTVAC);
        QCOMPARE(till->lDenomination->text(), QStringLiteral("Dupont"));
    }

    void unknownBarcode()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        // User 2 is a cashier, and the second half of the message depends on that right.
        auto till = openTill(fx, 2);
        QVERIFY(till);
        ring(*till, QStringLiteral("999"));
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages.first().startsWith(
            QStringLiteral("Le code à barres que vous avez introduit n'existe pas.\r"
                           "Vous n'êtes pas autorisé à le créer.")));
        // The ticket is still in insertion: a refused barcode must not create an empty ticket in
        // the folder.
        QCOMPARE(till->Data->VC->State(), dsInsert); // nothing stored
    }

    // A changed line is held to the limits of the configuration; a new one is not.
    void priceLimits()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        auto till = openTill(fx, 1);
        QVERIFY(till);
        // The limit is put straight into its field, below the 50 of the café, so that both the new
        // line and the later change to 45 are above it.
        till->ePX->setValue(40);
        ring(*till, QStringLiteral("111")); // 50, above the limit: a new line is accepted
        QCOMPARE(till->Data->Lines->FieldByName(QStringLiteral("PUHT"))->AsFloat(), 50.0);
        QVERIFY(fx.messages.isEmpty());
        till->e1->setFocus();
        // The old price is selected so that the digits replace it instead of being added to it.
        till->e1->selectAll();
        QTest::keyClicks(till->e1, QStringLiteral("45"));
        QTest::keyClick(till->e1, Qt::Key_Return);
        QCOMPARE(fx.messages, QStringList{QStringLiteral("Vous n'êtes pas autorisé à vendre à ce prix")});
        // The refused price leaves the line as it was.
        QCOMPARE(till->Data->Lines->State(), dsBrowse);
        QCOMPARE(till->Data->Lines->FieldByName(QStringLiteral("PUHT"))->AsFloat(), 50.0);
        // The same 45 is entered again, so the limit is the only thing that differs from the
        // refused attempt.
        till->ePX->setValue(-1); // a negative limit is no limit
        till->e1->setFocus();
        till->e1->selectAll();
        QTest::keyClicks(till->e1, QStringLiteral("45"));
        QTest::keyClick(till->e1, Qt::Key_Return);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT PUHT FROM DETAILBL WHERE BL=%1").arg(till->Data->TicketCode()))
                .toDouble(),
            45.0);
    }

    // With "Modification des documents : Générateur uniquement" a cashier cannot ring up on
    // a colleague's ticket; the reason digit follows the text.
    void othersTicketIsLocked()
    {
        // Only bit 18 is set, passed as the text "262144".
        TillFixture fx(QString::number(1 << 18));
        QVERIFY(fx.ok);
        // The ticket waits on table 11 under COMMERCIAL 3, while the till is opened by user 2.
        // Selecting the table must still load it: only changing it is refused.
        fx.exec(QStringLiteral(
            "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE, COMMERCIAL, TTABLE) VALUES "
            "(6000, 1, 3, 1, CURRENT_DATE, 3, 11)"));
        auto till = openTill(fx, 2);
        QVERIFY(till);
        till->SelectTable(11);
        QCOMPARE(till->Data->TicketCode(), 6000);
        ring(*till, QStringLiteral("111"));
        QCOMPARE(fx.messages, QStringList{QStringLiteral("Impossible de modifier le présent bon1")});
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=6000")).toInt(), 0);
    }
};

QTEST_MAIN(TstTillEntry)
#include "tst_till_entry.moc"
