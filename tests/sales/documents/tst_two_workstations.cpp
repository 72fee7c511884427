// Two workstations taking the same open lines at once: one delivers (or invoices) through the
// editor's frame, the other on its own connection. Whatever the order, no more than the line
// has open is ever taken, the refused side adds nothing and sees why.

#include "DocumentFixture.h"

#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/Facture_Data.h"

#include <QtTest>

namespace
{

// Invoice 3001 (before delivery) with 6 x CAF-01 to deliver; note 1001 with 6 x SUC-02 to
// invoice; both for C002.
void AddDocuments(DocumentFixture &f)
{
    const QString day = WorkingDate().toString(Qt::ISODate);
    f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                 "VALUES (3001, 1, 10, 9, 11, '%1')")
                      .arg(day));
    f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                 "VALUES (1001, 1, 3, 0, 11, '%1')")
                      .arg(day));
    f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                                 "VALUES (3001, 1, 1, 21, 6, 1, 1, 10)"));
    f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) "
                                 "VALUES (1001, 1, 1, 22, 6, 1, 1, 10)"));
}

// A new document of workstation A's frame for C002, saved.
template <class Frame> void NewDocument(Frame &A, int Detail)
{
    A.BL->Open();
    A.BL->Append();
    A.BL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(11);
    A.BL->FieldByName(QStringLiteral("DETAIL"))->setAsInteger(Detail);
    A.BL->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    A.PostBL(1);
    A.OpenDetails();
}

} // namespace

class TestTwoWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void sameLinesTakenTwice_data();
    void sameLinesTakenTwice();
};

void TestTwoWorkstations::sameLinesTakenTwice_data()
{
    QTest::addColumn<bool>("delivering"); // invoice lines delivered, else note lines invoiced
    QTest::addColumn<double>("a");        // what workstation A takes
    QTest::addColumn<double>("b");        // what workstation B takes
    QTest::addColumn<bool>("bFirst");
    QTest::addColumn<double>("takenByA");
    QTest::addColumn<double>("takenByB");
    QTest::newRow("delivering: both fit") << true << 2.0 << 4.0 << false << 2.0 << 4.0;
    QTest::newRow("delivering: B too late") << true << 4.0 << 4.0 << false << 4.0 << 0.0;
    QTest::newRow("delivering: A too late") << true << 4.0 << 4.0 << true << 0.0 << 4.0;
    QTest::newRow("invoicing: both fit") << false << 3.0 << 3.0 << false << 3.0 << 3.0;
    QTest::newRow("invoicing: B too late") << false << 5.0 << 2.0 << false << 5.0 << 0.0;
    QTest::newRow("invoicing: A too late") << false << 5.0 << 2.0 << true << 0.0 << 2.0;
}

void TestTwoWorkstations::sameLinesTakenTwice()
{
    QFETCH(bool, delivering);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, bFirst);
    QFETCH(double, takenByA);
    QFETCH(double, takenByB);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    const int source = delivering ? 3001 : 1001;
    // Workstation B's own document, then its statement on its own connection.
    f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                 "VALUES (5001, 7, %1, %2, 11, CURRENT_DATE)")
                      .arg(delivering ? 3 : 10)
                      .arg(delivering ? 0 : 10));
    QSqlDatabase other = f.folder.open(QStringLiteral("workstationB"));
    bool bRefused = false;
    auto runB = [&] {
        QSqlQuery q(other);
        bRefused = !q.exec(
            delivering
                ? QStringLiteral("EXECUTE PROCEDURE INVOICE_LINE_TO_DELIVERY(3001, 1, 5001, %1, 0, 0)").arg(b)
                : QStringLiteral("EXECUTE PROCEDURE DELIVERY_LINE_TO_INVOICE(1001, 1, 5001, %1, 0)").arg(b));
    };
    QString aRefusal;
    std::unique_ptr<TBLDM> note;
    std::unique_ptr<TFactureDM> invoice;
    if (delivering) {
        note = std::make_unique<TBLDM>();
        NewDocument(*note, 0);
    } else {
        invoice = std::make_unique<TFactureDM>(10);
        NewDocument(*invoice, 10);
    }
    auto runA = [&] {
        try {
            if (delivering)
                note->DeliverInvoiceLines(3001, {{1, a, 0}}, false);
            else
                invoice->InvoiceNoteLines(1001, {{1, a}}, false);
        } catch (const Exception &e) {
            aRefusal = e.Message;
        }
    };
    if (bFirst) {
        runB();
        runA();
    } else {
        runA();
        runB();
    }
    const int aKey = delivering ? note->DocumentKey().toInt() : invoice->DocumentKey().toInt();
    auto taken = [&](int Key) {
        return f
            .value(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=? AND DOCUMENT=? AND "
                                  "NAUTO<>2147483647"),
                   {Key, source})
            .toDouble();
    };
    QCOMPARE(taken(aKey), takenByA);
    QCOMPARE(taken(5001), takenByB);
    QCOMPARE(bRefused, takenByB == 0);
    // The refused workstation is told why.
    QCOMPARE(aRefusal.isEmpty(), takenByA != 0);
    // Never more than the line had open, and the source line counts what both took.
    QVERIFY(takenByA + takenByB <= 6);
    QCOMPARE(
        f.value(QStringLiteral("SELECT MOVEMENT FROM DETAILBL WHERE BL=? AND NAUTO=1"), {source}).toDouble(),
        takenByA + takenByB);
    // A's screen reads the lines it holds.
    const TDataSet *lines = delivering ? static_cast<TDataSet *>(note->Lines) : invoice->Lines;
    int rows = 0;
    for (const_cast<TDataSet *>(lines)->First(); !lines->Eof(); const_cast<TDataSet *>(lines)->Next())
        if (lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() != TSalesDocumentData::Placeholder)
            ++rows;
    QCOMPARE(rows, takenByA ? 1 : 0);
}

QTEST_MAIN(TestTwoWorkstations)
#include "tst_two_workstations.moc"
