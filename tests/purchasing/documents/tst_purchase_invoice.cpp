// Purchase invoices and what receipts and invoices take from other documents, on a real
// folder: open order lines delivered (capped at what is still open, read back as delivered),
// receipt lines invoiced with or without their quantity multiplier and then no longer
// offered, a picked line split over lots, and the lots of an invoice line.

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/documents/TDM_BE.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/ReliquatsBCF.h"

#include <QCheckBox>

// Plays each scenario on a BEFixture folder of its own: the source orders, receipts or invoices
// are mostly written with plain SQL, a new document is opened through newDocument, and TDM_BE then
// adds lines to it. Lines from other documents come through a picker, TReliquatsBCF for orders and
// TConvertFCF for receipts and invoices: the test sets LIV on the picker's Details and hands that
// dataset to TDM_BE. Results are read back by SQL, so quantities and states kept by the database
// are checked as well as the datasets. Source documents must exist before a picker's ShowMe, and
// the new document must be saved before lines are taken into it. Methods ending in _data supply
// the rows for the test of the same name.
class TestPurchaseInvoice : public QObject
{
    Q_OBJECT
private slots:
    void ordersDelivered_data();
    void ordersDelivered();
    void receiptsInvoiced_data();
    void receiptsInvoiced();
    void takenLinesAllOrNone();
    void pickedLineSplitOverLots();
    void invoiceLineLots_data();
    void invoiceLineLots();
    void selfInvoicedReceiptTakesNoInvoice();
    void averageCostAfterBackDatedReceipts();
    void headerDiscount_data();
    void headerDiscount();
    void stamp_data();
    void stamp();
};

namespace
{
// A new document of supplier 50 and the given nature, saved, lines open.
void newDocument(TDM_BE &Data, int Nature, int Dette = 0)
{
    // Produits is opened with the document because tests that enter a line locate its product
    // there before calling ConfirmQX. The helper may be called again on the same Data, as the
    // average cost test does for each of its receipts.
    Data.Produits->Open();
    Data.OpenDocuments(Nature);
    Data.BE->Append();
    Data.BE->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime()));
    Data.BE->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(50);
    Data.BE->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
    // DETTE 1 marks a receipt booked as its own invoice, which changes what the document accepts:
    // it takes no invoiced goods, but it does take a stamp. The default 0 is a receipt whose
    // invoice is still to come.
    Data.BE->FieldByName(QStringLiteral("DETTE"))->setAsInteger(Dette);
    // The header is stored before its lines are opened. Callers then read CODE from Data.BE and
    // use it as NBON, the key that ties DETAILSBR rows to this document.
    Data.PostBE(0, Nature);
    Data.OpenDetailsBE();
}
// Marks how much of one picker line is to be taken. Field is the picker's line number column:
// NAUTO for order lines, NL for lines of receipts and invoices. The edit is posted so that LIV is
// in the dataset when TDM_BE goes through it; a line left at LIV 0 is skipped.
void setTaken(TDataSet *Lines, const QString &Field, const QVariant &Value, double Liv)
{
    QVERIFY(Lines->Locate(Field, Value));
    Lines->Edit();
    Lines->FieldByName(QStringLiteral("LIV"))->setAsFloat(Liv);
    Lines->Post();
}
} // namespace

// In the first row 12 is asked of 10 ordered, so 10 is stored, and the second line with 0 gives no
// row: one line, and the order stays open for its 4 units. The second row takes 10 and 4, which
// leaves nothing, so the state becomes 2 and no order is offered. The third takes 3 of 10 and all
// 4, so the order stays open.
void TestPurchaseInvoice::ordersDelivered_data()
{
    QTest::addColumn<int>("nature");
    QTest::addColumn<double>("liv1"); // of 10 ordered
    QTest::addColumn<double>("liv2"); // of 4 ordered
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("qte1");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("ordersLeft");
    QTest::newRow("invoice, above the open quantity, the other skipped")
        << 4 << 12.0 << 0.0 << 1 << 10.0 << 0 << 1;
    QTest::newRow("invoice, everything") << 4 << 10.0 << 4.0 << 2 << 10.0 << 2 << 0;
    QTest::newRow("receipt, in part") << 0 << 3.0 << 4.0 << 2 << 3.0 << 0 << 1;
}

void TestPurchaseInvoice::ordersDelivered()
{
    QFETCH(int, nature);
    QFETCH(double, liv1);
    QFETCH(double, liv2);
    QFETCH(int, lines);
    QFETCH(double, qte1);
    QFETCH(int, state);
    QFETCH(int, ordersLeft);
    // Declared before Data and the picker, so it is destroyed after them: the folder outlives the
    // objects that hold datasets on it.
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.product(13, QStringLiteral("THE"), QStringLiteral("Thé vert"));
    fx.savedOrder(6, 1);
    fx.folder.exec(QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT, REMISE) "
                                  "VALUES (6, 1, 10, 10, 1, 2.5, 5)"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (6, 2, 13, 4, 1, 7)"));
    // a cancelled order is not offered
    fx.savedOrder(7, 2, 1);
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (7, 1, 10, 3, 1, 2)"));

    TDM_BE Data;
    newDocument(Data, nature);
    TReliquatsBCF picker;
    int changes = 0;
    picker.OnChangeTab = [&changes](QObject *) { ++changes; };
    picker.ShowMe(50);
    // Only order 6 is listed. Order 7 has the same supplier and a line with an open quantity, so
    // its cancelled state alone keeps it out.
    QCOMPARE(picker.Documents->RecordCount(), 1);
    QCOMPARE(picker.OpenCode().toInt(), 6);
    QVERIFY(changes > 0);
    QVERIFY(picker.HasLines());
    setTaken(picker.Details, QStringLiteral("NAUTO"), 1, liv1);
    setTaken(picker.Details, QStringLiteral("NAUTO"), 2, liv2);
    // The return value counts the lines written, not the lines offered: with LIV 12 and 0 it is 1.
    QCOMPARE(Data.DeliverOrderLines(picker.Details, picker.OpenCode(), nature, 0), lines);
    const QString doc = Data.BE->FieldByName(QStringLiteral("CODE"))->AsString();
    QCOMPARE(
        fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND NBC=6").arg(doc)).toInt(),
        lines);
    // BC means different things in the two tables. In DETAILSBR, NBC holds the order's code and BC
    // the number of the order line; in DETAILSBCF, BC is the order's code and NAUTO the line
    // number.
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND BC=1").arg(doc)).toDouble(),
             qte1);
    // Price and discount come from the order line (2.5 and 5), since the test enters neither on
    // the new document.
    QCOMPARE(
        fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE NBON=%1 AND BC=1").arg(doc)).toDouble(),
        2.5);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT REMISE FROM DETAILSBR WHERE NBON=%1 AND BC=1").arg(doc)).toDouble(),
        5.0);
    // what the database counted as delivered, and the order's state
    QCOMPARE(fx.value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=6 AND NAUTO=1")).toDouble(),
             qte1);
    // CANCELED holds more than a cancellation: 0 is an order still open, 1 a cancelled one and 2
    // an order with every line delivered.
    QCOMPARE(fx.value(QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=6")).toInt(), state);
    picker.ShowMe(50);
    QCOMPARE(picker.Documents->RecordCount(), ordersLeft);
    if (ordersLeft == 1 && liv1 < 10) {
        // a line delivered in part shows what is still to deliver
        QVERIFY(picker.Details->Locate(QStringLiteral("NAUTO"), 1));
        QCOMPARE(picker.Details->FieldByName(QStringLiteral("QTE"))->AsFloat(), 10 - qte1);
    }
    // deleting the document's lines gives the order back its quantities
    if (state == 2) {
        // The rows are deleted by SQL without going through TDM_BE, so it is the database that
        // takes the delivered quantity from 10 back to 0 and reopens the order, state 2 to 0.
        fx.folder.exec(QStringLiteral("DELETE FROM DETAILSBR WHERE NBON=%1").arg(doc));
        QCOMPARE(fx.value(QStringLiteral("SELECT CANCELED FROM BCF WHERE CODE=6")).toInt(), 0);
        QCOMPARE(
            fx.value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=6 AND NAUTO=1")).toDouble(),
            0.0);
    }
}

// The receipt line holds 4 with a multiplier of 6, that is 24 units. Invoiced with the multiplier,
// 4 x 6 uses up all 24 and the receipt is no longer offered. Without it, 4 x 1 uses up only 4, so
// 20 units remain and the receipt is offered again.
void TestPurchaseInvoice::receiptsInvoiced_data()
{
    QTest::addColumn<bool>("useMult");
    QTest::addColumn<double>("mqx");
    QTest::addColumn<double>("movement");
    QTest::addColumn<int>("stillOffered");
    QTest::newRow("multipliers used: 4 x 6") << true << 6.0 << 24.0 << 0;
    QTest::newRow("multipliers not used: 4 x 1") << false << 1.0 << 4.0 << 1;
}

void TestPurchaseInvoice::receiptsInvoiced()
{
    QFETCH(bool, useMult);
    QFETCH(double, mqx);
    QFETCH(double, movement);
    QFETCH(int, stillOffered);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    const QString today = WorkingDate().toString(Qt::ISODate);
    fx.folder.exec(
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (100, 1, 0, "
                       "50, '%1', 0)")
            .arg(today));
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA, MPRIX, REMISE, "
                       "TREMISE) VALUES (100, 1, 10, 4, 6, 1.5, 19, 1, 0, 0)"));
    // a receipt booked as its own invoice, and a line itself taken from another document
    fx.folder.exec(
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (101, 2, 0, "
                       "50, '%1', 1)")
            .arg(today));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (101, 1, 10, 2, 1, 1.5)"));

    TDM_BE Data;
    newDocument(Data, 4);
    TConvertFCF picker;
    picker.ShowMe(50, QStringLiteral("BE_TO_FACTURE.sql"));
    // Receipt 101 belongs to the same supplier and has a line not yet invoiced; its DETTE of 1 is
    // what keeps it off the list.
    QCOMPARE(picker.Documents->RecordCount(), 1);
    QCOMPARE(picker.OpenCode().toInt(), 100);
    QCOMPARE(picker.Details->RecordCount(), 1);
    // QX is the quantity before the multiplier and QTE the quantity after it: 4 and 4 x 6 = 24.
    QCOMPARE(picker.Details->FieldByName(QStringLiteral("QX"))->AsFloat(), 4.0);
    QCOMPARE(picker.Details->FieldByName(QStringLiteral("QTE"))->AsFloat(), 24.0);
    picker.UseMult->setChecked(useMult);
    // LIV is counted like QX, before the multiplier. The same 4 therefore stands for 24 units or
    // for 4, depending on UseMult.
    setTaken(picker.Details, QStringLiteral("NL"), 1, 4);
    QCOMPARE(Data.TakeDocumentLines(picker.Details, picker.OpenCode(), picker.UseMult->isChecked(), 4, 0), 1);
    const QString doc = Data.BE->FieldByName(QStringLiteral("CODE"))->AsString();
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND DOCUMENT=100").arg(doc))
                 .toDouble(),
             4.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT MQX FROM DETAILSBR WHERE NBON=%1 AND DOCUMENT=100").arg(doc))
                 .toDouble(),
             mqx);
    // DOCUMENT and LINE on the new row point back to the source document and its line number, here
    // 100 and 1. They are the link from an invoice line to the receipt line it came from.
    QCOMPARE(fx.value(QStringLiteral("SELECT LINE FROM DETAILSBR WHERE NBON=%1 AND DOCUMENT=100").arg(doc))
                 .toInt(),
             1);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE NBON=%1 AND DOCUMENT=100").arg(doc))
                 .toDouble(),
             1.5);
    // The source line's MOUVEMENT is kept in units, multiplier included, whereas QTE on the new
    // line stays 4 in both rows. The column is spelled MOVEMENT in DETAILSBCF and MOUVEMENT in
    // DETAILSBR.
    QCOMPARE(
        fx.value(QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=100 AND NAUTO=1")).toDouble(),
        movement);
    picker.FindData();
    QCOMPARE(picker.Documents->RecordCount(), stillOffered);
    // the invoice's own line, taken from a receipt, is never offered to receive
    TConvertFCF back;
    back.ShowMe(50, QStringLiteral("BE_FROM_FACTURE.sql"));
    QCOMPARE(back.Documents->RecordCount(), 0);
}

void TestPurchaseInvoice::takenLinesAllOrNone()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.folder.exec(
        QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (100, 1, 0, "
                       "50, '%1', 0)")
            .arg(WorkingDate().toString(Qt::ISODate)));
    // Each string fills the line number, product and quantity: 4 of product 10 and 2 of product
    // 11, both at 1.5 with a multiplier of 1.
    for (const char *line : {"1, 10, 4", "2, 11, 2"})
        fx.folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES "
                                      "(100, %1, 1, 1.5)")
                           .arg(QString::fromLatin1(line)));
    TDM_BE Data;
    newDocument(Data, 4);
    TConvertFCF picker;
    picker.ShowMe(50, QStringLiteral("BE_TO_FACTURE.sql"));
    QCOMPARE(picker.Details->RecordCount(), 2);
    // the second line asks for more than its receipt line still holds: nothing is taken at all
    setTaken(picker.Details, QStringLiteral("NL"), 1, 3);
    setTaken(picker.Details, QStringLiteral("NL"), 2, 5);
    const QString doc = Data.BE->FieldByName(QStringLiteral("CODE"))->AsString();
    QVERIFY_THROWS_EXCEPTION(Exception,
                             Data.TakeDocumentLines(picker.Details, picker.OpenCode(), true, 4, 0));
    QCOMPARE(
        fx.value(
              QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647").arg(doc))
            .toInt(),
        0);
    QCOMPARE(fx.value(QStringLiteral("SELECT SUM(MOUVEMENT) FROM DETAILSBR WHERE NBON=100")).toDouble(), 0.0);
    // corrected, both lines come in one go, numbered after each other, the totals read back
    setTaken(picker.Details, QStringLiteral("NL"), 2, 2);
    QCOMPARE(Data.TakeDocumentLines(picker.Details, picker.OpenCode(), true, 4, 0), 2);
    // Each item reads new line number, source line number, quantity. Numbering starts at 1, so the
    // refused attempt used up no line number.
    QCOMPARE(
        fx.value(
              QStringLiteral(
                  "SELECT LIST(NAUTO || ':' || LINE || ':' || CAST(QTE AS INTEGER), ' ') FROM (SELECT * FROM "
                  "DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647 ORDER BY NAUTO)")
                  .arg(doc))
            .toString(),
        QStringLiteral("1:1:3 2:2:2"));
    QCOMPARE(fx.value(QStringLiteral("SELECT SUM(MOUVEMENT) FROM DETAILSBR WHERE NBON=100")).toDouble(), 5.0);
    // 3 + 2 units at 1.5 make 7.5. Data.BE is not refreshed here, so TakeDocumentLines itself must
    // bring the header total up to date.
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 7.5);
    QCOMPARE(Data.DetailsBE->RecordCount(), 3); // both lines and the insert line
    // After the taking, the current line is the insert line, ready for the next entry.
    QVERIFY(Data.IsPlaceholderLine());
}

void TestPurchaseInvoice::pickedLineSplitOverLots()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedDocument(200, 1, 4);
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, LOT, QTE, MQX, PUHT, TVA, MPRIX, "
                       "REMISE, TREMISE) VALUES (200, 1, 11, 0, 10, 1, 3, 19, 1, 0, 0)"));
    TDM_BE Data;
    newDocument(Data, 0);
    TConvertFCF picker;
    picker.ShowMe(50, QStringLiteral("BE_FROM_FACTURE.sql"));
    QCOMPARE(picker.Details->RecordCount(), 1);
    // lots 2, 3 and 5 of the invoice line: three copies, the line itself as it was
    picker.AppendCopies({{1, 2}, {2, 3}, {3, 5}});
    QCOMPARE(picker.Details->RecordCount(), 4);
    QVERIFY(picker.Details->Locate(QStringLiteral("LOT"), 0));
    QCOMPARE(picker.Details->FieldByName(QStringLiteral("LIV"))->AsFloat(), 0.0);
    // Three lines and not four: the original, of lot 0, keeps LIV 0 and is skipped. If it were
    // taken as well, the goods would be counted twice.
    QCOMPARE(Data.TakeDocumentLines(picker.Details, picker.OpenCode(), true, 0, 0), 3);
    const QString doc = Data.BE->FieldByName(QStringLiteral("CODE"))->AsString();
    for (int lot = 1; lot <= 3; ++lot)
        QCOMPARE(
            fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND LOT=%2").arg(doc).arg(lot))
                .toDouble(),
            QList<double>({2, 3, 5}).at(lot - 1));
    // The three new lines all count against the single invoice line: 2 + 3 + 5 = 10, its full
    // quantity.
    QCOMPARE(fx.value(QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=200")).toDouble(), 10.0);
    // taking it twice is refused by the database: the quantity is gone
    picker.FindData();
    QCOMPARE(picker.Documents->RecordCount(), 0);
}

void TestPurchaseInvoice::invoiceLineLots_data()
{
    QTest::addColumn<bool>("lotOption");
    QTest::addColumn<bool>("lotsChosen");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("option off: one line of lot 0") << false << false << 1 << QString();
    QTest::newRow("option on, lots 2, 3 and 5") << true << true << 3 << QString();
    QTest::newRow("option on, no lot chosen")
        << true << false << 0 << QStringLiteral("Veuillez choisir le ou les lots de cet article.");
}

void TestPurchaseInvoice::invoiceLineLots()
{
    QFETCH(bool, lotOption);
    QFETCH(bool, lotsChosen);
    QFETCH(int, lines);
    QFETCH(QString, refusal);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    newDocument(Data, 4);
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 11));
    // The lots dataset lives only inside this block, so ConfirmQX below depends on what
    // PrepareLots has kept in Data. PrepareLots returns the sum of the chosen quantities, 2 + 3 +
    // 5 = 10, which is also the quantity entered on the line.
    if (lotsChosen) {
        TClientDataSet lots;
        lots.FieldDefs() << TFieldDef(QStringLiteral("LOT"), ftInteger)
                         << TFieldDef(QStringLiteral("QX"), ftFloat);
        lots.CreateDataSet();
        lots.AppendRecord({1, 2.0});
        lots.AppendRecord({2, 3.0});
        lots.AppendRecord({3, 5.0});
        QCOMPARE(Data.PrepareLots(&lots, 11, 0), 10.0);
    }
    TBELineEntry e;
    e.Qte = 10;
    // The price is entered with tax: 119 at 19 % is stored as 119 / 1.19 = 100 before tax, whether
    // the entry becomes one line or three.
    e.Prix = 119;
    e.TVA = 19;
    e.TTC = true;
    e.LotsRequired = lotOption;
    const TLineOutcome o = Data.ConfirmQX(e, 4);
    // A missing lot choice comes back as an outcome with a text rather than as an exception, and
    // no line is written.
    QCOMPARE(o.What, refusal.isEmpty() ? TLineOutcome::Written : TLineOutcome::Refused);
    QCOMPARE(o.Text, refusal);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT=11")).toInt(), lines);
    if (lines == 1)
        QCOMPARE(fx.value(QStringLiteral("SELECT LOT FROM DETAILSBR WHERE PRODUIT=11")).toInt(), 0);
    if (lines > 0)
        QCOMPARE(fx.value(QStringLiteral("SELECT MIN(PUHT) FROM DETAILSBR WHERE PRODUIT=11")).toDouble(),
                 100.0);
}

void TestPurchaseInvoice::selfInvoicedReceiptTakesNoInvoice()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedDocument(200, 1, 4);
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (200, 1, 10, 10, 1, 3)"));
    TDM_BE Data;
    newDocument(Data, 0, 1);
    TConvertFCF picker;
    picker.ShowMe(50, QStringLiteral("BE_FROM_FACTURE.sql"));
    // The picker still offers the invoice line to this receipt, so the refusal tested below comes
    // from TakeDocumentLines and not from an empty list.
    setTaken(picker.Details, QStringLiteral("NL"), 1, 4);
    try {
        Data.TakeDocumentLines(picker.Details, picker.OpenCode(), true, 0, 0);
        QFAIL("a receipt booked as its own invoice took invoiced goods");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Opération non autorisée"));
    }
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE DOCUMENT=200")).toInt(), 0);
}

void TestPurchaseInvoice::averageCostAfterBackDatedReceipts()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    const int year = WorkingDate().year();
    // receipts of 10 units on the 10th at 2 and the 20th at 4, then one back-dated to the 5th at 8
    const struct {
        int day;
        double price, cmup;
    } receipts[] = {{10, 2, 2}, {20, 4, 3}, {5, 8, 140.0 / 30}};
    for (const auto &r : receipts) {
        newDocument(Data, 0);
        // newDocument saves with the working date; the receipt is moved to its own day before any
        // product is entered, so ConfirmQX already works on the dated document.
        Data.BE->Edit();
        Data.BE->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(QDate(year, 1, r.day), QTime()));
        Data.BE->Post();
        QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
        TBELineEntry e;
        e.Qte = 10;
        e.Prix = r.price;
        QCOMPARE(Data.ConfirmQX(e, 0).What, TLineOutcome::Written);
        // 140 / 30 has no exact decimal form, so the averages are compared within a tolerance.
        QVERIFY(qAbs(fx.value(QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=10")).toDouble() -
                     r.cmup) < 1e-6);
        // the product list shows what the database computed
        QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
        QVERIFY(qAbs(Data.Produits->FieldByName(QStringLiteral("CMUP"))->AsFloat() - r.cmup) < 1e-6);
    }
    QCOMPARE(fx.value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=10")).toDouble(), 30.0);
    // the product's own row is read again, not the whole list: a product another workstation
    // added meanwhile comes only with the next reading of the list
    fx.product(14, QStringLiteral("CAC"), QStringLiteral("Cacao"));
    // Counted after product 14 was added to the folder but before any new reading, so the list
    // does not hold it yet. The same count after ConfirmQX, together with a stock of 30 + 1 = 31,
    // shows that only the one row was refreshed.
    const int listed = Data.Produits->RecordCount();
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    TBELineEntry more;
    more.Qte = 1;
    more.Prix = 4;
    QCOMPARE(Data.ConfirmQX(more, 0).What, TLineOutcome::Written);
    QCOMPARE(Data.Produits->RecordCount(), listed);
    QVERIFY(Data.Produits->Locate(QStringLiteral("CODE"), 10));
    QCOMPARE(Data.Produits->FieldByName(QStringLiteral("STOCK"))->AsFloat(), 31.0);
    // the last purchase price is the latest receipt's by date, not the last one typed
    QCOMPARE(fx.value(QStringLiteral("SELECT PRIX_REF FROM PRODUITS WHERE CODE=10")).toDouble(), 4.0);
}

// For 20 of 200 the rate is 10 %: 15 off the line of 150, and 2.5 off each of 2 units at 25, which
// is 5. A discount equal to the total or below zero is refused and leaves both lines at 0. For 2
// cents the second line takes 0.005 x 2 = 0.01 and the larger line the remaining 0.01, which is
// 1/150 % of 150.
void TestPurchaseInvoice::headerDiscount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<double>("percent"); // the line whose discount is a percentage
    QTest::addColumn<double>("amount");  // the line whose discount is an amount per unit
    QTest::addColumn<int>("mprix");      // that line's price multiplier
    // lines of 150 (percentage) and 50 (2 x 25, amount): total 200
    QTest::newRow("20 of 200: 10 %") << 20.0 << true << 10.0 << 2.5 << 1;
    QTest::newRow("the whole total") << 200.0 << false << 0.0 << 0.0 << 1;
    QTest::newRow("negative") << -5.0 << false << 0.0 << 0.0 << 1;
    // 1 x 25 priced by 2: the discount per priced unit, the multiplier counted once by the folder
    QTest::newRow("20 of 200, a price multiplier of 2") << 20.0 << true << 10.0 << 2.5 << 2;
    // 2 cents as a rate would be half a cent more on each line, 3 cents once rounded: the
    // cents are shared, the largest line taking what the rounding leaves
    QTest::newRow("2 cents of 200") << 0.02 << true << 1.0 / 150 << 0.005 << 1;
}

void TestPurchaseInvoice::headerDiscount()
{
    QFETCH(double, value);
    QFETCH(bool, applied);
    QFETCH(double, percent);
    QFETCH(double, amount);
    QFETCH(int, mprix);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.product(13, QStringLiteral("THE"), QStringLiteral("Thé vert"));
    TDM_BE Data;
    newDocument(Data, 4);
    const QString doc = Data.BE->FieldByName(QStringLiteral("CODE"))->AsString();
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, MPRIX, PUHT, REMISE, TREMISE) "
                       "VALUES (%1, 1, 10, 1, 1, 1, 150, 0, 0)")
            .arg(doc));
    // TREMISE 1 makes REMISE an amount per unit, where 0 makes it a percentage. The quantity is 2
    // / mprix, so the line is worth 50 in every row: 2 x 25, or 1 x 25 x 2.
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, MPRIX, PUHT, REMISE, TREMISE) "
                       "VALUES (%1, 2, 13, %2, 1, %3, 25, 0, 1)")
            .arg(doc)
            .arg(2 / mprix)
            .arg(mprix));
    // The lines were inserted by SQL behind the datasets, so the header and the lines are read
    // again; ApplyHeaderDiscount then starts from the real total of 200.
    Data.BE->RefreshRecord();
    Data.OpenDetailsBE();
    QCOMPARE(Data.BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 200.0);
    QCOMPARE(Data.ApplyHeaderDiscount(value, 0, 4), applied);
    QCOMPARE(fx.value(QStringLiteral("SELECT REMISE FROM DETAILSBR WHERE NBON=%1 AND NAUTO=1").arg(doc))
                 .toDouble(),
             percent);
    QCOMPARE(fx.value(QStringLiteral("SELECT REMISE FROM DETAILSBR WHERE NBON=%1 AND NAUTO=2").arg(doc))
                 .toDouble(),
             amount);
    if (applied) // the header's discount total comes back from the database
        QCOMPARE(Data.BE->FieldByName(QStringLiteral("REMISE"))->AsFloat(), value);
}

// A receipt takes the stamp only when DETTE is 1, being its own invoice. An invoice takes it even
// with DETTE 0, so the nature of the document is decisive there.
void TestPurchaseInvoice::stamp_data()
{
    QTest::addColumn<int>("nature");
    QTest::addColumn<int>("dette");
    QTest::addColumn<bool>("taken");
    QTest::newRow("receipt booked as its invoice") << 0 << 1 << true;
    QTest::newRow("receipt of an invoice to come") << 0 << 0 << false;
    QTest::newRow("invoice, whatever its debt kind") << 4 << 0 << true;
}

void TestPurchaseInvoice::stamp()
{
    QFETCH(int, nature);
    QFETCH(int, dette);
    QFETCH(bool, taken);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    TDM_BE Data;
    newDocument(Data, nature, dette);
    // The return value and the stored TIMBRE must agree: true with 1.5 stored, or false with the
    // column left at 0.
    QCOMPARE(Data.SetStamp(1.5, 0, nature), taken);
    QCOMPARE(fx.value(QStringLiteral("SELECT TIMBRE FROM BE WHERE CODE=%1")
                          .arg(Data.BE->FieldByName(QStringLiteral("CODE"))->AsString()))
                 .toDouble(),
             taken ? 1.5 : 0.0);
}

QTEST_MAIN(TestPurchaseInvoice)
#include "tst_purchase_invoice.moc"
