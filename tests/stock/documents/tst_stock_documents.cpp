// Stock issue notes through their data frame, on a signed-in folder copy: numbering per
// fiscal year, the edit lock, the line entry with its duplicate and lot dialogs, the
// deletion of a whole note asked once, and the lists with their search and values.

#include "components/qoDataSet.h"
#include "core/session/OptionNames.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "stock/documents/StockDocumentData.h"
#include "tests/stock/StockFixture.h"

// Exercises stock documents through their data frames on a Firebird folder copy, checking both
// what a frame returns and what the tables then hold. open() builds the fixture, adds products 30
// and 31 and opens an issue note frame. Line tests put the line set on the placeholder row, fill a
// StockLineEntry and hand it to EnterLine; when it asks a question, they call it again with the
// answer added. Write-off and transfer tests create their own frame on the same fixture. Frames
// must go before the fixture, and global switches have to be put back before the next test.
class TestStockDocuments : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void numberingPerYear();
    void lock_data();
    void lock();
    void ownerAndPrinting_data();
    void ownerAndPrinting();
    void lineEntry_data();
    void lineEntry();
    void lotCapsTheQuantity_data();
    void lotCapsTheQuantity();
    void deletionAnsweredNonKeepsEverything();
    void deletionRemovesHeaderAndLines();
    void writeOffProposesTheStock_data();
    void writeOffProposesTheStock();
    void writeOffLinesNumberedInOrder();
    void signatoriesFollowTheLock();
    void writeOffDeletedWithItsSignatories();
    void listSearch_data();
    void listSearch();
    void listValues_data();
    void listValues();

private:
    std::unique_ptr<StockFixture> f;
    // Declared after f, so it would also be destroyed before it without cleanup(). It is an issue
    // note frame whatever kind a test is about; tests of other kinds make their own beside it.
    std::unique_ptr<TData_BS> d;
    void open(int user = 1, const QStringList &setup = {});
    int newNoteWithLine(double qte);
};

namespace
{
// The issue notes, write-offs and transfers out share one frame, told apart by their table.
std::unique_ptr<TStockDocumentData> documentOfKind(const QString &Kind)
{
    if (Kind == QLatin1String("BS"))
        return std::make_unique<TData_BS>();
    if (Kind == QLatin1String("PV"))
        return std::make_unique<TData_PV>();
    // Any kind other than BS and PV ends up as a transfer out, so data rows must spell the kind
    // exactly.
    return std::make_unique<TData_CF>();
}
} // namespace

// Statements in setup stand ahead of the two product inserts and belong to the fixture, so they
// are given before any frame exists; that is how a user's BLOCAGE is set before the frame opens.
// Product 30 is the plain one, while 31 has LOT set, which makes EnterLine ask for a lot.
void TestStockDocuments::open(int user, const QStringList &setup)
{
    QStringList s = setup;
    s << QStringLiteral(
             "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LIV) VALUES (30, 'SUC', 'Sucre', 1, 2, 12)")
      << QStringLiteral(
             "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LOT) VALUES (31, 'FAR', 'Farine', 1, 4, 1)");
    f = std::make_unique<StockFixture>(user, s);
    QVERIFY(f->sign.folder.isValid());
    d = std::make_unique<TData_BS>();
    // The list covers the fiscal year only; tests whose documents may fall outside it open the
    // list again with wider dates.
    d->OpenList(FiscalYearStart(), FiscalYearEnd());
}

void TestStockDocuments::cleanup()
{
    d.reset();
    f.reset();
    // This switch is global and outlives the fixture. Left on by lineEntry or listValues, it would
    // silence the duplicate question for the rows that expect it.
    SkipDuplicateLineDialog = false;
}

// Leaves a note with one line of product 30 and returns its CODE, so that callers can query the
// tables directly. Each call starts a new document, and d must have been opened by open().
int TestStockDocuments::newNoteWithLine(double qte)
{
    d->NewDocument();
    // A new line is entered from the placeholder row, found under document 0 with the placeholder
    // product; on a stored line EnterLine would work on that line instead.
    d->Lines->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder});
    StockLineEntry e;
    e.Produit = 30;
    e.Quantity = qte;
    d->EnterLine(e);
    return d->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
}

void TestStockDocuments::numberingPerYear()
{
    open();
    // MaxBS gives the number the next note will take, not the highest one stored: 1 while this
    // year's series is empty, 2 once note 1 is written.
    QCOMPARE(d->MaxBS(), 1);
    // A note of another year does not count in this year's series.
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE) VALUES (5, 40, %1, CURRENT_DATE)")
            .arg(CurrentYear - 1)));
    // Number 40 is dated today but carries last year's PREFIXE, so the series has to be chosen by
    // PREFIXE; taken over all notes, the answer would be 41.
    QCOMPARE(d->MaxBS(), 1);
    newNoteWithLine(2);
    QCOMPARE(d->Header->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
    QCOMPARE(d->MaxBS(), 2);
}

// Reason 0 lets the edit through and 2 refuses it for age. With a delay of 3, a note 3 days old is
// still open and one 4 days old is locked. NULL and negative delays never lock, while 0 locks a
// note stored on the lock date itself, which a plain "older than the delay" test would let pass.
// User 1 is exempt even with delay 0.
void TestStockDocuments::lock_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("delay"); // the user's BLOCAGE
    QTest::addColumn<int>("storedAge"); // days before the lock date the note is stored at
    QTest::addColumn<int>("reason");
    QTest::newRow("administrator, delay 0") << 1 << "0" << 10 << 0;
    QTest::newRow("no delay") << 2 << "NULL" << 100 << 0;
    QTest::newRow("negative delay") << 2 << "-1" << 100 << 0;
    QTest::newRow("delay 0 on a stored note") << 2 << "0" << 0 << 2;
    QTest::newRow("delay 3, 3 days old") << 2 << "3" << 3 << 0;
    QTest::newRow("delay 3, 4 days old") << 2 << "3" << 4 << 2;
}

// Checks the lock twice: as the reason CanBS returns and as what EnterLine does with it. The note
// belongs to the signed-in user, so ownership cannot be the cause of a refusal.
void TestStockDocuments::lock()
{
    QFETCH(int, user);
    QFETCH(QString, delay);
    QFETCH(int, storedAge);
    QFETCH(int, reason);
    open(user, {QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=%1 WHERE CODE=%2").arg(delay).arg(user)});
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, UID) VALUES (7, 1, %1, '%2', %3)")
            .arg(CurrentYear)
            .arg(LockDate().addDays(-storedAge).toString(Qt::ISODate))
            .arg(user)));
    // A note 100 days old may lie before the fiscal year opened by open(), and Locate would then
    // miss it; a year on either side of the lock date covers every row.
    d->OpenList(LockDate().addYears(-1), LockDate().addYears(1));
    QVERIFY(d->Header->Locate(QStringLiteral("CODE"), 7));
    QCOMPARE(d->CanBS(), reason);
    d->Lines->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder});
    StockLineEntry e;
    e.Produit = 30;
    e.Quantity = 1;
    if (reason == 0) {
        QCOMPARE(d->EnterLine(e).What, TLineOutcome::Written);
        QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSBS WHERE BS=7"), 1);
    } else {
        try {
            d->EnterLine(e);
            QFAIL("a locked note took a line");
        } catch (const Exception &x) {
            QCOMPARE(QString::fromUtf8(x.what()), TDataFrame::EditLockMessage(reason));
        }
        QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSBS WHERE BS=7"), 0);
        // The refusal must also leave the line set out of edit mode, with no half-entered row
        // waiting to be posted.
        QCOMPARE(d->Lines->State(), dsBrowse);
    }
}

// Reason 1 means the document is another user's. Printing lifts that refusal for a transfer but
// not for an issue note, and user 1 is not held to it.
void TestStockDocuments::ownerAndPrinting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("printing");
    QTest::addColumn<int>("reason");
    QTest::newRow("issue note of another user") << "BS" << 2 << false << 1;
    QTest::newRow("issue note of another user, printing") << "BS" << 2 << true << 1;
    QTest::newRow("transfer of another user") << "CF" << 2 << false << 1;
    QTest::newRow("transfer of another user, printing") << "CF" << 2 << true << 0;
    QTest::newRow("administrator") << "BS" << 1 << false << 0;
}

void TestStockDocuments::ownerAndPrinting()
{
    QFETCH(QString, kind);
    QFETCH(int, user);
    QFETCH(bool, printing);
    QFETCH(int, reason);
    open(user);
    // Only the maker may change his documents; the note below is user 3's.
    OptTypeGest[Gest::CreatorOnlyEdits] = true;
    // The maker is stored in UID for issue notes and in COMMERCIAL for transfers; the wrong column
    // would leave the document without the owner this test relies on.
    const QString owner = kind == QLatin1String("BS") ? QStringLiteral("UID") : QStringLiteral("COMMERCIAL");
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO %1 (CODE, NUMERO, PREFIXE, OPDATE, %2) VALUES (7, 1, %3, '%4', 3)")
            .arg(kind, owner)
            .arg(CurrentYear)
            .arg(LockDate().toString(Qt::ISODate))));
    std::unique_ptr<TStockDocumentData> doc;
    if (kind == QLatin1String("BS"))
        doc = std::make_unique<TData_BS>();
    else
        doc = std::make_unique<TData_CF>();
    doc->OpenList(LockDate().addYears(-1), LockDate().addYears(1));
    QVERIFY(doc->Header->Locate(QStringLiteral("CODE"), 7));
    PrintingFlag = printing;
    // The result is kept and both globals are put back before comparing, because a failed QCOMPARE
    // returns at once and cleanup() resets neither of them.
    const int got = doc->CanEdit();
    PrintingFlag = false;
    OptTypeGest[Gest::CreatorOnlyEdits] = false;
    QCOMPARE(got, reason);
}

// Each row starts from a line of 5, and the stock, with nothing received, is minus what was
// issued. Typing 2 gives 7 when added, 2 when replacing, and lines of 2 and 5 (stock -7) when the
// question is switched off. A cancel, a zero or a negative quantity leaves 5.
void TestStockDocuments::lineEntry_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<int>("answer"); // the duplicate-line choice: 1 add, 4 replace, 2 cancel
    QTest::addColumn<double>("typed");
    QTest::addColumn<QString>("lines"); // the note's quantities afterwards
    QTest::addColumn<double>("stock");
    QTest::newRow("add to the quantities") << true << 1 << 2.0 << "7" << -7.0;
    QTest::newRow("replace") << true << 4 << 2.0 << "2" << -2.0;
    QTest::newRow("cancel") << true << 2 << 2.0 << "5" << -5.0;
    QTest::newRow("option off: a second line") << false << 0 << 2.0 << "2,5" << -7.0;
    QTest::newRow("quantity 0 refused") << true << 1 << 0.0 << "5" << -5.0;
    QTest::newRow("negative refused") << true << 1 << -3.0 << "5" << -5.0;
}

void TestStockDocuments::lineEntry()
{
    QFETCH(bool, dialog);
    QFETCH(int, answer);
    QFETCH(double, typed);
    QFETCH(QString, lines);
    QFETCH(double, stock);
    open();
    const int code = newNoteWithLine(5);
    // Set after the first line is in and undone by cleanup(). With it on, EnterLine writes a
    // second line of the same product without asking.
    SkipDuplicateLineDialog = !dialog;
    d->Lines->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder});
    StockLineEntry e;
    e.Produit = 30;
    e.Quantity = typed;
    TLineOutcome o = d->EnterLine(e);
    const bool asked = o.What == TLineOutcome::Ask;
    // The quantity is checked before the duplicate: 0 and -3 are refused even though product 30 is
    // already on the note, and no question comes up.
    QCOMPARE(asked, dialog && typed > 0);
    if (typed <= 0) {
        QCOMPARE(o.What, TLineOutcome::Refused);
        QCOMPARE(o.Focus, TLineField::Quantity);
    }
    // Asking writes nothing. The caller puts the choice into the same entry and calls EnterLine
    // again; for a cancel there is simply no second call, and the note keeps its 5.
    if (asked) {
        QCOMPARE(o.Asked, TLineOutcome::Duplicate);
        // Asked from the new-product row, the line is confirmed again from it.
        QVERIFY(d->IsPlaceholder());
        if (answer != 2) {
            e.Answers.Duplicate = answer;
            QCOMPARE(d->EnterLine(e).What, TLineOutcome::Written);
        }
    }
    // Quantities are read from the table rather than the line set, so this sees what was really
    // stored. Sorting by QTE fixes the order, giving "2,5" for two lines.
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.exec(QStringLiteral("SELECT QTE FROM DETAILSBS WHERE BS=%1 ORDER BY QTE").arg(code));
    QStringList got;
    while (q.next())
        got << QString::number(q.value(0).toDouble());
    QCOMPARE(got.join(QLatin1Char(',')), lines);
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=30").toDouble(), stock);

    // The same quantity again on the stored line writes nothing.
    QVERIFY(d->Lines->Locate(QStringLiteral("QTE"), got.last().toDouble()));
    // The last quantity read is the largest, and Locate has just moved to its line. Being on a
    // stored line, the entry is compared with that line, so it brings up no duplicate question,
    // even with the dialog on.
    e.Quantity = got.last().toDouble();
    QCOMPARE(d->EnterLine(e).What, TLineOutcome::Unchanged);
}

// The typed quantity is 3 in every row. A lot of 2 caps it at 2, a lot of 8 leaves it at 3, and
// taking the whole lot of 9 stores 9, ignoring what was typed. Without a choice no line is stored.
void TestStockDocuments::lotCapsTheQuantity_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("allLot");
    QTest::addColumn<double>("lotQty");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("qte");
    QTest::newRow("capped at the lot") << true << false << 2.0 << 1 << 2.0;
    QTest::newRow("whole lot") << true << true << 9.0 << 1 << 9.0;
    QTest::newRow("lot holds more") << true << false << 8.0 << 1 << 3.0;
    QTest::newRow("cancelled") << false << false << 0.0 << 0 << 0.0;
}

// Follows the same two calls as the duplicate question: the first EnterLine returns a lot request,
// the second carries the chosen lot and writes the line.
void TestStockDocuments::lotCapsTheQuantity()
{
    QFETCH(bool, chosen);
    QFETCH(bool, allLot);
    QFETCH(double, lotQty);
    QFETCH(int, lines);
    QFETCH(double, qte);
    open();
    d->NewDocument();
    d->Lines->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder});
    StockLineEntry e;
    e.Produit = 31;
    e.Quantity = 3;
    // The depot is returned in the request as iTiers, which is checked below along with the
    // product.
    e.Depot = 4;
    const TLineOutcome asked = d->EnterLine(e);
    QCOMPARE(asked.What, TLineOutcome::Ask);
    QCOMPARE(asked.Asked, TLineOutcome::StockLot);
    QCOMPARE(asked.LotRequest.iProduit, 31);
    QCOMPARE(asked.LotRequest.iTiers, 4);
    // The operator's choice (none: the line is dropped, nothing written).
    if (chosen) {
        // Lot 77 with the quantity it holds and the whole-lot flag. The stored line is later
        // looked up by LOT=77, so a line written without its lot would fail too.
        e.Answers.Lot = LotStockChoice{77, lotQty, allLot};
        QCOMPARE(d->EnterLine(e).What, TLineOutcome::Written);
    }
    const int code = d->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE BS=%1").arg(code)), lines);
    if (lines)
        QCOMPARE(
            f->value(QStringLiteral("SELECT QTE FROM DETAILSBS WHERE BS=%1 AND LOT=77").arg(code)).toDouble(),
            qte);
}

// Stands for the answer "Non": PrepareDelete is called and DeleteDocument is not. PrepareDelete
// must therefore change nothing by itself, as the counts of header and line show.
void TestStockDocuments::deletionAnsweredNonKeepsEverything()
{
    open();
    const int code = newNoteWithLine(5);
    // The frame asks nothing: its window puts the kind's question and deletes on "Oui".
    QCOMPARE(d->PrepareDelete(), TDeletion::Ask);
    QVERIFY(f->questions.isEmpty());
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM BS WHERE CODE=%1").arg(code)), 1);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE BS=%1").arg(code)), 1);
}

void TestStockDocuments::deletionRemovesHeaderAndLines()
{
    open();
    const int code = newNoteWithLine(5);
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=30").toDouble(), -5.0);
    // PrepareDelete comes first and must answer Ask; DeleteDocument then carries out the deletion
    // without a further question.
    QCOMPARE(d->PrepareDelete(), TDeletion::Ask);
    d->DeleteDocument();
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM BS WHERE CODE=%1").arg(code)), 0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE BS=%1").arg(code)), 0);
    // Deleting the line gives its 5 back, from -5 to 0; removing the rows without undoing the
    // issue would leave -5.
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=30").toDouble(), 0.0);
    // The permanent placeholder rows stay.
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSBS WHERE PRODUIT=2147483647"), 2);
}

// On a write-off a quantity of 0 is not refused, as it is on an issue note, but replaced by the
// stock: 12, or 12 / 6 = 2 when multipliers are in use. A typed 5 is kept.
void TestStockDocuments::writeOffProposesTheStock_data()
{
    QTest::addColumn<bool>("multipliers");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("no quantity: the stock") << false << 0.0 << 12.0;
    QTest::newRow("no quantity, packages of 6") << true << 0.0 << 2.0;
    QTest::newRow("typed quantity kept") << false << 5.0 << 5.0;
}

void TestStockDocuments::writeOffProposesTheStock()
{
    QFETCH(bool, multipliers);
    QFETCH(double, typed);
    QFETCH(double, stored);
    open();
    // Sets LIV to 6 in place of the 12 inserted by open(), and does so before pv exists, so that
    // the products it reads already have the new stock and package size.
    QVERIFY(f->exec("UPDATE PRODUITS SET STOCK=12, LIV=6 WHERE CODE=30"));
    TData_PV pv;
    pv.OpenList(FiscalYearStart(), FiscalYearEnd());
    pv.NewDocument();
    QVERIFY(pv.Lines->Locate(QStringLiteral("PV;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder}));
    StockLineEntry e;
    e.Produit = 30;
    e.Quantity = typed;
    e.Destination = TStockDocumentData::Placeholder;
    e.UseMultipliers = multipliers;
    QCOMPARE(pv.EnterLine(e).What, TLineOutcome::Written);
    const int code = pv.Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(f->value(QStringLiteral("SELECT QTE FROM DETAILSPV WHERE PV=%1").arg(code)).toDouble(), stored);
}

// Enters two products on one write-off and expects LINE and ITEM to be numbered 1 and 2 in the
// order of entry, though the test sets neither.
void TestStockDocuments::writeOffLinesNumberedInOrder()
{
    open();
    TData_PV pv;
    pv.OpenList(FiscalYearStart(), FiscalYearEnd());
    pv.NewDocument();
    for (int produit : {30, 32}) {
        // Product 32 is not among those open() adds. The insert runs on both passes, and NOT
        // EXISTS makes the second one do nothing; RDB$DATABASE is Firebird's one-row table, used
        // here to select constants.
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) SELECT 32, 'SEL', 'Sel', 1 "
                           "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PRODUITS WHERE CODE=32)")));
        // The frame read its products before 32 was inserted, so the set is closed and opened
        // again to take the new row in.
        pv.Produits->Close();
        pv.Produits->Open();
        QVERIFY(
            pv.Lines->Locate(QStringLiteral("PV;PRODUIT"), QVariantList{0, TStockDocumentData::Placeholder}));
        StockLineEntry e;
        e.Produit = produit;
        e.Quantity = 1;
        QCOMPARE(pv.EnterLine(e).What, TLineOutcome::Written);
    }
    const int code = pv.Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.exec(QStringLiteral("SELECT PRODUIT, LINE, ITEM FROM DETAILSPV WHERE PV=%1 ORDER BY LINE").arg(code));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1:%2/%3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toInt());
    // Each part reads product:LINE/ITEM, so "32:2/2" is the second line entered.
    QCOMPARE(got.join(QLatin1Char(' ')), QStringLiteral("30:1/1 32:2/2"));
}

// The edit lock of the report also guards its signatories. User 2 owns report 9, dated on the lock
// date, and his delay of 0 locks it, as in the "delay 0 on a stored note" row of lock_data().
void TestStockDocuments::signatoriesFollowTheLock()
{
    // A user with a delay of 0 may not add a signatory to a stored report.
    open(2, {QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=0 WHERE CODE=2")});
    QVERIFY(
        f->exec(QStringLiteral(
                    "INSERT INTO PV (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL) VALUES (9, 1, %1, '%2', 2)")
                    .arg(CurrentYear)
                    .arg(LockDate().toString(Qt::ISODate))));
    TData_PV pv;
    pv.OpenList(LockDate().addYears(-1), LockDate().addYears(1));
    QVERIFY(pv.Header->Locate(QStringLiteral("CODE"), 9));
    // The header is put on report 9 before its details are opened, so the signatory appended next
    // belongs to that report.
    pv.OpenDetails();
    pv.Signataires->Append();
    pv.Signataires->FieldByName(QStringLiteral("SIGNATAIRE"))->setAsString(QStringLiteral("Mme Benali"));
    QVERIFY_THROWS_EXCEPTION(Exception, pv.Signataires->Post());
    // The refused Post must also drop the appended row. Were the set still inserting, the same row
    // would be waiting to be posted again.
    QCOMPARE(pv.Signataires->State(), dsBrowse);
    QCOMPARE(f->count("SELECT COUNT(*) FROM SIGNATAIRES WHERE PV=9"), 0);
}

void TestStockDocuments::writeOffDeletedWithItsSignatories()
{
    open();
    TData_PV pv;
    pv.OpenList(FiscalYearStart(), FiscalYearEnd());
    pv.NewDocument();
    // No line is entered in this test, so the header is posted explicitly; the signatories need a
    // stored report to refer to.
    pv.PostHeader();
    const int code = pv.Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    for (const char *name : {"M. Haddad", "Mme Benali"}) {
        pv.Signataires->Append();
        pv.Signataires->FieldByName(QStringLiteral("SIGNATAIRE"))->setAsString(QString::fromLatin1(name));
        pv.Signataires->Post();
    }
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM SIGNATAIRES WHERE PV=%1").arg(code)), 2);
    // The loop sets only the name. A highest LINE of 2 shows that the frame numbers the
    // signatories itself.
    QCOMPARE(f->value(QStringLiteral("SELECT MAX(LINE) FROM SIGNATAIRES WHERE PV=%1").arg(code)).toInt(), 2);
    QCOMPARE(pv.PrepareDelete(), TDeletion::Ask);
    // The question's wording belongs to the kind; the frame only supplies it, and DeleteDocument
    // below runs without it being put to anyone.
    QCOMPARE(pv.Kind().DeleteQuestion, QStringLiteral("Êtes vous sûr de vouloir supprimer ce PV ?"));
    pv.DeleteDocument();
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM PV WHERE CODE=%1").arg(code)), 0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM SIGNATAIRES WHERE PV=%1").arg(code)), 0);
}

QTEST_MAIN(TestStockDocuments)
void TestStockDocuments::listSearch_data()
{
    QTest::addColumn<QString>("kind");      // BS, PV or CF
    QTest::addColumn<int>("user");          // 2: limited to the structures of region 5
    QTest::addColumn<QString>("criterion"); // set on the search record, empty for none
    QTest::addColumn<QVariant>("value");    // for DEBUT: days after the fiscal year's start
    QTest::addColumn<QList<int>>("listed"); // the documents' codes, in number order
    // Three documents of each kind: 101 (structure or unit 8001, product 30), 102 (8002,
    // product 31), 103 (none, the year's first day, product 30).
    QTest::newRow("issue notes, all") << "BS" << 1 << "" << QVariant() << QList<int>{101, 102, 103};
    QTest::newRow("issue notes of a structure")
        << "BS" << 1 << "STRUCTURE" << QVariant(8001) << QList<int>{101};
    QTest::newRow("issue notes holding a product")
        << "BS" << 1 << "PRODUIT" << QVariant(31) << QList<int>{102};
    QTest::newRow("a product no note holds") << "BS" << 1 << "PRODUIT" << QVariant(-1) << QList<int>{};
    // The value 1 becomes the fiscal year's start plus one day. Document 103 lies on the first day
    // and drops out; 101 and 102, five days in, stay.
    QTest::newRow("issue notes from the second day")
        << "BS" << 1 << "DEBUT" << QVariant(1) << QList<int>{101, 102};
    // Structure 8002 is in region 6, so 102 is hidden from a user of region 5. A note without a
    // structure, such as 103, stays visible.
    QTest::newRow("a user limited to his region") << "BS" << 2 << "" << QVariant() << QList<int>{101, 103};
    QTest::newRow("write-offs holding a product")
        << "PV" << 1 << "PRODUIT" << QVariant(30) << QList<int>{101, 103};
    QTest::newRow("transfers to a unit") << "CF" << 1 << "UNIT" << QVariant(8002) << QList<int>{102};
    // The region limit does not reach transfers: 102 goes to unit 8002 and is still listed for
    // user 2.
    QTest::newRow("transfers out, limited user")
        << "CF" << 2 << "" << QVariant() << QList<int>{101, 102, 103};
}

void TestStockDocuments::listSearch()
{
    QFETCH(QString, kind);
    QFETCH(int, user);
    QFETCH(QString, criterion);
    QFETCH(QVariant, value);
    QFETCH(QList<int>, listed);
    // The other party sits in a different column for each kind: TIERS, UNIT or ORIGINE. The
    // inserts below are otherwise shared.
    const QString counterpart = kind == QLatin1String("BS")   ? QStringLiteral("TIERS")
                                : kind == QLatin1String("CF") ? QStringLiteral("UNIT")
                                                              : QStringLiteral("ORIGINE");
    const QString owner = kind == QLatin1String("BS") ? QStringLiteral("UID") : QStringLiteral("COMMERCIAL");
    // Puts user 2 in region 5 and creates one structure inside it and one in region 6, so the
    // limit has something to keep and something to hide.
    QStringList setup = {QStringLiteral("UPDATE COMMERCIAUX SET CX=0 WHERE CODE=2"),
                         QStringLiteral("INSERT INTO RX (REGION, UID, NATURE) VALUES (5, 2, 1)"),
                         QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, REGION) "
                                        "VALUES (8001, 'S1', 'Atelier nord', "
                                        "8, 5)"),
                         QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, REGION) "
                                        "VALUES (8002, 'S2', 'Atelier sud', "
                                        "8, 6)")};
    open(user, setup);
    const QDate first = FiscalYearStart();
    // The party is held as text because it goes into the SQL unquoted: "8001" becomes a number and
    // "NULL" a real null.
    const QList<std::tuple<int, QString, int>> docs = {{101, QStringLiteral("8001"), 30},
                                                       {102, QStringLiteral("8002"), 31},
                                                       {103, QStringLiteral("NULL"), 30}};
    for (const auto &[code, who, product] : docs) {
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO %1 (CODE, NUMERO, PREFIXE, OPDATE, %2, %3) VALUES (%4, %4, %5, "
                           "'%6', %7, 1)")
                .arg(kind, counterpart, owner)
                .arg(code)
                .arg(CurrentYear)
                .arg(first.addDays(code == 103 ? 0 : 5).toString(Qt::ISODate), who)));
        // The kind is both the suffix of the line table and the name of its column pointing to the
        // document, as in DETAILSBS and BS, hence %1 twice.
        QVERIFY(f->exec(
            QStringLiteral("INSERT INTO DETAILS%1 (%1, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (%2, 1, 1, "
                           "%3, 0, 1, 1)")
                .arg(kind)
                .arg(code)
                .arg(product)));
    }
    std::unique_ptr<TStockDocumentData> doc = documentOfKind(kind);
    // With a criterion, SetCriterion is the first call on this new frame, so it has to load the
    // list by itself, without OpenList.
    if (criterion.isEmpty())
        doc->OpenList(FiscalYearStart(), FiscalYearEnd());
    else if (criterion == QLatin1String("DEBUT"))
        doc->SetCriterion(criterion, QDateTime(FiscalYearStart().addDays(value.toInt()), QTime(0, 0)));
    else
        doc->SetCriterion(criterion, value);
    // By number, the list standing on the newest, the last.
    if (!listed.isEmpty())
        QCOMPARE(doc->Header->FieldByName(QStringLiteral("CODE"))->AsInteger(), listed.last());
    QList<int> got;
    // The list opens on its last row, so it has to be rewound before the codes are collected.
    for (doc->Header->First(); !doc->Header->Eof(); doc->Header->Next())
        got << doc->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(got, listed);
}

#include "tst_stock_documents.moc"

void TestStockDocuments::listValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("issue notes") << "BS";
    QTest::newRow("write-offs") << "PV";
    QTest::newRow("transfers out") << "CF";
}

// Each listed document is valued at the average costs of its own day, whatever the rows read
// with it: more documents than are valued at once, on two days between which the cost of a
// product changed, with a comment line and a document without lines. A line entered changes
// the value of its document.
void TestStockDocuments::listValues()
{
    QFETCH(QString, kind);
    open();
    const QDate first = FiscalYearStart();
    // Odd documents fall three days into the year and even ones eight, on either side of the cost
    // change on day six.
    const auto day = [first](int Doc) { return first.addDays(Doc % 2 ? 3 : 8); };
    // Product 30 comes in at 2.5 on the year's first day and at 10 on its sixth; product 31 at 4.
    const QString day0 = first.toString(Qt::ISODate), day6 = first.addDays(6).toString(Qt::ISODate);
    // UPDATE OR INSERT replaces a row that may already exist for the same product, lot and day.
    // The later average follows from both receipts: (250 + 500) / (100 + 50) = 5.
    for (const QString &entry : {QStringLiteral("30, 0, '%1', 100, 250, 100, 2.5").arg(day0),
                                 QStringLiteral("31, 0, '%1', 100, 400, 100, 4").arg(day0),
                                 QStringLiteral("30, 0, '%1', 50, 500, 150, 5").arg(day6)})
        QVERIFY(f->exec(QStringLiteral("UPDATE OR INSERT INTO INPUTOUTPUT (PRODUIT, LOT, OPDATE, ENTREES, "
                                       "VALENTREES, STOCK, CMUP) VALUES (%1) MATCHING (PRODUIT, LOT, OPDATE)")
                            .arg(entry)));
    const QString owner = kind == QLatin1String("BS") ? QStringLiteral("UID") : QStringLiteral("COMMERCIAL");
    const QString comment = kind == QLatin1String("BS")   ? QStringLiteral("INFOSBS")
                            : kind == QLatin1String("CF") ? QStringLiteral("INFOSCF")
                                                          : QStringLiteral("TEXTE");
    const auto line = [&](int Code, int Line, int Product, double Qte, double Mx) {
        return f->exec(QStringLiteral("INSERT INTO DETAILS%1 (%1, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES "
                                      "(%2, %3, %3, %4, 0, %5, %6)")
                           .arg(kind)
                           .arg(Code)
                           .arg(Line)
                           .arg(Product)
                           .arg(Qte)
                           .arg(Mx));
    };
    // The number matters: it must stay above what the frame values in one go, or the step from one
    // batch to the next is no longer tested.
    constexpr int Documents = 55;
    for (int i = 1; i <= Documents; ++i) {
        QVERIFY(
            f->exec(QStringLiteral("INSERT INTO %1 (CODE, NUMERO, PREFIXE, OPDATE, %2) VALUES (%3, %3, %4, "
                                   "'%5', 1)")
                        .arg(kind, owner)
                        .arg(i)
                        .arg(CurrentYear)
                        .arg(day(i).toString(Qt::ISODate))));
        if (i == Documents)
            continue; // no lines
        // Document i issues i units of product 30 with MX 2, and every third one adds a single
        // unit of product 31. Since values differ between documents of one day, a total set on the
        // wrong row shows up.
        QVERIFY(line(i, 1, 30, i, 2));
        if (i % 3 == 0)
            QVERIFY(line(i, 2, 31, 1, 1));
    }
    // A text line on document 1 with product 0 and no quantity. It must add nothing, so the
    // document is still worth 1 * 2 times the cost of product 30.
    QVERIFY(f->exec(QStringLiteral("INSERT INTO DETAILS%1 (%1, LINE, ITEM, PRODUIT, %2) VALUES (1, 9, 9, 0, "
                                   "'Livré le matin')")
                        .arg(kind, comment)));
    // Costs are read back from the table for the document's own day. The test wrote rows for days
    // 0 and 6 only, while the documents lie on days 3 and 8. A day without a row gives 0.
    const auto cmup = [this](int Product, const QDate &Day) {
        return f
            ->value(QStringLiteral("SELECT CMUP FROM INPUTOUTPUT WHERE PRODUIT=%1 AND LOT=0 AND OPDATE='%2'")
                        .arg(Product)
                        .arg(Day.toString(Qt::ISODate)))
            .toDouble();
    };
    // Without a difference between the two days, valuing all documents at one cost would pass
    // unnoticed.
    QVERIFY(cmup(30, day(1)) != cmup(30, day(2)));
    // Document 6, for example, lies on day 8 and is worth 6 * 2 times the cost of product 30 that
    // day, plus one unit of product 31. The last document has no lines and is worth 0.
    const auto expected = [&](int Doc) {
        if (Doc == Documents)
            return 0.0;
        return Doc * 2 * cmup(30, day(Doc)) + (Doc % 3 == 0 ? cmup(31, day(Doc)) : 0.0);
    };

    std::unique_ptr<TStockDocumentData> doc = documentOfKind(kind);
    doc->OpenList(FiscalYearStart(), FiscalYearEnd());
    TDataSet *h = doc->Header;
    int listed = 0;
    for (h->First(); !h->Eof(); h->Next(), ++listed) {
        const int code = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
        // qFuzzyCompare is relative and does not work against zero, which is the value of the last
        // document; adding 1.0 to both sides avoids that.
        QVERIFY2(
            qFuzzyCompare(1.0 + h->FieldByName(QStringLiteral("TotalHT"))->AsFloat(), 1.0 + expected(code)),
            qPrintable(QString::number(code)));
    }
    // Guards the loop above, which would pass without checking anything on an empty list.
    QCOMPARE(listed, Documents);

    // Three of product 30 on the newest document, which had no line, valued again when its row is.
    h->Last();
    const int newest = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(newest, Documents);
    SkipDuplicateLineDialog = true;
    doc->Lines->Locate(QStringLiteral("%1;PRODUIT").arg(kind),
                       QVariantList{0, TStockDocumentData::Placeholder});
    StockLineEntry e;
    e.Produit = 30;
    e.Quantity = 3;
    QCOMPARE(doc->EnterLine(e).What, TLineOutcome::Written);
    // The header row was read before the line was written; Resync reads it again, so TotalHT is
    // worked out with the new line.
    h->Resync();
    // The document was worth 0, so the total is now three units at the cost of its own day, the
    // third after the year's start as 55 is odd. The value is no longer zero, so no 1.0 is added
    // here.
    QVERIFY(qFuzzyCompare(h->FieldByName(QStringLiteral("TotalHT"))->AsFloat(),
                          expected(newest) + 3 * cmup(30, day(newest))));
}
