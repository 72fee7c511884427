// Report binding: the documents dataset, the named queries, the per-run views and the
// report-criteria row.

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSetSource.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace
{

// Gives a test a connected data module and a report module. Construction stops at the first
// failure with ok still false and some pointers null, so a test checks ok before using anything
// else.
struct Folder {
    TestFolder folder;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrDM> reports;
    DialogAnswerer answerer;
    bool ok = false;

    Folder()
    {
        if (!folder.isValid())
            return;
        // These globals describe the database to open and must be filled before ConnectToDB is
        // called.
        ExeFolder = TestFolder::programFolder();
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        DbServer.clear();
        DbFolder = folder.folder();
        DbName = QStringLiteral("QVK_TEST");
        InitFileKinds();
        // Any dialog is answered with 1, so that none waits for a user. It is set before TDM is
        // created, which covers the connection as well.
        answerer.OnMessage([](const TShownDialog &) { return 1; });
        dm = std::make_unique<TDM>();
        if (!dm->ConnectToDB(false))
            return;
        // runCode appends to A, and the view suffix is taken from the code held there, so A has to
        // be open.
        dm->A->Open();
        reports = std::make_unique<TfrDM>();
        ok = true;
    }
    // ReportViewList is a global and would carry its names into the next test. The modules then go
    // in the reverse order of their creation.
    ~Folder()
    {
        ReportViewList.reset();
        reports.reset();
        dm.reset();
    }
    // Gives a null QVariant for a NULL column, but also for a failed statement or an empty result.
    // Since toInt() turns null into 0, a test expecting 0 may need an isNull check too.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    // The run's criteria row in the cache, with its code.
    void runCode(int code)
    {
        dm->A->Append();
        dm->A->Fields().first()->setAsInteger(code);
        dm->A->Post();
    }
};

} // namespace

class TestReportBinding : public QObject
{
    Q_OBJECT

private slots:
    void viewNames_data();
    void viewNames();
    void suffix();
    void preparesEachViewOnce();
    void dropsViewsInPasses();
    void queryCollection();
    void appendsTheCriteriaRow();
    void bindsTheDocument();
};

// A view name is a word directly followed by "?". The rows fix what may stand before it: a blank,
// a comma or the start of the line, but not a bracket or a quote.
void TestReportBinding::viewNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // Names come back without the "?" and in the order of their first appearance.
    QTest::newRow("two views") << "SELECT * FROM VENTES? V, STOCK? S" << QStringList{"VENTES", "STOCK"};
    // The two spellings count as one view, returned in capitals.
    QTest::newRow("once whatever the case")
        << "FROM ventes? A JOIN VENTES? B ON 1=1" << QStringList{"VENTES"};
    QTest::newRow("after a comma") << "FROM A?,B?" << QStringList{"A", "B"};
    QTest::newRow("line start") << "V_X? Z" << QStringList{"V_X"};
    QTest::newRow("after a blank: no name") << "WHERE X = ?" << QStringList{};
    QTest::newRow("bracket: no name") << "FROM (V1?)" << QStringList{};
    QTest::newRow("inside a quote: no name") << "WHERE A = 'Quoi?'" << QStringList{};
    // The "#" before the mark keeps a script from listing the view it creates among the views it
    // needs.
    QTest::newRow("own name of a script") << "CREATE VIEW V_A#? AS SELECT 1" << QStringList{};
}

void TestReportBinding::viewNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QCOMPARE(ReportViewNames(sql.split(QLatin1Char('\n'))), names);
}

void TestReportBinding::suffix()
{
    QCOMPARE(ReportViewSuffixOf(57), QStringLiteral("_57"));
    // A minus sign has no place in a plain SQL name, so it becomes a second underscore; 57 and -57
    // still get different suffixes.
    QCOMPARE(ReportViewSuffixOf(-57), QStringLiteral("__57"));
    QVERIFY(!IsReportViewName(QStringLiteral("A B")));
    QVERIFY(!IsReportViewName(QStringLiteral("../X")));
    QVERIFY(IsReportViewName(QStringLiteral("V_STOCK$1")));
}

void TestReportBinding::preparesEachViewOnce()
{
    TfrDM reports;
    QStringList asked;
    // The event takes the place of the code that creates a view and merely records the request, so
    // no database is needed.
    reports.SQLReports->Event = [&asked](const QString &view) {
        asked << view;
        // A view whose script uses another: that one is made (and listed) first.
        if (view == QStringLiteral("VENTES"))
            PrepareReportViews({QStringLiteral("SELECT * FROM BASE? B")});
    };
    // Starts from no list at all; PrepareReportViews creates it, as the dereference below
    // requires.
    ReportViewList.reset();
    PrepareReportViews({QStringLiteral("SELECT * FROM VENTES? V, STOCK? S"),
                        QStringLiteral("UNION SELECT * FROM ventes? W")});
    // Requests are in starting order, the list in finishing order. VENTES is asked for first, its
    // event asks for BASE, and BASE is listed before VENTES is. The later "ventes?" is already
    // listed and brings no new request.
    QCOMPARE(asked, (QStringList{"VENTES", "BASE", "STOCK"}));
    QCOMPARE(*ReportViewList, (QStringList{"BASE", "VENTES", "STOCK"}));
    ReportViewList.reset();
}

void TestReportBinding::dropsViewsInPasses()
{
    Folder f;
    QVERIFY(f.ok);
    // Code 5 gives the suffix _5, which the two views created by hand below must carry.
    // ReportViewList holds the names without it.
    f.runCode(5);
    f.exec(QStringLiteral("CREATE VIEW V_A_5 AS SELECT CODE FROM BL"));
    f.exec(QStringLiteral("CREATE VIEW V_B_5 AS SELECT CODE FROM V_A_5"));
    // V_A is used by V_B: its first drop fails, the second pass drops it. V_NEVER was not made.
    ReportViewList = std::make_unique<QStringList>(QStringList{"V_A", "V_NEVER", "V_B"});
    QCOMPARE(ReportViewSuffix(), QStringLiteral("_5"));
    // The result is true although V_NEVER had nothing to drop: a view that does not exist is no
    // failure.
    QVERIFY(DropReportViews());
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('V_A_5', 'V_B_5')"))
                 .toInt(),
             0);
    // An empty list is valid input and also succeeds.
    ReportViewList = std::make_unique<QStringList>();
    QVERIFY(DropReportViews()); // nothing to drop
}

void TestReportBinding::queryCollection()
{
    TfrDM reports;
    TQueryItem *a = reports.SQLReports->Query.Add();
    a->setName(QStringLiteral("Lignes"));
    a->setDataSetName(QStringLiteral("Lignes"));
    // Setting the data set name registers the item's ReportsDS under it in Reports; a rename moves
    // the entry, so the old name finds nothing.
    QVERIFY(reports.Reports->dataSource(QStringLiteral("Lignes")) == a->ReportsDS);
    a->setDataSetName(QStringLiteral("Totaux"));
    QVERIFY(!reports.Reports->dataSource(QStringLiteral("Lignes")));
    QVERIFY(reports.Reports->dataSource(QStringLiteral("Totaux")) == a->ReportsDS);
    // GetByName goes by the item's own name, which the data set rename left alone, and it respects
    // letter case.
    QVERIFY(reports.SQLReports->Query.GetByName(QStringLiteral("Lignes")) == a);
    QVERIFY(!reports.SQLReports->Query.GetByName(QStringLiteral("LIGNES")));
    QCOMPARE(a->DataSet->ConnectionName(), TDM::I3CName);
    // Clearing the collection must also take its sources out of Reports, or a report could still
    // find a source whose query is gone.
    reports.SQLReports->Query.Clear();
    QVERIFY(!reports.Reports->dataSource(QStringLiteral("Totaux")));
}

void TestReportBinding::appendsTheCriteriaRow()
{
    Folder f;
    QVERIFY(f.ok);
    TClientDataSet &e = *f.dm->Events;
    // The dataset is closed and its fields are removed first, because the test replaces them with
    // its own definition.
    e.Close();
    e.DeleteFields();
    e.FieldDefs() = {
        TFieldDef(QStringLiteral("CODE"), ftInteger),     TFieldDef(QStringLiteral("GROUPE"), ftInteger),
        TFieldDef(QStringLiteral("TARIF"), ftInteger),    TFieldDef(QStringLiteral("DEBUT"), ftDateTime),
        TFieldDef(QStringLiteral("FIN"), ftDateTime),     TFieldDef(QStringLiteral("DATEDEBUT"), ftDateTime),
        TFieldDef(QStringLiteral("DATEFIN"), ftDateTime), TFieldDef(QStringLiteral("AGENT"), ftString, 100)};
    e.CreateDataSet();
    e.FieldByName(QStringLiteral("GROUPE"))->setDefaultExpression(QStringLiteral("0"));
    e.FieldByName(QStringLiteral("TARIF"))->setDefaultExpression(QStringLiteral("1"));
    e.Append();
    // GROUPE is null in the cache on purpose: the saved row must get its default 0. TARIF has a
    // value, and 4 must win over its default 1.
    e.FieldByName(QStringLiteral("GROUPE"))->Clear();
    e.FieldByName(QStringLiteral("TARIF"))->setAsInteger(4);
    e.FieldByName(QStringLiteral("DEBUT"))->setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // DATEDEBUT and DATEFIN stay empty here. The saved DATEFIN of 31 March can thus only come from
    // FIN.
    e.FieldByName(QStringLiteral("FIN"))->setAsDateTime(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    e.FieldByName(QStringLiteral("AGENT"))->setAsString(QStringLiteral("Karim"));
    e.Post();

    // Saves the cached criteria as a row of EVENTS under a new code, and puts that code in A as
    // well, so the view suffix and the saved row belong to the same run.
    f.dm->AppendEvent();
    const int code = e.FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(code != 0);
    QCOMPARE(f.dm->A->Fields().first()->AsInteger(), code);
    const QString row = QStringLiteral(" FROM EVENTS WHERE CODE=%1").arg(code);
    QCOMPARE(f.value(QStringLiteral("SELECT GROUPE") + row).toInt(), 0);
    // Needed beside the check above, because toInt() gives 0 for NULL too.
    QVERIFY(!f.value(QStringLiteral("SELECT GROUPE") + row).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT TARIF") + row).toInt(), 4);
    QCOMPARE(f.value(QStringLiteral("SELECT DATEFIN") + row).toDate(), QDate(2024, 3, 31));
    QCOMPARE(f.value(QStringLiteral("SELECT AGENT") + row).toString(), QStringLiteral("Karim"));
    QCOMPARE(ReportViewSuffix(), ReportViewSuffixOf(code));

    // A second run gets a row of its own.
    f.dm->AppendEvent();
    QVERIFY(e.FieldByName(QStringLiteral("CODE"))->AsInteger() != code);
    // Two rows in all: the second run neither replaced the first one nor reused its code.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt(), 2);
}

void TestReportBinding::bindsTheDocument()
{
    TfrDM reports;
    TClientDataSet doc;
    doc.FieldDefs() = {TFieldDef(QStringLiteral("NUMERO"), ftInteger),
                       TFieldDef(QStringLiteral("NOM"), ftString, 20)};
    doc.CreateDataSet();
    for (int i = 1; i <= 3; ++i)
        doc.AppendRecord({i, QStringLiteral("Doc %1").arg(i)});
    // Puts the document on row 2 with an edit that is not posted, the state the binding has to
    // respect.
    doc.First();
    doc.Next();
    doc.Edit();
    doc.FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("En cours"));

    QVERIFY(!reports.IsEnabled(reports.Documents));
    // Binding gives the Documents source the name that reports look up, and enables it.
    BindReportDocuments(&doc, QStringLiteral("Factures"));
    QVERIFY(reports.IsEnabled(reports.Documents));
    ReportDataSource *src = reports.Reports->dataSource(QStringLiteral("Factures"));
    QVERIFY(src == reports.Documents);
    QStringList seen;
    // Reads all the rows through the source. Row 2 shows "En cours", so the report sees the
    // pending edit and not the last posted value.
    for (src->first(); !src->eof(); src->next())
        seen << src->value(0).toString() + QLatin1Char(':') + src->value(1).toString();
    QCOMPARE(seen, (QStringList{"1:Doc 1", "2:En cours", "3:Doc 3"}));
    // The report read the rows where they stand: the document keeps its record and its edit.
    QCOMPARE(doc.RecNo(), 2);
    QCOMPARE(doc.State(), dsEdit);

    // Unbinding puts the source under another name, so that a later lookup of "Factures" finds
    // nothing.
    reports.Unbind(reports.Documents, QStringLiteral("PatatiPatata"));
    QVERIFY(!reports.Reports->dataSource(QStringLiteral("Factures")));
}

QTEST_MAIN(TestReportBinding)
#include "tst_reportbinding.moc"
