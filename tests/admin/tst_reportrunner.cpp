// The report runner: a document printed end to end from a report folder, the macro
// replacement, the clean-up of runs that go wrong, the printer per report and the dialog.

#include "ReportFixture.h"

#include "admin/ReportCosts.h"
#include "admin/ReportFiles.h"
#include "admin/ReportJob.h"
#include "admin/ReportRunnerService.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/report/Report.h"

#include <QListWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTabWidget>

namespace
{

// A sale document: BL 1001 with two product lines.
void addDocument(ReportFixture &fx)
{
    // Products come before the lines that refer to them. Their labels are looked for later in the
    // text of the printed PDF, so a changed label must be changed there too.
    fx.folder.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (11, 'CAF-01', 'Café moulu 250 g', 1)"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (12, 'MAC-02', 'Machine expresso', 1)"));
    // PRINTED starts at 0, so a later 1 can be put down to the run. NUMERO 42 and EXERCICE 2024
    // are what the paper shows as "00042/2024".
    fx.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, EXERCICE, OPDATE, PRINTED, COMPLEMENT, DETAIL) "
                       "VALUES (1001, 42, 2024, '2024-03-15', 0, 3, 0)"));
    // With the second line the document comes to 2 x 150.5 + 1 x 1200 = 1501.
    fx.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, MQX, MPRIX, PUHT) VALUES "
                                  "(1001, 1, 11, 2, 1, 1, 150.5)"));
    fx.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, MQX, MPRIX, PUHT) VALUES "
                                  "(1001, 2, 12, 1, 1, 1, 1200)"));
}

// The caller owns the query. The tests create it after the fixture, so it is destroyed first,
// while the fixture still exists.
std::unique_ptr<TSQLQuery> openDocument()
{
    auto doc = std::make_unique<TSQLQuery>();
    doc->setObjectName(QStringLiteral("BL"));
    doc->setConnectionName(TDM::SQLConName);
    // PRINTED is selected because a run marks the document through this dataset; together with the
    // update table name below, that lets the change reach the BL table.
    doc->setSQL(QStringLiteral("SELECT CODE, NUMERO, EXERCICE, OPDATE, PRINTED FROM BL WHERE CODE=1001"));
    doc->setUpdateTableName(QStringLiteral("BL"));
    doc->Open();
    return doc;
}

// Relies on the external pdftotext tool; "-" sends the text to standard output, and -layout keeps
// words placed as on the page. If the tool is missing or takes longer than 20 seconds the result
// is empty or cut short, and the caller's text checks fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// TReportJob::OutputHook is static and its lambdas capture locals of the test by reference. A test
// that prints through the runner therefore installs its own hook, or routes the output, before the
// first print.
class TestReportRunner : public QObject
{
    Q_OBJECT

private slots:
    void printsADocumentEndToEnd();
    void macros_data();
    void macros();
    void costColumns_data();
    void costColumns();
    void cleansUpAfterFaultyRuns_data();
    void cleansUpAfterFaultyRuns();
    void postsAPendingEditBeforePrinting();
    void leavesAPrintedDocumentAlone();
    void choosesThePrinter();
    void printsThroughTheServiceOnePdfPerCopy();
    void dialogListsAndFiles();
    void printsAList();
    void aRunsQueries_data();
    void aRunsQueries();
};

void TestReportRunner::printsADocumentEndToEnd()
{
    ReportFixture fx;
    // Shows the folder's error and the messages collected so far, as a fixture that failed to
    // start would otherwise give no hint of the cause.
    QVERIFY2(fx.ok, qPrintable(fx.folder.errorString() + fx.messages.join(QLatin1Char('\n'))));
    addDocument(fx);
    // The runner looks up report names in this global folder, so it must be set before
    // PrintByName.
    ReportFolder = fx.copyReports(QStringLiteral("Exemple"));
    auto doc = openDocument();
    // Ties the open document to the name "Documents", under which the report reads it.
    BindReportDocuments(doc.get(), QStringLiteral("Documents"));
    fx.runner->LoadedDataSet = doc.get();

    // Runs add a row to EVENTS and must remove it again, so the count is compared with this one
    // afterwards rather than with zero.
    const int eventsBefore = fx.eventsRows();
    const QString pdf = fx.work.filePath(QStringLiteral("bon.pdf"));
    int runCode = 0;
    bool rowDuringRun = false, viewDuringRun = false;
    QString printer;
    // Takes the place of the printer and runs in the middle of a print. It is the one moment when
    // the run's EVENTS row and its view can be seen, so their state is noted here and checked
    // after the run.
    TReportJob::OutputHook = [&](Report &r, const ReportPreviewOptions &o, bool) {
        runCode = fx.dm->Events->FieldByName(QStringLiteral("CODE"))->AsInteger();
        rowDuringRun =
            fx.value(QStringLiteral("SELECT COUNT(*) FROM EVENTS WHERE CODE=%1").arg(runCode)).toInt() == 1;
        // The view's name carries a suffix derived from the run's code, which keeps two runs of
        // the same report from sharing a view.
        viewDuringRun = fx.viewExists(QStringLiteral("V_LIGNES") + ReportViewSuffixOf(runCode));
        printer = o.print.printerName;
        QString error;
        // A failure here returns from the lambda alone; the run goes on and still cleans up after
        // itself.
        QVERIFY2(r.exportToPdf(pdf, &error), qPrintable(error));
    };
    fx.runner->PrintByName(QStringLiteral("Bon"));
    fx.runner->LoadedDataSet = nullptr;

    // Checked first, since a message shown during the run explains the later failures better than
    // a wrong count does.
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('\n'))));
    QVERIFY(runCode != 0);
    QVERIFY2(rowDuringRun, "the run's EVENTS row exists while the report prints");
    QVERIFY2(viewDuringRun, "the per-run view exists while the report prints");
    // From here on nothing of the run may remain: no row, no view, no bound query and no view
    // list. The printed mark is the one lasting change.
    QCOMPARE(fx.eventsRows(), eventsBefore);
    QVERIFY(!fx.viewExists(QStringLiteral("V_LIGNES") + ReportViewSuffixOf(runCode)));
    QCOMPARE(fx.value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=1001")).toInt(), 1);
    // No printer was given and none is stored for this report, so the default name must reach the
    // print options.
    QCOMPARE(printer, DefaultPrinterName);
    QCOMPARE(fx.reports->SQLReports->Query.Count(), 0);
    QVERIFY(!ReportViewList);

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Café des Arts")), qPrintable(text));
    // The number is padded to five digits and followed by the year, so 42 in 2024 reads
    // 00042/2024.
    QVERIFY2(text.contains(QStringLiteral("Bon N° 00042/2024")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Du 15/03/2024")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Café moulu 250 g")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Machine expresso")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2 ligne(s)")), qPrintable(text));
    // The run's code appears on paper, which shows that the report read the criteria row of this
    // very run.
    QVERIFY2(text.contains(QStringLiteral("Critères n° %1").arg(runCode)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Mille")) || text.contains(QStringLiteral("mille")),
             qPrintable(text));

    // The first page as a picture, to be looked at.
    const QString png = QDir::tempPath() + QStringLiteral("/vorna_tst_reportrunner_page1");
    // With -singlefile, pdftoppm adds just ".png" to the given name and no page number, which is
    // why the check below can name the file. The picture is left in the temporary folder on
    // purpose.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    QVERIFY(p.waitForFinished(20000));
    QVERIFY(QFileInfo::exists(png + QStringLiteral(".png")));
    qInfo("First page: %s.png", qPrintable(png));
}

// The values behind the expected texts are set in macros(): CODE 7, CODEX 99, MONTANT 12.5, 31
// March 2024, O'Brien, and payment mode 3. Trailing blanks are trimmed there before comparing, so
// the rows do not describe them.
void TestReportRunner::macros_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("field") << "WHERE CODE = :CODE"
                           << "WHERE CODE = 7";
    // Replacing :CODE first would turn :CODEX into "7X". The next row mixes both names, in lower
    // and upper case.
    QTest::newRow("longer name not eaten by a shorter one") << "WHERE X = :CODEX"
                                                            << "WHERE X = 99";
    QTest::newRow("both, any case") << "(:code, :CODEX, :CODE)"
                                    << "(7, 99, 7)";
    QTest::newRow("float") << "PU > :MONTANT"
                           << "PU > 12.5";
    // Dates go in as quoted month/day/year; the 31st makes a swap of day and month visible.
    QTest::newRow("date") << "OPDATE = :JOUR"
                          << "OPDATE = '03/31/2024'";
    // The quote inside the name is doubled, so the value stays one SQL literal instead of ending
    // after the O.
    QTest::newRow("text through the criteria, quoted") << "NOM = :NOM"
                                                       << "NOM = 'O''Brien'";
    QTest::newRow("user") << "UID = [UID]"
                          << "UID = 1";
    QTest::newRow("delegates") << "FROM [DELEGUES]"
                               << "FROM CLIENTS";
    QTest::newRow("bounds, any case") << "[maxint] [MININT]"
                                      << "2147483647 -2147483648";
    QTest::newRow("payment mode picked") << "MP = [\"MP\"]"
                                         << "MP = 3";
    // macros() fills in MP alone, so GROUPE has no value and must become 0, which keeps the
    // statement valid SQL.
    QTest::newRow("group never picked") << "G = [GROUPE]"
                                        << "G = 0";
    QTest::newRow("reference") << "SELECT [REF], [\"REF\"]"
                               << "SELECT REF, REF";
    // Taking out the comment leaves the blanks on both sides of it, hence the two spaces before
    // FROM.
    QTest::newRow("comments") << "SELECT 1 /* note */ FROM T -- fin"
                              << "SELECT 1  FROM T";
    // A condition whose criteria came out empty leaves a bare keyword at the end, which would be a
    // syntax error; the keyword goes together with the empty line after it. A trailing AND in the
    // next row is treated the same way.
    QTest::newRow("dangling WHERE") << "SELECT 1 FROM T\nWHERE\n"
                                    << "SELECT 1 FROM T";
    QTest::newRow("dangling AND") << "SELECT 1 FROM T\nWHERE X=1\nAND"
                                  << "SELECT 1 FROM T\nWHERE X=1";
    // Both spellings, "?" and "#?", must end as the same view name, because one is used where the
    // view is read and the other where its script creates it.
    QTest::newRow("view of the run") << "FROM V_STOCK? S, V_STOCK#? T"
                                     << "FROM V_STOCK_0 S, V_STOCK_0 T";
    // XV_STOCK merely ends with the listed name V_STOCK, so neither its name nor its question mark
    // may change.
    QTest::newRow("other view untouched") << "FROM XV_STOCK? S"
                                          << "FROM XV_STOCK? S";
}

// The columns of a report query that a user who may not see costs reads blank on paper: those
// computed from a cost field, or from a production line's price; a cost named in a comment, a
// caption or a condition alone does not make a column a cost.
void TestReportRunner::costColumns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("costs");
    // L.QTE is not a cost by itself, but MONTANT becomes one because its expression multiplies by
    // CMUP. Columns are reported under their alias.
    QTest::newRow("value at the average cost") << "SELECT P.REF, L.QTE, COALESCE(P.CMUP, 0) AS PU, "
                                                  "ROUND(L.QTE * COALESCE(P.CMUP, 0), 2) AS MONTANT\n"
                                                  "FROM DETAILSBS L JOIN PRODUITS P ON (P.CODE = L.PRODUIT)"
                                               << QStringList{"PU", "MONTANT"};
    // A column without an alias is reported under its field name, without the table prefix and in
    // capitals.
    QTest::newRow("field read as it is, any case")
        << "select p.ref, p.cmup, P.Prix_Ref, DPA from PRODUITS p" << QStringList{"CMUP", "PRIX_REF", "DPA"};
    QTest::newRow("weighted price in a sum, alias without AS")
        << "SELECT 1 AS ORDRE, COALESCE(SUM(L.QTE * L.PMP), 0) TOTAL FROM REINTEGRATIONS L"
        << QStringList{"TOTAL"};
    // PRIX counts as a cost when its alias leads to DETAILSFABRICATION and not when it leads to
    // PRODUITS, so the aliases have to be resolved from the FROM clause.
    QTest::newRow("production line's price") << "SELECT P.REF, F.PRIX AS PU, P.PRIX FROM DETAILSFABRICATION "
                                                "F LEFT JOIN PRODUITS P ON (P.CODE = F.PRODUIT)"
                                             << QStringList{"PU"};
    QTest::newRow("sale prices and a cost in a condition")
        << "/* au CMUP */ SELECT L.PUHT AS PU, 'CMUP' AS NOTE, (SELECT MAX(X.Q) FROM T X) AS Q\n"
           "FROM DETAILBL L WHERE L.PUHT > (SELECT MAX(CMUP) FROM INPUTOUTPUT) -- CMUP"
        << QStringList{};
    QTest::newRow("a sub-select of costs")
        << "SELECT (SELECT FIRST 1 C.CMUP FROM INPUTOUTPUT C) AS COUT FROM BS" << QStringList{"COUT"};
}

void TestReportRunner::costColumns()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, costs);
    // Works on the text alone and needs no database; the query is passed as a list of lines, the
    // same form the macro filter takes.
    QCOMPARE(TReportCosts::CostColumns(sql.split(QLatin1Char('\n'))), costs);
}

void TestReportRunner::macros()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    ReportFixture fx;
    QVERIFY(fx.ok);
    // An in-memory dataset stands for the document. The field types matter, since they decide how
    // a value is written into the SQL: a bare number, a date in quotes, or an escaped text.
    TClientDataSet doc;
    doc.FieldDefs() = {
        TFieldDef(QStringLiteral("CODE"), ftInteger), TFieldDef(QStringLiteral("CODEX"), ftInteger),
        TFieldDef(QStringLiteral("MONTANT"), ftFloat), TFieldDef(QStringLiteral("JOUR"), ftDate),
        TFieldDef(QStringLiteral("NOM"), ftString, 40)};
    doc.CreateDataSet();
    doc.Append();
    doc.FieldByName(QStringLiteral("CODE"))->setAsInteger(7);
    doc.FieldByName(QStringLiteral("CODEX"))->setAsInteger(99);
    doc.FieldByName(QStringLiteral("MONTANT"))->setAsFloat(12.5);
    doc.FieldByName(QStringLiteral("JOUR"))->setValue(QDate(2024, 3, 31));
    doc.FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("O'Brien"));
    doc.Post();
    fx.runner->LoadedDataSet = &doc;
    // Called before the criteria are touched, so that the row added next to Comptes is the one the
    // filter reads.
    fx.runner->PrepareData();
    fx.runner->Comptes->Append();
    fx.runner->Comptes->FieldByName(QStringLiteral("MP"))->setAsInteger(3);
    fx.runner->Comptes->Post();
    // This test calls the filter without a whole run, so it supplies the list of view names
    // itself; "?" is resolved for the names in this list.
    ReportViewList = std::make_unique<QStringList>(QStringList{QStringLiteral("V_STOCK")});

    QStringList lines = sql.split(QLatin1Char('\n'));
    fx.runner->ToutFiltrer(lines);
    // Cleared before the comparison, as a failing QCOMPARE returns at once and would leave the
    // global list to the next row.
    ReportViewList.reset();
    // Removing a comment at the end of a line leaves a blank behind, as in "FROM T -- fin"; that
    // is no difference worth failing on.
    for (QString &l : lines)
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    QCOMPARE(lines.join(QLatin1Char('\n')), expected);
}

void TestReportRunner::cleansUpAfterFaultyRuns_data()
{
    // The content of the report's query list. The rows break the run at different stages and say
    // whether it raises and how many messages it shows; the clean-up expected afterwards is the
    // same for each.
    QTest::addColumn<QString>("qr");
    QTest::addColumn<QString>("files"); // name=content entries separated by "|"
    QTest::addColumn<bool>("raises");
    QTest::addColumn<int>("messages");

    // A "?" after a blank names no view: the text runs as written, nothing else is touched.
    QTest::newRow("question mark after a blank") << "Q1"
                                                 << "Q1.sql=SELECT * FROM BL WHERE CODE = ?" << false << 0;
    // The view's script fails: its message, then the query reading it fails; no view to drop.
    QTest::newRow("view script fails")
        << "Q1"
        << "Q1.sql=SELECT * FROM V_BAD? B|V_BAD.View=CREATE VIEW V_BAD#? AS SELEKT 1" << false << 2;
    // A query file named in the list is missing: the run stops, after dropping what it made.
    QTest::newRow("missing query file")
        << "Q1\r\nABSENTE"
        << "Q1.sql=SELECT CODE FROM V_OK? O|V_OK.View=CREATE VIEW V_OK#? AS SELECT CODE FROM BL" << true << 0;
    // A view script naming itself does not loop.
    QTest::newRow("view naming itself") << "Q1"
                                        << "Q1.sql=SELECT * FROM V_SELF? S|V_SELF.View=CREATE VIEW V_SELF#? "
                                           "AS SELECT CODE FROM BL -- V_SELF? "
                                        << false << 0;
    // A view name that is no identifier is never made nor dropped.
    QTest::newRow("name with a quote") << "Q1"
                                       << "Q1.sql=SELECT 'Quoi?' AS Q FROM RDB$DATABASE" << false << 0;
}

void TestReportRunner::cleansUpAfterFaultyRuns()
{
    QFETCH(QString, qr);
    QFETCH(QString, files);
    QFETCH(bool, raises);
    QFETCH(int, messages);
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    ReportFolder = fx.work.filePath(QStringLiteral("Essai"));
    QDir().mkpath(ReportFolder);
    // The stock list template serves under the name R, so the rows need to supply just the queries
    // and view scripts.
    QFile::copy(TestFolder::binDir() + QStringLiteral("Reports/Liste.fr3"),
                ReportFolder + QStringLiteral("/R.fr3"));
    fx.write(ReportFolder + QStringLiteral("/R.qr"), qr);
    for (const QString &entry : files.split(QLatin1Char('|'))) {
        // Cuts at the first "=", because the SQL after it may contain others, as in "WHERE CODE =
        // ?".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        fx.write(ReportFolder + QLatin1Char('/') + entry.left(eq), entry.mid(eq + 1));
    }
    auto doc = openDocument();
    BindReportDocuments(doc.get(), QStringLiteral("Documents"));
    fx.runner->LoadedDataSet = doc.get();
    const int eventsBefore = fx.eventsRows();
    // Views are counted as a whole rather than looked up by name, so one left behind under an
    // unexpected name is noticed too.
    const int viewsBefore = fx.userViews();
    TReportJob::OutputHook = [&](Report &r, const ReportPreviewOptions &, bool) {
        QString error;
        QVERIFY2(r.exportToPdf(fx.work.filePath(QStringLiteral("r.pdf")), &error), qPrintable(error));
    };
    bool raised = false;
    // The exception is caught and noted, so that the clean-up checks below also run for the row
    // that raises.
    try {
        fx.runner->PrintByName(QStringLiteral("R"));
    } catch (const Exception &) {
        raised = true;
    }
    QCOMPARE(raised, raises);
    QCOMPARE(fx.messages.size(), messages);
    QCOMPARE(fx.eventsRows(), eventsBefore);
    QCOMPARE(fx.userViews(), viewsBefore);
    QVERIFY(!ReportViewList);
    QCOMPARE(fx.reports->SQLReports->Query.Count(), 0);
}

void TestReportRunner::postsAPendingEditBeforePrinting()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    ReportFolder = fx.copyReports(QStringLiteral("Exemple"));
    auto doc = openDocument();
    BindReportDocuments(doc.get(), QStringLiteral("Documents"));
    fx.runner->LoadedDataSet = doc.get();
    // The edit is left open on purpose. The report's own queries read the database, so the runner
    // has to post the change first or the paper would still show 42.
    doc->Edit();
    doc->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(77);
    QString pdf = fx.work.filePath(QStringLiteral("b.pdf"));
    TReportJob::OutputHook = [&](Report &r, const ReportPreviewOptions &, bool) {
        QVERIFY(r.exportToPdf(pdf));
    };
    fx.runner->PrintByName(QStringLiteral("Bon"));
    // Read back from the table and not from the dataset, which proves that the value was really
    // saved.
    QCOMPARE(fx.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=1001")).toInt(), 77);
    QCOMPARE(fx.value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=1001")).toInt(), 1);
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("Bon N° 00077/2024")), "the paper shows the change");
}

void TestReportRunner::leavesAPrintedDocumentAlone()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    // Marked before the document is opened, so the dataset already holds 1 when the run looks at
    // it.
    fx.folder.exec(QStringLiteral("UPDATE BL SET PRINTED=1 WHERE CODE=1001"));
    ReportFolder = fx.copyReports(QStringLiteral("Exemple"));
    auto doc = openDocument();
    int edits = 0;
    // Counts attempts to edit: a second print of a marked document must not even put it in edit
    // mode, let alone write the same mark again.
    doc->BeforeEdit = [&edits](TDataSet *) { ++edits; };
    BindReportDocuments(doc.get(), QStringLiteral("Documents"));
    fx.runner->LoadedDataSet = doc.get();
    TReportJob::OutputHook = [](Report &, const ReportPreviewOptions &, bool) {};
    fx.runner->PrintByName(QStringLiteral("Bon"));
    QCOMPARE(edits, 0);
    QVERIFY(!PrintingFlag);
}

// Follows the order of choice: a printer given in the call, then the one stored for the report,
// then the default.
void TestReportRunner::choosesThePrinter()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    ReportFolder = fx.copyReports(QStringLiteral("Exemple"));
    QCOMPARE(PrintersKeyPath(QStringLiteral("C:\\App\\Reports\\BL")),
             QStringLiteral("Software/ZQ/QVK/Printers/C--App-Reports-BL"));
    QString used;
    TReportJob::OutputHook = [&used](Report &, const ReportPreviewOptions &o, bool) {
        used = o.print.printerName;
    };
    // Nothing is stored yet, so "Cuisine" can come from the argument alone.
    fx.runner->PrintByName(QStringLiteral("Bon"), QStringLiteral("Cuisine"));
    QCOMPARE(used, QStringLiteral("Cuisine"));
    // The given printer is used as is: the registry is not even opened.
    QVERIFY(!Registry().KeyExists(PrintersKeyPath(ReportFolder)));
    WriteReportPrinter(ReportFolder, QStringLiteral("Bon"), QStringLiteral("Bureau"));
    fx.runner->PrintByName(QStringLiteral("Bon"));
    QCOMPARE(used, QStringLiteral("Bureau"));
    // Storing an empty name takes the choice back, and the default printer is used again.
    WriteReportPrinter(ReportFolder, QStringLiteral("Bon"), QString());
    fx.runner->PrintByName(QStringLiteral("Bon"));
    QCOMPARE(used, DefaultPrinterName);
}

// What sales, stock and purchasing see of the runner: the typed service, whose output a test
// routes to PDFs named after the printers.
void TestReportRunner::printsThroughTheServiceOnePdfPerCopy()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    // Registration has to come before Get, which hands out the registered runner.
    registerReportRunnerService();
    const auto runner = Service<IReportRunner>::Get();
    const QString out = fx.work.filePath(QStringLiteral("out"));
    // Installs the output hook behind the service, so no printer is needed from here on. It stays
    // in force until it is called with an empty path.
    runner->RouteOutputToPdf(out);
    runner->SetReportFolder(fx.copyReports(QStringLiteral("Exemple")));
    auto doc = openDocument();
    BindReportDocuments(doc.get(), QStringLiteral("Documents"));
    runner->SetLoadedDataSet(doc.get());
    // Two copies give Caisse.pdf and Caisse-2.pdf: the first keeps the plain printer name and the
    // second gets its number.
    runner->PrintByName(QStringLiteral("Bon"), QStringLiteral("Caisse"), 2);
    // The slash in the printer's name becomes a dash in the file name, as it would otherwise point
    // to a subfolder.
    runner->PrintByName(QStringLiteral("Bon"), QStringLiteral("Cuisine/1"));
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Caisse-2.pdf"), QStringLiteral("Caisse.pdf"),
                          QStringLiteral("Cuisine-1.pdf")}));
    QVERIFY(pdfText(QDir(out).filePath(QStringLiteral("Caisse-2.pdf"))).contains(QStringLiteral("Bon N°")));
    QCOMPARE(fx.value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=1001")).toInt(), 1);
    // An empty path ends the routing and removes the hook, which the next line checks.
    runner->RouteOutputToPdf(QString());
    QVERIFY(!TReportJob::OutputHook);
    Service<IReportRunner>::Unregister();
}

void TestReportRunner::dialogListsAndFiles()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    ReportFolder = fx.copyReports(QStringLiteral("Exemple"));
    TrepForm &r = *fx.runner;
    // The window's steps are called directly and in the order a user would cause them: Dialog,
    // FormShow, the actions, then FormClose.
    r.Dialog();
    r.FormShow();
    QCOMPARE(r.Etats->count(), 1);
    QCOMPARE(r.Etats->item(0)->text(), QStringLiteral("Bon"));
    QCOMPARE(r.Queries->count(), 2);
    for (int i = 0; i < r.Queries->count(); ++i)
        QCOMPARE(r.Queries->item(i)->checkState(), Qt::Checked);
    QCOMPARE(r.Embedded->count(), 1);
    // isHidden reports what was decided for the panel itself, whether or not its parent is on
    // screen; isVisible would mix the two.
    QVERIFY(!r.pModePaiement->isHidden());
    QVERIFY(r.pBanque->isHidden());

    // Unticking a query rewrites the report's query list.
    r.Queries->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(ReadQueryList(ReportFolder + QStringLiteral("/Bon.qr")), QStringList{QStringLiteral("LIGNES")});

    // A new query's name stays a file of the folder.
    r.Fichiers->setCurrentWidget(r.Queries);
    QStringList asked;
    QString answer = QStringLiteral("../../evil");
    // The answer is captured by reference, so changing the variable further down changes the reply
    // to the next question.
    fx.answerer.OnTextQuestion([&](const TShownDialog &d, QString &value) {
        asked << d.Text;
        value = answer;
        return true;
    });
    QString edited;
    // Replaces the editor that would open on the new file and records its path, which shows
    // whether a file was offered for editing at all.
    TrepForm::EditorHook = [&edited](const QString &file, const QStringList &) { edited = file; };
    // The name climbs out of the folder, so it must end with a message, without a file and without
    // the editor.
    r.NewMe();
    QCOMPARE(asked.value(0), QStringLiteral("Veuillez introduire le nom de la nouvelle requête à créer"));
    QVERIFY(!QFileInfo::exists(fx.work.filePath(QStringLiteral("evil.sql"))));
    QVERIFY(!fx.messages.isEmpty());
    QVERIFY(edited.isEmpty());
    answer = QStringLiteral("STOCKS");
    r.NewMe();
    QVERIFY(QFileInfo::exists(ReportFolder + QStringLiteral("/STOCKS.sql")));
    QCOMPARE(edited, ReportFolder + QStringLiteral("/STOCKS.sql"));
    // Emptied so that the message read next is the one about the duplicate name and not the
    // earlier refusal.
    fx.messages.clear();
    r.NewMe();
    QCOMPARE(fx.messages.value(0), QStringLiteral("Une requête portant le même nom existe déjà"));

    // Withdrawing a report moves it and remembers it.
    r.Fichiers->setCurrentWidget(r.Etats);
    r.Etats->setCurrentRow(0);
    // The report moves from one list to the other, and its state is stored as well, so it stays
    // withdrawn the next time the window opens.
    r.ShowHideFile();
    QCOMPARE(r.Etats->count(), 0);
    QCOMPARE(r.Retires->count(), 1);
    QVERIFY(!ReportShown(ReportFolder, QStringLiteral("Bon")));
    bool raised = false;
    try {
        // The last report has been withdrawn, so printing has nothing to work with and must say so
        // by an exception with this exact text.
        r.PrintReport(1);
    } catch (const Exception &e) {
        raised = e.Message == QStringLiteral("Aucun état n'a été detecté.");
    }
    QVERIFY(raised);
    r.FormClose();
    // Closing gives up the binding to the document: the entry is disabled and its name goes back
    // to a placeholder, so a template opened later does not find the old document.
    QVERIFY(!fx.reports->IsEnabled(fx.reports->Documents));
    QCOMPARE(fx.reports->UserName(fx.reports->Documents), QStringLiteral("PatatiPatata"));
}

void TestReportRunner::printsAList()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    fx.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, EXERCICE, OPDATE, PRINTED, COMPLEMENT, DETAIL) "
                       "VALUES (1002, 43, 2024, '2024-03-16', 0, 3, 0)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, EXERCICE, OPDATE, PRINTED, COMPLEMENT, DETAIL) "
                       "VALUES (1003, 44, 2024, '2024-03-17', 0, 3, 0)"));
    ReportFolder = fx.copyReports(QStringLiteral("Exemple"));
    TSQLQuery docs;
    docs.setConnectionName(TDM::SQLConName);
    // Ordered by CODE, because the test compares the printed numbers with 42, 43, 44 in that
    // order.
    docs.setSQL(QStringLiteral("SELECT CODE, NUMERO, EXERCICE, OPDATE, PRINTED FROM BL WHERE CODE IN (1001, "
                               "1002, 1003) ORDER BY CODE"));
    docs.setUpdateTableName(QStringLiteral("BL"));
    docs.Open();
    BindReportDocuments(&docs, QStringLiteral("Documents"));
    TrepForm &r = *fx.runner;
    r.LoadedDataSet = &docs;
    r.Dialog();
    r.FormShow();
    QVERIFY(r.actPrintList->isVisible());
    QList<int> codes, numbers;
    // Reads the list's current row during each print, so the numbers show that the runner moves
    // the dataset on from one document to the next.
    TReportJob::OutputHook = [&](Report &, const ReportPreviewOptions &, bool) {
        codes << fx.dm->Events->FieldByName(QStringLiteral("CODE"))->AsInteger();
        numbers << docs.FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    };
    const int eventsBefore = fx.eventsRows();
    r.PrintList();
    QCOMPARE(numbers, (QList<int>{42, 43, 44}));
    QCOMPARE(QSet<int>(codes.begin(), codes.end()).size(), 3); // a criteria row per run
    QCOMPARE(fx.eventsRows(), eventsBefore);
    // Three rows with a mark of 1 each add up to 3, so none of the documents was skipped.
    QCOMPARE(fx.value(QStringLiteral("SELECT SUM(PRINTED) FROM BL WHERE CODE IN (1001, 1002, 1003)")).toInt(),
             3);
}

void TestReportRunner::aRunsQueries_data()
{
    QTest::addColumn<QString>("files");    // name=content entries separated by "|"; R.qr the list
    QTest::addColumn<QString>("filter");   // the document's FILTER value, empty for none
    QTest::addColumn<bool>("toPaper");     // what the output says
    QTest::addColumn<QString>("datasets"); // "Name=rows" of the queries the template reads
    QTest::addColumn<bool>("raises");
    QTest::addColumn<int>("printed");

    // The ALIAS line names the dataset and is taken out of the SQL even with blank lines after it.
    // LIGNES becomes "Lignes", and document 1001 has two lines, hence "Lignes=2".
    QTest::newRow("alias line followed by blank lines")
        << "R.qr=Q1|Q1.sql=SELECT NAUTO FROM DETAILBL WHERE BL = :CODE\nALIAS LIGNES\n\n\n"
        << QString() << true << "Lignes=2" << false << 1;
    // The alias goes first, so that the criteria left empty drop their dangling WHERE.
    QTest::newRow("dangling WHERE before the alias")
        << "R.qr=Q1|Q1.sql=SELECT CODE FROM BL\nWHERE\nALIAS BONS" << QString() << true << "Bons=1" << false
        << 1;
    // The document has two lines and its filter keeps NAUTO 2, so one row is left. Without an
    // alias the dataset takes the name from the query list.
    QTest::newRow("document filter") << "R.qr=Q1|Q1.sql=SELECT NAUTO FROM DETAILBL WHERE BL = :CODE"
                                     << "NAUTO = 2" << true << "Q1=1" << false << 1;
    // The output step answers that nothing went to paper, so the run succeeds but PRINTED stays 0.
    QTest::newRow("designer leaves the mark")
        << "R.qr=Q1|Q1.sql=SELECT CODE FROM BL" << QString() << false << "Q1=1" << false << 0;
    QTest::newRow("no query list") << "" << QString() << true << "" << false << 1;
    // Q1 is valid, but Q2 has no SQL in it, so the run raises before the output step. No dataset
    // is seen, the mark stays 0, and what Q1 set up must still be removed.
    QTest::newRow("query file of blank lines") << "R.qr=Q1\r\nQ2|Q1.sql=SELECT CODE FROM BL|Q2.sql=\n  \n"
                                               << QString() << true << "" << true << 0;
}

// What every run does with its query list, whichever window asked for it: the query files
// read, aliases, the document's filter, the printed mark, and nothing left behind.
void TestReportRunner::aRunsQueries()
{
    QFETCH(QString, files);
    QFETCH(QString, filter);
    QFETCH(bool, toPaper);
    QFETCH(QString, datasets);
    QFETCH(bool, raises);
    QFETCH(int, printed);
    ReportFixture fx;
    QVERIFY(fx.ok);
    addDocument(fx);
    const QString folder = fx.work.filePath(QStringLiteral("Essai"));
    QDir().mkpath(folder);
    QFile::copy(TestFolder::binDir() + QStringLiteral("Reports/Liste.fr3"),
                folder + QStringLiteral("/R.fr3"));
    // Empty parts are skipped for the row without files; otherwise its empty text would count as
    // one entry with an empty name.
    for (const QString &entry : files.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        fx.write(folder + QLatin1Char('/') + entry.left(eq), entry.mid(eq + 1));
    }
    TSQLQuery doc;
    doc.setConnectionName(TDM::SQLConName);
    // Adds the filter as a column of the document, which is where the job looks for it. An empty
    // filter becomes NULL, so the column exists in each row and just its value differs.
    doc.setSQL(
        QStringLiteral("SELECT CODE, PRINTED, CAST(%1 AS VARCHAR(40)) AS \"FILTER\" FROM BL WHERE CODE=1001")
            .arg(filter.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + filter + QLatin1Char('\'')));
    doc.setUpdateTableName(QStringLiteral("BL"));
    doc.Open();
    fx.runner->LoadedDataSet = &doc;
    const int eventsBefore = fx.eventsRows();

    // Sets up the job by hand and prints without the runner's window; of the runner, the macro
    // filter alone is used.
    TReportJob job;
    job.QueryList = folder + QStringLiteral("/R.qr");
    job.Template = folder + QStringLiteral("/R.fr3");
    // Turns a line of the query list into the file to read and the name the dataset gets when its
    // SQL has no ALIAS line.
    job.QueryOf = [&](const QString &line) {
        return TReportJob::Query{folder + QLatin1Char('/') + line + QStringLiteral(".sql"), line};
    };
    job.Filter = [&](QStringList &lines) { fx.runner->ToutFiltrer(lines); };
    job.Document = &doc;
    QStringList seen;
    bool raised = false;
    try {
        // The output step, called once the queries are open. What it returns tells the job whether
        // the document reached paper, and so whether to set the printed mark.
        job.Run([&](Report &) {
            for (int i = 0; i < fx.reports->SQLReports->Query.Count(); ++i) {
                TDataSet *d = fx.reports->SQLReports->Query.GetItem(i)->DataSet;
                // A dataset that is bound but not open is noted as -1, which no row expects, so it
                // cannot pass for an empty result.
                seen << QStringLiteral("%1=%2").arg(d->objectName()).arg(d->Active() ? d->RecordCount() : -1);
            }
            return toPaper;
        });
    } catch (const Exception &) {
        raised = true;
    }
    fx.runner->LoadedDataSet = nullptr;
    QCOMPARE(raised, raises);
    QCOMPARE(seen.join(QLatin1Char(';')), datasets);
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('\n'))));
    // The mark is read from the table, so a change left unposted in the dataset would not count.
    QCOMPARE(fx.value(QStringLiteral("SELECT PRINTED FROM BL WHERE CODE=1001")).toInt(), printed);
    QCOMPARE(fx.eventsRows(), eventsBefore);
    // These checks apply to the raising row as well: a failed run must release its queries and its
    // view list just as a good one does.
    QCOMPARE(fx.reports->SQLReports->Query.Count(), 0);
    QVERIFY(!ReportViewList);
}

// The .moc include below holds the meta-object code through which Qt Test finds the slots of the
// class above.
QTEST_MAIN(TestReportRunner)
#include "tst_reportrunner.moc"
