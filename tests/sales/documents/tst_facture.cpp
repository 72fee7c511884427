// Invoices: their two number series. Each nature typed by keys and a new invoice abandoned:
// operator.tst_sales_invoices.

#include "DocumentFixture.h"

#include "sales/documents/Facture.h"

#include <QtTest>

// Checks the number offered to a new invoice against documents already stored. Each case lists
// them as short texts, which the fixture turns into rows of BL; then a frame is created for family
// 10 (products) or 11 (services) and asked for its next number. Nothing is saved through the
// frame.
class TestFacture : public QObject
{
    Q_OBJECT

private slots:
    void numbering_data();
    void numbering();
};

void TestFacture::numbering_data()
{
    QTest::addColumn<QStringList>("existing"); // "yearOffset:detail:complement:number"
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("expected");
    QTest::newRow("first of the year") << QStringList{} << 10 << 1;
    // Three natures of one family share the series: the highest of 3, 5 and 4 is 5, so the next is
    // 6, whatever the order of the rows.
    QTest::newRow("every product nature counts")
        << QStringList{QStringLiteral("0:7:10:3"), QStringLiteral("0:10:10:5"), QStringLiteral("0:6:10:4")}
        << 10 << 6;
    QTest::newRow("services are a series of their own") << QStringList{QStringLiteral("0:7:10:9")} << 11 << 1;
    QTest::newRow("after service 2") << QStringList{QStringLiteral("0:11:11:2")} << 11 << 3;
    // The bis carries complement 20 and repeats number 4, so the next invoice is 5.
    QTest::newRow("a bis invoice does not raise the series")
        << QStringList{QStringLiteral("0:7:10:4"), QStringLiteral("0:7:20:4")} << 10 << 5;
    QTest::newRow("other years do not count") << QStringList{QStringLiteral("-1:7:10:40")} << 10 << 1;
    QTest::newRow("delivery notes do not count") << QStringList{QStringLiteral("0:0:3:12")} << 10 << 1;
}

void TestFacture::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(int, family);
    QFETCH(int, expected);
    DocumentFixture f;
    QVERIFY(f.ok);
    f.addDocuments(existing, 700);
    TFactureDM invoice(family);
    QCOMPARE(invoice.NextBL(), expected);
}

QTEST_MAIN(TestFacture)
#include "tst_facture.moc"
