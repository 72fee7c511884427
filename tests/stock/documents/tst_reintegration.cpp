// Reintegration notes: goods a structure's issue notes took out come back, counted against
// the issue lines' open quantities, with the stock read back; lines typed with a cost; the
// database's own guard of the counter. (The window's picker and its lines by keys through the
// main window: operator.tst_stock_notes_windows and operator.tst_stock_line_entry.)

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/contracts/FormRegistry.h"
#include "stock/StockModule.h"
#include "documents/lineentry/LineEntryRow.h"
#include "stock/documents/ReintegrationData.h"
#include "stock/documents/ReintegrationForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include "tests/stock/StockFixture.h"

// Drives a reintegration note through its data module and reads the outcome back with direct SQL,
// so that what the database holds is checked and not just the dataset. Before each test function
// and data row, init seeds one issue note and leaves a new note for structure 800 in hand, which
// the test then fills, refuses or deletes. Quantities are followed in units on two sides, the
// product's stock and the counter MOVEMENT of the issue line. Some tests go round the data module
// with raw SQL, to reach the rules held by the database itself.
class TestReintegration : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first init.
    void initTestCase() { registerStockModule(); }
    void init();
    void cleanup();
    void fromIssueNote_data();
    void fromIssueNote();
    void counterGuardedByDatabase();
    void typedLine_data();
    void typedLine();
    void numberingAndDeletion();
    void listedByCriteria_data();
    void listedByCriteria();
    void issueNotesOfTheStructure();

private:
    std::unique_ptr<StockFixture> f;
    // Declared after the fixture, so that it is also destroyed before the database it works on.
    std::unique_ptr<TDataReintegration> d;
    // Asks the database each time, so a test can take the value before and after a step and
    // compare the difference.
    double stock(int produit)
    {
        return f->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=%1").arg(produit)).toDouble();
    }
    // The counter of units given back on the sugar line, the first line of the seeded note: 0 when
    // nothing has come back, 12 when the whole line has.
    double issueMovement()
    {
        return f->value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBS WHERE BS=100 AND LINE=1")).toDouble();
    }
};

// Qt Test calls this before each data row too, so rows of one test can't see each other's notes,
// counters or key values.
void TestReintegration::init()
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    f = std::make_unique<StockFixture>(
        1, QStringList{
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (30, 'SUC', 'Sucre', 1, 2)"),
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (32, 'SEL', 'Sel', 1, 1)"),
               QStringLiteral(
                   "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (800, 'S1', 'Chantier', 8)"),
               QStringLiteral(
                   "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (100, 1, %1, '%2', 800)")
                   .arg(QDate::currentDate().year())
                   .arg(today),
               QStringLiteral("INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (100, 1, "
                              "1, 30, 0, 2, 6)"),
               QStringLiteral("INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (100, 2, "
                              "2, 32, 0, 2.75, 1)")});
    QVERIFY(f->sign.folder.isValid());
    d = std::make_unique<TDataReintegration>();
    // The list is opened on the fiscal year before a note is added to it.
    d->OpenList(FiscalYearStart(), FiscalYearEnd());
    // The note is begun here but not posted. Tests that need its CODE or NUMERO call PostRL
    // themselves, and listedByCriteria cancels it.
    d->NewNote();
    d->RL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(800);
}

void TestReintegration::cleanup()
{
    // The data module goes first, while the fixture it depends on still exists.
    d.reset();
    f.reset();
}

void TestReintegration::fromIssueNote_data()
{
    // With whole set, the chosen quantity is ignored: those rows pass 0 and still expect all 12
    // units back. Otherwise chosen counts packages when useMult is set and units when it is not.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("useMult");
    QTest::addColumn<double>("chosen"); // of the first issue line (12 units, 2 packages of 6)
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("written"); // QTE/MQX of the sugar line
    QTest::addColumn<double>("movement"); // units counted on the issue line
    QTest::newRow("whole note, packages") << true << true << 0.0 << ""
                                          << "2/6" << 12.0;
    QTest::newRow("whole note, units") << true << false << 0.0 << ""
                                       << "12/1" << 12.0;
    QTest::newRow("choice of 5 units") << false << false << 5.0 << ""
                                       << "5/1" << 5.0;
    // 1.5 packages of 6 make 9 units: the line keeps 1.5/6 as entered, while the counter and the
    // stock move by 9.
    QTest::newRow("choice of 1.5 packages") << false << true << 1.5 << ""
                                            << "1.5/6" << 9.0;
    QTest::newRow("13 units above the 12 left") << false << false << 13.0 << "dépasse le reliquat"
                                                << "" << 0.0;
    // 3 packages are 18 units against 12. The limit has to be compared in the same measure as the
    // choice, since 3 taken as units would pass.
    QTest::newRow("3 packages above the 2 left") << false << true << 3.0 << "dépasse le reliquat"
                                                 << "" << 0.0;
}

void TestReintegration::fromIssueNote()
{
    QFETCH(bool, whole);
    QFETCH(bool, useMult);
    QFETCH(double, chosen);
    QFETCH(QString, refusal);
    QFETCH(QString, written);
    QFETCH(double, movement);
    QList<OpenIssueLine> lines = d->OpenLines(100);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].QX, 12.0);
    QCOMPARE(lines[0].MX, 6.0);
    // Just the sugar line gets a choice; the salt line keeps what OpenLines gave it.
    lines[0].Chosen = chosen;
    const double before = stock(30);
    QString got;
    // A refusal arrives as an exception whose message is kept for the check below; the text stays
    // empty when the lines are written.
    try {
        d->Reintegrate(lines, whole, useMult);
    } catch (const Exception &e) {
        got = e.Message;
    }
    QVERIFY2(refusal.isEmpty() ? got.isEmpty() : got.contains(refusal), qPrintable(got));
    // Tells whether a sugar line exists at all. The text compared is built from the two numbers
    // instead, so that it doesn't depend on how the database prints decimals: 1.5 and 6 give
    // "1.5/6".
    const QVariant q =
        f->value(QStringLiteral("SELECT QTE || '/' || MQX FROM REINTEGRATIONS WHERE PRODUIT=30"));
    QCOMPARE(
        q.isNull()
            ? QString()
            : QString::number(f->value("SELECT QTE FROM REINTEGRATIONS WHERE PRODUIT=30").toDouble()) +
                  QLatin1Char('/') +
                  QString::number(f->value("SELECT MQX FROM REINTEGRATIONS WHERE PRODUIT=30").toDouble()),
        written);
    QCOMPARE(issueMovement(), movement);
    // The stock rises by exactly the units counted on the issue line, and by 0 after a refusal.
    QCOMPARE(stock(30) - before, movement);
    // The salt line (2.75) came back whole, its precision kept, only with the whole note.
    QCOMPARE(f->value("SELECT MOVEMENT FROM DETAILSBS WHERE BS=100 AND LINE=2").toDouble(),
             whole ? 2.75 : 0.0);
    // The picker offers only what is left.
    const QList<OpenIssueLine> left = d->OpenLines(100);
    // After 5 units the first open line shows 12 - 5 = 7, and after 1.5 packages 12 - 9 = 3. A
    // line with nothing left drops out of the list, so the whole note leaves it empty.
    if (whole)
        QVERIFY(left.isEmpty());
    else if (refusal.isEmpty())
        QCOMPARE(left[0].QX, 12.0 - movement);
}

void TestReintegration::counterGuardedByDatabase()
{
    // Posted first, because the raw inserts below need the CODE of an existing note.
    QVERIFY(d->PostRL());
    const int code = d->RL->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // Above the open quantity (X1).
    QVERIFY(!f->exec(
        QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, BL, NL, PRODUIT, LOT, QTE, MQX) "
                       "VALUES (5, %1, 100, 1, 30, 0, 13, 1)")
            .arg(code)));
    // BL and NL name the issue note and its line. 1 package of 6 is within the 12 open units, and
    // ID 5 is free again because the insert before it was refused.
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, BL, NL, PRODUIT, LOT, QTE, MQX) "
                       "VALUES (5, %1, 100, 1, 30, 0, 1, 6)")
            .arg(code)));
    // Written without the data module, the line is still counted, so the database keeps the
    // counter: 1 x 6 = 6.
    QCOMPARE(issueMovement(), 6.0);
    // The issue line that gave goods back can neither go nor change product (S1) ...
    QVERIFY(!f->exec("DELETE FROM DETAILSBS WHERE BS=100 AND LINE=1"));
    QVERIFY(!f->exec("UPDATE DETAILSBS SET PRODUIT=32 WHERE BS=100 AND LINE=1"));
    // Deleting the whole issue note would take the same line with it, so it is refused as well.
    QVERIFY(!f->exec("DELETE FROM BS WHERE CODE=100"));
    // ... and deleting the reintegration gives the quantity back to the issue line.
    QVERIFY(f->exec(QStringLiteral("DELETE FROM REINTEGRATION WHERE CODE=%1").arg(code)));
    QCOMPARE(issueMovement(), 0.0);
    // The same statement that was refused above now passes, since the counter is back to 0.
    QVERIFY(f->exec("DELETE FROM DETAILSBS WHERE BS=100 AND LINE=1"));
}

void TestReintegration::typedLine_data()
{
    QTest::addColumn<int>("client");
    QTest::addColumn<double>("qte");
    QTest::addColumn<double>("cost");
    QTest::addColumn<int>("outcome"); // TLineOutcome::Kind, -1 raised
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("focus"); // TLineField
    QTest::addColumn<double>("stock");
    // Without a structure the call raises and returns no outcome, so the text and focus expected
    // here are those of an untouched TLineOutcome.
    QTest::newRow("no structure") << 0 << 3.0 << 2.0 << -1 << QString() << 0 << 0.0;
    QTest::newRow("quantity 0") << 800 << 0.0 << 2.0 << int(TLineOutcome::Refused)
                                << QStringLiteral("Quantité invalide") << int(TLineField::Quantity) << 0.0;
    QTest::newRow("negative cost") << 800 << 3.0 << -1.0 << int(TLineOutcome::Refused)
                                   << QStringLiteral("Erreur ! Prix négatif") << int(TLineField::Price)
                                   << 0.0;
    // 2.5 differs from the product's own CMUP of 1, which shows that the typed cost is the one
    // stored.
    QTest::newRow("written") << 800 << 3.0 << 2.5 << int(TLineOutcome::Written) << QString()
                             << int(TLineField::None) << 3.0;
}

void TestReintegration::typedLine()
{
    QFETCH(int, client);
    QFETCH(double, qte);
    QFETCH(double, cost);
    QFETCH(int, outcome);
    QFETCH(QString, refusal);
    QFETCH(int, focus);
    QFETCH(double, stock);
    d->RL->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(client);
    // The row with the highest 32-bit ID is the one a typed line starts from; the counts in
    // numberingAndDeletion leave it out.
    QVERIFY(d->DetailsRL->Locate(QStringLiteral("ID"), 2147483647));
    // The fetched column stock hides the method of the same name, hence this->.
    const double before = this->stock(32);
    TLineOutcome o;
    // Stays -1 when ConfirmRL raises, which is the value the "no structure" row expects.
    int got = -1;
    try {
        o = d->ConfirmRL({32, false, qte, cost});
        got = int(o.What);
    } catch (const Exception &) {
    }
    QCOMPARE(got, outcome);
    QCOMPARE(o.Text, refusal);
    QCOMPARE(int(o.Focus), focus);
    QCOMPARE(this->stock(32) - before, stock);
    if (outcome == int(TLineOutcome::Written)) {
        QCOMPARE(f->value("SELECT PMP FROM REINTEGRATIONS WHERE PRODUIT=32").toDouble(), cost);
        // The very first line of the table opens the key sequence at its bottom.
        QCOMPARE(f->value("SELECT ID FROM REINTEGRATIONS WHERE PRODUIT=32").toInt(), -2147483647);
        // Keys climb by one from the bottom of the 32-bit range, far from the highest ID used
        // above.
        QCOMPARE(d->NextLineId(), -2147483646);
        // The same quantity and cost again write nothing.
        QCOMPARE(d->ConfirmRL({0, false, qte, cost}).What, TLineOutcome::Unchanged);
    }
}

void TestReintegration::numberingAndDeletion()
{
    QVERIFY(d->PostRL());
    QCOMPARE(d->RL->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
    QList<OpenIssueLine> lines = d->OpenLines(100);
    // Both issue lines come back whole, which makes the two lines counted below.
    d->Reintegrate(lines, true, false);
    // Number 1 is taken by the note posted above, so the next is 2.
    QCOMPARE(d->NextRL(), 2);
    // Asked by the window: nothing goes until the operator agrees.
    QCOMPARE(d->PrepareDelete(), TDeletion::Ask);
    QCOMPARE(f->count("SELECT COUNT(*) FROM REINTEGRATIONS WHERE ID<>2147483647"), 2);
    d->DeleteNote();
    QCOMPARE(f->count("SELECT COUNT(*) FROM REINTEGRATIONS WHERE ID<>2147483647"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM REINTEGRATION"), 0);
    QCOMPARE(issueMovement(), 0.0);
    // The issue took 2 x 6 = 12 out of an empty stock, the reintegration brought it to 0, and the
    // deletion takes those 12 out again.
    QCOMPARE(stock(30), -12.0); // the issue note's own movement stays
}

// The list through its search template: each criterion narrows it, the structure's own
// conditions (family, activity) asked of its row; by number, the newest note last and current.
void TestReintegration::listedByCriteria_data()
{
    // The rows rest on three notes: 11 and 13 for structure 800, 12 for 801. Note 11 holds sugar
    // (30), the other two salt (32). Activity 7 belongs to 800 and family 5 to 801; 802 has no
    // note.
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("none") << QString() << 0 << QList<int>{11, 12, 13};
    QTest::newRow("structure") << "STRUCTURE" << 801 << QList<int>{12};
    QTest::newRow("product") << "PRODUIT" << 32 << QList<int>{12, 13};
    QTest::newRow("family of the structure") << "FCX" << 5 << QList<int>{12};
    QTest::newRow("activity of the structure") << "ACX" << 7 << QList<int>{11, 13};
    QTest::newRow("a structure with none") << "STRUCTURE" << 802 << QList<int>{};
}

void TestReintegration::listedByCriteria()
{
    QFETCH(QString, criterion);
    QFETCH(int, value);
    QFETCH(QList<int>, numbers);
    // Drops the note begun in init, so that the list holds the three inserted below and nothing
    // else.
    d->RL->Cancel();
    // The dates are built on the fiscal year's first year, to fall within the period the list was
    // opened on.
    const int year = FiscalYearStart().year();
    for (const QString &sql :
         {QStringLiteral("UPDATE CLIENTS SET ACTIVITY=7 WHERE CODE=800"),
          QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, FAMILLE) VALUES (801, 'S2', "
                         "'Atelier', 8, 5)"),
          QStringLiteral(
              "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (802, 'S3', 'Garage', 8)"),
          QStringLiteral(
              "INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (501, 11, 800, '%1-01-10')")
              .arg(year),
          QStringLiteral(
              "INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (502, 12, 801, '%1-01-11')")
              .arg(year),
          QStringLiteral(
              "INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (503, 13, 800, '%1-01-12')")
              .arg(year),
          QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, PRODUIT, LOT, QTE, PMP) VALUES (1, "
                         "501, 30, 0, 1, 2)"),
          QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, PRODUIT, LOT, QTE, PMP) VALUES (2, "
                         "502, 32, 0, 1, 1)"),
          QStringLiteral("INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, PRODUIT, LOT, QTE, PMP) VALUES (3, "
                         "503, 32, 0, 1, 1)")})
        QVERIFY2(f->exec(sql), qPrintable(sql));
    // Called before a criterion is set; with none set, the list shows all three notes.
    d->PrepareCriteria();
    if (!criterion.isEmpty())
        d->SetCriterion(criterion, value);
    // Checked before the loop, because First moves the cursor. An empty list has no current note
    // to read.
    if (!numbers.isEmpty())
        QCOMPARE(d->RL->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), numbers.last());
    QList<int> listed;
    for (d->RL->First(); !d->RL->Eof(); d->RL->Next())
        listed << d->RL->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    QCOMPARE(listed, numbers);
    // Back to any structure or product: the whole list again.
    if (!criterion.isEmpty()) {
        // An invalid QVariant, not 0, lifts the criterion.
        d->SetCriterion(criterion, QVariant());
        QCOMPARE(d->RL->RecordCount(), 3);
    }
}

// The structure's issue notes of the period, oldest first, as the picker lists them.
void TestReintegration::issueNotesOfTheStructure()
{
    const int year = FiscalYearStart().year();
    // Note 100 is moved from today to 1 March, so the order doesn't depend on the day of the run.
    // Codes run against the dates: 102 on 5 January, 101 on 1 February, 100 on 1 March, so sorting
    // by code or number would fail the check. Note 103 belongs to another structure and 104 falls
    // in the year before.
    for (const QString &sql :
         {QStringLiteral(
              "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (801, 'S2', 'Atelier', 8)"),
          QStringLiteral("UPDATE BS SET OPDATE='%1-03-01' WHERE CODE=100").arg(year),
          QStringLiteral(
              "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (101, 2, %1, '%1-02-01', 800)")
              .arg(year),
          QStringLiteral(
              "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (102, 3, %1, '%1-01-05', 800)")
              .arg(year),
          QStringLiteral(
              "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (103, 4, %1, '%1-01-06', 801)")
              .arg(year),
          QStringLiteral(
              "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS) VALUES (104, 9, %1, '%1-12-30', 800)")
              .arg(year - 1)})
        QVERIFY2(f->exec(sql), qPrintable(sql));
    d->OpenBSM(800, FiscalYearStart(), FiscalYearEnd());
    QList<int> codes;
    for (d->BSM->First(); !d->BSM->Eof(); d->BSM->Next())
        codes << d->BSM->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // Neither the other structure's note nor the last year's.
    QCOMPARE(codes, (QList<int>{102, 101, 100}));
    QCOMPARE(d->BSM->RecNo(), d->BSM->RecordCount()); // on the last one
}

QTEST_MAIN(TestReintegration)
#include "tst_reintegration.moc"
