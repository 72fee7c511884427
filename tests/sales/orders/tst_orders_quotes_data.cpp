// The customer-order and quote frames: who may change them, how they are numbered, how a
// typed line is priced and written, deleting, cancelling, duplicating, the transport lines of
// transport quotes, and turning a quote into an order (also from two workstations at once).

#include "OrdersFixture.h"
#include "core/session/OptionNames.h"

#include "core/datamodule/Globals.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "sales/orders/CreateBCC.h"

#include <QSqlError>
#include <QThread>
#include <QtTest>

namespace
{

// A stored document of Kind ("order", "quote") owned by Owner, dated AgeDays ago.
QVariant StoreDocument(OrdersFixture &f, const QString &Kind, int Owner, int AgeDays, int Key = 500)
{
    // The age counts back from WorkingDate(), so AgeDays 6 gives a document dated six days before
    // the working day. The ISO text can be pasted between quotes in the SQL below.
    const QString day = WorkingDate().addDays(-AgeDays).toString(Qt::ISODate);
    // Any Kind other than "order" takes the quote branch. Both rows get number 1, client 10 and
    // prefix 0; the quote is also marked as printed and carries CurrentYear in CREATION, the year
    // its number belongs to.
    if (Kind == QLatin1String("order"))
        f.folder.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, COMMERCIAL, OPDATE, PFX) "
                                     "VALUES (%1, 1, 10, %2, '%3', 0)")
                          .arg(Key)
                          .arg(Owner)
                          .arg(day));
    else
        f.folder.exec(
            QStringLiteral("INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, CLIENT, COMMERCIAL, OPDATE, "
                           "PFX, PRINTED) VALUES (%1, 1, 0, %2, 10, %3, '%4', 0, 1)")
                .arg(Key)
                .arg(CurrentYear)
                .arg(Owner)
                .arg(day));
    return Key;
}

// Opens the document with this key in a frame, as if the operator had browsed to it. The default
// key matches that of StoreDocument(), so the two can be called without passing a key around.
void OpenStored(TSalesDocumentData &d, int Key = 500)
{
    // The two names fill %1 and %2 in a single call, then the key fills %3. Taking table and key
    // field from Kind lets the same text serve orders and quotes.
    d.QHeader->setSQL(QStringLiteral("SELECT * FROM %1 WHERE %2=%3")
                          .arg(QString::fromLatin1(d.Kind.HeaderTable), QString::fromLatin1(d.Kind.KeyField))
                          .arg(Key));
    // The header comes first so that OpenDetails() has a current document to work from.
    d.Header->Open();
    d.OpenDetails();
}

} // namespace

// QtTest runs each private slot as a test, once per row added by the slot of the same name ending
// in _data. Most tests take a "kind" column and get their frame from FrameOf(), so one body checks
// the behaviour that orders and quotes share through TSalesDocumentData.
class TestOrdersQuotesData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function and every data row. The values reset here are
    // global and outlive the fixture, so a row that changed one would otherwise alter the rows
    // after it.
    void cleanup()
    {
        SkipDuplicateLineDialog = true;
        // Stored documents reuse key 500 from row to row, so a last saved key left behind would
        // make the next row's document look as if it had just been saved.
        LastBCCCode = 0;
        LastDevisCode = 0;
        for (int bit : {12, 14, 18, 22})
            OptTypeGest[bit] = false;
    }

    void editLock_data();
    void editLock();
    void numbering_data();
    void numbering();
    void confirmLine_data();
    void confirmLine();
    void pricesStayRoundedAndMultipliersKept_data();
    void pricesStayRoundedAndMultipliersKept();
    void placeholderRows_data();
    void placeholderRows();
    void deletingIsAllOrNothing_data();
    void deletingIsAllOrNothing();
    void cancelAndResume();
    void duplication_data();
    void duplication();
    void creditWarning_data();
    void creditWarning();
    void quoteMovedToTheOpenYear();
    void pageHeaderAndFooter_data();
    void pageHeaderAndFooter();
    void transportLines();
    void conversion_data();
    void conversion();
    void twoWorkstationsConvertOneQuote();
    void otherRefusalsAreTriedAFewTimes_data();
    void otherRefusalsAreTriedAFewTimes();
};

// ---- Edit lock ---------------------------------------------------------------------------

void TestOrdersQuotesData::editLock_data()
{
    // The columns describe a document and the user facing it; the last one is the verdict of
    // CanDocument(): 0 may be changed, 1 is refused because another user made it, 2 is refused
    // because the delay has run out.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("delay"); // the user's BLOCAGE, "NULL" for none
    // User 1 is the administrator, whom neither the delay nor the maker rule stops. User 2 is an
    // ordinary user.
    QTest::addColumn<int>("user");
    // Being new does not lift the lock by itself: with a delay of 5, a new document dated six days
    // ago is refused with 2, while one dated today passes even with a delay of 0.
    QTest::addColumn<bool>("stored"); // else one being inserted
    // The limit is inclusive: with a delay of 5, an age of 5 days is still accepted and 6 is
    // refused.
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<bool>("savedLast");
    QTest::addColumn<bool>("makerOnly"); // "Générateur uniquement", the document of user 3
    QTest::addColumn<int>("expected");
    for (const char *kind : {"order", "quote"}) {
        auto row = [&](const char *name) {
            // newRow() returns a reference to a row that QtTest owns; the lambda hands back its
            // address and the callers dereference it to stream the values. The kind in front keeps
            // the row names distinct between the two passes of the loop.
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, name)));
        };
        *row("no delay") << kind << "NULL" << 2 << true << 30 << false << false << 0;
        *row("zero, stored") << kind << "0" << 2 << true << 0 << false << false << 2;
        *row("zero, saved last") << kind << "0" << 2 << true << 0 << true << false << 0;
        *row("zero, new") << kind << "0" << 2 << false << 0 << false << false << 0;
        *row("five, within") << kind << "5" << 2 << true << 5 << false << false << 0;
        *row("five, expired") << kind << "5" << 2 << true << 6 << false << false << 2;
        *row("five, new dated six days ago") << kind << "5" << 2 << false << 6 << false << false << 2;
        // Orders and quotes are not locked by printing, whatever the delay.
        *row("negative, printed") << kind << "-1" << 2 << true << 0 << false << false << 0;
        *row("administrator, zero") << kind << "0" << 1 << true << 0 << false << false << 0;
        *row("maker only, another's") << kind << "NULL" << 2 << true << 0 << false << true << 1;
        *row("maker only, administrator") << kind << "NULL" << 1 << true << 0 << false << true << 0;
    }
}

// Checks the lock twice: first the verdict of CanDocument(), then, for a refused stored document,
// that posting an edit is stopped as well. A caller that forgets to ask first is therefore still
// held by the post.
void TestOrdersQuotesData::editLock()
{
    QFETCH(QString, kind);
    QFETCH(QString, delay);
    QFETCH(int, user);
    QFETCH(bool, stored);
    QFETCH(int, ageDays);
    QFETCH(bool, savedLast);
    QFETCH(bool, makerOnly);
    QFETCH(int, expected);
    OrdersFixture f(user, QStringLiteral("BLOCAGE=%1").arg(delay));
    QVERIFY(f.ok);
    // Outside the maker rows the document belongs to the current user, so a refusal there can only
    // come from the delay.
    StoreDocument(f, kind, makerOnly ? 3 : user, ageDays);
    auto frame = FrameOf(kind);
    OpenStored(*frame);
    // The appended record becomes the current one in place of stored document 500. Its date is set
    // by hand because the delay is measured on new documents too.
    if (!stored) {
        frame->Header->Append();
        Fld(frame->Header, "OPDATE")->setAsDateTime(QDateTime(WorkingDate().addDays(-ageDays), QTime(0, 0)));
    }
    // 500 is the key StoreDocument() used, so the open document is now the one saved last; with a
    // delay of 0 that turns the verdict from 2 into 0.
    if (savedLast)
        *frame->Kind.LastSaved = 500;
    OptTypeGest[Gest::CreatorOnlyEdits] = makerOnly;
    QCOMPARE(frame->CanDocument(), expected);
    if (stored && expected != 0) {
        // The refusal comes at the post, the edit undone.
        frame->Header->Edit();
        Fld(frame->Header, "NOTVA")->setAsInteger(1);
        try {
            frame->Header->Post();
            QFAIL("a locked document was posted");
        } catch (const Exception &e) {
            // Comparing the text with the message of the expected code makes the test fail if the
            // post was stopped by something else, such as a database error or the other lock rule.
            QCOMPARE(e.Message, TDataFrame::EditLockMessage(expected));
        }
        QCOMPARE(frame->Header->State(), dsBrowse);
    }
}

// ---- Numbering ---------------------------------------------------------------------------

void TestOrdersQuotesData::numbering_data()
{
    QTest::addColumn<QString>("kind");
    // Existing rows: orders "yearOffset:number:prefix", quotes "nature:creationOffset:number:prefix".
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("expected");
    // The expected value is the next number: the highest of the series plus one, or 1 when the
    // series is empty.
    QTest::newRow("order, first of the year") << "order" << QStringList{} << 2 << 1;
    // Order number 7 under prefix 1 gives 8 under prefix 2: all prefixes of a year draw from one
    // series.
    QTest::newRow("order, prefixes share the series") << "order" << QStringList{"0:7:1"} << 2 << 8;
    QTest::newRow("order, other years do not count") << "order" << QStringList{"-1:40:0"} << 0 << 1;
    QTest::newRow("quote, first") << "quote" << QStringList{} << 0 << 1;
    // Quotes count per prefix: prefix 1 holds 3 and prefix 2 holds 9, so the next under prefix 1
    // is 4, not 10.
    QTest::newRow("quote, its prefix's series") << "quote" << QStringList{"0:0:3:1", "0:0:9:2"} << 1 << 4;
    QTest::newRow("quote, a new prefix starts at 1") << "quote" << QStringList{"0:0:3:1"} << 2 << 1;
    QTest::newRow("quote, transport quotes apart") << "quote" << QStringList{"1:0:5:0"} << 0 << 1;
    // A quote created last year and moved into this one keeps its place in last year's series.
    QTest::newRow("quote, moved quotes count in their year") << "quote" << QStringList{"0:-1:12:0"} << 0 << 1;
}

// Asks for the next number, saves a document with it and asks again. The second answer must be one
// higher, which shows that the saved document has entered the series it was numbered from.
void TestOrdersQuotesData::numbering()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, existing);
    QFETCH(int, prefix);
    QFETCH(int, expected);
    OrdersFixture f;
    QVERIFY(f.ok);
    int key = 700;
    for (const QString &row : existing) {
        // The position of the fields depends on the kind. "0:7:1" is an order of this year, number
        // 7, prefix 1; "0:-1:12:0" is a quote of nature 0 created last year, number 12, prefix 0.
        const QStringList p = row.split(QLatin1Char(':'));
        if (kind == QLatin1String("order"))
            f.folder.exec(
                QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, PFX) VALUES (%1, %2, 10, "
                               "'%3-03-01', %4)")
                    .arg(key++)
                    .arg(p[1])
                    .arg(CurrentYear + p[0].toInt())
                    .arg(p[2]));
        else
            f.folder.exec(
                QStringLiteral("INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, CLIENT, OPDATE, PFX) "
                               "VALUES (%1, %2, %3, %4, 10, '%5-03-01', %6)")
                    .arg(key++)
                    .arg(p[2])
                    .arg(p[0])
                    .arg(CurrentYear + p[1].toInt())
                    .arg(CurrentYear)
                    .arg(p[3]));
    }
    auto frame = FrameOf(kind);
    QCOMPARE(frame->NextDocumentNumber(prefix), expected);
    NewHeader(*frame, expected, 10, prefix);
    const QVariant k = frame->DocumentKey();
    // A key drawn at random, never the fixed values of the placeholder rows.
    QVERIFY(k.toInt() > 1 || k.toInt() < -1);
    // Saving must record the key here, since the edit lock reads it to let the operator go on with
    // the document just saved.
    QCOMPARE(*frame->Kind.LastSaved, k.toInt());
    QCOMPARE(frame->NextDocumentNumber(prefix), expected + 1);
    // The quote series follows CREATION, not OPDATE, so a new quote has to carry the working year
    // there to be counted by the next call.
    if (kind == QLatin1String("quote"))
        QCOMPARE(f.value(QStringLiteral("SELECT CREATION FROM DEVIS WHERE ID=?"), {k}).toInt(),
                 WorkingDate().year());
}

// ---- Confirming typed lines --------------------------------------------------------------

void TestOrdersQuotesData::confirmLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step"); // how the second line is typed
    // The answers used are 1 to add to the existing line, 2 to cancel and 4 to replace it. With 0
    // the dialog is switched off for the row.
    QTest::addColumn<int>("answer");   // to the duplicate dialog, 0 none shown
    // Each line reads product:quantity@price. Adding 3 at 20 to 2 at 10 gives "21:5@16", because
    // the price becomes the weighted average: (2 x 10 + 3 x 20) / 5 = 16.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("stored"); // a field of the last line written, "FIELD=value"
    for (const char *kind : {"order", "quote"}) {
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, name)));
        };
        *row("same product, added to the quantities")
            << kind << "same" << 1 << QStringList{"21:5@16"} << QString();
        *row("same product, cancelled") << kind << "same" << 2 << QStringList{"21:2@10"} << QString();
        *row("same product, replaced") << kind << "same" << 4 << QStringList{"21:3@20"} << QString();
        *row("price rounded to the decimals")
            << kind << "third" << 0 << QStringList{"21:2@10", "22:1@3.33"} << QString();
        // 1.19 with tax at 19 % is 1 per unit without tax.
        *row("amount discount typed with tax")
            << kind << "ttcAmount" << 0 << QStringList{"21:2@10", "24:1@100"} << QStringLiteral("REMISE=1");
        *row("no minimum price") << kind << "cheap" << 0 << QStringList{"21:2@10", "22:1@0.5"} << QString();
    }
    QTest::newRow("quote, free text line")
        << "quote"
        << "free" << 0 << QStringList{"21:2@10", "0:2@50"} << QStringLiteral("INFOS=Pose et réglage");
    // The rate typed by the operator is kept on the line: 7 here, where the other steps type 18
    // for the same product 22.
    QTest::newRow("quote, typed VAT")
        << "quote"
        << "vat" << 0 << QStringList{"21:2@10", "22:1@5"} << QStringLiteral("TVA=7");
}

// Writes a first line, 2 of product 21 at 10, then types a second one according to "step" and
// compares the stored lines, one chosen field and the header's total.
void TestOrdersQuotesData::confirmLine()
{
    QFETCH(QString, kind);
    QFETCH(QString, step);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    QFETCH(QString, stored);
    OrdersFixture f;
    QVERIFY(f.ok);
    auto frame = FrameOf(kind);
    TSalesDocumentData &d = *frame;
    d.Produits->Open();
    NewHeader(d);
    // ConfirmLine() works on the current row. Standing on the placeholder row makes it add a line;
    // standing on an existing line would change that one, as the price test below does on purpose.
    QVERIFY(ToNewLineRow(d));
    QCOMPARE(d.ConfirmLine(Typed(21, 2, 10)).What, TLineOutcome::Written);
    QVERIFY(ToNewLineRow(d));
    SkipDuplicateLineDialog = answer == 0;
    TSalesDocumentData::TTypedLine t = Typed(21, 3, 20);
    // 10 / 3 has no end in decimals; the line must be stored at 3.33 and the total must use that
    // rounded price, giving 20 + 3.33 = 23.33.
    if (step == QLatin1String("third"))
        t = Typed(22, 1, 10.0 / 3, 18);
    else if (step == QLatin1String("ttcAmount")) {
        // At 19 % the typed 119 becomes 100 without tax, and the discount of 1.19 becomes 1 by the
        // same division. The line is stored at 100 with the discount beside it, and the total
        // counts the full 100.
        t = Typed(24, 1, 119, 19, true);
        t.Discount = 1.19;
    } else if (step == QLatin1String("cheap"))
        t = Typed(22, 1, 0.5, 18);
    else if (step == QLatin1String("free")) {
        // Product 0 stands for a line without a product, identified by its text alone. The spaces
        // around the text must be gone once it is stored.
        t = Typed(0, 2, 50);
        t.FreeText = QStringLiteral("  Pose et réglage ");
    } else if (step == QLatin1String("vat"))
        t = Typed(22, 1, 5, 7);
    TLineOutcome o = d.ConfirmLine(t);
    if (answer != 0) {
        // Nothing is written while the operator is asked.
        QCOMPARE(o.What, TLineOutcome::Ask);
        QCOMPARE(o.Asked, TLineOutcome::Duplicate);
        QCOMPARE(f.lines(LinesTable(d), QString::fromLatin1(d.Kind.LineDocument), d.DocumentKey()),
                 QStringList{"21:2@10"});
        // The answer travels inside the typed line: the caller fills it in and calls ConfirmLine()
        // again with the same values, and this second call does the writing.
        t.Answers.Duplicate = answer;
        o = d.ConfirmLine(t);
    }
    QCOMPARE(o.What, answer == 2 ? TLineOutcome::Refused : TLineOutcome::Written);
    // A cancel by the operator is reported as Refused with an empty text, so there is no message
    // to show for it.
    QCOMPARE(o.Text, QString());
    QCOMPARE(f.lines(LinesTable(d), QString::fromLatin1(d.Kind.LineDocument), d.DocumentKey()), expected);
    if (!stored.isEmpty()) {
        const QStringList p = stored.split(QLatin1Char('='));
        // The last line written is the one with the highest LINE. Rows holding the largest 32-bit
        // integer are left out, since they would come first in this descending order.
        const QVariant v =
            f.value(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3=? AND LINE<>2147483647 ORDER BY "
                                   "LINE DESC")
                        .arg(p[0], LinesTable(d), QString::fromLatin1(d.Kind.LineDocument)),
                    {d.DocumentKey()});
        QCOMPARE(v.toString(), p[1]);
    }
    // The header's totals are the database's, read back after the post.
    double total = 0;
    // The total is worked out from the expected lines: "21:5@16" gives 5 x 16 = 80. The rows thus
    // need no column of their own for it.
    for (const QString &l : expected) {
        const QStringList qp = l.section(QLatin1Char(':'), 1).split(QLatin1Char('@'));
        total += qp[0].toDouble() * qp[1].toDouble();
    }
    QCOMPARE(Fld(d.Header, "MHT")->AsFloat(), total);
}

void TestOrdersQuotesData::pricesStayRoundedAndMultipliersKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("order") << "order";
    QTest::newRow("quote") << "quote";
}

// "+/- les prix " stores prices rounded to the decimals; a line whose multiplier is empty
// keeps it when it is confirmed again (never 0, which would zero its amount).
void TestOrdersQuotesData::pricesStayRoundedAndMultipliersKept()
{
    QFETCH(QString, kind);
    OrdersFixture f;
    QVERIFY(f.ok);
    auto frame = FrameOf(kind);
    TSalesDocumentData &d = *frame;
    QVERIFY(WithLines(d, {21, 22}));
    // A rise of 33.33... % takes 10 to 13.333..., which must be stored as 13.33.
    d.ChangePrices(100.0 / 3);
    const QString table = LinesTable(d), doc = QString::fromLatin1(d.Kind.LineDocument);
    QCOMPARE(f.lines(table, doc, d.DocumentKey()), (QStringList{"21:2@13.33", "22:2@13.33"}));
    // The multiplier is emptied directly in the database, behind the open dataset. OpenDetails()
    // must read the lines again afterwards, or ConfirmLine() would still work with the old value.
    f.folder.exec(QStringLiteral("UPDATE %1 SET MQX=NULL WHERE %2=%3 AND PRODUIT=21")
                      .arg(table, doc)
                      .arg(d.DocumentKey().toInt()));
    d.OpenDetails();
    QVERIFY(d.Lines->Locate(QStringLiteral("PRODUIT"), 21));
    // On an existing line, typed product 0 leaves the product as it is: the query below still
    // finds the line under 21, now with quantity 3.
    QCOMPARE(d.ConfirmLine(Typed(0, 3, 13.33)).What, TLineOutcome::Written);
    QVERIFY(f.value(QStringLiteral("SELECT MQX FROM %1 WHERE %2=? AND PRODUIT=21").arg(table, doc),
                    {d.DocumentKey()})
                .isNull());
    // 3 x 13.33 + 2 x 13.33 = 66.65. An empty multiplier taken as 0 would drop the first line and
    // leave 26.66.
    QCOMPARE(Fld(d.Header, "MHT")->AsFloat(), 3 * 13.33 + 2 * 13.33);
    // A header posted without key still gets a random one.
    d.Header->Append();
    Fld(d.Header, "CLIENT")->setAsInteger(10);
    Fld(d.Header, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    Fld(d.Header, "NUMERO")->setAsInteger(5);
    d.Header->Post();
    const int key = d.DocumentKey().toInt();
    QVERIFY(key > 1 || key < -1);
}

void TestOrdersQuotesData::placeholderRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("order") << "order"
                           << QStringList{"Cliquer ici pour insérer une nouvelle ligne",
                                          "Cliquer ici pour insérer un commentaire"};
    QTest::newRow("quote") << "quote" << QStringList{"Cliquer ici pour insérer une nouvelle ligne"};
}

void TestOrdersQuotesData::placeholderRows()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, texts);
    OrdersFixture f;
    QVERIFY(f.ok);
    auto frame = FrameOf(kind);
    NewHeader(*frame);
    QStringList shown;
    // Walks the dataset in its own order, so the order of the placeholder rows is checked along
    // with their texts.
    for (frame->Lines->First(); !frame->Lines->Eof(); frame->Lines->Next())
        shown << Fld(frame->Lines, "D")->AsString();
    QCOMPARE(shown, texts);
    QVERIFY(ToNewLineRow(*frame));
    // An order also has a placeholder for comments, so it is not enough to stand on some
    // placeholder: ToNewLineRow() must have stopped on the product one.
    QVERIFY(frame->IsNewProductRow());
}

// ---- Deleting, cancelling, duplicating ---------------------------------------------------

void TestOrdersQuotesData::deletingIsAllOrNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("delivered"); // part of the first line was delivered
    QTest::addColumn<QString>("refusal");
    QTest::newRow("order") << "order" << false << QString();
    QTest::newRow("order partly delivered")
        << "order" << true
        << QStringLiteral("Cette commande a fait l'objet d'une livraison complète ou partielle, il n'est pas "
                          "possible de la supprimer en entier.\rProcédez à sa suppression ligne par ligne ou "
                          "annuler le reste de la commande.");
    QTest::newRow("quote") << "quote" << false << QString();
}

// Header and lines are counted separately after the attempt, so a deletion that stopped halfway
// shows up whichever part it left behind.
void TestOrdersQuotesData::deletingIsAllOrNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, delivered);
    QFETCH(QString, refusal);
    OrdersFixture f;
    QVERIFY(f.ok);
    auto frame = FrameOf(kind);
    TSalesDocumentData &d = *frame;
    QVERIFY(WithLines(d, {21, 22}, 4));
    const QVariant key = d.DocumentKey();
    if (delivered) {
        // A delivery note took 1 of the order's first line.
        f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                     "VALUES (900, 1, 3, 0, 10, CURRENT_DATE)"));
        f.folder.exec(
            QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, MPRIX, PUHT, LINE, "
                           "DOCUMENT) VALUES (900, 1, 1, 21, 1, 1, 1, 10, -1, %1)")
                .arg(key.toInt()));
        // Nothing in the test writes LIV, so a value of 1 shows that the database carried the
        // delivery over to the order line. Without this check the refusal below could be missing
        // simply because the order was never seen as delivered.
        QCOMPARE(
            f.value(QStringLiteral("SELECT LIV FROM DETAILSBCC WHERE BC=? AND LINE=1"), {key}).toDouble(),
            1.0);
    }
    const QString table = QString::fromLatin1(d.Kind.HeaderTable);
    const QString where = QStringLiteral(" WHERE %1=?").arg(QString::fromLatin1(d.Kind.KeyField));
    try {
        d.DeleteDocument();
        QVERIFY(refusal.isEmpty());
    } catch (const Exception &e) {
        // For the rows that expect a deletion the refusal is empty, so an exception with any
        // message fails here too.
        QCOMPARE(e.Message, refusal);
    }
    const int lines = f.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=? AND LINE<>2147483647")
                                  .arg(LinesTable(d), QString::fromLatin1(d.Kind.LineDocument)),
                              {key})
                          .toInt();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM ") + table + where, {key}).toInt(),
             refusal.isEmpty() ? 0 : 1);
    QCOMPARE(lines, refusal.isEmpty() ? 0 : 2);
}

// Follows four orders through the cancel commands: 801 and 804 are open (0), 802 is cancelled (1)
// and 803 is delivered (2).
void TestOrdersQuotesData::cancelAndResume()
{
    OrdersFixture f;
    QVERIFY(f.ok);
    for (const auto &[code, etat] : {std::pair{801, 0}, {802, 1}, {803, 2}, {804, 0}})
        f.folder.exec(
            QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE, ETAT) VALUES (%1, %1, 10, "
                           "CURRENT_DATE, %2)")
                .arg(code)
                .arg(etat));
    TDataBC bc;
    bc.QBC->setSQL(QStringLiteral("SELECT * FROM BCC ORDER BY CODE"));
    bc.BC->Open();
    // Reads the states from the database instead of the dataset, in order of CODE, so the checks
    // see what was really stored. The starting states would read "0,1,2,0".
    auto etats = [&] {
        QStringList s;
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.exec(QStringLiteral("SELECT ETAT FROM BCC ORDER BY CODE"));
        while (q.next())
            s << q.value(0).toString();
        return s.join(QLatin1Char(','));
    };
    // "Annuler cette commande" on a delivered order gives 1, then "Reprendre" gives 0.
    QVERIFY(bc.BC->Locate(QStringLiteral("CODE"), 803));
    QCOMPARE(Fld(bc.BC, "eEtat")->AsString(), QStringLiteral("Livrée"));
    // The delivered state is not remembered: 803 goes from 2 to 1, and the second call takes it to
    // 0, not back to 2.
    bc.ToggleCancel();
    QCOMPARE(etats(), QStringLiteral("0,1,1,0"));
    QCOMPARE(Fld(bc.BC, "eEtat")->AsString(), QStringLiteral("Annulée"));
    bc.ToggleCancel();
    QCOMPARE(etats(), QStringLiteral("0,1,0,0"));
    // "Annuler tout" cancels the open orders only.
    f.folder.exec(QStringLiteral("UPDATE BCC SET ETAT=2 WHERE CODE=803"));
    // The update above went past the dataset, which would otherwise still hold 803 as open.
    bc.BC->Refresh();
    // The result is the number of orders changed: 801 and 804. Order 802 was already cancelled and
    // 803 is delivered, so both keep their state.
    QCOMPARE(bc.CancelAll(), 2);
    QCOMPARE(etats(), QStringLiteral("1,1,2,1"));
}

void TestOrdersQuotesData::duplication_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refused"); // the copy is refused by the database
    QTest::newRow("order") << "order" << false;
    QTest::newRow("order, copy refused") << "order" << true;
    QTest::newRow("quote") << "quote" << false;
    QTest::newRow("quote, copy refused") << "quote" << true;
}

// Copies a document of two product lines and a comment into a header that is already saved. When
// the database refuses the lines, that header has to be removed again.
void TestOrdersQuotesData::duplication()
{
    QFETCH(QString, kind);
    QFETCH(bool, refused);
    OrdersFixture f;
    QVERIFY(f.ok);
    auto frame = FrameOf(kind);
    TSalesDocumentData &d = *frame;
    QVERIFY(WithLines(d, {21, 22}, 2, 11));
    d.InsertComment(QStringLiteral("Livraison le matin"));
    // The original's key is taken now because NewHeader() below makes the copy the current
    // document.
    const int origine = d.DocumentKey().toInt();
    const QString lines = LinesTable(d), doc = QString::fromLatin1(d.Kind.LineDocument);
    // The trigger recognises the comment by its text. It is created once the original has its
    // lines, so only the insertion of the copy runs into it.
    if (refused)
        f.folder.exec(QStringLiteral("CREATE TRIGGER T_NO_COPY FOR %1 BEFORE INSERT AS BEGIN "
                                     "IF (NEW.INFOS = 'Livraison le matin') THEN EXCEPTION E_R2; END")
                          .arg(lines));
    // The copy is saved first (for the same customer on a quote, which DUPLIQUER_DEVIS copies).
    NewHeader(d, 2, kind == QLatin1String("quote") ? 10 : 11);
    const QVariant copy = d.DocumentKey();
    const QString header =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?")
            .arg(QString::fromLatin1(d.Kind.HeaderTable), QString::fromLatin1(d.Kind.KeyField));
    try {
        // Each frame class has its own Duplicate(), hence the casts. The qobject_cast gives null
        // for a quote, and the static_cast then relies on there being only these two kinds.
        if (auto *bc = qobject_cast<TDataBC *>(&d))
            bc->Duplicate(origine);
        else
            static_cast<TDM_DEVIS &>(d).Duplicate(origine);
        QVERIFY(!refused);
    } catch (const Exception &e) {
        QVERIFY(refused);
        QVERIFY(!e.Message.isEmpty());
    }
    // A refused copy leaves no empty document behind.
    QCOMPARE(f.value(header, {copy}).toInt(), refused ? 0 : 1);
    if (refused)
        return;
    // The comment is copied as a line without product, quantity or price, which adds nothing to
    // the total of 2 x 10 + 2 x 10 = 40.
    QCOMPARE(f.lines(lines, doc, copy), (QStringList{"21:2@10", "22:2@10", "0:0@0"}));
    QCOMPARE(Fld(d.Header, "MHT")->AsFloat(), 40.0);
    // The quote's copy was saved with client 10, so 11 can only have come with the duplication.
    // The order's copy was given 11 from the start and must keep it.
    QCOMPARE(Fld(d.Header, "CLIENT")->AsInteger(), 11);
}

void TestOrdersQuotesData::creditWarning_data()
{
    QTest::addColumn<QString>("limit"); // SOLDEMAX
    QTest::addColumn<bool>("warned");
    // An empty limit is not the same as no limit: it warns as 0 would. Only a negative value turns
    // the warning off. The other rows place the projection above 10 and below 1000.
    QTest::newRow("no limit counts as 0") << "NULL" << true;
    QTest::newRow("limit above the projection") << "1000" << false;
    QTest::newRow("limit below the projection") << "10" << true;
    QTest::newRow("negative limit never warns") << "-1" << false;
}

void TestOrdersQuotesData::creditWarning()
{
    QFETCH(QString, limit);
    QFETCH(bool, warned);
    OrdersFixture f;
    QVERIFY(f.ok);
    // SOLDEMAX is bound: the statement's text never holds the value.
    f.folder.exec(QStringLiteral("UPDATE CLIENTS SET SOLDEMAX=%1 WHERE CODE=10").arg(limit));
    OptTypeGest[Gest::WarnForecastOverCreditLimit] = true;
    TDataBC bc;
    QVERIFY(WithLines(bc, {21}));
    QCOMPARE(bc.CalcBC(), warned);
}

void TestOrdersQuotesData::pageHeaderAndFooter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored"); // what the rich editor keeps
    QTest::addColumn<bool>("kept");      // a header and footer with text are kept
    QTest::addColumn<QString>("printed");
    const QString formatted =
        QStringLiteral("<html><body><p><b>Salle des fêtes</b> de Vaise</p></body></html>");
    // This text is not empty as a string: it holds tags, a space and an empty paragraph. Whether
    // it is blank must therefore be judged on the text without its markup.
    const QString blank = QStringLiteral("<html><body><p> </p><p></p></body></html>");
    for (const char *kind : {"order", "quote"}) {
        QTest::addRow("%s, plain", kind) << kind << "Buffet du 14 juin" << true << "Buffet du 14 juin";
        QTest::addRow("%s, formatted", kind) << kind << formatted << true << "Salle des fêtes de Vaise";
        QTest::addRow("%s, blank", kind) << kind << blank << false << "";
    }
}

// The page header and footer are kept as typed unless blank, and printed as plain text.
void TestOrdersQuotesData::pageHeaderAndFooter()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    QFETCH(QString, printed);
    OrdersFixture f;
    QVERIFY(f.ok);
    auto frame = FrameOf(kind);
    TSalesDocumentData &d = *frame;
    const QVariant key = StoreDocument(f, kind, 1, 0);
    OpenStored(d);
    d.Header->Edit();
    for (const char *field : {"ENTETE", "BASDEPAGE"})
        Fld(d.Header, field)->setAsString(stored);
    d.Header->Post();
    for (const char *field : {"ENTETE", "BASDEPAGE"}) {
        // A null text column reads back as an empty text: asked as such.
        const int blank = f.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2=?) AND (%3 IS NULL)")
                                      .arg(QLatin1String(d.Kind.HeaderTable), QLatin1String(d.Kind.KeyField),
                                           QLatin1String(field)),
                                  {key})
                              .toInt();
        QCOMPARE(blank, kept ? 0 : 1);
        // The plain text is read from a companion field, ENTETE_TEXTE for ENTETE. The temporary
        // byte array lives until the end of the full expression, so the pointer stays valid during
        // the call to Fld().
        QCOMPARE(Fld(d.Header, (QByteArray(field) + "_TEXTE").constData())->AsString(), printed);
    }
}

// Moving a quote into the open year changes its date only. Number 12 and the creation year stay,
// so the quote keeps its place in last year's series.
void TestOrdersQuotesData::quoteMovedToTheOpenYear()
{
    OrdersFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral("INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, CLIENT, OPDATE, PFX) "
                                 "VALUES (500, 12, 0, %1, 10, '%1-06-01', 0)")
                      .arg(CurrentYear - 1));
    TDM_DEVIS q;
    OpenStored(q);
    QVERIFY(q.MoveToCurrentYear());
    QCOMPARE(f.value(QStringLiteral("SELECT OPDATE FROM DEVIS WHERE ID=500")).toDate(), WorkingDate());
    QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM DEVIS WHERE ID=500")).toInt(), 12);
    QCOMPARE(f.value(QStringLiteral("SELECT CREATION FROM DEVIS WHERE ID=500")).toInt(), CurrentYear - 1);
    // A quote of the open year stays as it is.
    QVERIFY(!q.MoveToCurrentYear());
    // NumeroMax() gives the next number, not the highest one used. It is still 1 because the moved
    // quote counts in the year it was created.
    QCOMPARE(q.NumeroMax(0), 1);
}

void TestOrdersQuotesData::transportLines()
{
    OrdersFixture f;
    QVERIFY(f.ok);
    // The second argument is the nature: 1 makes this a transport quote, and it must be stored as
    // NATURE 1 on the header.
    TDM_DEVIS q(nullptr, 1);
    QVERIFY(q.IsTPM());
    NewHeader(q);
    QCOMPARE(f.value(QStringLiteral("SELECT NATURE FROM DEVIS WHERE ID=?"), {q.DocumentKey()}).toInt(), 1);
    // One line with a distance and one without, to check both the computed amount and the empty
    // one.
    for (const QVariant &distance : {QVariant(120), QVariant()}) {
        q.TPM->Append();
        Fld(q.TPM, "PUHT")->setAsFloat(2);
        Fld(q.TPM, "DISTANCE")->setValue(distance);
        q.TPM->Post();
    }
    q.OpenDetails();
    QCOMPARE(q.TPM->RecordCount(), 2);
    q.TPM->First();
    // The test never sets LINE, so saving the lines must have numbered them 1 and 2. TPMMax() then
    // gives the next number, 3.
    QCOMPARE(Fld(q.TPM, "LINE")->AsInteger(), 1);
    // Price times distance: 2 x 120 = 240. Without a distance the amount must stay null instead of
    // becoming 0.
    QCOMPARE(Fld(q.TPM, "eHT")->AsFloat(), 240.0);
    q.TPM->Next();
    QCOMPARE(Fld(q.TPM, "LINE")->AsInteger(), 2);
    QVERIFY(Fld(q.TPM, "eHT")->IsNull());
    QCOMPARE(q.TPMMax(), 3);
    // Transport quotes number apart from the others.
    QCOMPARE(q.NumeroMax(0), 2);
    // A second frame with the default nature shows the other side: the transport quote saved above
    // does not move the ordinary series, which still starts at 1.
    TDM_DEVIS plain;
    QCOMPARE(plain.NumeroMax(0), 1);
}

// ---- Quote to order ----------------------------------------------------------------------

void TestOrdersQuotesData::conversion_data()
{
    QTest::addColumn<int>("client");
    QTest::addColumn<bool>("converted"); // the quote already has an order
    QTest::addColumn<int>("forced");     // the number forced, 0 automatic
    QTest::addColumn<bool>("workingDate");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("automatic number, quote's date") << 10 << false << 0 << false << QString();
    QTest::newRow("forced free number, working date") << 10 << false << 9 << true << QString();
    QTest::newRow("prospect") << 12 << false << 0 << false
                              << QStringLiteral(
                                     "Convertissez d'abord ce prospect en client afin de pouvoir continuer.");
    QTest::newRow("second conversion")
        << 10 << true << 0 << false
        << QStringLiteral("Le devis en question a déja fait l'objet d'une conversion en commade.");
    QTest::newRow("forced number taken")
        << 10 << false << 3 << false
        << QStringLiteral("Une autre commande portant le même numéro existe déjà.");
}

// Builds a quote through the frame itself, converts it and then checks either that the order
// matches the quote or that a refusal added no order.
void TestOrdersQuotesData::conversion()
{
    QFETCH(int, client);
    QFETCH(bool, converted);
    QFETCH(int, forced);
    QFETCH(bool, workingDate);
    QFETCH(QString, refusal);
    OrdersFixture f;
    QVERIFY(f.ok);
    // Order 3 of the year exists; the quote is dated ten days ago.
    f.folder.exec(QStringLiteral("INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (77, 3, 10, '%1')")
                      .arg(WorkingDate().toString(Qt::ISODate)));
    // Early in January, ten days back falls in the previous year; the quote then takes the working
    // date so that it stays in the open year.
    const QDate quoteDay =
        WorkingDate().addDays(-10).year() == CurrentYear ? WorkingDate().addDays(-10) : WorkingDate();
    TDM_DEVIS q;
    q.Produits->Open();
    q.Devis->Open();
    q.Devis->Append();
    Fld(q.Devis, "CLIENT")->setAsInteger(client);
    Fld(q.Devis, "OPDATE")->setAsDateTime(QDateTime(quoteDay, QTime(0, 0)));
    q.PostDevis(1);
    q.OpenDetails();
    for (int product : {21, 22}) {
        QVERIFY(ToNewLineRow(q));
        QCOMPARE(q.ConfirmLine(Typed(product, 2, 10)).What, TLineOutcome::Written);
    }
    // Links the quote to order 77 directly in DC, which is enough for it to count as converted.
    if (converted)
        f.folder.exec(
            QStringLiteral("INSERT INTO DC (DEVIS, BCC) VALUES (%1, 77)").arg(q.DocumentKey().toInt()));
    // Counted after the setup, so order 77 is included and a refused conversion must leave this
    // exact figure.
    const int ordersBefore = f.value(QStringLiteral("SELECT COUNT(*) FROM BCC")).toInt();
    TQuoteConversion r;
    r.Forced = forced != 0;
    r.Numero = forced;
    r.OnWorkingDate = workingDate;
    r.Reservation = true;
    int code = 0;
    try {
        code = ConvertQuote(q.Devis, r);
        QVERIFY(refusal.isEmpty());
    } catch (const Exception &e) {
        QCOMPARE(e.Message, refusal);
    }
    if (!refusal.isEmpty()) {
        // Nothing is left behind by a refused conversion.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BCC")).toInt(), ordersBefore);
        return;
    }
    // Order 3 already exists, so the automatic number is 4; a forced number, here 9, is used as
    // given.
    QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM BCC WHERE CODE=?"), {code}).toInt(),
             forced ? forced : 4);
    QCOMPARE(f.value(QStringLiteral("SELECT CAST(OPDATE AS DATE) FROM BCC WHERE CODE=?"), {code}).toDate(),
             workingDate ? WorkingDate() : quoteDay);
    QCOMPARE(f.value(QStringLiteral("SELECT RESERVATION FROM BCC WHERE CODE=?"), {code}).toInt(), 1);
    QCOMPARE(f.lines(QStringLiteral("DETAILSBCC"), QStringLiteral("BC"), code),
             (QStringList{"21:2@10", "22:2@10"}));
    QCOMPARE(f.value(QStringLiteral("SELECT MHT FROM BCC WHERE CODE=?"), {code}).toDouble(), 40.0);
    QVERIFY(q.IsConverted());
}

namespace
{

// Workstation B converts the quote on its own connection and keeps its transaction open a
// moment, as a slower workstation would.
class SlowConversion : public QThread
{
public:
    // Only a reference to the folder is kept, so the folder must outlive the thread. The test
    // ensures this by waiting for the thread before it returns.
    SlowConversion(TestFolder &Folder, int Quote) : folder(Folder), quote(Quote) {}
    void run() override
    {
        // A Qt database connection may only be used from the thread that created it, so it is
        // opened here and not in the constructor.
        QSqlDatabase b = folder.open(QStringLiteral("workstationB"));
        b.transaction();
        QSqlQuery q(b);
        ok = q.exec(QStringLiteral(
                 "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (88, 50, 10, CURRENT_DATE)")) &&
             q.exec(QStringLiteral("EXECUTE PROCEDURE DEVIS_TO_BC(%1, 88)").arg(quote));
        // Set even when a statement failed; otherwise the test would wait for this flag forever.
        // The failure is reported through ok.
        started = true;
        // The transaction stays open during this pause, leaving the other workstation time to
        // reach the same quote before the commit.
        QThread::msleep(700);
        ok = ok && b.commit();
    }
    TestFolder &folder;
    int quote;
    // Polled by the main thread while this one runs, hence atomic. ok can be a plain bool because
    // it is read only after wait() has returned.
    std::atomic<bool> started{false};
    bool ok = false;
};

} // namespace

void TestOrdersQuotesData::twoWorkstationsConvertOneQuote()
{
    OrdersFixture f;
    QVERIFY(f.ok);
    TDM_DEVIS q;
    QVERIFY(WithLines(q, {21}));
    const int quote = q.DocumentKey().toInt();
    SlowConversion b(f.folder, quote);
    b.start();
    // Starting earlier could let workstation A convert the quote first, and the test would no
    // longer check the waiting.
    while (!b.started)
        QThread::msleep(10);
    // Workstation A converts the same quote while B's conversion is not yet committed: A
    // waits for B, then gets the refusal; one order only has the quote's lines.
    QString refusal;
    try {
        ConvertQuote(q.Devis, TQuoteConversion{});
    } catch (const Exception &e) {
        refusal = e.Message;
    }
    // The thread must have ended before ok is read, and also before b goes out of scope, since a
    // QThread must not be destroyed while it runs.
    b.wait();
    QVERIFY(b.ok);
    QCOMPARE(refusal,
             QStringLiteral("Le devis en question a déja fait l'objet d'une conversion en commade."));
    // The single order is B's, number 88 in the link below. Whatever A had begun must have been
    // undone.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BCC")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT BCC FROM DC WHERE DEVIS=?"), {quote}).toInt(), 88);
}

void TestOrdersQuotesData::otherRefusalsAreTriedAFewTimes_data()
{
    QTest::addColumn<int>("refusals"); // how many conversions the server refuses in a row
    QTest::addColumn<bool>("converted");
    QTest::newRow("refused once, then converted") << 1 << true;
    QTest::newRow("refused every time") << 99 << false;
}

// A refusal that is neither the quote converted meanwhile nor a forced number taken is tried
// again, a bounded number of times; then the server's refusal is shown and nothing is left.
void TestOrdersQuotesData::otherRefusalsAreTriedAFewTimes()
{
    QFETCH(int, refusals);
    QFETCH(bool, converted);
    OrdersFixture f;
    QVERIFY(f.ok);
    TDM_DEVIS q;
    QVERIFY(WithLines(q, {21}));
    // A Firebird sequence is not rolled back with the transaction, so it keeps counting across
    // refused attempts, which an ordinary table could not do.
    QVERIFY(f.folder.exec(QStringLiteral("CREATE SEQUENCE G_TEST_REFUSALS")));
    QVERIFY(f.folder.exec(QStringLiteral("CREATE EXCEPTION E_TEST_BUSY 'Serveur occupé'")));
    // Each insertion of an order draws the next value. With 1 refusal, the first attempt draws 1
    // and is refused, the second draws 2 and passes. With 99, every attempt is refused until
    // ConvertQuote() gives up.
    QVERIFY(
        f.folder.exec(QStringLiteral("CREATE TRIGGER T_TEST_BUSY FOR BCC BEFORE INSERT AS BEGIN "
                                     "IF (GEN_ID(G_TEST_REFUSALS, 1) <= %1) THEN EXCEPTION E_TEST_BUSY; END")
                          .arg(refusals)));
    QString refusal;
    try {
        ConvertQuote(q.Devis, TQuoteConversion{});
    } catch (const Exception &e) {
        refusal = e.Message;
    }
    QCOMPARE(refusal.isEmpty(), converted);
    // Only part of the message is compared, as the server's own text may surround the exception's.
    if (!converted)
        QVERIFY2(refusal.contains(QStringLiteral("Serveur occupé")), qPrintable(refusal));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BCC")).toInt(), converted ? 1 : 0);
    // The frame must agree with the database: after the last refusal the quote still counts as not
    // converted. The sequence read below with a step of 0 gives the number of attempts without
    // adding one.
    QCOMPARE(q.IsConverted(), converted);
    // Three attempts at most.
    QCOMPARE(f.value(QStringLiteral("SELECT GEN_ID(G_TEST_REFUSALS, 0) FROM RDB$DATABASE")).toInt(),
             converted ? 2 : 3);
}

// Supplies main() for the test program. The class is declared in a source file, so the code that
// moc generates for Q_OBJECT has to be included after it.
QTEST_MAIN(TestOrdersQuotesData)
#include "tst_orders_quotes_data.moc"
