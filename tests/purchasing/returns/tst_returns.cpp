// Supplier returns and credit notes, and the picker of the lines they take from receipts and invoices:
// a refused change carried over once, the picker's date range and bound number search. (The numbering
// of the two series, lines taken through the picker by keys, with or without the multipliers, a return
// beyond what was received, a deletion and the printed documents: operator.tst_supplier_returns.)

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/Guard.h"
#include "purchasing/returns/BESource.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "purchasing/returns/RF.h"

#include <QLineEdit>

class TestReturns : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusedChangeCarriedOverOnce_data();
    void refusedChangeCarriedOverOnce();
    void pickerDateRange_data();
    void pickerDateRange();
    void pickerNumberBoundAndKept();

private:
    std::unique_ptr<BEFixture> fx;
    QStringList refusals;
};

namespace
{
using PurchaseForms::F;

// A new document of the supplier 50, not yet stored.
void newDocument(TRFF &w)
{
    w.NavigatorExecute(4);
    SetEdited(w.eDENOMINATION, QStringLiteral("Grossiste"));
}

// The picker's line of document Be and line Nl.
bool pickLine(TBESource *s, int Be, int Nl)
{
    return s->QBE->Locate(QStringLiteral("BE"), Be) && s->DetailsBE->Locate(QStringLiteral("NL"), Nl);
}
} // namespace

void TestReturns::init()
{
    fx = std::make_unique<BEFixture>();
    QVERIFY(fx->folder.isValid());
    fx->signInDirectly(1);
    // receipts 100 (number 12) and 101 (number 120), owed to the supplier; an invoice 200 (number 3)
    // and a receipt of another supplier
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (100, 12, 0, 50, '2024-03-01', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (101, 120, 0, 50, '2024-03-02', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (200, 3, 4, 50, '2024-03-05', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) "
                                   "VALUES (102, 7, 0, 51, '2024-03-02', 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (100, 1, 10, 5, 1, 2, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (100, 2, 10, 3, 2, 4, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (101, 1, 10, 1, 1, 2, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (200, 1, 10, 4, 1, 2, 1)"));
    fx->folder.exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                   "VALUES (102, 1, 10, 9, 1, 2, 1)"));
    refusals.clear();
    SetGuardHandler([this](std::exception_ptr e) { refusals << ExceptionText(e); });
}

void TestReturns::cleanup()
{
    SetGuardHandler(nullptr);
    fx.reset();
}

void TestReturns::refusedChangeCarriedOverOnce_data()
{
    QTest::addColumn<int>("lines");            // lines of the product typed by hand
    QTest::addColumn<bool>("refused");         // the operator reads a refusal
    QTest::addColumn<QList<double>>("stored"); // quantities stored afterwards, by line

    // the change goes onto the other line of the same product and origin, never back onto itself
    QTest::newRow("a partner line") << 2 << false << QList<double>{1, 99};
    QTest::newRow("no partner: said, not lost in a loop") << 1 << true << QList<double>{1};
}

void TestReturns::refusedChangeCarriedOverOnce()
{
    QFETCH(int, lines);
    QFETCH(bool, refused);
    QFETCH(QList<double>, stored);

    // the database refuses, without any code, a quantity of 99 on line 1
    fx->folder.exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUS 'refused'"));
    fx->folder.exec(QStringLiteral("CREATE TRIGGER DETAILSRF_TEST FOR DETAILSRF BEFORE UPDATE AS BEGIN "
                                   "IF (NEW.LINE = 1 AND NEW.QTE = 99) THEN EXCEPTION E_TEST_REFUS; END"));
    TretoursF w;
    newDocument(w);
    for (int i = 0; i < lines; ++i) {
        w.Data->DetailsRF->Last();
        QCOMPARE(w.Data->ConfirmLine({10, 1, 2, 1}).What, TLineOutcome::Written);
    }
    QVERIFY(w.Data->DetailsRF->Locate(QStringLiteral("LINE"), 1));
    w.QteEdit->setText(QStringLiteral("99"));
    const bool done = Guarded([&] { w.ConfirmRF(1); });
    QCOMPARE(!done, refused);
    if (refused)
        QVERIFY(refusals.first().contains(QStringLiteral("Enregistrement impossible")));
    QList<double> quantities;
    QSqlQuery q(fx->folder.open());
    QVERIFY(q.exec(QStringLiteral("SELECT QTE FROM DETAILSRF WHERE PRODUIT = 10 ORDER BY LINE")));
    while (q.next())
        quantities << q.value(0).toDouble();
    QCOMPARE(quantities, stored);
}

void TestReturns::pickerDateRange_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");

    const QDate start(2020, 1, 1), yearEnd(2024, 12, 31);
    QTest::newRow("both empty") << QDate() << QDate() << start << yearEnd;
    QTest::newRow("before the company's first day")
        << QDate(2019, 5, 1) << QDate(2024, 6, 30) << start << QDate(2024, 6, 30);
    QTest::newRow("first after last")
        << QDate(2024, 7, 1) << QDate(2024, 6, 30) << QDate(2024, 7, 1) << yearEnd;
    QTest::newRow("a range") << QDate(2024, 2, 1) << QDate(2024, 3, 1) << QDate(2024, 2, 1)
                             << QDate(2024, 3, 1);
}

void TestReturns::pickerDateRange()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto range = TBESource::SearchRange(QDate(2020, 1, 1), first, last, QDate(2024, 12, 31));
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

// The number text searched is bound, its digits only; the same search is not read again, so a
// quantity taken stays until another document is shown. (The typed searches and quantities:
// operator.tst_supplier_returns.)
void TestReturns::pickerNumberBoundAndKept()
{
    TBESource s;
    s.ShowMe(50, 5);
    auto keys = [&s] {
        QList<int> k;
        for (s.QBE->First(); !s.QBE->Eof(); s.QBE->Next())
            k << F(s.QBE, "BE")->AsInteger();
        return k;
    };
    QCOMPARE(keys(), (QList<int>{100, 101}));
    QVERIFY(s.Rechercher(QStringLiteral("12' OR '1'='1")));
    QCOMPARE(keys(), QList<int>{});
    QVERIFY(s.Rechercher(QStringLiteral("1 2")));
    QCOMPARE(keys(), (QList<int>{100, 101}));

    QVERIFY(s.Rechercher(QString()));
    QVERIFY(pickLine(&s, 100, 1));
    s.TakeQuantity(2);
    QVERIFY(!s.Rechercher(QString()));
    QVERIFY(pickLine(&s, 100, 1));
    QCOMPARE(F(s.DetailsBE, "LIV")->AsFloat(), 2.0);
    // another document replaces the lines; coming back reads them again
    QVERIFY(s.QBE->Locate(QStringLiteral("BE"), 101));
    QVERIFY(s.QBE->Locate(QStringLiteral("BE"), 100));
    QVERIFY(s.DetailsBE->Locate(QStringLiteral("NL"), 1));
    QCOMPARE(F(s.DetailsBE, "LIV")->AsFloat(), 0.0);
}

QTEST_MAIN(TestReturns)
#include "tst_returns.moc"
