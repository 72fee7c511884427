// Customer returns and credit notes on a real folder: numbering per series, lines taken back
// from delivery notes and invoices (never more than was delivered), stock and balances read
// back, the locks of a document with links, and the disbursement vouchers.

#include "tests/sales/documents/DocumentFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/AffecterDD.h"
#include "sales/documents/DocumentPieces.h"
#include "core/datamodule/QueryTemplates.h"
#include "documents/lineentry/EntryEdits.h"
#include "sales/returns/RL_Data.h"

#include <QSqlQuery>
#include <QtTest>

using namespace SalesPieces;

namespace
{

// A document of customer 10 in BL, March of this year, with product lines
// "product:quantity:price:vat" numbered 1, 2 ...
void AddSource(DocumentFixture &f, int Code, int Detail, int Complement, const QStringList &Lines,
               int NoTva = 0)
{
    // The source's number equals its key, so document 1001 also has number 1001. A failed QVERIFY
    // returns from this helper only, and the calling test goes on with the failure recorded.
    QVERIFY(f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, NOTVA) "
                       "VALUES (%1, %1, %2, %3, 10, '%4-03-01', %5)")
            .arg(Code)
            .arg(Complement)
            .arg(Detail)
            .arg(CurrentYear)
            .arg(NoTva)));
    int n = 1;
    for (const QString &l : Lines) {
        // Four parts are required, as p[0] to p[3] are read without a length check. "21:5:10:19"
        // splits into product 21, quantity 5, price 10 and VAT 19.
        const QStringList p = l.split(QLatin1Char(':'));
        // The code and the line number replace %1 and %2 first. The last call with four arguments
        // then fills %3 to %6 in a single pass.
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, "
                                             "PUHT, MPRIX, TVA, REMISE, TREMISE) "
                                             "VALUES (%1, %2, %2, %3, %4, 1, %5, 1, %6, 0, 0)")
                                  .arg(Code)
                                  .arg(n++)
                                  .arg(p[0], p[1], p[2], p[3])));
    }
}

// The line picker's rows of a source document with the quantity to take typed in MVT.
struct Picked {
    // The query is declared before the dataset that reads from it. Members are destroyed in
    // reverse order, so the dataset goes first and never outlives its source.
    TSQLQuery query;
    TqoDataSet lines;
    // Mvt is matched to the lines by position, not by line number: {2, 0} asks for 2 of the first
    // line and 0 of the second.
    Picked(const QString &View, int Bl, const QList<double> &Mvt)
    {
        query.setConnectionName(TDM::SQLConName);
        query.setPacketRecords(-1);
        // The view's name is put into the text because SQL cannot bind a table name, while the
        // document key is bound. ORDER BY NL is what makes the positions in Mvt predictable.
        query.setSQL(QStringLiteral("SELECT *\rFROM %1\rWHERE (BL=:BL)\rORDER BY NL").arg(View));
        query.ParamByName(QStringLiteral("BL"))->setValue(Bl);
        lines.setDataSet(&query);
        lines.Open();
        int i = 0;
        // The walk stops at the shorter of the two, so lines beyond the end of Mvt keep the MVT
        // the view gave them. A row is posted before Next so that its quantity is kept when the
        // cursor moves.
        for (lines.First(); !lines.Eof() && i < Mvt.size(); lines.Next()) {
            lines.Edit();
            F(&lines, "MVT")->setAsFloat(Mvt[i++]);
            lines.Post();
        }
    }
};

// A free voucher of 50.00 (2 × 25) of customer 10, bound to the document Code.
bool AddVoucher(DocumentFixture &f, int Code)
{
    // The result is returned rather than checked here, so the caller wraps it in QVERIFY and stops
    // at once on failure. Key 900 is fixed, and the tests use it to link, unlink and delete the
    // voucher.
    return f.folder.exec(
        QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, CLIENT, DETTE, PU, QX, DOCUMENT) "
                       "VALUES (900, 1, CURRENT_DATE, 10, 1, 25, 2, %1)")
            .arg(Code));
}

// A new document of the frame's series for customer 10, stored with the number proposed.
void NewDocument(TFDataRL &d, int Cmp, int Client = 10)
{
    // Opening only when closed lets a test call this twice on one frame, as the numbering test
    // does with its returns.
    if (!d.RL->Active())
        d.RL->Open();
    d.RL->Append();
    // This random key is only a placeholder while the header is being typed. Storing replaces it
    // with the next key in sequence, for example -2147483647 for the first document of a folder.
    F(d.RL, "CODE")->setAsInteger(RandomKey());
    F(d.RL, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    F(d.RL, "CLIENT")->setAsInteger(Client);
    F(d.RL, "CMP")->setAsInteger(Cmp);
    F(d.RL, "COMMERCIAL")->setAsInteger(UserCode);
    // NextRL is evaluated first and its proposal is handed to PostRL. Later changes to a document
    // that already has its number pass 0 instead.
    QVERIFY(d.PostRL(d.NextRL()));
    // OpenRL comes after the store because only then does the header carry its final key. Callers
    // can append lines straight after this helper.
    d.OpenRL();
    d.Produits->Open();
}

double Stock(DocumentFixture &f, int Product)
{
    // The stock is read from the table, not from the frame's product dataset, so it shows what the
    // database holds whatever the frame has loaded.
    return f.value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=?"), {Product}).toDouble();
}

double Balance(DocumentFixture &f)
{
    // A customer without a movement yet counts as 0, so the tests can compare differences from the
    // first reading onwards.
    return f.value(QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=10")).toDouble();
}

// The refusal's own sentence (the posting handlers add what follows it on other lines).
QString Refusal(const std::function<void()> &Action)
{
    // An empty result means that the action went through. Only Exception is caught here; another
    // exception type would leave this helper and fail the test.
    try {
        Action();
    } catch (const Exception &e) {
        // The text up to the first carriage return is kept. A message without one is returned
        // whole.
        return e.Message.section(QLatin1Char('\r'), 0, 0);
    }
    return QString();
}

// An amount as the entry row reads it: "-" its edit hidden, "" nothing typed, else the text typed.
TFDataRL::TTypedAmount Amount(const QString &Typed)
{
    // Typing "4,125" gives a shown amount of 4.125, "abc" gives one with a refusal text, and "-"
    // gives a hidden amount that is empty and worth 0.
    TFDataRL::TTypedAmount a;
    a.Shown = Typed != QLatin1String("-");
    // A hidden edit is marked empty as well, although its text is "-". Shown is what tells it
    // apart from an edit left blank.
    a.Empty = Typed.isEmpty() || !a.Shown;
    // The flag starts true because a hidden amount skips TypedNumber. Without that start value "-"
    // would be refused as a number.
    bool ok = true;
    a.Value = a.Shown ? TypedNumber(Typed, ok) : 0;
    if (!ok)
        a.Refusal = QStringLiteral("« %1 » n'est pas une valeur numérique correcte.").arg(Typed);
    return a;
}

// A line typed over the new-line row of a return of customer 10 (or over its stored line
// 21:3@5/2), with what the frame makes of it. Amounts as typed: "-" their edit hidden.
struct LineCase {
    // The defaults describe an accepted new line, 21:2@5/1, so a case names only what differs from
    // it. With Stored set, the test writes 21:3@5/2 first and types over that line.
    bool Stored = false;
    int Client = 10; // 12 is blocked
    // Product and Searched count for a new line only. Over a stored line the test sends product 0
    // and no search, leaving the product to the line itself.
    int Product = 21;
    bool Searched = true;
    const char *Quantity = "2";
    const char *Price = "5";
    const char *Cost = "1";
    // Three states are needed because an unanswered question and a "Non" end differently: the
    // first comes back as Ask, the second as a refusal with the focus on the price.
    int ZeroPrice = -1; // the answer to the zero price: -1 none, 0 "Non", 1 "Oui"
    TLineOutcome::Kind Kind = TLineOutcome::Written;
    TLineField Focus = TLineField::None;
    // Empty text is also checked, so a refusal that only beeps must bring no sentence with it.
    QString Text = {};
    TLineOutcome::Question Asked = TLineOutcome::NoQuestion;
    // A case that expects Written must fill this in, since empty is compared with the lines read
    // before the attempt.
    QString Lines = {}; // what is stored afterwards; empty: what was stored before
};

// The stored product lines as "product:quantity@price/cost" (no cost: "/-"), by key.
QString StoredLines(DocumentFixture &f)
{
    QStringList out;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    // The row with key 2147483647, the largest 32-bit integer, is left out here and in the tests'
    // own counts, so that only real lines are compared. The order by key keeps the joined text
    // stable.
    q.exec(QStringLiteral(
        "SELECT PRODUIT, QTE, PUHT, PMP, LOT FROM DETAILSRL WHERE ID<>2147483647 ORDER BY ID"));
    // A line of product 24, quantity 2, price 8, cost 6 and lot 5 reads "24:2@8/6 lot 5". A null
    // cost is shown as "-" so that it differs from a cost of 0, and a lot that is null or 0 adds
    // nothing.
    while (q.next())
        out << QStringLiteral("%1:%2@%3/%4%5")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toDouble())
                   .arg(q.value(2).toDouble())
                   .arg(q.value(3).isNull() ? QStringLiteral("-") : QString::number(q.value(3).toDouble()))
                   .arg(q.value(4).toInt() ? QStringLiteral(" lot %1").arg(q.value(4).toInt()) : QString());
    // A document without lines gives an empty string, which the lot test compares with QString().
    return out.join(QLatin1Char(' '));
}

} // namespace

// QTest columns and QFETCH carry their values in a QVariant, which needs the type registered. The
// macro must stand at global scope, after the complete definition of LineCase.
Q_DECLARE_METATYPE(LineCase)

class TestRLData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. The tests do not depend on that order, as
    // they open their own DocumentFixture: numbering starts at 1 in the first test and again in
    // the last.
    void numberingKeepsTheSeriesApart();
    void partOfADeliveryTakenBack();
    // Qt Test finds a table by its name, the test's own name followed by _data. Renaming one slot
    // of such a pair without the other would leave QFETCH without its columns.
    void overReturnRefused_data();
    void overReturnRefused();
    void exemptDeliveryLineReturnsWithoutVat();
    void invoiceCreditedWithStockAndBalance_data();
    void invoiceCreditedWithStockAndBalance();
    void linkedDocumentKeepsKindAndCustomer_data();
    void linkedDocumentKeepsKindAndCustomer();
    void productThatMayNotBeReturnedIsRefused();
    void returnedKitBringsItsComponentsBack();
    void voucherLinkedFromTwoConnections();
    void deletedCreditNoteFreesItsVoucher();
    void listedByTheirCriteria_data();
    void listedByTheirCriteria();
    void typedLineCheckedAndWritten_data();
    void typedLineCheckedAndWritten();
    void lotAskedForGoodsComingBack_data();
    void lotAskedForGoodsComingBack();
    void documentStoredByItsFirstLine();
};

void TestRLData::numberingKeepsTheSeriesApart()
{
    // The fixture is declared before the frames, so it is destroyed after them and the folder
    // outlives the datasets that use it.
    DocumentFixture f;
    QVERIFY(f.ok);
    TFDataRL returns(0), credits(1);
    // Asking for a number does not reserve it. NewDocument asks again and still gets 1, and the
    // proposal becomes 2 only once a return is stored.
    QCOMPARE(returns.NextRL(), 1);
    NewDocument(returns, 0);
    // Keys start one above the lowest 32-bit integer and go up by one, whatever the series.
    // Numbers are counted apart for returns and credit notes.
    QCOMPARE(F(returns.RL, "CODE")->AsInteger(), -2147483647);
    // The first credit note of the year is 1 too; its key follows the return's.
    QCOMPARE(credits.NextRL(), 1);
    NewDocument(credits, 10);
    QCOMPARE(F(credits.RL, "CODE")->AsInteger(), -2147483646);
    QCOMPARE(F(credits.RL, "NUMERO")->AsInteger(), 1);
    // The helper never sets NATURE, so the 1 read here was filled in on the way to the table. It
    // marks the document as belonging to the credit note series.
    QCOMPARE(f.value(QStringLiteral("SELECT NATURE FROM RL WHERE CODE=-2147483646")).toInt(), 1);
    QCOMPARE(returns.NextRL(), 2);
    QCOMPARE(credits.NextRL(), 2);
    // Keys that would land on -1, 0 or 1 are moved to 2.
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    // This row becomes the highest key and carries the highest number of the returns. The next key
    // would be -1 + 1 = 0 and is moved to 2, while the next number is simply 9 + 1 = 10.
    q.prepare(QStringLiteral("INSERT INTO RL (CODE, NUMERO, CMP, OPDATE, CLIENT) VALUES (-1, 9, 0, ?, 10)"));
    q.addBindValue(WorkingDate());
    QVERIFY(q.exec());
    NewDocument(returns, 0);
    QCOMPARE(F(returns.RL, "CODE")->AsInteger(), 2);
    QCOMPARE(F(returns.RL, "NUMERO")->AsInteger(), 10);
}

void TestRLData::partOfADeliveryTakenBack()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddSource(f, 1001, 0, 3, {QStringLiteral("21:5:10:19"), QStringLiteral("22:4:3:18")});
    // The stock is read after the delivery is inserted, so whatever the delivery did to it is
    // already inside the starting value.
    const double stock = Stock(f, 21);
    TFDataRL d(0);
    // The return is opened as kind 1 on purpose. The lines taken from a plain delivery note must
    // bring it back to 0, which is checked below.
    NewDocument(d, 1);
    // A quantity of 0 leaves the second line out, so one line is reported although the picker
    // shows two.
    Picked picked(QStringLiteral("PREPARE_RL"), 1001, {2, 0});
    QCOMPARE(d.AddPickedLines(&picked.lines, false), 1);
    // One line of 2 at the delivery's price and tax, pointing at the delivery line.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE ID<>2147483647")).toInt(), 1);
    const QString line = QStringLiteral("SELECT %1 FROM DETAILSRL WHERE ID<>2147483647");
    QCOMPARE(f.value(line.arg(QStringLiteral("BL"))).toInt(), 1001);
    QCOMPARE(f.value(line.arg(QStringLiteral("NL"))).toInt(), 1);
    QCOMPARE(f.value(line.arg(QStringLiteral("QTE"))).toDouble(), 2.0);
    QCOMPARE(f.value(line.arg(QStringLiteral("MQX"))).toDouble(), 1.0);
    QCOMPARE(f.value(line.arg(QStringLiteral("PUHT"))).toDouble(), 10.0);
    QCOMPARE(f.value(line.arg(QStringLiteral("TVA"))).toDouble(), 19.0);
    // A plain delivery note's goods come back; the return is no retail one.
    QCOMPARE(F(d.RL, "CMP")->AsInteger(), 0);
    QCOMPARE(Stock(f, 21), stock + 2);
    // The total is 2 × 10 = 20 before tax, and 20 × 1.19 = 23.8 with the delivery's 19 % VAT.
    QCOMPARE(F(d.RL, "MHT")->AsFloat(), 20.0);
    QCOMPARE(F(d.RL, "TTC")->AsFloat(), 23.8);
    // Exempt from VAT, the same return totals its amount without tax.
    d.RL->Edit();
    F(d.RL, "NOTVA")->setAsInteger(1);
    // The document is already stored and numbered, so 0 is passed. The stored line keeps its VAT
    // rate; it is the header's NOTVA that takes the tax out of the total.
    QVERIFY(d.PostRL(0));
    QCOMPARE(F(d.RL, "TTC")->AsFloat(), 20.0);
    // What is left to return, and to invoice, is the other 3.
    QCOMPARE(f.value(QStringLiteral("SELECT QX FROM PREPARE_RL WHERE BL=1001 AND NL=1")).toDouble(), 3.0);
    // The delivery line itself records what was taken back, and the view's remainder agrees with
    // it: 5 delivered, 2 returned, 3 left.
    QCOMPARE(f.value(QStringLiteral("SELECT MOVEMENT FROM DETAILBL WHERE BL=1001 AND NAUTO=1")).toDouble(),
             2.0);
    // Deleting the return gives everything back.
    d.DeleteDocument();
    // The stock, the delivery line's movement and the header are checked separately, because a
    // deletion could undo one of them and leave another behind.
    QCOMPARE(Stock(f, 21), stock);
    QCOMPARE(f.value(QStringLiteral("SELECT MOVEMENT FROM DETAILBL WHERE BL=1001 AND NAUTO=1")).toDouble(),
             0.0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM RL")).toInt(), 0);
}

void TestRLData::overReturnRefused_data()
{
    QTest::addColumn<QList<double>>("returns"); // one return after the other, of line 1 (5 delivered)
    QTest::addColumn<int>("refusedAt");         // index of the refused return, -1 none
    QTest::addColumn<QString>("invoiced");      // "invoiced" when an invoice took the line first
    QTest::newRow("5 at once") << QList<double>{5} << -1 << QString();
    // The limit is included: 5 out of 5 is accepted and 6 is the first quantity refused.
    QTest::newRow("6 at once") << QList<double>{6} << 0 << QString();
    QTest::newRow("5 then 5") << QList<double>{5, 5} << 1 << QString();
    // The earlier returns add up: 2 + 3 uses all 5, so even a single unit more is refused at index
    // 2.
    QTest::newRow("2, 3, then 1") << QList<double>{2, 3, 1} << 2 << QString();
    // The invoice takes only 1 of the 5 units, yet a return of 1 is refused. Being invoiced closes
    // the whole line to returns, not just the part invoiced.
    QTest::newRow("taken by an invoice") << QList<double>{1} << 0 << QStringLiteral("invoiced");
}

void TestRLData::overReturnRefused()
{
    QFETCH(QList<double>, returns);
    QFETCH(int, refusedAt);
    QFETCH(QString, invoiced);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddSource(f, 1001, 0, 3, {QStringLiteral("21:5:10:19")});
    if (!invoiced.isEmpty()) {
        AddSource(f, 1002, 10, 10, {});
        QVERIFY(f.folder.exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, TVA, "
                           "DOCUMENT, LINE) VALUES (1002, 1, 1, 21, 1, 1, 10, 19, 1001, 1)")));
    }
    const double stock = Stock(f, 21);
    double back = 0;
    for (int i = 0; i < returns.size(); ++i) {
        // A new frame per round makes the returns separate documents. The limit is therefore
        // tested across documents, not within one.
        TFDataRL d(0);
        NewDocument(d, 0);
        // Typed against the source line directly, as a second workstation would have it
        // from a picker opened before the first return was saved.
        d.DetailsRL->Append();
        // The pairs must share one type for the braced list to compile, which is why keys are
        // written as 1001.0 and set as floats. BL and NL are the link to the delivery line that
        // the quantity is checked against.
        for (const auto &[field, value] : {std::pair{"BL", 1001.0},
                                           {"NL", 1.0},
                                           {"PRODUIT", 21.0},
                                           {"QTE", returns[i]},
                                           {"PUHT", 10.0},
                                           {"TVA", 19.0}})
            F(d.DetailsRL, field)->setAsFloat(value);
        // The refusal has to come while the line is being posted, as no picker stands in between
        // to limit the quantity.
        const QString refusal = Refusal([&] { d.PostDetails(); });
        if (i == refusedAt) {
            QCOMPARE(refusal,
                     invoiced.isEmpty()
                         ? QStringLiteral("La quantité saisie dépasse la quantité présente dans le "
                                          "document d'origine.")
                         : QStringLiteral("La ligne que vous tentez de retourner a fait l'objet d'une "
                                          "facturation"));
        } else {
            // An unexpected refusal is printed as the failure message, so the log shows the
            // sentence instead of just a false condition.
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            back += returns[i];
        }
    }
    // What was refused moved nothing.
    QCOMPARE(Stock(f, 21), stock + back);
    QCOMPARE(f.value(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILSRL WHERE ID<>2147483647"))
                 .toDouble(),
             back);
}

void TestRLData::exemptDeliveryLineReturnsWithoutVat()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    // The line says 19 % VAT while its document is exempt. The returned line must follow the
    // document, so its VAT is expected to be 0.
    AddSource(f, 1001, 1, 3, {QStringLiteral("21:5:10:19")}, 1);
    // The picker reads the line in packs of 6; with the multipliers the return counts 12.
    QVERIFY(f.folder.exec(QStringLiteral("UPDATE DETAILBL SET MQX=6 WHERE BL=1001")));
    const double balance = Balance(f);
    TFDataRL d(0);
    NewDocument(d, 0);
    Picked picked(QStringLiteral("PREPARE_RL"), 1001, {2});
    // Passing true takes the line's multiplier over as well. The amount is then 2 packs × 6 × 10 =
    // 120, where the earlier test without multipliers stores MQX 1.
    QCOMPARE(d.AddPickedLines(&picked.lines, true), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT TVA FROM DETAILSRL WHERE ID<>2147483647")).toDouble(), 0.0);
    QCOMPARE(f.value(QStringLiteral("SELECT MQX FROM DETAILSRL WHERE ID<>2147483647")).toDouble(), 6.0);
    // A retail sale taken back: the return is a retail one and lowers what the customer owes.
    QCOMPARE(F(d.RL, "CMP")->AsInteger(), 1);
    QCOMPARE(F(d.RL, "MHT")->AsFloat(), 120.0);
    QCOMPARE(Balance(f), balance - 120.0);
    // The remainder is counted in packs as on the delivery line, 5 - 2 = 3, and not in the 12
    // units returned.
    QCOMPARE(f.value(QStringLiteral("SELECT QX FROM PREPARE_RL WHERE BL=1001")).toDouble(), 3.0);
}

void TestRLData::invoiceCreditedWithStockAndBalance_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("stockBack");
    // Both kinds credit the same lines for the same amount; only the stock tells them apart. Kind
    // 11 changes what the customer owes and leaves the goods where they are.
    QTest::newRow("10 goods returned") << 10 << 3.0;
    QTest::newRow("11 complementary") << 11 << 0.0;
}

void TestRLData::invoiceCreditedWithStockAndBalance()
{
    QFETCH(int, kind);
    QFETCH(double, stockBack);
    DocumentFixture f;
    QVERIFY(f.ok);
    AddSource(f, 1001, 7, 10, {QStringLiteral("21:5:10:19"), QStringLiteral("23:2:4:0")});
    // Both values are read after the invoice is inserted, so the comparisons below measure the
    // credit note alone.
    const double stock = Stock(f, 21), balance = Balance(f);
    TFDataRL d(1);
    NewDocument(d, kind);
    Picked picked(QStringLiteral("PREPARE_AVOIR"), 1001, {3, 2});
    QCOMPARE(d.AddPickedLines(&picked.lines, false), 2);
    QCOMPARE(F(d.RL, "CMP")->AsInteger(), kind);
    // 3 × 10 at 19 % and 2 × 4 without VAT.
    QCOMPARE(F(d.RL, "TTC")->AsFloat(), 35.7 + 8.0);
    // The tax is included in what the customer is credited: 35.7 + 8.0 = 43.7.
    QCOMPARE(Balance(f), balance - 43.7);
    QCOMPARE(Stock(f, 21), stock + stockBack);
    // The invoice line keeps 2 to credit, the other none.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM PREPARE_AVOIR WHERE BL=1001")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT QTE - MOUVEMENT FROM PREPARE_AVOIR WHERE BL=1001")).toDouble(),
             2.0);
    // A credited invoice stays.
    QVERIFY(!f.folder.exec(QStringLiteral("DELETE FROM BL WHERE CODE=1001")));
}

void TestRLData::linkedDocumentKeepsKindAndCustomer_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("refusal");
    const QString x7 =
        QStringLiteral("Il n'est pas possible de modifier le type de retour ou le nom du client.");
    const QString x8 =
        QStringLiteral("Il n'est pas possible de modifier le type d'avoir ou le nom du client.");
    // The value 1 or 11 is read according to the field: under CMP, 11 is a kind of credit note,
    // while under CLIENT it is customer 11.
    QTest::newRow("return, kind") << 0 << QStringLiteral("CMP") << 1 << x7;
    QTest::newRow("return, customer") << 0 << QStringLiteral("CLIENT") << 11 << x7;
    QTest::newRow("credit note, kind") << 1 << QStringLiteral("CMP") << 11 << x8;
    QTest::newRow("credit note, customer") << 1 << QStringLiteral("CLIENT") << 11 << x8;
}

void TestRLData::linkedDocumentKeepsKindAndCustomer()
{
    QFETCH(int, tag);
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, refusal);
    DocumentFixture f;
    QVERIFY(f.ok);
    // A return needs a delivery as its source and a credit note an invoice, so the source's DETAIL
    // and COMPLEMENT follow the tag, as does the view used below.
    AddSource(f, 1001, tag == 0 ? 0 : 7, tag == 0 ? 3 : 10, {QStringLiteral("21:5:10:19")});
    TFDataRL d(tag);
    NewDocument(d, tag == 0 ? 0 : 10);
    // Without links the kind and customer may change.
    d.RL->Edit();
    F(d.RL, "INFOS")->setAsString(QStringLiteral("avant"));
    d.RL->FieldByName(field)->setAsInteger(value);
    QVERIFY(d.PostRL(0));
    d.RL->Edit();
    // The starting value is put back before any line is taken, because the source belongs to
    // customer 10 and the document must match it when the link is made.
    d.RL->FieldByName(field)->setAsInteger(field == QLatin1String("CMP") ? (tag == 0 ? 0 : 10) : 10);
    QVERIFY(d.PostRL(0));
    Picked picked(tag == 0 ? QStringLiteral("PREPARE_RL") : QStringLiteral("PREPARE_AVOIR"), 1001, {1});
    QCOMPARE(d.AddPickedLines(&picked.lines, false), 1);
    // The value is noted after the lines are taken, since that step may itself set the kind of the
    // document.
    const QVariant before = d.RL->FieldByName(field)->Value();
    d.RL->Edit();
    d.RL->FieldByName(field)->setAsInteger(value);
    QCOMPARE(Refusal([&] { d.PostRL(0); }), refusal);
    // The table is read rather than the dataset, which may still hold the refused value in its
    // edit buffer.
    QCOMPARE(f.value(QStringLiteral("SELECT %1 FROM RL").arg(field)), before);
}

void TestRLData::productThatMayNotBeReturnedIsRefused()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    // Product 24 has NATURE 10, and that is enough to keep it off a return even with a valid
    // quantity.
    QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) "
                                         "VALUES (24, 'FRT-04', 'Frais de port', 10, 19)")));
    TFDataRL d(0);
    NewDocument(d, 0);
    d.DetailsRL->Append();
    F(d.DetailsRL, "PRODUIT")->setAsInteger(24);
    F(d.DetailsRL, "QTE")->setAsFloat(1);
    QCOMPARE(Refusal([&] { d.PostDetails(); }),
             QStringLiteral("Ce produit ne peut pas figurer sur un retour ou un avoir."));
    // The refused line must not stay open for editing. The dataset is back in browse state, so the
    // user can move on without cancelling first.
    QCOMPARE(d.DetailsRL->State(), dsBrowse);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSRL WHERE ID<>2147483647")).toInt(), 0);
}

void TestRLData::returnedKitBringsItsComponentsBack()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    // Kit 25: 2 of product 21 and 1 of product 22 per kit, delivered 3 times.
    QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LIV) "
                                         "VALUES (25, 'KIT-05', 'Coffret dégustation', 4, 19, 1)")));
    QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM) VALUES (25, 1)")));
    QVERIFY(f.folder.exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (25, 1, 1, 21, 2)")));
    QVERIFY(f.folder.exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (25, 1, 2, 22, 1)")));
    // No line strings are passed here, so only the delivery's header is created. The kit line
    // follows once the product and its formula exist.
    AddSource(f, 1001, 0, 3, {});
    QVERIFY(
        f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, TVA) "
                                     "VALUES (1001, 1, 1, 25, 3, 1, 30, 19)")));
    // The components are what is watched, not the kit: returning 2 kits brings back 2 × 2 = 4 of
    // product 21 and 2 × 1 = 2 of product 22.
    const double s21 = Stock(f, 21), s22 = Stock(f, 22);
    TFDataRL d(0);
    NewDocument(d, 0);
    Picked picked(QStringLiteral("PREPARE_RL"), 1001, {2});
    QCOMPARE(d.AddPickedLines(&picked.lines, false), 1);
    QCOMPARE(Stock(f, 21), s21 + 4);
    QCOMPARE(Stock(f, 22), s22 + 2);
    // The frame re-read the components it moved.
    QVERIFY(d.Produits->Locate(QStringLiteral("CODE"), 22));
    QCOMPARE(F(d.Produits, "STOCK")->AsFloat(), s22 + 2);
    d.DeleteDocument();
    QCOMPARE(Stock(f, 21), s21);
    QCOMPARE(Stock(f, 22), s22);
}

void TestRLData::voucherLinkedFromTwoConnections()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    // An invoice without lines is enough, as the voucher is bound to the document and not to one
    // of its lines.
    AddSource(f, 1001, 7, 10, {});
    QVERIFY(AddVoucher(f, 1001));
    TFDataRL a(1), b(1);
    NewDocument(a, 10);
    NewDocument(b, 11);
    a.OpenDebours();
    b.OpenDebours();
    // Both frames list voucher 900 as free before it is linked. Their lists are now out of date as
    // soon as one of them takes it.
    QCOMPARE(a.BEC->RecordCount(), 1);
    QCOMPARE(b.BEC->RecordCount(), 1);
    // The other workstation links it first, on its own connection.
    QVERIFY(TAffecterDDF::AttachNote(TDM::I3CName, b.DocumentCode(), 900, QStringLiteral("RL")));
    // The frame still shows the voucher as free, so the attempt has to be settled by the stored
    // row. It returns false instead of raising, and neither the owner nor this document's total
    // changes.
    QVERIFY(!a.LinkVoucher(900));
    QCOMPARE(f.value(QStringLiteral("SELECT RL FROM BED WHERE CODE=900")).toInt(), b.DocumentCode());
    QCOMPARE(F(a.RL, "DEBOURS")->AsFloat(), 0.0);
    // Nor can this one take back what is linked to the other.
    QVERIFY(!a.UnlinkVoucher(900));
    // The link was made on another connection, so the header held in b still has the old total. It
    // has to be read again before the 50 shows.
    RefreshRecordSafe(b.RL);
    QCOMPARE(F(b.RL, "DEBOURS")->AsFloat(), 50.0);
    // The voucher has to be released by the document that holds it before the other one can take
    // it.
    QVERIFY(b.UnlinkVoucher(900));
    QVERIFY(a.LinkVoucher(900));
    QCOMPARE(F(a.RL, "DEBOURS")->AsFloat(), 50.0);
    // The lists are opened again after linking. The voucher has moved from the free ones in BEC to
    // those of the document in Debours.
    a.OpenDebours();
    QCOMPARE(a.Debours->RecordCount(), 1);
    QCOMPARE(a.BEC->RecordCount(), 0);
}

void TestRLData::deletedCreditNoteFreesItsVoucher()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    AddSource(f, 1001, 7, 10, {});
    QVERIFY(AddVoucher(f, 1001));
    const double balance = Balance(f);
    TFDataRL d(1);
    NewDocument(d, 11);
    QVERIFY(d.LinkVoucher(900));
    // The credit note has no lines, so the whole 50 by which the balance falls comes from the
    // voucher.
    QCOMPARE(Balance(f), balance - 50.0);
    d.DeleteDocument();
    QCOMPARE(Balance(f), balance);
    // The link must be null again, not 0 or the key of the deleted document, so that the voucher
    // counts as free.
    QVERIFY(f.value(QStringLiteral("SELECT RL FROM BED WHERE CODE=900")).isNull());
    // The voucher may be linked to another credit note again, and deleted with its invoice.
    TFDataRL other(1);
    NewDocument(other, 11);
    QVERIFY(other.LinkVoucher(900));
    // The voucher is released first, so no credit note refers to it when the invoice and then the
    // voucher are deleted.
    QVERIFY(other.UnlinkVoucher(900));
    QVERIFY(f.folder.exec(QStringLiteral("DELETE FROM BL WHERE CODE=1001")));
    QVERIFY(f.folder.exec(QStringLiteral("DELETE FROM BED WHERE CODE=900")));
}

void TestRLData::listedByTheirCriteria_data()
{
    QTest::addColumn<int>("series");        // 0 returns, 1 credit notes
    QTest::addColumn<QString>("criterion"); // of the search record, empty for none
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("listed"); // by number
    // Returns 501 (customer 10, coffee), 502 (11, sugar), 503 (10, sugar); credit notes 504 (11)
    // and 505 (10). Customer 10 is of region 5, activity 3, family 4 and of a district of
    // territory 70; customer 11 of none of them.
    QTest::newRow("returns") << 0 << "" << 0 << QList<int>{501, 502, 503};
    QTest::newRow("credit notes") << 1 << "" << 0 << QList<int>{504, 505};
    // Customer 11 also has credit note 504, which must stay out: the series limits the list before
    // the criterion does.
    QTest::newRow("returns of a customer") << 0 << "CLIENT" << 11 << QList<int>{502};
    QTest::newRow("returns holding a product") << 0 << "PRODUIT" << 22 << QList<int>{502, 503};
    QTest::newRow("returns of an activity") << 0 << "ACX" << 3 << QList<int>{501, 503};
    QTest::newRow("credit notes of a family") << 1 << "FCX" << 4 << QList<int>{505};
    // Customer 10 is filed under district 71, whose parent is 70. A search for 70 must therefore
    // look one level down to find returns 501 and 503.
    QTest::newRow("returns of a territory") << 0 << "DCX" << 70 << QList<int>{501, 503};
    // CX is given the value 0 and names no region. The limit comes from the user's row in RX,
    // which allows region 5 only and so hides customer 11 of region 6.
    QTest::newRow("returns, user limited to his region") << 0 << "CX" << 0 << QList<int>{501, 503};
    QTest::newRow("credit notes, user limited to his region") << 1 << "CX" << 0 << QList<int>{505};
}

void TestRLData::listedByTheirCriteria()
{
    QFETCH(int, series);
    QFETCH(QString, criterion);
    QFETCH(int, value);
    QFETCH(QList<int>, listed);
    DocumentFixture f;
    QVERIFY(f.ok);
    const QString today = WorkingDate().toString(Qt::ISODate);
    // The statements are run one by one, with the failing one printed. The last of them ties the
    // current user to region 5, which only the CX cases make use of.
    for (const QString &sql :
         {QStringLiteral("INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (70, 'Nord', 0)"),
          QStringLiteral("INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (71, 'Port', 70)"),
          QStringLiteral("INSERT INTO DECOUPAGE (CODE, DECOUPAGE, PARENT) VALUES (72, 'Sud', 0)"),
          QStringLiteral("UPDATE CLIENTS SET REGION=5, ACTIVITY=3, FAMILLE=4, DECOUPAGE=71 WHERE CODE=10"),
          QStringLiteral("UPDATE CLIENTS SET REGION=6, DECOUPAGE=72 WHERE CODE=11"),
          QStringLiteral("INSERT INTO RX (REGION, UID, NATURE) VALUES (5, %1, 1)").arg(UserCode)})
        QVERIFY2(f.folder.exec(sql), qPrintable(sql));
    // Numbers restart at 1 for the credit notes, as they would in real use, while the keys run on
    // from 501 to 505. The keys are what the lists are compared by.
    for (const auto &[code, number, cmp, client, product] :
         {std::tuple{501, 1, 0, 10, 21}, std::tuple{502, 2, 0, 11, 22}, std::tuple{503, 3, 0, 10, 22},
          std::tuple{504, 1, 10, 11, 21}, std::tuple{505, 2, 10, 10, 21}}) {
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE) "
                                             "VALUES (%1, %2, %3, %4, '%5')")
                                  .arg(code)
                                  .arg(number)
                                  .arg(cmp)
                                  .arg(client)
                                  .arg(today)));
        // %1 appears twice, so the single line of a document has the document's own key as its ID.
        QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) "
                                             "VALUES (%1, %1, %2, 1, 5, 0)")
                                  .arg(code)
                                  .arg(product)));
    }
    TFDataRL d(series);
    TqoDataSet *criteria =
        NewListCriteria(&d, {"CLIENT", "PRODUIT", "CX", "CB", "UID", "FCX", "ACX", "DCX", "RCX"});
    StartListCriteria(criteria);
    // Without a criterion the record keeps what StartListCriteria put in it, and the whole series
    // is expected.
    if (!criterion.isEmpty())
        F(criteria, criterion.toLatin1().constData())->setAsInteger(value);
    // The criteria are posted before the template is opened, so that it reads a finished record
    // and not one still being edited.
    criteria->Post();
    OpenTemplate(criteria, d.RL,
                 ExeFolder + (series == 0 ? QStringLiteral("LocateQueries/RL.sql")
                                          : QStringLiteral("LocateQueries/Avoirs.sql")),
                 true);
    // the list stands on its newest document, the last
    QCOMPARE(d.RL->RecNo(), d.RL->RecordCount());
    // This takes the last expected key as the newest, so the lists in the table must be written in
    // ascending order.
    QCOMPARE(F(d.RL, "CODE")->AsInteger(), listed.last());
    QList<int> got;
    // The cursor stands on the last document after opening. Without First the loop would collect
    // that one only.
    for (d.RL->First(); !d.RL->Eof(); d.RL->Next())
        got << F(d.RL, "CODE")->AsInteger();
    QCOMPARE(got, listed);
}

void TestRLData::typedLineCheckedAndWritten_data()
{
    QTest::addColumn<LineCase>("c");
    using O = TLineOutcome;
    using L = TLineField;
    // This is the line the test writes first for the stored cases, in the form StoredLines gives
    // it. Cases that change nothing expect exactly this text.
    const QString stored = QStringLiteral("21:3@5/2");
    // The helper lets a case be written with designated initializers, which have to follow the
    // order of the fields in LineCase.
    const auto add = [](const char *Name, const LineCase &C) { QTest::newRow(Name) << C; };
    // The customer comes first, whatever was typed.
    add("no customer",
        {.Client = 0,
         .Kind = O::Refused,
         .Focus = L::Header,
         .Text = QStringLiteral(
             "Vous devriez renseigner le bénificiaire du présent document avant de pouvoir poursuivre")});
    add("blocked customer",
        {.Client = 12,
         .Kind = O::Refused,
         .Text = QStringLiteral("Il n'est pas possible d'établir ce document pour ce client.")});
    // An empty new-line row is left as it is, letters and all.
    add("nothing searched", {.Product = 0,
                             .Searched = false,
                             .Quantity = "x",
                             .Price = "-1",
                             .Cost = "-1",
                             .Kind = O::Unchanged});
    // The cost, then the price, then the quantity: a negative cost and no quantity only beep.
    add("negative cost before a negative price",
        {.Quantity = "0", .Price = "-2", .Cost = "-1", .Kind = O::Refused, .Focus = L::Cost});
    // The sentence is the one built by Amount while reading the text. ConfirmLine has to pass it
    // on and add the field to focus.
    add("cost not a number", {.Cost = "abc",
                              .Kind = O::Refused,
                              .Focus = L::Cost,
                              .Text = QStringLiteral("« abc » n'est pas une valeur numérique correcte.")});
    add("negative price before no quantity", {.Quantity = "0",
                                              .Price = "-2",
                                              .Kind = O::Refused,
                                              .Focus = L::Price,
                                              .Text = QStringLiteral("Prix négatif")});
    // A hidden price is not a typed zero: the line is written at 0 without the question, and the
    // cost is stored as null.
    add("price and cost hidden", {.Price = "-", .Cost = "-", .Lines = QStringLiteral("21:2@0/-")});
    add("zero price asked", {.Price = "0", .Kind = O::Ask, .Asked = O::ZeroPrice});
    // A blank price on a new line is treated like 0 and asked about, whereas over a stored line an
    // empty amount leaves the old value in place.
    add("empty price asked as zero", {.Price = "", .Kind = O::Ask, .Asked = O::ZeroPrice});
    add("zero price declined", {.Price = "0", .ZeroPrice = 0, .Kind = O::Refused, .Focus = L::Price});
    add("zero price agreed", {.Price = "0", .ZeroPrice = 1, .Lines = QStringLiteral("21:2@0/1")});
    add("no quantity", {.Quantity = "0", .Kind = O::Refused, .Focus = L::Quantity});
    add("quantity not a number",
        {.Quantity = "deux",
         .Kind = O::Refused,
         .Focus = L::Quantity,
         .Text = QStringLiteral("« deux » n'est pas une valeur numérique correcte.")});
    // The expected sentence comes from LineQuantityRefusal itself, so a change to its wording does
    // not have to be repeated here.
    add("quantity beyond a line's", {.Quantity = "2000000",
                                     .Kind = O::Refused,
                                     .Focus = L::Quantity,
                                     .Text = LineQuantityRefusal(2000000)});
    add("searched, no product chosen",
        {.Product = 0, .Kind = O::Refused, .Text = QStringLiteral("Choisissez un produit dans la liste.")});
    // The price is rounded to two decimals, 4.125 to 4.13, while the cost of 2.5 is stored as
    // typed. The decimal comma is accepted in both.
    add("price kept to its decimals, cost as typed",
        {.Quantity = "3", .Price = "4,125", .Cost = "2,5", .Lines = QStringLiteral("21:3@4.13/2.5")});
    add("no cost typed", {.Quantity = "3", .Cost = "", .Lines = QStringLiteral("21:3@5/-")});
    // Over a stored line: the same values, or empty amounts, change nothing.
    add("stored, same values",
        {.Stored = true, .Quantity = "3", .Cost = "2", .Kind = O::Unchanged, .Lines = stored});
    // The comparison is made after rounding: 4.999 becomes 5.00, which equals the stored price, so
    // nothing is written.
    add("stored, same price once rounded", {.Stored = true,
                                            .Quantity = "3",
                                            .Price = "4,999",
                                            .Cost = "2",
                                            .Kind = O::Unchanged,
                                            .Lines = stored});
    // The empty cost keeps the stored 2. On a new line the same empty edit stores null, as there
    // is no earlier cost to keep.
    add("stored, quantity changed, cost left empty",
        {.Stored = true, .Quantity = "4", .Cost = "", .Lines = QStringLiteral("21:4@5/2")});
    add("stored, price and cost changed", {.Stored = true,
                                           .Quantity = "3",
                                           .Price = "6",
                                           .Cost = "2,25",
                                           .Lines = QStringLiteral("21:3@6/2.25")});
    add("stored, price and cost hidden",
        {.Stored = true, .Quantity = "4", .Price = "-", .Cost = "-", .Lines = QStringLiteral("21:4@5/2")});
    add("stored, no quantity",
        {.Stored = true, .Quantity = "0", .Kind = O::Refused, .Focus = L::Quantity, .Lines = stored});
}

void TestRLData::typedLineCheckedAndWritten()
{
    QFETCH(LineCase, c);
    DocumentFixture f;
    QVERIFY(f.ok);
    // ETAT 1 is what blocks this customer; the customer is created here because only these cases
    // need one.
    QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ETAT) "
                                         "VALUES (12, 0, 'C003', 'Bar fermé', 1)")));
    TFDataRL d(0);
    NewDocument(d, 0);
    if (c.Stored) {
        // The stored line is written through ConfirmLine too, so it is made the same way as the
        // lines it is compared with.
        TFDataRL::TTypedLine first;
        first.Product = 21;
        first.Searched = true;
        first.Quantity = Amount(QStringLiteral("3"));
        first.Price = Amount(QStringLiteral("5"));
        first.Cost = Amount(QStringLiteral("2"));
        QCOMPARE(d.ConfirmLine(first).What, TLineOutcome::Written);
        // After a write the cursor is on the new-line row again, so the stored line has to be
        // found before it can be typed over.
        QVERIFY(d.DetailsRL->Locate(QStringLiteral("PRODUIT"), 21));
    }
    QCOMPARE(d.IsNewLineRow(), !c.Stored);
    // The customer is changed only now, as the document could not be prepared without a valid one.
    // Zero becomes a null field, and the header stays in edit, as if the user had just typed it.
    if (c.Client != 10) {
        d.RL->Edit();
        F(d.RL, "CLIENT")->setValue(c.Client ? QVariant(c.Client) : QVariant());
    }
    // Taken after the preparation, so in the stored cases it already contains 21:3@5/2.
    const QString before = StoredLines(f);
    TFDataRL::TTypedLine t;
    t.Product = c.Stored ? 0 : c.Product;
    t.Searched = !c.Stored && c.Searched;
    t.Quantity = Amount(QString::fromUtf8(c.Quantity));
    t.Price = Amount(QString::fromUtf8(c.Price));
    t.Cost = Amount(QString::fromUtf8(c.Cost));
    // With -1 the answer is left unset, so ConfirmLine has to ask. Setting false here would
    // already mean "Non".
    if (c.ZeroPrice >= 0)
        t.Answers.ZeroPrice = c.ZeroPrice == 1;
    const TLineOutcome o = d.ConfirmLine(t);
    QCOMPARE(o.What, c.Kind);
    QCOMPARE(o.Focus, c.Focus);
    QCOMPARE(o.Text, c.Text);
    QCOMPARE(o.Asked, c.Asked);
    QCOMPARE(StoredLines(f), c.Lines.isEmpty() ? before : c.Lines);
    // Written or not, the entry row stands where it was: on the line written over, or on the
    // new-line row again; the totals follow what is stored.
    QCOMPARE(d.DetailsRL->State(), dsBrowse);
    QCOMPARE(d.IsNewLineRow(), !c.Stored);
    // The header's total must equal the sum of the stored lines, even after a refusal. Cases with
    // another customer left the header in edit with a changed value, so they are not compared.
    if (c.Client == 10)
        QCOMPARE(
            F(d.RL, "MHT")->AsFloat(),
            f.value(QStringLiteral("SELECT COALESCE(SUM(QTE * PUHT), 0) FROM DETAILSRL WHERE ID<>2147483647"))
                .toDouble());
}

void TestRLData::lotAskedForGoodsComingBack_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("kind"); // CMP
    QTest::addColumn<bool>("asked");
    // The lot is asked for where goods return to stock, kinds 0 and 10. The retail return and the
    // financial credit write the line at once without a lot.
    QTest::newRow("return") << 0 << 0 << true;
    QTest::newRow("retail return") << 0 << 1 << false;
    QTest::newRow("goods credited") << 1 << 10 << true;
    QTest::newRow("financial credit") << 1 << 11 << false;
}

void TestRLData::lotAskedForGoodsComingBack()
{
    QFETCH(int, tag);
    QFETCH(int, kind);
    QFETCH(bool, asked);
    DocumentFixture f;
    QVERIFY(f.ok);
    // LOT 1 on the product makes it one that is followed by lot. Lot 5 must exist before it can be
    // given as the answer.
    QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, LOT, LIV) "
                                         "VALUES (24, 'MIE-04', 'Miel 500 g', 1, 19, 1, 1)")));
    QVERIFY(f.folder.exec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (24, 5, 'L-5')")));
    TFDataRL d(tag);
    NewDocument(d, kind);
    TFDataRL::TTypedLine t;
    t.Product = 24;
    t.Searched = true;
    t.Quantity = Amount(QStringLiteral("2"));
    t.Price = Amount(QStringLiteral("8"));
    // The financial credit is entered with the cost hidden, so its line ends in "/-", while the
    // other three kinds store the cost of 6.
    t.Cost = Amount(kind == 11 ? QStringLiteral("-") : QStringLiteral("6"));
    const TLineOutcome first = d.ConfirmLine(t);
    if (asked) {
        // The first call only asks and stores nothing. The caller adds the answer to the same
        // typed line and calls ConfirmLine again, which then runs through to the write.
        QCOMPARE(first.What, TLineOutcome::Ask);
        QCOMPARE(first.Asked, TLineOutcome::Lot);
        QCOMPARE(first.Product, 24);
        QCOMPARE(first.LotKind, 0);
        QCOMPARE(StoredLines(f), QString());
        t.Answers.Lot = LotStockChoice{5, 0, false};
        QCOMPARE(d.ConfirmLine(t).What, TLineOutcome::Written);
        QCOMPARE(StoredLines(f), QStringLiteral("24:2@8/6 lot 5"));
    } else {
        QCOMPARE(first.What, TLineOutcome::Written);
        QCOMPARE(StoredLines(f), kind == 11 ? QStringLiteral("24:2@8/-") : QStringLiteral("24:2@8/6"));
    }
}

// A new document's first line stores it under its number and final key; its lines are then read
// under that key, the new-line row current.
void TestRLData::documentStoredByItsFirstLine()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    TFDataRL d(0);
    // NewDocument is not used, because it would store the header. Here the header stays in insert
    // state until the first line is confirmed.
    d.RL->Open();
    d.RL->Append();
    F(d.RL, "CODE")->setAsInteger(RandomKey());
    F(d.RL, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    F(d.RL, "CLIENT")->setAsInteger(10);
    F(d.RL, "CMP")->setAsInteger(0);
    // The lines are opened while the header still has its random key, so they have to be read
    // again once the final key is known.
    d.OpenRL();
    d.Produits->Open();
    QVERIFY(d.IsNewLineRow());
    TFDataRL::TTypedLine t;
    t.Product = 22;
    t.Searched = true;
    t.Quantity = Amount(QStringLiteral("4"));
    t.Price = Amount(QStringLiteral("2"));
    t.Cost = Amount(QString());
    // The number travels with the line because ConfirmLine stores the header first and has no
    // other proposal to use.
    t.Numero = d.NextRL();
    QCOMPARE(d.ConfirmLine(t).What, TLineOutcome::Written);
    QCOMPARE(d.RL->State(), dsBrowse);
    QCOMPARE(F(d.RL, "CODE")->AsInteger(), -2147483647);
    QCOMPARE(F(d.RL, "NUMERO")->AsInteger(), 1);
    // The line has to be stored under the final key. Under the random one it would belong to no
    // document.
    QCOMPARE(f.value(QStringLiteral("SELECT RL FROM DETAILSRL WHERE ID<>2147483647")).toInt(), -2147483647);
    // One written line and the new-line row make two records, which also shows that the lines were
    // read again under the new key.
    QCOMPARE(d.DetailsRL->RecordCount(), 2);
    QVERIFY(d.IsNewLineRow());
    // The total is 4 × 2 = 8, although the line was the one that caused the header to be stored.
    QCOMPARE(F(d.RL, "MHT")->AsFloat(), 8.0);
}

// The macro supplies main() for this class. The generated .moc is included after it because a
// class with Q_OBJECT declared in a source file needs its meta-object code in the same unit.
QTEST_MAIN(TestRLData)
#include "tst_rl_data.moc"
