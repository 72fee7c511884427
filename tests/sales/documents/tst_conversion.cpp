// A delivery note turned into an invoice: automatic and forced numbers, grouping into an
// existing invoice, the refusals, and a refused copy that leaves no invoice behind.

#include "DocumentFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/CreateFacture.h"
#include "tests/support/DialogAnswerer.h"

#include <QtTest>

namespace
{

// Note 1001 of customer Client with two product lines (3 at 10 and 2 at 20).
void AddNote(DocumentFixture &f, int Client = 10, int Detail = 0)
{
    // The header holds no lines and no total; the two inserts below give quantities 3 + 2 = 5 and
    // amounts 3*10 + 2*20 = 70, which converts() checks after the copy. Changing a quantity or
    // price here means changing those figures too.
    f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PRIX) "
                                 "VALUES (1001, 5, 3, %1, %2, '%3-02-10', 1)")
                      .arg(Detail)
                      .arg(Client)
                      .arg(CurrentYear));
    // LINE is left out of both inserts, so a later count of LINE>0 finds copied lines and not the
    // note's own.
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) VALUES "
                       "(1001, 1, 1, 21, 3, 1, 1, 10)"));
    f.folder.exec(
        QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT) VALUES "
                       "(1001, 2, 2, 22, 2, 1, 1, 20)"));
}

// An invoice already there: "code:detail:complement:number:client".
void AddInvoice(DocumentFixture &f, const QString &Row)
{
    // The row's order differs from the column order, hence the shuffled indexes: "2001:7:10:4:10"
    // becomes CODE 2001, NUMERO 4, COMPLEMENT 10, DETAIL 7, CLIENT 10. The five-argument arg()
    // fills %1 to %5 in one pass, leaving %6 for the year. The invoice gets no lines.
    const QStringList p = Row.split(QLatin1Char(':'));
    f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                 "VALUES (%1, %2, %3, %4, %5, '%6-02-01')")
                      .arg(p[0], p[3], p[2], p[1], p[4])
                      .arg(CurrentYear));
}

} // namespace

class TestConversion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with converts() through the _data suffix and runs that test once per row.
    void converts_data();
    void converts();
    void aFailedCopyLeavesNoInvoice();
};

void TestConversion::converts_data()
{
    // Values in the rows below must follow this column order and these types, and QFETCH uses the
    // same names.
    QTest::addColumn<QStringList>("invoices");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("complementIndex");
    QTest::addColumn<int>("detail"); // of the note
    QTest::addColumn<int>("answer"); // to the grouping question
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("result"); // "number:complement:lines" of the invoice, empty: none

    // Number 4 has nature 7 and number 9 has nature 6. The automatic row expects 5, the number
    // after 4; counting nature 6 would give 10.
    const QStringList some{QStringLiteral("2001:7:10:4:10"), QStringLiteral("2002:6:10:9:10")};
    QTest::newRow("new, automatic number (nature 6 ignored)")
        << some << false << 0 << 0 << 0 << 6 << QString() << QStringLiteral("5:10:2");
    QTest::newRow("new, forced number")
        << some << true << 12 << 0 << 0 << 6 << QString() << QStringLiteral("12:10:2");
    // Number 4 is already used with complement 10, so index 1 must create a separate invoice 4
    // with complement 20.
    QTest::newRow("bis of an existing number")
        << some << true << 4 << 1 << 0 << 6 << QString() << QStringLiteral("4:20:2");
    // Invoice 2003 starts without lines, so the expected 2 are those copied from the note.
    QTest::newRow("grouped into a nature 10 invoice")
        << QStringList{QStringLiteral("2003:10:10:8:10")} << true << 8 << 0 << 0 << 6 << QString()
        << QStringLiteral("8:10:2");
    // Answer 7 declines the grouping. With 0 lines expected, converts() stops before comparing the
    // number and complement.
    QTest::newRow("grouping declined") << QStringList{QStringLiteral("2003:10:10:8:10")} << true << 8 << 0
                                       << 0 << 7 << QString() << QStringLiteral("8:10:0");
    // Same number 4 as the bis row, but with index 0 it meets the existing nature 7 invoice, which
    // cannot take the note.
    QTest::newRow("BL-Facture refused")
        << some << true << 4 << 0 << 0 << 6
        << QStringLiteral(
               "La facture que vous avez sélectionné n'est pas compatible avec ce bon de livraison.")
        << QString();
    // Invoice 8 belongs to customer 11 while the note is for customer 10.
    QTest::newRow("another customer refused")
        << QStringList{QStringLiteral("2003:9:10:8:11")} << true << 8 << 0 << 0 << 6
        << QStringLiteral(
               "Une facture portant le même numéro est établie à un client différent de celui figurant "
               "sur le présent BL")
        << QString();
    QTest::newRow("retail sale refused")
        << some << false << 0 << 0 << 1 << 6
        << QStringLiteral("Il n'est pas possible de convertir le présent BL en facture.") << QString();
}

// Each row gets its own fixture and ends in one of three ways: refused (empty result), declined (0
// lines) or converted.
void TestConversion::converts()
{
    QFETCH(QStringList, invoices);
    QFETCH(bool, forced);
    QFETCH(int, numero);
    QFETCH(int, complementIndex);
    QFETCH(int, detail);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(QString, result);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddNote(f, 10, detail);
    for (const QString &row : invoices)
        AddInvoice(f, row);
    // Counted once the note and the row's invoices are in, so any difference after a refusal comes
    // from the conversion.
    const int before = f.value(QStringLiteral("SELECT COUNT(*) FROM BL")).toInt();
    TBLDM bl;
    bl.QBL->setSQL(QStringLiteral("SELECT * FROM BL WHERE CODE=1001"));
    bl.BL->Open();
    // Must be in place before the conversion, which may ask the grouping question while it runs;
    // it gives the row's answer.
    auto answerer = std::make_unique<DialogAnswerer>();
    answerer->OnMessage([&](const TShownDialog &d) { return d.Either(answer); });
    TConversionRequest r;
    r.Forced = forced;
    r.Numero = numero;
    r.ComplementIndex = complementIndex;
    int code = 0;
    // Both directions are checked: a normal return fails when a refusal was expected, and an
    // exception's text must equal the row's refusal, so an unexpected error fails a row whose
    // refusal is empty.
    try {
        code = ConvertDeliveryNote(bl.BL, r);
        QVERIFY2(refusal.isEmpty(), "a refused conversion passed");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, refusal);
    }
    answerer.reset();
    if (result.isEmpty()) {
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL")).toInt(), before);
        return;
    }
    const QStringList expected = result.split(QLatin1Char(':'));
    const int lines = expected[2].toInt();
    // Declining is not an error: the conversion returns 0 instead of an invoice code, and no line
    // may have been copied.
    if (lines == 0) {
        QCOMPARE(code, 0);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE LINE>0")).toInt(), 0);
        return;
    }
    QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=?"), {code}).toInt(),
             expected[0].toInt());
    QCOMPARE(f.value(QStringLiteral("SELECT COMPLEMENT FROM BL WHERE CODE=?"), {code}).toInt(),
             expected[1].toInt());
    // DOCUMENT=1001 ties each copied line to the note it came from.
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=? AND DOCUMENT=1001"), {code}).toInt(),
        lines);
    // 3 at 10 plus 2 at 20, so the invoice's total must have been computed from the copied lines.
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM BL WHERE CODE=?"), {code}).toDouble(), 70.0);
    // The note knows its lines are invoiced.
    QCOMPARE(f.value(QStringLiteral("SELECT SUM(MOVEMENT) FROM DETAILBL WHERE BL=1001")).toDouble(), 5.0);
}

// Lets the copy fail at the first line inserted, then checks that neither an invoice header nor a
// line remains.
void TestConversion::aFailedCopyLeavesNoInvoice()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddNote(f);
    // The server refuses lines taken from a note, with a text no translation knows.
    QVERIFY(f.folder.exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUS 'Refus du serveur pour ce test'")));
    // The LINE > 0 condition limits the refusal to copied lines; ordinary inserts into DETAILBL
    // still pass.
    QVERIFY(f.folder.exec(QStringLiteral("CREATE TRIGGER T_TEST_REFUS FOR DETAILBL BEFORE INSERT AS BEGIN "
                                         "IF (NEW.LINE > 0) THEN EXCEPTION E_TEST_REFUS; END")));
    const int before = f.value(QStringLiteral("SELECT COUNT(*) FROM BL")).toInt();
    TBLDM bl;
    bl.QBL->setSQL(QStringLiteral("SELECT * FROM BL WHERE CODE=1001"));
    bl.BL->Open();
    try {
        ConvertDeliveryNote(bl.BL, TConversionRequest{});
        QFAIL("a refused conversion passed");
    } catch (const Exception &e) {
        // Only part of the message is compared, since the database may surround the exception's
        // text with its own.
        QVERIFY2(e.Message.contains(QStringLiteral("Refus du serveur pour ce test")), qPrintable(e.Message));
    }
    // The count is still 1, the note alone; a header left behind by the failed copy would make it
    // 2.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL")).toInt(), before);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE LINE>0")).toInt(), 0);
}

// Generates main() for this test class. The .moc include after it is needed because a Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestConversion)
#include "tst_conversion.moc"
