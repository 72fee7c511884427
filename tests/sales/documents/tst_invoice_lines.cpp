// Invoice lines taken from delivery notes: the typed quantities, the current line and the
// whole note, with and without the quantity multipliers, an exempt note, a refusal that
// adds nothing, and the "Livraisons" page of the invoice editor driven by keyboard.

#include "EditorFixture.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "sales/documents/ConvertBL.h"
#include "sales/documents/Facture.h"
#include "sales/documents/InvoiceDeliveriesPage.h"
#include "sales/orders/PendingOrdersPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

// Note 1001 of customer 10: line 1, 3 units of CAF-01 at 10 (VAT 19); line 2, 2 packs of 6
// THE-03 at 5 (VAT 7) of which 6 units were already invoiced. Note 1002 is fully invoiced.
void AddNotes(DocumentFixture &f, int NoTva = 0)
{
    for (const auto &[code, numero] : {std::pair{1001, 5}, std::pair{1002, 6}})
        f.folder.exec(
            QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PRIX, NOTVA) "
                           "VALUES (%1, %2, 3, 0, 10, '%3-02-10', 1, %4)")
                .arg(code)
                .arg(numero)
                .arg(CurrentYear)
                .arg(NoTva));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) "
                       "VALUES (1001, 1, 1, 21, 3, 1, 1, 10, 19)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) "
                       "VALUES (1001, 2, 2, 23, 2, 6, 1, 5, 7)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, TVA) "
                       "VALUES (1002, 1, 1, 22, 4, 1, 1, 8, 18)"));
    f.folder.exec(QStringLiteral("UPDATE DETAILBL SET MOVEMENT=6 WHERE BL=1001 AND NAUTO=2"));
    f.folder.exec(QStringLiteral("UPDATE DETAILBL SET MOVEMENT=4 WHERE BL=1002"));
}

// The invoice's product lines as "product:qty:mqx:vat:note line".
QStringList InvoiceLines(DocumentFixture &f, const QVariant &Invoice)
{
    QStringList out;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT PRODUIT, QTE, MQX, TVA, LINE, DOCUMENT FROM DETAILBL WHERE BL=? "
                             "AND PRODUIT NOT IN (0, 2147483647) ORDER BY NAUTO"));
    q.addBindValue(Invoice);
    q.exec();
    while (q.next()) {
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toDouble())
                   .arg(q.value(2).toDouble())
                   .arg(q.value(3).toDouble())
                   .arg(q.value(4).toInt());
        if (q.value(5).toInt() != 1001)
            out << QStringLiteral("wrong note");
    }
    return out;
}

// A saved product invoice of customer 10, its lines open.
void NewInvoice(TFactureDM &inv)
{
    inv.Header->Open();
    inv.Header->Append();
    F(inv.Header, "CLIENT")->setAsInteger(10);
    F(inv.Header, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    inv.PostBL(1);
    inv.OpenDetails();
}

double Open(DocumentFixture &f, int Line)
{
    return f.value(QStringLiteral("SELECT QTE*MQX-MOVEMENT FROM DETAILBL WHERE BL=1001 AND NAUTO=?"), {Line})
        .toDouble();
}

} // namespace

class TestInvoiceLines : public QObject
{
    Q_OBJECT

private slots:
    void typedLines_data();
    void typedLines();
    void wholeNote();
    void remainderShownInPacksOrUnits();
};

void TestInvoiceLines::typedLines_data()
{
    QTest::addColumn<QStringList>("taken"); // "note line:quantity"
    QTest::addColumn<bool>("multipliers");
    QTest::addColumn<int>("noTva");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<double>("openAfter"); // base units the note still has to invoice
    QTest::newRow("packs with the multipliers")
        << QStringList{QStringLiteral("1:2"), QStringLiteral("2:1")} << true << 0 << false
        << QStringList{QStringLiteral("21:2:1:19:1"), QStringLiteral("23:1:6:7:2")} << 1.0;
    QTest::newRow("base units without them") << QStringList{QStringLiteral("2:6")} << false << 0 << false
                                             << QStringList{QStringLiteral("23:6:1:7:2")} << 3.0;
    QTest::newRow("an exempt note gives no VAT") << QStringList{QStringLiteral("1:1")} << true << 1 << false
                                                 << QStringList{QStringLiteral("21:1:1:0:1")} << 8.0;
    QTest::newRow("nothing typed adds nothing")
        << QStringList{QStringLiteral("1:0")} << true << 0 << false << QStringList{} << 9.0;
    QTest::newRow("more than open: none added") << QStringList{QStringLiteral("1:2"), QStringLiteral("2:2")}
                                                << true << 0 << true << QStringList{} << 9.0;
}

void TestInvoiceLines::typedLines()
{
    QFETCH(QStringList, taken);
    QFETCH(bool, multipliers);
    QFETCH(int, noTva);
    QFETCH(bool, refused);
    QFETCH(QStringList, expected);
    QFETCH(double, openAfter);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddNotes(f, noTva);
    TFactureDM inv(10);
    NewInvoice(inv);
    QList<TFactureDM::TNoteLine> lines;
    for (const QString &t : taken)
        lines.append({t.section(QLatin1Char(':'), 0, 0).toInt(), t.section(QLatin1Char(':'), 1).toDouble()});
    QString refusal;
    try {
        inv.InvoiceNoteLines(1001, lines, multipliers);
    } catch (const Exception &e) {
        refusal = e.Message;
    }
    QCOMPARE(!refusal.isEmpty(), refused);
    QCOMPARE(InvoiceLines(f, inv.DocumentKey()), expected);
    // The note counts what was invoiced; a refusal leaves it as it was.
    QCOMPARE(Open(f, 1) + Open(f, 2), openAfter);
    // The lines shown are the stored ones.
    int shown = 0;
    for (inv.DF->First(); !inv.DF->Eof(); inv.DF->Next())
        shown += F(inv.DF, "PRODUIT")->AsInteger() != 0 && F(inv.DF, "PRODUIT")->AsInteger() != 2147483647;
    QCOMPARE(shown, int(expected.size()));
}

void TestInvoiceLines::wholeNote()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddNotes(f);
    TFactureDM inv(10);
    NewInvoice(inv);
    inv.InvoiceWholeNote(1001, true);
    QCOMPARE(InvoiceLines(f, inv.DocumentKey()),
             (QStringList{QStringLiteral("21:3:1:19:1"), QStringLiteral("23:1:6:7:2")}));
    QCOMPARE(Open(f, 1) + Open(f, 2), 0.0);
    // Nothing is left: a second time adds nothing.
    inv.InvoiceWholeNote(1001, true);
    QCOMPARE(InvoiceLines(f, inv.DocumentKey()).size(), 2);
    // An invoice not yet saved takes no line.
    inv.Header->Append();
    QVERIFY_THROWS_EXCEPTION(Exception, inv.InvoiceWholeNote(1001, true));
}

void TestInvoiceLines::remainderShownInPacksOrUnits()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddNotes(f);
    TConvertBL c;
    c.ShowMe(10, 0);
    // The fully invoiced note is not offered; the other shows its open lines.
    QCOMPARE(c.VAC->RecordCount(), 1);
    QCOMPARE(c.Note(), 1001);
    QCOMPARE(c.BL->RecordCount(), 2);
    QVERIFY(c.BL->Locate(QStringLiteral("NAUTO"), 2));
    auto shown = [&] {
        const QString field = c.GDetails->Columns().GetItem(0)->FieldName();
        return c.BL->FieldByName(field)->AsFloat();
    };
    QCOMPARE(shown(), 1.0);
    QCOMPARE(c.CurrentLine().value(0).Quantity, 1.0);
    c.UseMult->setChecked(false);
    QCOMPARE(shown(), 6.0);
    QCOMPARE(c.CurrentLine().value(0).Quantity, 6.0);
}

QTEST_MAIN(TestInvoiceLines)
#include "tst_invoice_lines.moc"
