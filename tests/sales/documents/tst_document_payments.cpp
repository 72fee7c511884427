// The payments of a sales document on its own tab ("Règlements" of notes and invoices,
// "Avances" of orders), switched with F7: opened only on a saved document with something to
// pay and payments allocated to it, else the offer to enter one; and the instalments page.

#include "EditorFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "documents/payments/PaymentForms.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/BLU.h"
#include "sales/documents/DocumentPaymentsPage.h"
#include "sales/documents/Facture.h"
#include "sales/orders/BCC.h"
#include "sales/payments/PaymentsC.h"
#include "sales/payments/Register.h"

#include <QDateEdit>
#include <QTabWidget>

namespace
{

// Left unscoped so that a value converts to the int that the helpers and the data columns take.
// These are not the codes of the payments' document kinds, which the cases give separately as 2, 4
// and 1.
enum Kind { Note, Invoice, Order };

// A stored document of 100 excluding tax (VAT 0) for customer C002, key 800.
void StoreDocument(DocumentFixture &f, int K)
{
    const QString day = WorkingDate().toString(Qt::ISODate);
    // Orders have their own header and line tables, with other column names, so this branch ends
    // here and what follows is for notes and invoices.
    if (K == Order) {
        f.folder.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, COMMERCIAL, OPDATE, PFX) "
                                     "VALUES (800, 1, 11, 1, '%1', 0)")
                          .arg(day));
        f.folder.exec(
            QStringLiteral("INSERT INTO DETAILSBCC (BC, LINE, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                           "VALUES (800, 1, 1, 23, 1, 1, 100, 1, 0)"));
        return;
    }
    // Notes and invoices share BL and DETAILBL. COMPLEMENT 10 with DETAIL 7 makes the row an
    // invoice, 3 with 0 a delivery note.
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE) "
                       "VALUES (800, 1, %1, %2, 11, 1, '%3')")
            .arg(K == Invoice ? 10 : 3)
            .arg(K == Invoice ? 7 : 0)
            .arg(day));
    // One unit at 100 with no tax, so there is something left to pay even after the payment of 40.
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                       "VALUES (800, 1, 1, 23, 1, 1, 100, 1, 0)"));
}

// A payment of 40 allocated to the document.
void AllocatePayment(DocumentFixture &f, int DocumentKind)
{
    // The payment itself comes first, then its allocation, which repeats its CODE, 900.
    f.folder.exec(QStringLiteral("INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU) "
                                 "VALUES (900, 1, 11, '%1', 40)")
                      .arg(WorkingDate().toString(Qt::ISODate)));
    // The allocation names the document by kind and key together. Key 800 alone is not enough, and
    // one of the cases relies on that by giving an invoice a payment of kind 2.
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, MONTANT) VALUES (900, %1, 800, 40)")
            .arg(DocumentKind));
}

// Returns the editor already shown, since the tests send it keys and check its focus and visible
// tabs. The caller owns it, and it closes when the pointer goes.
std::unique_ptr<TSalesEditor> OpenEditor(int K)
{
    if (K != Order)
        return ShownEditor(K == Invoice);
    auto w = std::make_unique<TBCCF>();
    w->resize(1300, 760);
    w->show();
    return w;
}

} // namespace

// Drives the real editors by keyboard: rows are stored by SQL first, then the window is opened on
// them, keys are sent and the tab, the focus and the tables are checked. Two global hooks stand
// between the editors and the test, one answering message boxes and one collecting exceptions into
// the fixture's errors. They hold references to locals of the running test, so each is cleared
// before that test ends.
class TestDocumentPayments : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, so the payments feature is registered
    // before any editor is created.
    void initTestCase() { registerCustomerPaymentsFeature(); }
    void f7OpensThePayments_data();
    void f7OpensThePayments();
    void instalmentsTypedByEnter();
};

void TestDocumentPayments::f7OpensThePayments_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("paymentKind"); // the document kind of its payments
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("paid");   // a payment is allocated to it
    QTest::addColumn<bool>("opens");  // F7 shows the payments
    QTest::addColumn<bool>("offers"); // the offer to enter one is asked
    // On a document not yet saved F7 does neither: the payments stay closed and no offer is made.
    // In the saved cases exactly one of the two happens.
    QTest::newRow("note being typed") << int(Note) << 2 << "Règlements" << false << false << false << false;
    QTest::newRow("note without payment") << int(Note) << 2 << "Règlements" << true << false << false << true;
    QTest::newRow("note with a payment") << int(Note) << 2 << "Règlements" << true << true << true << false;
    QTest::newRow("invoice with a payment")
        << int(Invoice) << 4 << "Règlements" << true << true << true << false;
    QTest::newRow("invoice without payment")
        << int(Invoice) << 4 << "Règlements" << true << false << false << true;
    // Payments of the note's kind do not settle the invoice.
    QTest::newRow("invoice, another kind's payment")
        << int(Invoice) << 2 << "Règlements" << true << true << false << true;
    QTest::newRow("order with an advance") << int(Order) << 1 << "Avances" << true << true << true << false;
    QTest::newRow("order without advance") << int(Order) << 1 << "Avances" << true << false << false << true;
}

void TestDocumentPayments::f7OpensThePayments()
{
    QFETCH(int, kind);
    QFETCH(int, paymentKind);
    QFETCH(QString, caption);
    QFETCH(bool, stored);
    QFETCH(bool, paid);
    QFETCH(bool, opens);
    QFETCH(bool, offers);
    EditorFixture f;
    QVERIFY(f.ok);
    // Stored before the editor is opened, because the editor takes up the document when it is
    // shown; the check on key 800 further down confirms that it did.
    if (stored)
        StoreDocument(f, kind);
    if (paid)
        AllocatePayment(f, paymentKind);
    QStringList asked;
    // Replaces the message box, which would otherwise wait for a user, and keeps each text so that
    // the number of questions can be checked as well as their wording.
    MsgDlgTestHook = [&](const QString &Text, int, int) {
        asked << Text;
        return 7; // Non: no payment is entered
    };
    // Exceptions raised while a key is handled end up here as texts, so the test can print them
    // instead of failing later on a missing effect.
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    auto w = OpenEditor(kind);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->Tabs->tabText(1), caption);
    QVERIFY(w->Tabs->isTabVisible(1));
    // Ctrl with the keypad's plus starts a new document, which is the only way to have one being
    // typed but not saved.
    if (!stored)
        QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(w->IsReady());
    if (stored)
        QCOMPARE(w->PaymentDocumentKey(), 800);
    Key(w.get(), Qt::Key_F7);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
    // The tab and the number of questions are checked together: opening the payments must ask
    // nothing, and the offer must leave the user on the document's own tab.
    QCOMPARE(w->Tabs->currentIndex(), opens ? 1 : 0);
    QCOMPARE(asked.size(), offers ? 1 : 0);
    // Only the end of the text is compared, so the beginning may differ between kinds of document.
    if (offers)
        QVERIFY(asked.first().endsWith(
            QStringLiteral("Désirez-vous que le logiciel saisisse le règlement de manière automatique ?")));
    auto *list = w->TBMvt->findChild<TPaymentDocumentList *>();
    QVERIFY(list);
    if (opens) {
        // Just the allocated payment is listed, with its 40. The second F7 then leads back to the
        // document, since the key works in both directions.
        QCOMPARE(list->RG->RecordCount(), 1);
        QCOMPARE(list->RG->FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 40.0);
        Key(w.get(), Qt::Key_F7);
        QCOMPARE(w->Tabs->currentIndex(), 0);
    }
    MsgDlgTestHook = nullptr;
    SetGuardHandler(nullptr);
}

// Types two instalments with Enter alone, following the focus from number to date to amount and
// back to the number for the next row. Both the way through the fields and the rows that result
// are checked.
void TestDocumentPayments::instalmentsTypedByEnter()
{
    EditorFixture f;
    QVERIFY(f.ok);
    StoreDocument(f, Invoice);
    SetGuardHandler([&](std::exception_ptr e) { f.errors << ExceptionText(e); });
    TFactureF w;
    w.resize(1300, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The invoice is put into edit first, and the instalments page is expected to be visible from
    // then on.
    w.DoEdit();
    QVERIFY(w.Corps->isTabVisible(w.Corps->indexOf(w.Echeances)));
    w.Corps->setCurrentWidget(w.Echeances);
    auto *number = w.Echeances->findChild<QLineEdit *>(QStringLiteral("eEcheance"));
    auto *date = w.Echeances->findChild<QDateEdit *>(QStringLiteral("eDateEcheance"));
    auto *amount = w.Echeances->findChild<QLineEdit *>(QStringLiteral("eMontant"));
    // The second amount uses the decimal comma and must be stored as 40.5, not as 40 or 405.
    for (const char *typed : {"60", "40,5"}) {
        number->setFocus();
        // The number is never typed: Enter accepts the one offered. The check on ECHEANCE=2 below
        // shows that the second row was offered 2.
        Key(number, Qt::Key_Return);
        // QCOMPARE needs both sides to be of the same type, hence the cast to QWidget.
        QCOMPARE(Focused(), static_cast<QWidget *>(date));
        Key(date, Qt::Key_Return);
        QCOMPARE(Focused(), static_cast<QWidget *>(amount));
        Type(amount, QString::fromLatin1(typed));
        Key(amount, Qt::Key_Return);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.failures()));
        QCOMPARE(Focused(), static_cast<QWidget *>(number));
    }
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM ECHEANCES WHERE DOCUMENT=800")).toInt(), 2);
    QCOMPARE(
        f.value(QStringLiteral("SELECT MONTANT FROM ECHEANCES WHERE DOCUMENT=800 AND ECHEANCE=2")).toDouble(),
        40.5);
    // The row offered after the last one is not kept when the page is read again.
    w.Corps->setCurrentIndex(0);
    w.Corps->setCurrentWidget(w.Echeances);
    // The row offered for a third instalment must be gone from the page and must not have reached
    // the table, so both are counted.
    QCOMPARE(w.Echeances->Echeances->RecordCount(), 2);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM ECHEANCES")).toInt(), 2);
    SetGuardHandler(nullptr);
}

QTEST_MAIN(TestDocumentPayments)
#include "tst_document_payments.moc"
