// Internal transfers: goods moved between the own stock, depots and the workshop, the
// places told apart as stored, lines valued by the database on insert, the note's total,
// the data script run at opening without definitions. (A line typed by keys through the main
// window: operator.tst_stock_notes_windows.)

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM_Keys.h"
#include "stock/StockModule.h"
#include "stock/documents/DotationData.h"
#include "stock/documents/DotationForm.h"
#include "documents/lineentry/LineEntryRow.h"
#include "tests/stock/StockFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

// Tests transfer notes by calling TDOTDM directly, with no window, and reading the results back by
// SQL. Before each data row, init builds a new company folder with one product and two depots and
// starts a note that is not yet posted. Most tests then give the note its places, enter lines on
// it and compare stocks, totals or the note's fate. A place is coded by its value throughout:
// empty for the own stock, 0 for the workshop, a client code such as 901 for a depot.
class TestInternalTransfers : public QObject
{
    Q_OBJECT
private slots:
    // Runs once for the whole class, whereas init and cleanup run around every data row.
    void initTestCase() { registerStockModule(); }
    void init();
    void cleanup();
    void places_data();
    void places();
    void linesMoveStock_data();
    void linesMoveStock();
    void totalFollowsLines();
    void dataScriptWithoutDefinitions();
    void listKeepsToTheUsersRegions_data();
    void listKeepsToTheUsersRegions();

private:
    // Declared before d so that, should cleanup not run, the data module is still destroyed before
    // the fixture it works on.
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TDOTDM> d;
    double stock() { return f->value("SELECT STOCK FROM PRODUITS WHERE CODE=30").toDouble(); }
    double atPlace(int place)
    {
        return f->value(QStringLiteral("SELECT STOCK FROM STOCKDOT WHERE PRODUIT=30 AND TIERS=%1").arg(place))
            .toDouble();
    }
    // An empty place has to clear the field: toInt() on a null value gives 0, which would turn the
    // own stock into the workshop.
    void setPlaces(const QVariant &o, const QVariant &t)
    {
        for (const auto &[field, v] : {std::pair{"ORIGINE", o}, std::pair{"DESTINATION", t}}) {
            TField *fd = d->Dotations->FieldByName(QString::fromLatin1(field));
            if (v.isNull())
                fd->Clear();
            else
                fd->setAsInteger(v.toInt());
        }
    }
    // A line is entered by filling the one whose PRODUIT is Placeholder, so the note must hold
    // such a line each time this is called. With mult set, the quantity is meant in packages and
    // not in units.
    void enter(double qte, bool mult)
    {
        QVERIFY(d->DetailsDotation->Locate(QStringLiteral("PRODUIT"), TDOTDM::Placeholder));
        DotationEntry e;
        e.Produit = 30;
        e.Quantity = qte;
        e.Delivered = qte;
        e.UseMultipliers = mult;
        QCOMPARE(d->ConfirmCF(e).What, TLineOutcome::Written);
    }
};

void TestInternalTransfers::init()
{
    // The product's figures come back in the expected results: average cost 2 and tax 19 on the
    // line, and 6 units per package as the stored multiplier.
    f = std::make_unique<StockFixture>(
        1,
        QStringList{
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP, LIV, MPRIXLIV, TVA) "
                           "VALUES (30, 'SUC', 'Sucre', 1, 2, 6, 1, 19)"),
            QStringLiteral(
                "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (901, 'D1', 'Dépôt Est', 3)"),
            QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (902, 'D2', 'Dépôt "
                           "Ouest', 3)")});
    QVERIFY(f->sign.folder.isValid());
    d = std::make_unique<TDOTDM>();
    d->OpenList(FiscalYearStart(), FiscalYearEnd());
    // Leaves a header being inserted, which setPlaces fills in; a test that wants only its own
    // notes has to cancel it first.
    d->NewNote();
}

void TestInternalTransfers::cleanup()
{
    // The data module goes first because it works on the connection of the fixture's folder.
    d.reset();
    f.reset();
}

void TestInternalTransfers::places_data()
{
    QTest::addColumn<QVariant>("origin");
    QTest::addColumn<QVariant>("destination");
    QTest::addColumn<bool>("refused");
    const QVariant stockPlace; // no place: the own stock
    QTest::newRow("stock to stock") << stockPlace << stockPlace << true;
    // Guards the difference between an empty place and 0: a comparison that read empty as 0 would
    // refuse this transfer.
    QTest::newRow("stock to workshop") << stockPlace << QVariant(0) << false;
    QTest::newRow("stock to depot") << stockPlace << QVariant(901) << false;
    QTest::newRow("depot to stock") << QVariant(901) << stockPlace << false;
    QTest::newRow("depot to the same depot") << QVariant(901) << QVariant(901) << true;
    QTest::newRow("depot to depot") << QVariant(901) << QVariant(902) << false;
}

void TestInternalTransfers::places()
{
    QFETCH(QVariant, origin);
    QFETCH(QVariant, destination);
    QFETCH(bool, refused);
    setPlaces(origin, destination);
    // Stays empty when nothing is thrown, so a single comparison covers both accepted and refused
    // notes.
    QString got;
    try {
        d->PostDotation();
    } catch (const Exception &e) {
        got = e.Message;
    }
    // The message is compared character for character, its \r included, so a change of wording in
    // the program has to be repeated here.
    QCOMPARE(got, refused ? QStringLiteral(
                                "Lieu de stockage et de déstockage indentiques.\rImpossible de continuer.")
                          : QString());
    // A refused note leaves no row behind; an accepted one is the first in its new folder and
    // takes number 1.
    QCOMPARE(f->count("SELECT COUNT(*) FROM DOTATIONS"), refused ? 0 : 1);
    if (!refused)
        QCOMPARE(f->count("SELECT NUMERO FROM DOTATIONS"), 1);
}

void TestInternalTransfers::linesMoveStock_data()
{
    QTest::addColumn<QVariant>("origin");
    QTest::addColumn<QVariant>("destination");
    QTest::addColumn<bool>("mult");
    QTest::addColumn<double>("stockMove");  // PRODUITS.STOCK afterwards
    QTest::addColumn<double>("depotStock"); // STOCKDOT of depot 902 afterwards
    QTest::addColumn<double>("mqx");        // stored multiplier
    // Two single units leave the own stock at 0 - 2 = -2. The workshop is not a depot, so depot
    // 902 stays at 0.
    QTest::newRow("stock to workshop, units") << QVariant() << QVariant(0) << false << -2.0 << 0.0 << 1.0;
    // Two packages of 6 take 2 x 6 = 12 units out, and the 6 is stored with the line as MQX.
    QTest::newRow("stock to workshop, packages") << QVariant() << QVariant(0) << true << -12.0 << 0.0 << 6.0;
    // Goods passing between depots leave PRODUITS.STOCK alone: 901 falls to -2 and 902 rises to 2.
    QTest::newRow("depot to depot") << QVariant(901) << QVariant(902) << false << 0.0 << 2.0 << 1.0;
}

void TestInternalTransfers::linesMoveStock()
{
    QFETCH(QVariant, origin);
    QFETCH(QVariant, destination);
    QFETCH(bool, mult);
    QFETCH(double, stockMove);
    QFETCH(double, depotStock);
    QFETCH(double, mqx);
    setPlaces(origin, destination);
    enter(2, mult);
    QCOMPARE(f->value("SELECT MQX FROM DETAILSDOTATION WHERE PRODUIT=30").toDouble(), mqx);
    QCOMPARE(f->value("SELECT LINE FROM DETAILSDOTATION WHERE PRODUIT=30").toInt(), 1);
    QCOMPARE(stock(), stockMove);
    QCOMPARE(atPlace(902), depotStock);
    // Only a row with a depot as origin has a valid value here. That depot held nothing, so its
    // stock goes below zero.
    if (origin.isValid())
        QCOMPARE(atPlace(901), -2.0);
}

void TestInternalTransfers::totalFollowsLines()
{
    setPlaces(QVariant(), QVariant(0));
    enter(2, false);
    // Valued by the database from the product: its average cost, its price multiplier, its tax.
    QCOMPARE(f->value("SELECT PUHT FROM DETAILSDOTATION WHERE PRODUIT=30").toDouble(), 2.0);
    QCOMPARE(f->value("SELECT TVA FROM DETAILSDOTATION WHERE PRODUIT=30").toDouble(), 19.0);
    // The test never posts the header itself; reading its row by this code relies on the line's
    // entry having stored it.
    const int code = d->Dotations->FieldByName(QStringLiteral("CODE"))->AsInteger();
    // 2 units at cost 2 with price multiplier 1 make 4; the 19 of tax is not part of MHT.
    QCOMPARE(f->value(QStringLiteral("SELECT MHT FROM DOTATIONS WHERE CODE=%1").arg(code)).toDouble(), 4.0);
    // DeleteLine works on the current line, so the list is moved to the sugar first. Removing it
    // must undo both the total and the stock movement.
    QVERIFY(d->DetailsDotation->Locate(QStringLiteral("PRODUIT"), 30));
    QVERIFY(d->DeleteLine());
    QCOMPARE(f->value(QStringLiteral("SELECT MHT FROM DOTATIONS WHERE CODE=%1").arg(code)).toDouble(), 0.0);
    QCOMPARE(stock(), 0.0);
    // The note goes once its window's question is agreed.
    enter(1, false);
    // PrepareDelete answers with the question and changes nothing, as the line still stored shows;
    // DeleteNote then removes the lines together with the header.
    QCOMPARE(d->PrepareDelete(), TDeletion::Ask);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSDOTATION WHERE PRODUIT=30"), 1);
    d->DeleteNote();
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSDOTATION WHERE PRODUIT=30"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DOTATIONS"), 0);
}

void TestInternalTransfers::dataScriptWithoutDefinitions()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Scripts.sql"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Each statement ends with a line holding >>. The two definitions check that lower case and a
    // leading comment do not hide them: they are skipped while the update runs.
    out.write("UPDATE PRODUITS SET D='Sucre roux' WHERE CODE=30\n>>\n"
              "create table NOUVELLE (A INTEGER)\n>>\n"
              "-- a definition behind a comment\nALTER TABLE PRODUITS ADD Z INTEGER\n>>\n");
    // Closed before the script is read, so that no text is left in the file's buffer.
    out.close();
    QStringList skipped;
    QCOMPARE(TDOTDM::RunDataScript(file, &skipped), 1);
    QCOMPARE(skipped.size(), 2);
    QCOMPARE(f->value("SELECT D FROM PRODUITS WHERE CODE=30").toString(), QStringLiteral("Sucre roux"));
    // Firebird's own list of tables confirms that the skipped definition was not run, beyond being
    // reported as skipped.
    QCOMPARE(f->count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='NOUVELLE'"), 0);
    // A missing script file counts as nothing to run: the result is 0 and no exception is thrown.
    QCOMPARE(TDOTDM::RunDataScript(dir.filePath(QStringLiteral("absent.sql"))), 0);
}

// DX = 1 lists every note whatever the user's regions. DX = 0 applies them, but only if the user
// has some listed; with none, the list is not narrowed.
void TestInternalTransfers::listKeepsToTheUsersRegions_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("regionListed");
    QTest::addColumn<QString>("listed"); // by number
    QTest::newRow("every region") << 1 << true << "1 2 3";
    // Note 2 leaves from depot 902 in region 2, which is enough to hide it although its
    // destination is the workshop.
    QTest::newRow("his region's depot, own stock and workshop") << 0 << true << "1 3";
    QTest::newRow("no region listed for him") << 0 << false << "1 2 3";
}

// Depot 901 lies in region 1, depot 902 in region 2; a user limited to region 1 sees the notes
// whose places are his depots, the own stock or the workshop.
void TestInternalTransfers::listKeepsToTheUsersRegions()
{
    QFETCH(int, dx);
    QFETCH(bool, regionListed);
    QFETCH(QString, listed);
    // Drops the note begun by init, so that the list holds just the three inserted below.
    d->Dotations->Cancel();
    // The notes are dated on the first day of the fiscal year, inside the period for which init
    // opened the list.
    for (const char *sql :
         {"UPDATE CLIENTS SET REGION=1 WHERE CODE=901", "UPDATE CLIENTS SET REGION=2 WHERE CODE=902",
          "INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, DESTINATION) "
          "VALUES (7001, 1, 0, '%1', NULL, 901)",
          "INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, DESTINATION) "
          "VALUES (7002, 2, 0, '%1', 902, 0)",
          "INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, DESTINATION) "
          "VALUES (7003, 3, 0, '%1', 901, 0)"})
        QVERIFY2(f->exec(QString::fromLatin1(sql).arg(FiscalYearStart().toString(Qt::ISODate))), sql);
    if (regionListed)
        QVERIFY(f->exec(QStringLiteral("INSERT INTO RX (REGION, UID, NATURE) VALUES (1, 77, 4)")));
    // The fields can be set only while the dataset is being edited, and the values are posted
    // before FindCriteria applies them. User 77 is given through the criteria and is not the user
    // signed in.
    d->Criteria->Edit();
    d->Criteria->FieldByName(QStringLiteral("DX"))->setAsInteger(dx);
    d->Criteria->FieldByName(QStringLiteral("UID"))->setAsInteger(77);
    d->Criteria->Post();
    d->FindCriteria();
    QStringList n;
    for (d->Dotations->First(); !d->Dotations->Eof(); d->Dotations->Next())
        n << d->Dotations->FieldByName(QStringLiteral("NUMERO"))->AsString();
    // The joined text checks the order of the notes as well as which ones are listed.
    QCOMPARE(n.join(QLatin1Char(' ')), listed);
}

QTEST_MAIN(TestInternalTransfers)
#include "tst_internal_transfers.moc"
