// Customer payments on a real folder: the payment window opened from a document, automatic and
// hand allocation, numbering, dates, the lock, the duplicate-reference check and the balances the
// database keeps, read back after each save.

#include "tests/core/SignInFixture.h"
#include "tests/support/PaymentStubs.h"

#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/services/PaymentDocument.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Registry.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"
#include "sales/payments/PaymentsC.h"
#include "sales/payments/TC_RG.h"

#include "components/GraphBtn.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

// The retail delivery note of 100 the payments are opened from.
static void asDocument(StubPaymentDocument &d)
{
    // These four values have to agree with row 500 that init() stores in BL: customer 10, one line
    // of 1 x 100. Change one side alone and the allocations and balances checked below no longer
    // match.
    d.Tiers = 10;
    d.Kind = 3;
    d.Key = 500;
    d.Amount = 100;
}

// The report runner, as the payment window hands it the payment.
struct RecordingRunner : IReportRunner {
    // Borrowed pointer, neither read nor freed here: print() compares its address with the payment
    // window's own data set.
    TDataSet *Loaded = nullptr;
    QString Folder;
    int Shown = 0;
    void SetLoadedDataSet(TDataSet *D) override { Loaded = D; }
    void SetReportFolder(const QString &F) override { Folder = F; }
    // Left empty: a print sent through this road leaves Shown at 0, so print() would fail on its
    // count.
    void PrintByName(const QString &, const QString &, int) override {}
    // Returns at once, so no modal loop blocks the test. The result is the running count: 1 on the
    // first call, and print() requires exactly 1.
    int ShowModal() override { return ++Shown; }
    void RouteOutputToPdf(const QString &) override {}
};

// QtTest runs init() before and cleanup() after each test function and each of its data rows, so
// every case starts from a new folder and may rely on fixed keys, numbers and amounts. A slot
// ending in _data supplies the rows that the slot of the same name reads with QFETCH.
class TestCustomerPayments : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> fx;
    // Keeps the questions put to the operator in Asked and replies with Answer, so Save() runs
    // without anyone at the screen. Tests clear Asked just before the gesture they observe.
    std::unique_ptr<RecordedDialogs> dialogs;

    // Tests that alter the rows of COMMERCIAUX or ENTREPRISE do so before calling this, so that
    // the session starts with the altered rights.
    void signIn(int user) { fx->signInDirectly(user); }

private slots:
    // Stores two customers and one document of each kind the tests allocate to. Keys and amounts
    // are repeated as literals throughout the tests, so a change here has to be carried there.
    void init()
    {
        fx = std::make_unique<SignInFixture>();
        dialogs = std::make_unique<RecordedDialogs>();
        TestFolder &f = fx->folder;
        // Customer 10 owns all the documents below. Customer 11 has none: it gives
        // listRestrictions() a payment that belongs to somebody else.
        f.exec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (10, 'C10', 'Client Dix', 1)"));
        f.exec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (11, 'C11', 'Client Onze', 1)"));
        // A retail delivery note of 100 (kind 3), an invoice of 50 (kind 4), a delivery note to be
        // invoiced of 80 (kind 2), an opening balance of 30 (kind 0) and a credit note of 30 (kind 8).
        f.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, MHT) "
                              "VALUES (500, 1, 3, 1, 10, '2024-03-01', 100)"));
        // Kinds 3, 4 and 2 share the table BL and differ by COMPLEMENT and DETAIL: 3 and 1 for row
        // 500, 10 and 7 for row 501, 3 and 0 for row 502.
        f.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, MHT) "
                              "VALUES (501, 1, 10, 7, 10, '2024-03-02', 50)"));
        f.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, MHT) "
                              "VALUES (502, 2, 3, 0, 10, '2024-03-03', 80)"));
        // The opening balance is keyed by NL and TIERS, where the BL and RL rows use CODE and
        // CLIENT, and its amount stands in MONTANT without any detail line.
        f.exec(QStringLiteral("INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, OPDATE, INFOS, MONTANT) "
                              "VALUES (7, 10, 1, '2024-01-01', 'Reprise', 30)"));
        // Stored as a positive 30, yet listed as -30,00 among the documents to pay, which is why
        // the refunds in handAllocation_data() are negative.
        f.exec(QStringLiteral("INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE, MHT) "
                              "VALUES (600, 1, 10, 10, '2024-03-04', 30)"));
        // Totals come from the lines: one service line each, without tax.
        f.exec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (90, 'SRV', 'Service', 0, 0)"));
        // A quantity of 1 and a tax of 0 make PUHT the total of the document, so these pairs must
        // repeat the MHT of the rows above: 100, 50 and 80.
        for (auto [bl, puht] : {std::pair{500, 100}, {501, 50}, {502, 80}})
            f.exec(
                QStringLiteral(
                    "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT, TVA) VALUES (%1, 1, 90, 1, %2, 0)")
                    .arg(bl)
                    .arg(puht));
        f.exec(QStringLiteral(
            "INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) VALUES (1, 600, 90, 1, 30, 0)"));
    }
    void cleanup()
    {
        dialogs.reset();
        fx.reset();
        // This global outlives the folder. Were it kept, the lock() row "delay 0, not the last"
        // would still find payment 77 recorded by the row before it and be allowed instead of
        // refused.
        LastCustPayment = {};
    }

    // A payment window opened from a document of 100 of which 40 are paid starts at 60 for
    // its customer; saving it with the offer accepted allocates 60 to the document.
    void openedFromDocument()
    {
        signIn(1);
        // Read before any payment, because the documents of init() already weigh on the balance;
        // the end of the test checks a difference and not an absolute figure.
        const double owed =
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=10")).toDouble();
        TMvtClient w;
        StubPaymentDocument doc;
        asDocument(doc);
        // Both are set before NewRG(), since that is where the new payment takes its customer and
        // its amount from the document.
        w.Opener = &doc;
        w.Defined = true;
        // 40 paid already.
        TC_RG *d = static_cast<TC_RG *>(w.Data);
        w.NewRG();
        // Replaces the amount offered by the document. TIERS is not set by the test: it comes from
        // the opener. The payment is posted before its detail is appended, so the 40 has a stored
        // payment to hang on.
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(40);
        d->PostRG(0);
        d->AppendDetail(3, 500, 0, ToMoney(40.0));
        w.NewRG();
        QCOMPARE(d->RG_->FieldByName(QStringLiteral("TIERS"))->AsInteger(), 10);
        // 100 on the document less the 40 allocated above leaves 60 to offer.
        QCOMPARE(d->RG_->FieldByName(QStringLiteral("RECU"))->AsFloat(), 60.0);
        // The first payment took number 1 through PostRG(0), so the window already shows the next
        // one.
        QCOMPARE(w.eNumero->AsInteger(), 2);
        // Emptied so that first() below is the first question Save() asks, and not one left from
        // the preparation.
        dialogs->Asked.clear();
        w.Save();
        QVERIFY(dialogs->Asked.first().startsWith(QStringLiteral("Vous n'avez pas inséré les détails")));
        // Had part of the 60 stayed free, this second question would follow the first. Its absence
        // goes with NotAffected() being 0 below.
        QVERIFY(!dialogs->Asked.contains(QStringLiteral("Le règlement n'a pas été épuisé en entier.")));
        QCOMPARE(d->Details->RecordCount(), 1);
        QCOMPARE(d->Details->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 60.0);
        QCOMPARE(d->NotAffected(), TMoney(0));
        // Nothing is left to pay on the document: a new payment from it starts empty.
        w.NewRG();
        QVERIFY(d->RG_->FieldByName(QStringLiteral("TIERS"))->IsNull());
        // The customer owes 100 less and the cash desk holds 100.
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=10")).toDouble(),
            owed - 100.0);
        // An absolute figure this time: 40 + 60 in a folder where nothing else was received.
        // Neither payment names a cash desk, and both land on desk 1.
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CAISSES WHERE CODE=1")).toDouble(),
            100.0);
    }

    // The automatic allocation is capped by what the payment has not allocated.
    void automaticAllocationCap_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("expected");
        // The amount allocated is the smaller of what the document asks and what the payment has
        // free: here 100 against 100.
        QTest::newRow("document to pay: the whole amount") << 3 << 500 << 100.0 << 100.0;
        // 70 received against 100 asked gives 70, and 30 stays due on the document.
        QTest::newRow("document to pay: what is received") << 3 << 500 << 70.0 << 70.0;
        // Save() does allocate to kind 2, whereas the same kind gets nothing from AffecterPiece();
        // see the advance row of handAllocation_data().
        QTest::newRow("advance: what is received") << 2 << 502 << 50.0 << 50.0;
    }
    void automaticAllocationCap()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(double, received);
        QFETCH(double, expected);
        signIn(1);
        TMvtClient w;
        StubPaymentDocument doc;
        asDocument(doc);
        doc.Kind = kind;
        doc.Key = key;
        // Stays at 100 for the advance as well, although note 502 totals 80 in the folder. The 50
        // received is below both, so the expected result depends on neither.
        doc.Amount = 100;
        w.Opener = &doc;
        w.Defined = true;
        auto *d = w.Data;
        w.NewRG();
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(received);
        // No detail has been entered, so Save() offers the allocation, and the recorded dialogs
        // accept it.
        w.Save();
        QCOMPARE(d->Details->RecordCount(), 1);
        QCOMPARE(d->Details->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), expected);
    }

    // Every road that writes a payment while another workstation holds the customer's balance
    // (the payment's movement then waits aside, the payment stored all the same): right after
    // it, the balance read from the customer's row, the one the customer lookups show and the
    // one beside "Créance :" are the customer's whole balance, nothing left aside.
    void balanceHeldByAnotherWorkstation_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<double>("moved"); // what the customer owes less
        // The road numbers are read twice below: by the preparation before the hold and by the
        // switch under it. A new road needs a branch in both, and its effect on the balance here.
        QTest::newRow("Valider") << 0 << 40.0;
        // The test types no amount on this road: NewRG() offers the whole 100 of the document.
        QTest::newRow("Valider from the document, allocated to it") << 1 << 100.0;
        // The payment is stored at 40 first, then raised to 60 under the hold. The reference
        // balance is read before both, so the whole 60 counts.
        QTest::newRow("a document allocated by hand") << 2 << 60.0;
        QTest::newRow("the tab closed") << 3 << 25.0;
        // Saved at 40 and then deleted: the balance must come back to where it started, hence 0.
        QTest::newRow("the payment deleted") << 4 << 0.0;
    }
    void balanceHeldByAnotherWorkstation()
    {
        QFETCH(int, road);
        QFETCH(double, moved);
        signIn(1);
        const auto owes = [this] {
            return FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=10"))
                .toDouble();
        };
        // Taken before any road writes, so that the 40 stored ahead of the hold on roads 2 and 4
        // is part of the difference.
        const double before = owes();
        TMvtClient w;
        StubPaymentDocument doc;
        auto *d = w.Data;
        // Fills in the payment without posting it. Roads 0 and 3 therefore do their first write
        // while the balance is held.
        const auto newPayment = [&](double Amount) {
            w.NewRG();
            d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
            d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(Amount);
        };
        // What is written before the other workstation holds the balance.
        if (road == 1) {
            asDocument(doc);
            w.Opener = &doc;
            w.Defined = true;
            w.NewRG();
        } else if (road == 2) {
            // Showing the unpaid documents stores the payment at 40. The change to 60 stays
            // unposted, so AffecterPiece() has to write both the change and the allocation under
            // the hold.
            QVERIFY(ShowUnpaidOf(w, 10, QStringLiteral("RECU"), 40, 3) != 0);
            d->RG_->Edit();
            d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(60);
        } else if (road == 4) {
            // Stored in full before the hold: on this road only the deletion meets the held
            // balance.
            newPayment(40);
            w.Save();
        } else {
            newPayment(road == 0 ? 40 : 25);
        }
        {
            // The hold lives between these braces, and the balances are read once it is gone. The
            // statement touches ADRESSE and not MOUVEMENT, so it holds the customer's row without
            // altering the figure compared.
            RowHeldElsewhere other(fx->folder.databasePath(),
                                   QStringLiteral("UPDATE CLIENTS SET ADRESSE = 'Ailleurs' WHERE CODE=10"));
            // Without this check a hold that was not obtained would let the test pass on the
            // ordinary path and prove nothing.
            QVERIFY(other.Held());
            bool go = true;
            switch (road) {
            case 0:
            case 1:
                w.Save();
                break;
            case 2:
                w.AffecterPiece();
                break;
            case 3:
                // Closing must be allowed and must store the payment being typed: the count of 1
                // below includes this road.
                QVERIFY(w.CanCloseTab());
                break;
            case 4:
                w.NavigatorExecute(nullptr, dxDelete, go);
                break;
            }
        }
        // The held balance must not stop the payment itself: it is stored on roads 0 to 3 and gone
        // on road 4.
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(),
                 road == 4 ? 0 : 1);
        // For example road 1 expects the starting balance less 100, and road 4 the starting
        // balance unchanged.
        const double after = before - moved;
        QCOMPARE(owes(), after);
        // A movement left waiting here would mean that the customer's row is still short of it,
        // even if the window shows the right total.
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM SOLDES_ATTENTE")).toInt(), 0);
        QVERIFY(DM->CX->Locate(QStringLiteral("CODE"), 10));
        QCOMPARE(DM->CX->FieldByName(QStringLiteral("MOUVEMENT"))->AsFloat(), after);
        if (road != 4) // a deleted payment shows no customer
            QCOMPARE(w.SC->text(), FormatFloat(QStringLiteral(",0.00"), after));
    }

    // A double-click allocates what the document and the payment allow; a settled document
    // leaves the list.
    void handAllocation_data()
    {
        // The expected values follow the double-click: the amount allocated, what the payment
        // keeps free, whether the document remains listed, and whether the window turns to the
        // page of allocations.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("allocated");
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("assignedPage");
        // The smaller of 30 and 50 is 30, so 20 stays free. The document is settled and leaves the
        // list, and the page stays on the unpaid documents for the 20 to be used.
        QTest::newRow("opening 30, 50 free") << 0 << 50.0 << 30.0 << 20.0 << false << false;
        // 20 of the 30 is covered: the document stays with 10 due, and the exhausted payment turns
        // the window to the allocations.
        QTest::newRow("opening 30, 20 free") << 0 << 20.0 << 20.0 << 0.0 << true << true;
        QTest::newRow("invoice 50, 30 free") << 4 << 30.0 << 30.0 << 0.0 << true << true;
        // The page turns although the 50 is still wholly free, so an unused amount does not by
        // itself keep the window on the unpaid documents.
        QTest::newRow("advance kind 2 allocates nothing") << 2 << 50.0 << 0.0 << 50.0 << true << true;
        // With both sides negative, the amount nearer to zero is taken: -30 out of -50, leaving
        // -20 to refund.
        QTest::newRow("refund 50 against a credit of 30") << 8 << -50.0 << -30.0 << -20.0 << false << false;
        // The refund is used up and -10 remains on the credit note. The page does not turn, unlike
        // the payments received that end at 0.
        QTest::newRow("refund 20 against a credit of 30") << 8 << -20.0 << -20.0 << 0.0 << true << false;
    }
    void handAllocation()
    {
        QFETCH(int, kind);
        QFETCH(double, received);
        QFETCH(double, allocated);
        QFETCH(double, left);
        QFETCH(bool, stays);
        QFETCH(bool, assignedPage);
        signIn(1);
        TMvtClient w;
        auto *d = w.Data;
        // Returns the code of the document of that kind, or 0 if it is not found. Together with
        // the kind it makes the DOCUMENT;CODE key looked up below, since the code alone does not
        // tell the kind.
        const int code = ShowUnpaidOf(w, 10, QStringLiteral("RECU"), received, kind);
        QVERIFY(code != 0);
        // Page 1 lists the documents to pay and page 0 the allocations; AffecterPiece() works on
        // the document selected in page 1.
        QCOMPARE(w.Documents->currentIndex(), 1);
        w.AffecterPiece();
        // A refused kind leaves no detail at all, not a detail of 0.
        QCOMPARE(d->Details->RecordCount(), allocated == 0 ? 0 : 1);
        if (allocated != 0)
            QCOMPARE(d->Details->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), allocated);
        QCOMPARE(FromMoney(d->NotAffected()), left);
        // Checked first on the list as the window left it, then again after OpenDocuments() has
        // read it afresh.
        QCOMPARE(d->Documents->Locate(QStringLiteral("DOCUMENT;CODE"), QVariantList{kind, code}), stays);
        QCOMPARE(w.Documents->currentIndex() == 0, assignedPage);
        // What the database says is left on the document agrees with the shown list.
        d->OpenDocuments();
        QCOMPARE(d->Documents->Locate(QStringLiteral("DOCUMENT;CODE"), QVariantList{kind, code}), stays);
    }

    // A payment of no amount is refused on every road that saves it, nothing stored, the
    // window told to put the cursor back in the amount.
    void noAmountRefused_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("Valider") << 0;
        QTest::newRow("a document allocated by hand") << 1;
        QTest::newRow("the tab closed") << 2;
    }
    void noAmountRefused()
    {
        QFETCH(int, road);
        signIn(1);
        TMvtClient w;
        auto *d = w.Data;
        int refusedSignals = 0;
        // Connected before the first gesture, because going to the unpaid documents already emits
        // one refusal.
        QObject::connect(d, &TPaymentData::AmountRefused, [&refusedSignals] { ++refusedSignals; });
        // Going to the documents to pay is a road that saves, refused as well.
        QVERIFY(ShowUnpaidOf(w, 10, QStringLiteral("RECU"), 0, 3) != 0);
        QCOMPARE(refusedSignals, 1);
        // Reset so that the 1 expected below belongs to the road under test and not to the change
        // of page.
        refusedSignals = 0;
        QString said;
        // All three roads are expected to throw. If one returns normally, no message is caught and
        // the comparison below fails, so the result of CanCloseTab() needs no check of its own.
        try {
            if (road == 0)
                w.Save();
            else if (road == 1)
                w.AffecterPiece();
            else
                w.CanCloseTab();
        } catch (const Exception &e) {
            said = e.Message;
        }
        QCOMPARE(said, NoPaymentAmountText());
        QCOMPARE(refusedSignals, 1);
        // Payment and details are counted separately: a refusal that came after one of the two
        // writes would show here.
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), 0);
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM DETAILS_C")).toInt(), 0);
        // The payment stays as typed, to be given its amount.
        QCOMPARE(d->RG_->State(), dsInsert);
        // The same payment is still being inserted, so an amount and a post are enough; no new
        // NewRG() is needed.
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(15);
        d->PostRG(0);
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT RECU FROM REGLEMENT_C")).toDouble(), 15.0);
    }

    // The amount of a payment changed on the page of unpaid documents, then allocated by hand,
    // and the database refuses the allocation: neither the change nor the allocation is stored,
    // the operator reads why, and the typed amount stays to try again.
    void refusedHandAllocationStoresNothing()
    {
        // Created before the trigger whose body names it. The trigger fires before the insertion
        // in DETAILS_C and leaves REGLEMENT_C alone, so the failure falls on the second half of
        // the gesture.
        fx->folder.exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUS 'Affectation refusée'"));
        fx->folder.exec(QStringLiteral("CREATE TRIGGER DETAILS_C_TEST FOR DETAILS_C BEFORE INSERT AS "
                                       "BEGIN EXCEPTION E_TEST_REFUS; END"));
        signIn(1);
        TMvtClient w;
        auto *d = w.Data;
        // Showing the unpaid documents stores the payment of 40 as it stands.
        QVERIFY(ShowUnpaidOf(w, 10, QStringLiteral("RECU"), 40, 3) != 0);
        // Reads the folder and not the window, which at that point shows 60 while the stored
        // amount is still 40.
        const auto stored = [this] {
            return FolderValue(fx->folder, QStringLiteral("SELECT RECU FROM REGLEMENT_C WHERE TIERS=10"))
                .toDouble();
        };
        QCOMPARE(stored(), 40.0);
        // Left in edit state on purpose: AffecterPiece() has to post this change itself, together
        // with the allocation.
        d->RG_->Edit();
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(60);
        QString refusal;
        try {
            w.AffecterPiece();
        } catch (const Exception &e) {
            refusal = e.Message;
        }
        // The beginning is the program's own sentence and the end is the text raised by the
        // trigger, so the operator gets both the failure and its cause.
        QVERIFY2(refusal.startsWith(QStringLiteral("Enregistrement impossible")), qPrintable(refusal));
        QVERIFY2(refusal.endsWith(QStringLiteral("Affectation refusée")), qPrintable(refusal));
        // Back at 40: the change to 60 was undone with the refused allocation. Storing the payment
        // on its own first would leave 60 here.
        QCOMPARE(stored(), 40.0);
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM DETAILS_C")).toInt(), 0);
        QCOMPARE(d->RG_->FieldByName(QStringLiteral("RECU"))->AsFloat(), 60.0);
        // Once the database accepts it, the same gesture stores both.
        fx->folder.exec(QStringLiteral("DROP TRIGGER DETAILS_C_TEST"));
        // Nothing is typed again: the 60 kept in the window is stored and allocated whole, being
        // less than the 100 due on the document.
        w.AffecterPiece();
        QCOMPARE(stored(), 60.0);
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT SUM(MONTANT) FROM DETAILS_C")).toDouble(),
                 60.0);
    }

    // Printing saves the payment being entered and hands it to the report runner with the
    // folder of customer payments.
    void print()
    {
        signIn(1);
        // The test shares ownership with the service, so what was recorded can be read after
        // printing.
        auto runner = std::make_shared<RecordingRunner>();
        ScopedService<IReportRunner> scoped(runner);
        TMvtClient w;
        w.NewRG();
        w.Data->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
        w.Data->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(12);
        bool go = true;
        w.NavigatorExecute(nullptr, dxPrint, go);
        // The window clears the flag on a print request, having dealt with the request itself.
        QVERIFY(!go);
        QCOMPARE(runner->Shown, 1);
        // The report gets the payment's own data set, by address. Both sides are compared as
        // TDataSet pointers, the type the runner receives.
        QCOMPARE(runner->Loaded, static_cast<TDataSet *>(w.Data->RG_));
        QCOMPARE(runner->Folder, ExeFolder + QStringLiteral("Reports/Clients/Règlements"));
        // The test did not post the payment, so finding 12 in the folder shows that printing
        // stored it.
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT RECU FROM REGLEMENT_C")).toDouble(), 12.0);
        // The receipt template beside the program reads.
        Report receipt;
        QString error;
        // Opens the real template in the folder handed to the runner, so a missing or unreadable
        // file fails here with the loader's own message.
        QVERIFY2(receipt.loadFromFile(runner->Folder + QStringLiteral("/Reçu de règlement.fr3"), &error),
                 qPrintable(error));
    }

    // Each document still to pay shows its kind and what remains on it.
    void documentsShowWhatRemains()
    {
        signIn(1);
        TMvtClient w;
        auto *d = static_cast<TC_RG *>(w.Data);
        w.NewRG();
        d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
        // An amount is needed before going to page 1: that step saves the payment, and a payment
        // of nothing is refused.
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(10);
        w.ShowPage(1);
        // With this filter the list mixes the five documents of init(), whatever their kind.
        w.FilterDocuments(2);
        QCOMPARE(d->Documents->RecordCount(), 5);
        QStringList seen;
        for (d->Documents->First(); !d->Documents->Eof(); d->Documents->Next()) {
            const int kind = d->Documents->FieldByName(QStringLiteral("DOCUMENT"))->AsInteger();
            QCOMPARE(d->Documents->FieldByName(QStringLiteral("eDocument"))->AsString(), d->KindLabel(kind));
            // What remains is the total less what is already paid. For the delivery note of 100,
            // 100 - 0 gives 100.
            QCOMPARE(d->Documents->FieldByName(QStringLiteral("Solde"))->AsFloat(),
                     d->Documents->FieldByName(QStringLiteral("TTC"))->AsFloat() -
                         d->Documents->FieldByName(QStringLiteral("REGLEMENT"))->AsFloat());
            // The displayed text is collected and not the number, so the two decimals and the
            // comma are checked as well.
            seen << d->Documents->FieldByName(QStringLiteral("Solde"))->DisplayText();
        }
        // The documents come in date order: the opening balance of January, then 1, 2, 3 and 4
        // March. The credit note of 30 is the one negative line.
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("30,00"), QStringLiteral("100,00"), QStringLiteral("50,00"),
                              QStringLiteral("80,00"), QStringLiteral("-30,00")}));
    }

    // A payment holds a given document once. The second amount is refused for the repetition and
    // not for its size: 10 + 5 would fit both the 20 received and the 100 due.
    void duplicateAllocation()
    {
        signIn(1);
        TMvtClient w;
        auto *d = w.Data;
        w.NewRG();
        d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(20);
        d->PostRG(0);
        d->AppendDetail(3, 500, 0, ToMoney(10.0));
        dialogs->Asked.clear();
        QString refused;
        try {
            // Must throw EInformation: another type of exception would not be caught here and
            // would fail the test.
            d->AppendDetail(3, 500, 0, ToMoney(5.0));
        } catch (const EInformation &e) {
            refused = e.Message;
        }
        // Refused to the window, which says it; the frame opens nothing.
        QCOMPARE(refused, QStringLiteral("Un document ne peut être inséré plus d'une fois."));
        QCOMPARE(dialogs->Asked, QStringList());
        // The refused line is not left half inserted: the details are back to browsing, with the
        // first line alone.
        QCOMPARE(d->Details->State(), dsBrowse);
        QCOMPARE(d->Details->RecordCount(), 1);
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM DETAILS_C")).toInt(), 1);
    }

    // PostRG(0) gives the next number after the highest one used in the year, and PostRG with
    // another value gives a new payment that value.
    void numbering()
    {
        signIn(1);
        TMvtClient w;
        auto *d = w.Data;
        // Asking for the next number does not use it up: the first payment saved below still gets
        // 1.
        QCOMPARE(d->NouveauNumero(), 1);
        auto save = [&](int typed) {
            w.NewRG();
            d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
            d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(5);
            d->PostRG(typed);
            return d->RG_->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
        };
        QCOMPARE(save(0), 1);
        // Leaves a gap from 2 to 39 that is not filled afterwards: the next automatic number is 40
        // + 1 = 41.
        QCOMPARE(save(40), 40);
        QCOMPARE(save(0), 41);
        // A payment already numbered keeps its number and key.
        const int code = d->Code();
        d->RG_->Edit();
        d->RG_->FieldByName(QStringLiteral("OBSERVATION"))->setAsString(QStringLiteral("x"));
        // The 99 is ignored because the payment already has its number.
        d->PostRG(99);
        QCOMPARE(d->RG_->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 41);
        QCOMPARE(d->Code(), code);
        // The series is the year: a payment of another year does not count.
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C WHERE PREFIXE=2024"))
                .toInt(),
            3);
    }

    // The working year is 2024. A new payment is brought to the nearest end of it, while a stored
    // payment changed to a date outside it goes back to the date it had.
    void dates_data()
    {
        QTest::addColumn<QDate>("entered");
        QTest::addColumn<QDate>("changedTo");
        QTest::addColumn<QDate>("stored");
        // Later than the year, so the last day, 31 December 2024, is stored.
        QTest::newRow("new after the year") << QDate(2025, 2, 1) << QDate() << QDate(2024, 12, 31);
        QTest::newRow("new before the year") << QDate(2023, 6, 1) << QDate() << QDate(2024, 1, 1);
        QTest::newRow("new inside") << QDate(2024, 6, 1) << QDate() << QDate(2024, 6, 1);
        // 5 January 2025 is not brought to 31 December as it would be for a new payment: the
        // stored 1 June comes back.
        QTest::newRow("changed outside: stored date back")
            << QDate(2024, 6, 1) << QDate(2025, 1, 5) << QDate(2024, 6, 1);
        QTest::newRow("changed inside") << QDate(2024, 6, 1) << QDate(2024, 7, 1) << QDate(2024, 7, 1);
    }
    void dates()
    {
        QFETCH(QDate, entered);
        QFETCH(QDate, changedTo);
        QFETCH(QDate, stored);
        signIn(1);
        TMvtClient w;
        auto *d = w.Data;
        w.NewRG();
        d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(10);
        d->RG_->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(entered, QTime(0, 0)));
        d->PostRG(0);
        // The rows for new payments carry an invalid date here and stop after the first post.
        if (changedTo.isValid()) {
            d->RG_->Edit();
            d->RG_->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(changedTo, QTime(0, 0)));
            d->PostRG(0);
        }
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT CAST(OPDATE AS DATE) FROM REGLEMENT_C")).toDate(),
            stored);
    }

    // Who may delete (and change) a stored payment.
    void lock_data()
    {
        // The reason expected from CanRG(): 0 allows the change, 1 refuses because the payment is
        // another user's, 2 refuses because of its age. The stored payment belongs to user 2.
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("ownOnly");
        QTest::addColumn<QVariant>("delay");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("lastSaved");
        QTest::addColumn<int>("reason");
        // Nothing holds for user 1: neither ownership, nor a delay of 0, nor an age of 30 days.
        QTest::newRow("administrator") << 1 << true << QVariant(0) << 30 << false << 0;
        // Being the last payment saved does not help here: ownership still refuses it.
        QTest::newRow("another user's payment") << 3 << true << QVariant() << 0 << true << 1;
        QTest::newRow("no delay") << 2 << false << QVariant() << 300 << false << 0;
        // The limit is included: 5 days are accepted with a delay of 5, and 6 days are not.
        QTest::newRow("5 days, delay 5") << 2 << false << QVariant(5) << 5 << false << 0;
        QTest::newRow("6 days, delay 5") << 2 << false << QVariant(5) << 6 << false << 2;
        QTest::newRow("delay 0, last payment") << 2 << false << QVariant(0) << 0 << true << 0;
        // With a delay of 0 the age is not enough. A payment of the same day is accepted if it is
        // the last one saved, as in the row above, and refused otherwise.
        QTest::newRow("delay 0, not the last") << 2 << false << QVariant(0) << 0 << false << 2;
        // A negative delay behaves like no delay: 300 days are accepted.
        QTest::newRow("negative delay") << 2 << false << QVariant(-3) << 300 << false << 0;
    }
    void lock()
    {
        QFETCH(int, user);
        QFETCH(bool, ownOnly);
        QFETCH(QVariant, delay);
        QFETCH(int, age);
        QFETCH(bool, lastSaved);
        QFETCH(int, reason);
        // Without a WHERE, the delay applies to whichever user the row signs in. A null variant
        // has to be written as the word NULL in the statement.
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=%1, COURANT=2024, EXERCICE=NULL")
                            .arg(delay.isNull() ? QStringLiteral("NULL") : delay.toString()));
        if (ownOnly)
            fx->folder.exec(QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=262144"));
        signIn(user);
        // Counted back from LockDate() and not from a fixed day, so the ages in the rows hold
        // whatever that date is.
        const QDate opdate = LockDate().addDays(-age);
        // Written straight into the table, so that user, date and key are exactly those of the row
        // without passing through the window's own numbering and dating.
        fx->folder.exec(
            QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, COMMERCIAL) "
                           "VALUES (77, 1, 10, '%1', 10, 2)")
                .arg(opdate.toString(Qt::ISODate)));
        if (lastSaved)
            LastCustPayment = {10, 77};
        TMvtClient w;
        w.EditRG(77);
        QCOMPARE(w.Data->CanRG(), reason);
        // Deleting and emptying it are refused alike.
        bool deleted = true;
        try {
            bool go = true;
            w.NavigatorExecute(nullptr, dxDelete, go);
        } catch (const Exception &e) {
            QCOMPARE(e.Message, QStringLiteral("Supprerssion impossible."));
        }
        // Judged on the folder and not on the exception, so a deletion that silently did nothing
        // would be noticed too.
        deleted = FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt() == 0;
        QCOMPARE(deleted, reason == 0);
        if (deleted)
            return;
        // Reached by the refused rows alone, those of reasons 1 and 2.
        w.Data->RG_->Edit();
        w.Data->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(0);
        QVERIFY_THROWS_EXCEPTION(Exception, w.Data->RG_->Post());
        // The refused Post() leaves the record in edit state with its 0. It has to be abandoned
        // before the next Edit().
        w.Data->RG_->Cancel();
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT RECU FROM REGLEMENT_C")).toDouble(), 10.0);
        // Its reference may still be completed.
        w.Data->RG_->Edit();
        w.Data->RG_->FieldByName(QStringLiteral("OBSERVATION"))->setAsString(QStringLiteral("Chèque 12"));
        w.Data->RG_->Post();
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT OBSERVATION FROM REGLEMENT_C")).toString(),
                 QStringLiteral("Chèque 12"));
    }

    void duplicateReference()
    {
        signIn(1);
        // The stored reference contains quotes, doubled here for SQL, so it is found again only if
        // it is compared as plain text. It belongs to 2023 and has another number: neither
        // prevents it from counting as a duplicate.
        fx->folder.exec(QStringLiteral(
            "INSERT INTO REGLEMENT_C (CODE, NUMERO, PREFIXE, TIERS, OPDATE, RECU, OBSERVATION) "
            "VALUES (88, 9, 2023, 10, '2023-05-01', 10, 'Chèque d''Anne'' OR ''1''=''1')"));
        TMvtClient w;
        w.CheckDoublePaiement->setChecked(true);
        auto *d = w.Data;
        w.NewRG();
        d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(10);
        d->RG_->FieldByName(QStringLiteral("OBSERVATION"))
            ->setAsString(QStringLiteral("Chèque d'Anne' OR '1'='1"));
        // The operator declines, so Save() must stop before writing and leave the payment in
        // entry.
        dialogs->Answer = mrNo;
        w.Save();
        QCOMPARE(dialogs->Asked.first(),
                 QStringLiteral(
                     "Un règlement portant les mêmes références existe déjà.\rDésirez-vous continuer ?"));
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), 1);
        QCOMPARE(d->RG_->State(), dsInsert);
        // Another text of the same shape is not taken for it.
        dialogs->Asked.clear();
        d->RG_->FieldByName(QStringLiteral("OBSERVATION"))->setAsString(QStringLiteral("x' OR '1'='1"));
        // Answer is still mrNo, so a duplicate question would have kept the count at 1. Reaching 2
        // confirms that none stood in the way.
        w.Save();
        QVERIFY(!dialogs->Asked.contains(QStringLiteral(
            "Un règlement portant les mêmes références existe déjà.\rDésirez-vous continuer ?")));
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt(), 2);
        // The payment itself is not its own duplicate.
        dialogs->Asked.clear();
        d->RG_->Edit();
        // Changing the amount makes Save() write again under a reference that is by now stored, in
        // this very payment.
        d->RG_->FieldByName(QStringLiteral("RECU"))->setAsFloat(12);
        w.Save();
        QVERIFY(!dialogs->Asked.contains(QStringLiteral(
            "Un règlement portant les mêmes références existe déjà.\rDésirez-vous continuer ?")));
    }

    // The list follows the user's restrictions.
    void listRestrictions_data()
    {
        QTest::addColumn<QString>("restriction");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << QString() << 2;
        QTest::newRow("family") << QStringLiteral("FCX=5") << 1;
        QTest::newRow("cash desks") << QStringLiteral("CB=0") << 1;
    }
    void listRestrictions()
    {
        QFETCH(QString, restriction);
        QFETCH(int, rows);
        fx->folder.exec(QStringLiteral("UPDATE CLIENTS SET FAMILLE=5 WHERE CODE=10"));
        fx->folder.exec(QStringLiteral("INSERT INTO CAISSES (CODE, LIBELLE) VALUES (2, 'Banque')"));
        fx->folder.exec(QStringLiteral("INSERT INTO CC (UID, CAISSE) VALUES (2, 2)"));
        // The two payments differ in both respects tested: 81 is for customer 10, of family 5, on
        // desk 2, and 82 is for customer 11 on desk 1. Either restriction therefore leaves one
        // row, and none leaves both.
        fx->folder.exec(QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, CAISSE) "
                                       "VALUES (81, 1, 10, '2024-02-01', 10, 2)"));
        fx->folder.exec(QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, CAISSE) "
                                       "VALUES (82, 2, 11, '2024-02-02', 20, 1)"));
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET EXERCICE=NULL WHERE CODE=2"));
        // The row's text is placed as it stands in the SET clause, so it must be a valid
        // assignment on COMMERCIAUX.
        if (!restriction.isEmpty())
            fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET %1 WHERE CODE=2").arg(restriction));
        signIn(2);
        TRGC list;
        list.PrepareData();
        QCOMPARE(list.RG->RecordCount(), rows);
    }

    // "Etabli par" names the user who wrote each payment, rows of different users mixed; each
    // row names its customer.
    void listNamesEachPaymentsUser()
    {
        // Codes 90 to 95, written in turn by users 1 and 2. With neighbours that differ, a name
        // carried over from the previous row would be caught.
        for (int i = 0; i < 6; ++i)
            fx->folder.exec(
                QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, CAISSE, "
                               "COMMERCIAL) VALUES (%1, %1, 10, DATE '2024-03-01', 5, 1, %2)")
                    .arg(90 + i)
                    .arg(1 + i % 2));
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET EXERCICE=NULL WHERE CODE=2"));
        signIn(2);
        QHash<int, QString> names;
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        QVERIFY(q.exec(QStringLiteral("SELECT CODE, COMMERCIAL FROM COMMERCIAUX WHERE CODE IN (1, 2)")));
        while (q.next())
            names.insert(q.value(0).toInt(), q.value(1).toString());
        QCOMPARE(names.size(), 2);
        // Two equal names would let the comparison below pass whichever user was shown.
        QVERIFY(names.value(1) != names.value(2));
        TRGC list;
        list.PrepareData();
        QCOMPARE(list.RG->RecordCount(), 6);
        for (list.RG->First(); !list.RG->Eof(); list.RG->Next()) {
            QCOMPARE(list.RG->FieldByName(QStringLiteral("Utilisateur"))->AsString(),
                     names.value(list.RG->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger()));
            QCOMPARE(list.RG->FieldByName(QStringLiteral("Denomination"))->AsString(),
                     QStringLiteral("Client Dix"));
        }
    }

    // A year of payments opens on its last row without reading the year; going up shows the
    // true earlier rows, in date and number order.
    void listOpensOnLastRows()
    {
        const int count = 450;
        // Three payments a day, since :I / 3 is an integer division. The number falls while the
        // code rises, so within a day the order by number is the reverse of the order by code: the
        // first day reads 1002, 1001, 1000.
        fx->folder.exec(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, CAISSE) VALUES "
                           "(1000 + :I, 1000 - :I, 10, DATEADD(DAY, :I / 3, DATE '2024-01-01'), :I + 1, 1); "
                           "I = I + 1; END END")
                .arg(count));
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET EXERCICE=NULL WHERE CODE=2"));
        signIn(2);
        // The order is taken from the database by a separate query, independent of the way the
        // list reads its rows.
        QList<int> expected;
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        QVERIFY(q.exec(QStringLiteral("SELECT CODE FROM REGLEMENT_C WHERE OPDATE >= DATE '2024-01-01' "
                                      "AND OPDATE < DATE '2025-01-01' ORDER BY OPDATE, NUMERO, CODE")));
        while (q.next())
            expected << q.value(0).toInt();
        QCOMPARE(expected.size(), count);

        TRGC list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.RG->Active());
        QVERIFY(!list.RG->IsFetchComplete()); // the rows above the last screen are not read
        QVERIFY(list.RG->Eof());
        QCOMPARE(list.RG->FieldByName(QStringLiteral("CODE"))->AsInteger(), expected.last());
        // The count arrives after the window is shown, so it is awaited and not compared at once.
        QTRY_COMPARE(list.RG->RecordCount(), count); // its place once the year is counted
        QCOMPARE(list.RG->RecNo(), count);
        // Nothing is allocated, so the free amount is the amount received, I + 1. The last day
        // holds I = 447 to 449, and 447 has the highest number, so the last row is code 1447 with
        // 448.
        QCOMPARE(list.RG->FieldByName(QStringLiteral("NotAffected"))->AsFloat(),
                 double(expected.last() - 1000 + 1));
        QList<int> seen;
        for (int i = 0; i < count; ++i) {
            // Put in front because the walk goes upwards: the finished list then reads in the
            // order of the query.
            seen.prepend(list.RG->FieldByName(QStringLiteral("CODE"))->AsInteger());
            list.RG->Prior();
        }
        // The row is read before each step, so the last Prior() is called on the first row and
        // meets the beginning.
        QVERIFY(list.RG->Bof());
        QCOMPARE(seen, expected);
    }

    // A payment window of its own comes back where it was closed, and keeps its options.
    void placementKept()
    {
        // The settings go to a file of this test, so the run neither reads nor changes those of
        // the session.
        QTemporaryDir dir;
        Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
        signIn(1);
        const QRect where(60, 70, 900, 640);
        {
            // The first window is closed and destroyed within these braces; the second one can
            // take its place and its option from the stored settings alone.
            TMvtClient w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Moved once it is on screen, so that the opening itself cannot replace the position
            // being tested.
            w.setGeometry(where);
            w.CheckDoublePaiement->setChecked(true);
            w.close();
        }
        QCOMPARE(Registry::readValue(QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/RGC"), QStringLiteral("Width")),
                 QStringLiteral("900"));
        TMvtClient again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry(), where);
        QVERIFY(again.CheckDoublePaiement->isChecked());
        again.close();
        Registry::setFileName(QString());
    }

    // The customer picker whose list drops orders the shared customer list by its column.
    void pickerOrdersCustomers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("order");
        // The other picker is opened first, so the order has to change with the second one.
        // Opening a single picker could pass on an order that was already right.
        QTest::newRow("by name") << QStringLiteral("ePrincipal") << QStringLiteral("eDenomination")
                                 << QStringLiteral("RSOUNOM");
        QTest::newRow("by code") << QStringLiteral("eDenomination") << QStringLiteral("ePrincipal")
                                 << QStringLiteral("PRINCIPAL");
    }
    void pickerOrdersCustomers()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(QString, order);
        signIn(2);
        TRGC list;
        list.show();
        // A widget takes the keyboard focus only in an active window, and the pickers below wait
        // for the focus.
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        for (const QString &name : {first, then}) {
            auto *picker = list.findChild<TqoDBLookupEdit *>(name);
            QVERIFY(picker);
            picker->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(picker->hasFocus());
            picker->ShowPW();
            QTRY_VERIFY(picker->PopupVisible());
            picker->ShowPW();
        }
        QCOMPARE(DM->CX->IndexFieldNames(), order);
        DM->CX->First();
        // The first row must not come after any other in the ordering column, upper and lower case
        // being equal.
        const QString top = DM->CX->FieldByName(order)->AsString();
        while (!DM->CX->Eof()) {
            QVERIFY(top.compare(DM->CX->FieldByName(order)->AsString(), Qt::CaseInsensitive) <= 0);
            DM->CX->Next();
        }
    }
};

// Supplies main() with the application object that the windows need. The include after it brings
// in the meta-object code of a class declared in a .cpp file.
QTEST_MAIN(TestCustomerPayments)
#include "tst_customer_payments.moc"
