/*
 * Drives the print window for custom reports, and the data class behind it, against temporary
 * files and a fixture database. CatalogueReport lays the report out on disk and showInWindow makes
 * it the current row of the Imprimante data set; ShowData then fills the window from there and
 * ImprimerEtat runs the print. The tests that print put a lambda in the static
 * TReportJob::OutputHook, so they can look at the job at the moment of output. The later tests
 * load TPrintData directly with the same paths and leave the window out. The order fixture,
 * report, load, action matters, since each step reads what the one before it left.
 */
#include "admin/ReportJob.h"
#include "admin/reports/PrintData.h"
#include "admin/reports/TPrintForm.h"
#include "core/session/Rights.h"
#include "platform/data/ClientDataSet.h"
#include "platform/Exceptions.h"
#include "platform/report/Report.h"
#include "tests/admin/ReportFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>

namespace
{

// A custom report "005-Etat.xfr" with its template folder (template R, query Q1, a ".qr")
// and a program folder holding the shared query VENTES.
struct CatalogueReport {
    // Held by reference, so the fixture has to be declared before this object and outlive it.
    ReportFixture &fx;
    QString exe, xfr, folder;
    explicit CatalogueReport(ReportFixture &f, const QString &xfrText) : fx(f)
    {
        // The trailing slash is part of the value: later paths are made by plain concatenation,
        // such as exe + "Queries" giving ".../prog/Queries".
        exe = fx.work.filePath(QStringLiteral("prog")) + QLatin1Char('/');
        QDir().mkpath(exe + QStringLiteral("Queries"));
        QDir().mkpath(exe + QStringLiteral("Vues"));
        // A global that points the program at this temporary folder. VENTES is then the one shared
        // query on offer, which the count of SharedQueries in xfrShowsPanels relies on.
        ExeFolder = exe;
        xfr = fx.work.filePath(QStringLiteral("005-Etat.xfr"));
        folder = fx.work.filePath(QStringLiteral("005-Etat"));
        // The folder takes the base name of the .xfr file, 005-Etat, and must exist before the
        // copy below because QFile::copy does not create directories.
        QDir().mkpath(folder);
        fx.write(xfr, xfrText);
        // R.fr3 and the Q1.sql written next are the two files that typedNamesRefused expects to
        // find, and nothing more, after its refused names.
        QFile::copy(TestFolder::binDir() + QStringLiteral("Reports/Liste.fr3"),
                    folder + QStringLiteral("/R.fr3"));
        fx.write(folder + QStringLiteral("/Q1.sql"), QStringLiteral("SELECT CODE FROM MP"));
        fx.write(exe + QStringLiteral("Queries/VENTES.sql"),
                 QStringLiteral("SELECT CODE, MPAIEMENT FROM MP"));
    }
    // Puts the report in the current row of Imprimante, which has to be done before ShowData. The
    // default tag is the one the "administrator" row of tagLimitsPreview uses, with export, print
    // and edit all allowed.
    void showInWindow(const QString &tag = QStringLiteral("1111"))
    {
        TClientDataSet *imp = fx.dm->Imprimante;
        if (!imp->Active())
            imp->CreateDataSet();
        // A row that is already there is edited, not joined by a second one. Either branch puts
        // the data set in a state where fields can be set, and Post then stores them.
        if (imp->IsEmpty())
            imp->Append();
        else
            imp->Edit();
        imp->FieldByName(QStringLiteral("File"))->setAsString(xfr);
        imp->FieldByName(QStringLiteral("TAG"))->setAsString(tag);
        imp->Post();
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TestPrintForm : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void xfrShowsPanels_data();
    void xfrShowsPanels();
    void periods_data();
    void periods();
    void tagLimitsPreview_data();
    void tagLimitsPreview();
    void sharedQueryNamedByItsName();
    void ticksWriteTheQueryList();
    void procedureGetsOnlyDeclaredInputs();
    void failingProcedureLeavesNoCriteriaRow();
    void typedNamesRefused_data();
    void typedNamesRefused();
    void fileActionsNeedRight114();
    void filesGoWhereTheOperatorMayWrite_data();
    void filesGoWhereTheOperatorMayWrite();
};

// Called by Qt Test after each data row, also when a check failed and the test returned early. The
// hooks capture local variables by reference, so one left in place would write to variables that
// no longer exist at the next print.
void TestPrintForm::cleanup()
{
    TReportJob::OutputHook = nullptr;
}

// The column "shown" lists the keys of Panels expected to be visible; a key left out is expected
// to be hidden. Every definition starts with the line "0;", followed by one keyword per line.
void TestPrintForm::xfrShowsPanels_data()
{
    QTest::addColumn<QString>("xfr");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("lot");
    // FIN alone brings up the period band but leaves the start date hidden; DEBUT is what adds it
    // in the next row.
    QTest::newRow("end date only") << "0;\nFIN" << QStringList() << true << false << false;
    QTest::newRow("period, customer, product with lots")
        << "0;\nDEBUT\nFIN\nCLIENT\nproduit\nLOT" << QStringList{"CLIENT", "PRODUIT"} << true << true << true;
    QTest::newRow("no period, sales, stock")
        << "0;\nVENTES\nDISPONIBLE" << QStringList{"VENTES", "DISPONIBLE"} << false << false << false;
    // Case counts for this keyword: "client" shows nothing, while the lower-case "produit" two
    // rows above still opens the PRODUIT panel.
    QTest::newRow("lower-case client is no key") << "0;\nclient" << QStringList() << false << false << false;
}

// The window is never shown. isVisibleTo(&w) answers whether a widget would be visible if the
// window were, whereas isVisible() would be false throughout.
void TestPrintForm::xfrShowsPanels()
{
    QFETCH(QString, xfr);
    QFETCH(QStringList, shown);
    QFETCH(bool, band);
    QFETCH(bool, start);
    QFETCH(bool, lot);
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, xfr);
    rep.showInWindow();
    TPrintForm w;
    w.ShowData();
    // Walks through all panels, so a panel shown by mistake fails as well as a missing one. The
    // key is the failure message.
    for (auto it = w.Panels.begin(); it != w.Panels.end(); ++it)
        QVERIFY2(w.Panels.value(it.key())->isVisibleTo(&w) == shown.contains(it.key()), qPrintable(it.key()));
    QCOMPARE(w.PeriodBand->isVisibleTo(&w), band);
    QCOMPARE(w.eDEBUT->isVisibleTo(&w), start);
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cLOT"))->isEnabled(), lot);
    // One of each from CatalogueReport: the template R, the local query Q1 and the shared query
    // VENTES.
    QCOMPARE(w.Etats->count(), 1);
    QCOMPARE(w.Queries->count(), 1);
    QCOMPARE(w.SharedQueries->count(), 1);
}

// A month of 0 selects the quarter, and quarters count from 0, so 3 stands for October to
// December. Rows that give a month carry -1 as an unused quarter.
void TestPrintForm::periods_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month"); // 0: quarter below
    QTest::addColumn<int>("quarter");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("leap February") << 2024 << 2 << -1 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("February") << 2023 << 2 << -1 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("December") << 2023 << 12 << -1 << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    QTest::newRow("quarter 4") << 2024 << 0 << 3 << QDate(2024, 10, 1) << QDate(2024, 12, 31);
    QTest::newRow("quarter 1") << 2024 << 0 << 0 << QDate(2024, 1, 1) << QDate(2024, 3, 31);
}

void TestPrintForm::periods()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, quarter);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // Both functions return a pair of first and last day, the last one included: MonthOf(2024, 2)
    // gives 1 and 29 February, QuarterOf(2024, 3) gives 1 October and 31 December.
    const auto p = month > 0 ? TPrintData::MonthOf(year, month) : TPrintData::QuarterOf(year, quarter);
    QCOMPARE(p.first, from);
    QCOMPARE(p.second, to);
}

// The second digit goes with printing: "0101" keeps it and "1011" loses it. The first and third
// digits move together in these rows, along with export and edit, and the last digit is 1 in each.
void TestPrintForm::tagLimitsPreview_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("exportOk");
    QTest::addColumn<bool>("printOk");
    QTest::addColumn<bool>("editOk");
    QTest::newRow("administrator") << "1111" << true << true << true;
    QTest::newRow("0101: print kept") << "0101" << false << true << false;
    QTest::newRow("view only") << "0001" << false << false << false;
    QTest::newRow("export and edit") << "1011" << true << false << true;
}

// Follows the tag from the TAG field of Imprimante, through the window, to the options handed to
// the preview.
void TestPrintForm::tagLimitsPreview()
{
    QFETCH(QString, tag);
    QFETCH(bool, exportOk);
    QFETCH(bool, printOk);
    QFETCH(bool, editOk);
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, QStringLiteral("0;"));
    rep.showInWindow(tag);
    TPrintForm w;
    w.ShowData();
    // The options arrive by reference, so they are copied for checking after ImprimerEtat has
    // returned. The run counter tells a hook that was not called from options that merely hold
    // their defaults.
    ReportPreviewOptions seen;
    int runs = 0;
    TReportJob::OutputHook = [&](Report &, const ReportPreviewOptions &o, bool) {
        seen = o;
        ++runs;
    };
    w.ImprimerEtat();
    QCOMPARE(runs, 1);
    QCOMPARE(seen.allowExport, exportOk);
    QCOMPARE(seen.allowPrint, printOk);
    QCOMPARE(seen.allowEdit, editOk);
    // A finished print leaves no criteria row behind in the database.
    QCOMPARE(fx.eventsRows(), 0);
}

// In the .qr file a leading "?" marks a shared query. The mark selects where the query comes from
// and is not part of its name, so the report finds it as VENTES.
void TestPrintForm::sharedQueryNamedByItsName()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, QStringLiteral("0;"));
    // Has to be written before ShowData, which sets the ticks from this file.
    fx.write(rep.folder + QStringLiteral("/R.qr"), QStringLiteral("?VENTES\nQ1\n"));
    rep.showInWindow();
    TPrintForm w;
    w.ShowData();
    QCOMPARE(w.SharedQueries->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.Queries->item(0)->checkState(), Qt::Checked);
    QStringList names;
    int ventesRows = 0;
    // The queries are examined inside the hook, while the job is at its output step. The names are
    // gathered in list order, which is expected to follow the .qr file: VENTES, then Q1.
    TReportJob::OutputHook = [&](Report &, const ReportPreviewOptions &, bool) {
        for (int i = 0; i < frDM->SQLReports->Query.Count(); ++i)
            names << frDM->SQLReports->Query.GetItem(i)->Name();
        // A query that is present but not open gives -1, so it cannot be taken for an open one
        // without rows.
        if (TQueryItem *v = frDM->SQLReports->Query.GetByName(QStringLiteral("VENTES")))
            ventesRows = v->DataSet->Active() ? v->DataSet->RecordCount() : -1;
    };
    w.ImprimerEtat();
    QCOMPARE(names, (QStringList{QStringLiteral("VENTES"), QStringLiteral("Q1")}));
    // The text of VENTES has no WHERE clause, so an opened query holds as many rows as MP.
    QCOMPARE(ventesRows, fx.value(QStringLiteral("SELECT COUNT(*) FROM MP")).toInt());
}

// Changing a tick writes the .qr file at once; there is no separate save step before the file is
// read.
void TestPrintForm::ticksWriteTheQueryList()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, QStringLiteral("0;"));
    rep.showInWindow();
    TPrintForm w;
    w.ShowData();
    // The shared query is ticked first, yet the file is expected to list Q1 before ?VENTES: the
    // order does not follow the order of ticking.
    w.SharedQueries->item(0)->setCheckState(Qt::Checked);
    w.Queries->item(0)->setCheckState(Qt::Checked);
    QFile qr(rep.folder + QStringLiteral("/R.qr"));
    QVERIFY(qr.open(QIODevice::ReadOnly));
    // Splitting on white space makes the comparison independent of the kind of line ending and of
    // a final empty line.
    QCOMPARE(
        QString::fromUtf8(qr.readAll()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
        (QStringList{QStringLiteral("Q1"), QStringLiteral("?VENTES")}));
}

// A line starting with ">" names a stored procedure to run before the output. This one copies its
// inputs into T_RUN, so the table shows what was passed. It declares BL before REF, so values
// handed over in another order would land in the wrong columns.
void TestPrintForm::procedureGetsOnlyDeclaredInputs()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    fx.folder.exec(QStringLiteral("CREATE TABLE T_RUN (CLIENT INTEGER, REF INTEGER, BL INTEGER)"));
    fx.folder.exec(
        QStringLiteral("CREATE PROCEDURE P_PREPARE (CLIENT INTEGER, BL INTEGER, REF INTEGER) AS "
                       "BEGIN INSERT INTO T_RUN (CLIENT, REF, BL) VALUES (:CLIENT, :REF, :BL); END"));
    CatalogueReport rep(fx, QStringLiteral("0;\nCLIENT\nVENTES\n>P_PREPARE"));
    rep.showInWindow();
    TPrintForm w;
    w.ShowData();
    // A ticked box is expected to arrive in the procedure as 1.
    w.SalesBoxes.value(QStringLiteral("BL"))->setChecked(true);
    // The customer is entered straight into the Events data set and posted before printing, so the
    // procedure receives the 42 from there.
    fx.dm->Events->Edit();
    fx.dm->Events->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(42);
    fx.dm->Events->Post();
    int refSeen = 0;
    // CODE is read during the output because the criteria row is gone once the print is over.
    TReportJob::OutputHook = [&](Report &, const ReportPreviewOptions &, bool) {
        refSeen = fx.dm->Events->FieldByName(QStringLiteral("CODE"))->AsInteger();
    };
    w.ImprimerEtat();
    QCOMPARE(fx.value(QStringLiteral("SELECT CLIENT FROM T_RUN")).toInt(), 42);
    QCOMPARE(fx.value(QStringLiteral("SELECT BL FROM T_RUN")).toInt(), 1);
    QCOMPARE(fx.value(QStringLiteral("SELECT REF FROM T_RUN")).toInt(), refSeen);
    // Without this the comparison above could pass on two zeros, since a missing T_RUN row also
    // converts to 0.
    QVERIFY(refSeen != 0);
}

// An error raised inside the database has to come out of ImprimerEtat as an Exception, stop the
// run before the output and still take the criteria row away.
void TestPrintForm::failingProcedureLeavesNoCriteriaRow()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    fx.folder.exec(QStringLiteral("CREATE EXCEPTION E_PREPARE 'Préparation impossible'"));
    fx.folder.exec(QStringLiteral("CREATE PROCEDURE P_FAIL (REF INTEGER) AS BEGIN EXCEPTION E_PREPARE; END"));
    CatalogueReport rep(fx, QStringLiteral("0;\n>P_FAIL"));
    rep.showInWindow();
    TPrintForm w;
    w.ShowData();
    bool shown = false;
    TReportJob::OutputHook = [&](Report &, const ReportPreviewOptions &, bool) { shown = true; };
    QVERIFY_THROWS_EXCEPTION(Exception, w.ImprimerEtat());
    QVERIFY(!shown);
    QCOMPARE(fx.eventsRows(), 0);
    // A name that is no identifier never reaches the statement.
    w.Data->ProcName = QStringLiteral("P_FAIL; DELETE FROM MP");
    QVERIFY_THROWS_EXCEPTION(Exception, w.ImprimerEtat());
    QCOMPARE(fx.eventsRows(), 0);
}

// The kind chooses the TPrintData method: "query" goes to NewQuery, "view" to NewView and anything
// else to CopyTemplate.
void TestPrintForm::typedNamesRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("query with a separator") << "query"
                                            << "../x";
    QTest::newRow("query with a slash") << "query"
                                        << "a/b";
    QTest::newRow("view dot dot") << "view"
                                  << "..";
    QTest::newRow("template outside") << "template"
                                      << "../../evil.fr3";
    QTest::newRow("template backslash") << "template"
                                        << "a\\b";
}

// A refusal must leave the disk as it was. The same object then accepts plain names, so an earlier
// refusal does not block later work.
void TestPrintForm::typedNamesRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, QStringLiteral("0;"));
    TPrintData d;
    d.Load(rep.xfr, QStringLiteral("1111"));
    // The template folder lies directly in the work folder, so a query named "../x" would turn up
    // in this listing.
    const QStringList before = QDir(fx.work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (kind == QLatin1String("query"))
        QVERIFY_THROWS_EXCEPTION(Exception, d.NewQuery(name));
    else if (kind == QLatin1String("view"))
        QVERIFY_THROWS_EXCEPTION(Exception, d.NewView(name));
    else
        QVERIFY_THROWS_EXCEPTION(Exception, d.CopyTemplate(QStringLiteral("R"), name));
    QCOMPARE(QDir(fx.work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(rep.folder).entryList(QDir::Files).size(), 2);
    // A plain name is accepted.
    QVERIFY(QFileInfo::exists(d.NewQuery(QStringLiteral("Q2"))));
    // The extension may be typed or not. "R2.fr3" comes back as the bare name R2 and the file is
    // R2.fr3, not R2.fr3.fr3.
    QCOMPARE(d.CopyTemplate(QStringLiteral("R"), QStringLiteral("R2.fr3")), QStringLiteral("R2"));
    QVERIFY(QFileInfo::exists(rep.folder + QStringLiteral("/R2.fr3")));
}

// The right is looked up at the time of each call: the same loaded object refuses first and
// accepts once the rights have changed.
void TestPrintForm::fileActionsNeedRight114()
{
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, QStringLiteral("0;"));
    TPrintData d;
    d.Load(rep.xfr, QStringLiteral("1111"));
    UserCode = 2;
    // All masks at zero leave user 2 without any right.
    ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
    QVERIFY_THROWS_EXCEPTION(Exception, d.NewQuery(QStringLiteral("Q2")));
    QVERIFY_THROWS_EXCEPTION(Exception, d.NewView(QStringLiteral("V2")));
    QVERIFY_THROWS_EXCEPTION(Exception, d.CopyTemplate(QStringLiteral("R"), QStringLiteral("R2")));
    // The refusal comes before anything is created on disk.
    QVERIFY(!QFileInfo::exists(rep.folder + QStringLiteral("/Q2.sql")));
    // Bit 13 of the first mask, value 8192, is the only one set and is enough for NewQuery to go
    // through.
    ExpandUserRights({1 << 13, 0, 0, 0, 0, 0, 0});
    QVERIFY(QFileInfo::exists(d.NewQuery(QStringLiteral("Q2"))));
    // UserCode is global and the next test creates files too, so user 1 is put back.
    UserCode = 1;
}

// For "file", a plain file takes the path of the template folder, and no directory of that name
// can then be created.
void TestPrintForm::filesGoWhereTheOperatorMayWrite_data()
{
    QTest::addColumn<QString>("folder"); // what stands where the template folder should be
    QTest::addColumn<bool>("inUserFolder");
    QTest::newRow("folder shipped") << "folder" << false;
    QTest::newRow("folder missing") << "none" << false;
    QTest::newRow("folder unwritable") << "file" << true;
}

// A catalogue entry shipped without its template folder gets one; where the folder cannot
// take files, the operator's files go to his data folder and the report reads them there.
void TestPrintForm::filesGoWhereTheOperatorMayWrite()
{
    QFETCH(QString, folder);
    QFETCH(bool, inUserFolder);
    // Must come before UserFolder is first asked for: test mode moves the standard locations away
    // from the real user's data, and that folder is deleted below.
    QStandardPaths::setTestModeEnabled(true);
    ReportFixture fx;
    QVERIFY(fx.ok);
    CatalogueReport rep(fx, QStringLiteral("0;"));
    TPrintData d;
    d.Load(rep.xfr, QStringLiteral("1111"));
    // A Q2 left by an earlier run would make NewQuery refuse the name as a duplicate.
    QDir(d.UserFolder()).removeRecursively();
    // Done after Load, so the object has to look at the folder when it writes instead of relying
    // on what it found while loading.
    if (folder != QLatin1String("folder"))
        QVERIFY(QDir(rep.folder).removeRecursively());
    if (folder == QLatin1String("file"))
        fx.write(rep.folder, QStringLiteral("not a folder"));

    const QString query = d.NewQuery(QStringLiteral("Q2"));
    QVERIFY(QFileInfo::exists(query));
    QCOMPARE(QFileInfo(query).absolutePath(), QFileInfo(inUserFolder ? d.UserFolder() + QStringLiteral("/x")
                                                                     : rep.folder + QStringLiteral("/x"))
                                                  .absolutePath());
    QVERIFY(d.Queries().contains(QStringLiteral("Q2")));
    QCOMPARE(QFileInfo(d.FileOf(QStringLiteral("Q2"), QStringLiteral(".sql"))).absoluteFilePath(),
             QFileInfo(query).absoluteFilePath());
    // Duplicates are recognised without regard to case, so "q2" clashes with the Q2 just created.
    QVERIFY_THROWS_EXCEPTION(Exception, d.NewQuery(QStringLiteral("q2")));
    // Ticks must be read back from wherever they were written. In the last two rows R.fr3 went
    // with the removed folder, so saving ticks must not depend on the template being there.
    QVERIFY(d.WriteTicks(QStringLiteral("R"), {QStringLiteral("Q2")}, {}));
    QVERIFY(d.ReadTicks(QStringLiteral("R")).Local.contains(QStringLiteral("Q2")));
    if (inUserFolder)
        QVERIFY(d.UserFolder().endsWith(QStringLiteral("/Impressions/005-Etat")) ||
                d.UserFolder().endsWith(QStringLiteral("005-Etat")));
    // Cleared while test mode is still on, because the standard locations lead back to the real
    // user's folder once it is off.
    QDir(d.UserFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// The .moc include after this macro brings in the meta-object code; it is needed because a class
// with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
