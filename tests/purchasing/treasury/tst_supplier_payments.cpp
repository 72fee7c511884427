// Supplier payments on a real folder: opened from a purchase document, the allocation offered on
// saving, hand allocation by kind (advances capped by what advances have left, kind 9 by what the
// payment has left), the document's payments panel and its offer of a first payment.

#include "tests/purchasing/treasury/TreasuryFolder.h"

#include "components/GraphBtn.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/services/PaymentDocument.h"
#include "documents/payments/PaymentData.h"
#include "platform/Exceptions.h"
#include "purchasing/treasury/PaymentsF.h"
#include "purchasing/treasury/RGF_Data.h"

#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

// The receipt of 150 the payments are opened from.
static void asDocument(StubPaymentDocument &d)
{
    // Supplier 20, kind 3 and key 900 match the receipt inserted by init(), and 150 is its single
    // line of 1 x 1 x 150 without tax. Tests that need another document override Key and Kind
    // afterwards.
    d.Tiers = 20;
    d.Kind = 3;
    d.Key = 900;
    d.Amount = 150;
}

// Each test works on its own folder: init() builds it with one supplier and one document of each
// sort, and cleanup() drops it. Signing in is left to the tests, because some first add rows or
// change a user's rights. QObject has to stay the first base, as moc requires.
class TestSupplierPayments : public QObject, TreasuryFolder
{
    Q_OBJECT

private slots:
    void init()
    {
        // Creates fx, so it must come before any use of the folder below.
        openFolder();
        TestFolder &f = fx->folder;
        f.exec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (20, 'F20', 'Fournisseur', -1)"));
        f.exec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (90, 'SRV', 'Service', 0, 0)"));
        // Receipts owed (DETTE 1) and awaiting their invoice (DETTE 0), an order, a charge
        // invoice of an import file (kind 9) and an opening balance.
        f.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (900, "
                              "1, 0, 20, '2024-03-01', 1)"));
        f.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (901, "
                              "2, 0, 20, '2024-03-02', 0)"));
        f.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA) VALUES "
                              "(900, 1, 90, 1, 1, 150, 0)"));
        f.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA) VALUES "
                              "(901, 1, 90, 1, 1, 80, 0)"));
        f.exec(QStringLiteral(
            "INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, OPDATE) VALUES (950, 1, 20, '2024-02-01')"));
        // With no tax and no stamp the charge is worth exactly 30, the cap that the kind 9 rows of
        // handAllocation expect.
        f.exec(QStringLiteral(
            "INSERT INTO CHARGESBE (LINE, BEI, NATURE, HT, TVA, TIMBRE, FOURNISSEUR, DATEFACTURE) "
            "VALUES (960, 950, 0, 30, 0, 0, 20, '2024-02-02')"));
        f.exec(QStringLiteral("INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, OPDATE, INFOS, MONTANT) "
                              "VALUES (8, 20, -1, '2024-01-01', 'Reprise', 40)"));
    }
    void cleanup()
    {
        closeFolder();
        // This global outlives the folder. Left set, it could make a payment of the next test pass
        // for the user's last saved one, which changes what CanRG() answers.
        LastSuppPayment = {};
    }

    // Opened from a receipt of 150 with nothing paid: the supplier and 150; lowered to 100 and
    // saved with the offer accepted, one line of 100 for the receipt, nothing left.
    void openedFromReceipt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("kind");
        QTest::newRow("receipt owed") << 900 << 3;
        // Receipt 901 is worth 80 in the folder, yet the test still expects 150: the amount
        // offered comes from the opener, not from the stored lines.
        QTest::newRow("receipt awaiting its invoice") << 901 << 2;
    }
    void openedFromReceipt()
    {
        QFETCH(int, key);
        QFETCH(int, kind);
        fx->signInDirectly(1);
        // Read before the payment, so that the check below measures only the payment's effect,
        // whatever the documents and the opening balance already contribute.
        const double debt =
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=20")).toDouble();
        TMvtFournisseur w;
        StubPaymentDocument doc;
        asDocument(doc);
        doc.Key = key;
        doc.Kind = kind;
        // Opener and Defined are set before NewRG(), which takes the supplier and the amount from
        // them.
        w.Opener = &doc;
        w.Defined = true;
        auto *d = w.Data;
        w.NewRG();
        QCOMPARE(d->Tiers(), 20);
        QCOMPARE(d->RG_->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 150.0);
        d->RG_->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(100);
        w.Save();
        QCOMPARE(d->Details->RecordCount(), 1);
        QCOMPARE(d->Details->FieldByName(QStringLiteral("DOCUMENT"))->AsInteger(), kind);
        QCOMPARE(d->Details->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 100.0);
        // The offer allocates the lowered amount: 100 paid and 100 on the line leave nothing over,
        // so this warning must not appear.
        QVERIFY(!dialogs->Asked.contains(QStringLiteral("Le règlement n'a pas été épuisé en entier.")));
        QCOMPARE(doc.Changed, 1);
        // The supplier is owed 100 less; the cash desk paid 100; the next payment from the
        // receipt starts at what remains.
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=20")).toDouble(),
            debt + 100.0);
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CAISSES WHERE CODE=1")).toDouble(),
            -100.0);
        // Saving records the payment as the last one, which lockedPaymentStaysWhole relies on to
        // lift its lock.
        QCOMPARE(LastSuppPayment.Code, d->Code());
        w.NewRG();
        // The opener still says 150; less the 100 just saved, the new payment starts at 50.
        QCOMPARE(d->RG_->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 50.0);
    }

    // With the opener gone, or the supplier changed, nothing is offered.
    void noOfferWithoutItsDocument()
    {
        fx->signInDirectly(1);
        TMvtFournisseur w;
        auto *doc = new StubPaymentDocument;
        asDocument(*doc);
        w.Opener = doc;
        w.Defined = true;
        // The document is destroyed while the window still has it as opener. NewRG() must notice
        // this and leave the supplier empty rather than read a dead object.
        delete doc;
        w.NewRG();
        QVERIFY(w.Data->RG_->FieldByName(QStringLiteral("TIERS"))->IsNull());
        fx->folder.exec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (21, 'F21', 'Autre', -1)"));
        StubPaymentDocument other;
        asDocument(other);
        w.Opener = &other;
        w.NewRG();
        // NewRG() has already taken supplier 20 from the opener. Switching to 21 breaks the match,
        // so Save() must not propose receipt 900 for another supplier's payment.
        w.Data->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(21);
        w.Save();
        QVERIFY(!dialogs->Asked.contains(
            QStringLiteral("Vous n'avez pas inséré les détails de l'opération\rDésirez-vous "
                           "que le logiciel le fasse à votre place")));
        // The payment is left without lines, and the operator is told that it was not used up.
        QCOMPARE(dialogs->Asked.last(), QStringLiteral("Le règlement n'a pas été épuisé en entier."));
        QCOMPARE(w.Data->Details->RecordCount(), 0);
    }

    // The allocated amount is the smaller of what the document is owed and the size of the
    // payment. "stays" tells whether the document is still listed as unpaid: 50 on the receipt of
    // 150 leaves 100 due, so it stays, while 50 on the opening balance of 40 settles it.
    void handAllocation_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("allocated");
        QTest::addColumn<bool>("stays");
        QTest::newRow("opening 40, 50 paid") << 0 << 50.0 << 40.0 << false;
        QTest::newRow("receipt 150, 50 paid") << 3 << 50.0 << 50.0 << true;
        QTest::newRow("advance on a receipt 80, 100 paid") << 2 << 100.0 << 80.0 << false;
        QTest::newRow("charge 30, 50 paid") << 9 << 50.0 << 30.0 << false;
        // The refund is compared by its size: 50 exceeds 30, so the line takes 30, stored as a
        // positive amount.
        QTest::newRow("charge 30, refund of 50: no more than the charge") << 9 << -50.0 << 30.0 << false;
        // A payment of nothing pays no charge: refused, nothing stored.
        QTest::newRow("charge 30, nothing paid") << 9 << 0.0 << 0.0 << true;
    }
    void handAllocation()
    {
        QFETCH(int, kind);
        QFETCH(double, amount);
        QFETCH(double, allocated);
        QFETCH(bool, stays);
        fx->signInDirectly(1);
        TMvtFournisseur w;
        auto *d = w.Data;
        const auto payments = [this] {
            return FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_F")).toInt();
        };
        const int before = payments();
        const int code = ShowUnpaidOf(w, 20, QStringLiteral("MONTANT"), amount, kind);
        // Zero would mean that no unpaid document of this kind was found, and the rest of the row
        // would prove nothing.
        QVERIFY(code != 0);
        QString refused;
        // The exception is caught rather than expected, so one comparison covers both cases: an
        // empty text for rows that succeed, the refusal text for the payment of nothing.
        try {
            w.AffecterPiece();
        } catch (const Exception &e) {
            refused = e.Message;
        }
        QCOMPARE(refused, amount == 0 ? NoPaymentAmountText(false) : QString());
        if (amount == 0)
            QCOMPARE(payments(), before);
        QCOMPARE(d->Details->RecordCount(), allocated == 0 ? 0 : 1);
        if (allocated != 0)
            QCOMPARE(d->Details->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), allocated);
        // The kind is part of the key, since a code alone does not identify a document across the
        // different kinds listed.
        QCOMPARE(d->Documents->Locate(QStringLiteral("DOCUMENT;CODE"), QVariantList{kind, code}), stays);
    }

    // A second advance on the same payment is capped by what advances have left of it.
    void advancesCappedByWhatAdvancesLeft()
    {
        // With receipt 901 this makes two advances of 80, 160 in all, more than the payment of 100
        // can cover.
        fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                       "VALUES (902, 3, 0, 20, '2024-03-03', 0)"));
        fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA) "
                                       "VALUES (902, 1, 90, 1, 1, 80, 0)"));
        fx->signInDirectly(1);
        TMvtFournisseur w;
        auto *d = w.Data;
        w.NewRG();
        d->RG_->FieldByName(QStringLiteral("TIERS"))->setAsInteger(20);
        d->RG_->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(100);
        w.ShowPage(1);
        w.FilterDocuments(1);
        QVERIFY(d->Documents->Locate(QStringLiteral("CODE"), 901));
        w.AffecterPiece();
        // The first advance is covered in full and uses 80 of the 100.
        QCOMPARE(FromMoney(d->Avance()), 80.0);
        w.ShowPage(1);
        QVERIFY(d->Documents->Locate(QStringLiteral("CODE"), 902));
        w.AffecterPiece();
        QCOMPARE(FromMoney(d->Avance()), 100.0);
        QVERIFY(d->Details->Locate(QStringLiteral("NUMERO"), 902));
        // Receipt 902 is also worth 80, but only 100 - 80 = 20 is left for advances, so its line
        // stops there.
        QCOMPARE(d->Details->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 20.0);
    }

    // The document's payments panel lists its payments and offers the first one only.
    void documentPanel()
    {
        fx->signInDirectly(1);
        TRGFDOCUMENT panel;
        panel.PrepareData(20, 900, 150, 3);
        QCOMPARE(panel.RG->RecordCount(), 0);
        // Earlier dialogs are dropped so that first() below is the panel's own question.
        dialogs->Asked.clear();
        QVERIFY(panel.Ask(3));
        QCOMPARE(dialogs->Asked.first(),
                 QStringLiteral("Le logiciel n'a détecté aucun règlement associé à cette entrée.\r"
                                "Désirez-vous que le logiciel saisisse le règlement de manière "
                                "automatique ?"));
        fx->folder.exec(QStringLiteral("INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, OPDATE, MONTANT) "
                                       "VALUES (5, 1, 20, '2024-03-05', 10)"));
        fx->folder.exec(QStringLiteral(
            "INSERT INTO DETAILS_F (REGLEMENT, DOCUMENT, NUMERO, MONTANT) VALUES (5, 3, 900, 10)"));
        // The panel is prepared again to pick up the rows just inserted. Payment 5 gives all its
        // 10 to receipt 900, hence nothing unallocated.
        panel.PrepareData(20, 900, 150, 3);
        QCOMPARE(panel.RG->RecordCount(), 1);
        QCOMPARE(panel.RG->FieldByName(QStringLiteral("NotAffected"))->AsFloat(), 0.0);
        dialogs->Asked.clear();
        QVERIFY(!panel.Ask(3));
        QVERIFY(dialogs->Asked.isEmpty());
    }

    // Payment 6 belongs to user 2, who signs in with BLOCAGE at 0. CanRG() then answers 2 and the
    // amount cannot be changed, until the payment becomes the last one saved and the answer turns
    // to 0.
    void lockedPaymentStaysWhole()
    {
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2"));
        fx->folder.exec(
            QStringLiteral("INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, OPDATE, MONTANT, COMMERCIAL) "
                           "VALUES (6, 1, 20, '2024-03-05', 10, 2)"));
        fx->signInDirectly(2);
        TMvtFournisseur w;
        w.EditRG(6);
        QCOMPARE(w.Data->CanRG(), 2);
        w.Data->RG_->Edit();
        w.Data->RG_->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(0);
        // The refusal comes when the row is posted, not when the field is set. The row is still
        // being edited afterwards, so Cancel() has to discard the zero.
        QVERIFY_THROWS_EXCEPTION(Exception, w.Data->RG_->Post());
        w.Data->RG_->Cancel();
        // Read from the folder itself rather than from the window; payment 6 is the only row, so
        // no condition is needed.
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT MONTANT FROM REGLEMENT_F")).toDouble(), 10.0);
        // Once it is the user's last saved payment, it may change.
        LastSuppPayment = {20, 6};
        // The same window gives a new answer without reopening the payment, so the right is worked
        // out at each call.
        QCOMPARE(w.Data->CanRG(), 0);
    }
};

QTEST_MAIN(TestSupplierPayments)
#include "tst_supplier_payments.moc"
