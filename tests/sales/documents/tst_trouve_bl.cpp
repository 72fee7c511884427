// The pickers of earlier documents: what each kind offers (invoices to deliver, deliveries
// to take back, invoices to credit), the date search, and a line split to serve it from
// several lots; a delivery note delivering an invoice issued before delivery.

#include "EditorFixture.h"

#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/InvoicesToDeliverPage.h"
#include "sales/documents/TrouveBL.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace
{

// Invoice 3001 (nature 9, N° 1): line 1 open (4), line 2 fully delivered, line 3 taken from a
// note. Invoice 3002 (nature 7, N° 2) and note 1001 (N° 5), each with an open line. Invoice
// 3003 is another customer's.
void AddDocuments(DocumentFixture &f)
{
    const QString day = WorkingDate().toString(Qt::ISODate);
    for (const auto &[code, numero, complement, detail, client] :
         {std::tuple{3001, 1, 10, 9, 10}, std::tuple{3002, 2, 10, 7, 10}, std::tuple{1001, 5, 3, 0, 10},
          std::tuple{3003, 3, 10, 9, 11}})
        f.folder.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PRIX) "
                           "VALUES (%1, %2, %3, %4, %5, '%6', 1)")
                .arg(code)
                .arg(numero)
                .arg(complement)
                .arg(detail)
                .arg(client)
                .arg(day));
    for (const char *line : {"3001, 1, 21, 4, 0", "3001, 2, 22, 2, 0", "3001, 3, 23, 1, 5",
                             "3002, 1, 21, 2, 0", "1001, 1, 22, 3, 0", "3003, 1, 21, 1, 0"})
        f.folder.exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, LINE, ITEM, MQX, MPRIX, PUHT) "
                           "VALUES (%1, 1, 1, 1, 10)")
                .arg(QString::fromLatin1(line)));
    f.folder.exec(QStringLiteral("UPDATE DETAILBL SET MOVEMENT=2 WHERE BL=3001 AND NAUTO=2"));
}

QList<int> Numbers(TDataSet *D)
{
    QList<int> out;
    for (D->First(); !D->Eof(); D->Next())
        out << D->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    D->First();
    return out;
}

std::unique_ptr<TFTrouveBL> Make(int Kind)
{
    if (Kind == 0)
        return std::make_unique<TFacture_To_BL>();
    if (Kind == 1)
        return std::make_unique<TBL_To_RL>();
    return std::make_unique<TFacture_To_Avoir>();
}

} // namespace

class TestTrouveBL : public QObject
{
    Q_OBJECT

private slots:
    void offered_data();
    void offered();
    void dateSearch();
    void returnsNeverSplit();
    void deliveryRefusals_data();
    void deliveryRefusals();
};

void TestTrouveBL::offered_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("documents");
    QTest::addColumn<QList<int>>("firstLines"); // NL of the first document's lines
    QTest::newRow("invoices to deliver") << 0 << QList<int>{1} << QList<int>{1};
    QTest::newRow("deliveries to take back") << 1 << QList<int>{2, 5} << QList<int>{1};
    QTest::newRow("invoices to credit") << 2 << QList<int>{1, 2} << QList<int>{1, 2, 3};
}

void TestTrouveBL::offered()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, documents);
    QFETCH(QList<int>, firstLines);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    auto w = Make(kind);
    w->ShowMe(0, 10, false);
    QCOMPARE(Numbers(w->QBL), documents);
    QList<int> lines;
    for (w->Lines->First(); !w->Lines->Eof(); w->Lines->Next())
        lines << w->Lines->FieldByName(QStringLiteral("NL"))->AsInteger();
    QCOMPARE(lines, firstLines);
    QCOMPARE(w->GDetails->Columns().GetItem(1)->Title()->Caption(),
             kind == 0 ? QStringLiteral("A Livrer") : QStringLiteral("Quantité"));
}

void TestTrouveBL::dateSearch()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    TFacture_To_Avoir w;
    w.ShowMe(0, 10, false);
    QCOMPARE(Numbers(w.QBL).size(), 2);
    // A document added meanwhile shows only when the period changes.
    f.folder.exec(QStringLiteral("UPDATE BL SET CLIENT=10 WHERE CODE=3003"));
    w.eFin->setDate(w.eFin->date());
    QCOMPARE(Numbers(w.QBL).size(), 2);
    // A start after the end searches up to the end of the fiscal year.
    w.eFin->setDate(WorkingDate().addDays(-1));
    QCOMPARE(Numbers(w.QBL).size(), 0);
    w.eDebut->setDate(WorkingDate());
    QCOMPARE(Numbers(w.QBL), (QList<int>{1, 2, 3}));
}

// Deliveries to take back are never split (an invoice line split over lots is driven through
// the whole program in the operator tests).
void TestTrouveBL::returnsNeverSplit()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    TBL_To_RL r;
    r.ShowMe(0, 10, false);
    const int before = r.Lines->RecordCount();
    r.SplitLine();
    QCOMPARE(r.Lines->RecordCount(), before);
}

void TestTrouveBL::deliveryRefusals_data()
{
    QTest::addColumn<int>("detail");   // of the note
    QTest::addColumn<double>("taken"); // from invoice line 1 (4 open)
    QTest::addColumn<QString>("refusal");
    QTest::newRow("delivered") << 0 << 4.0 << QString();
    QTest::newRow("retail note") << 1 << 1.0 << QStringLiteral("Cette opération n'est pas autorisée.");
    QTest::newRow("more than to deliver") << 0 << 5.0 << QStringLiteral("*");
}

void TestTrouveBL::deliveryRefusals()
{
    QFETCH(int, detail);
    QFETCH(double, taken);
    QFETCH(QString, refusal);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddDocuments(f);
    TBLDM bl;
    bl.BL->Open();
    bl.BL->Append();
    bl.BL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
    bl.BL->FieldByName(QStringLiteral("DETAIL"))->setAsInteger(detail);
    bl.BL->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    bl.PostBL(1);
    bl.OpenDetails();
    QString said;
    try {
        bl.DeliverInvoiceLines(3001, {{1, taken, 0}}, true);
    } catch (const Exception &e) {
        said = e.Message;
    }
    if (refusal == QStringLiteral("*"))
        QVERIFY(!said.isEmpty());
    else
        QCOMPARE(said, refusal);
    // All or nothing.
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=? AND PRODUIT=21"), {bl.DocumentKey()})
            .toInt(),
        refusal.isEmpty() ? 1 : 0);
}

QTEST_MAIN(TestTrouveBL)
#include "tst_trouve_bl.moc"
