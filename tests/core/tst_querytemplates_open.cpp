/*
 * Checks how SQL templates are filled from a one-row criteria table, opened as lists and run as
 * scripts. initTestCase builds TPL_T once, and the tests that open templates on it rely on its
 * four rows. Such a test makes its own criteria record, changes it between openings and compares
 * the CODE values that codes() collects. The two filter tests at the end work on memory tables and
 * need no database rows.
 */
#include "components/qoDataSet.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SessionStatus.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The engine on the dataset framework: criteria records, lists opened from templates and
// the local filters of the search edits.
class TestQueryTemplatesOpen : public QObject
{
    Q_OBJECT

private:
    TestFolder m_folder;
    QTemporaryDir m_dir;
    // The file is closed, and so flushed, when f goes out of scope on return, before the caller
    // hands the path on. Writing the same name again replaces the text.
    QString writeTemplate(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        return f.fileName();
    }
    // The criteria record of a list form: a memory table with one row.
    static void makeCriteria(TClientDataSet &criteria)
    {
        // The order matters: criteriaOfARecord reads NOM, CODE and DEBUT as entries 0, 1 and 2.
        criteria.FieldDefs() = {{"NOM", ftString, 40}, {"CODE", ftInteger}, {"DEBUT", ftDate}};
        criteria.CreateDataSet();
        // This default is what makes a CODE of 0 count as "not set" later on, although the field
        // is not null.
        criteria.FieldByName("CODE")->setDefaultExpression("0");
        criteria.Append();
        criteria.FieldByName("CODE")->setAsInteger(0);
        criteria.Post();
    }
    // Edits the single row, so makeCriteria must have run. A null nom empties NOM, which drops its
    // line from the template; DEBUT is left as it was.
    static void setCriteria(TClientDataSet &criteria, const QVariant &nom, int code)
    {
        criteria.Edit();
        criteria.FieldByName("NOM")->setValue(nom);
        criteria.FieldByName("CODE")->setAsInteger(code);
        criteria.Post();
    }
    // Leaves the dataset at its end, so a test of the current record has to come before this call.
    static QList<int> codes(TDataSet &ds)
    {
        QList<int> list;
        ds.First();
        while (!ds.Eof()) {
            list << ds.FieldByName("CODE")->AsInteger();
            ds.Next();
        }
        return list;
    }

    // A line framed by !NAME stays when that criterion is set and is dropped otherwise. WHERE
    // (1=1) lets each kept line start with AND. With NOM "Dup" and CODE 2 both lines stay: the
    // name matches 1 and 4, and CODE>=2 leaves 4.
    const QString m_template = "SELECT CODE, NOM FROM TPL_T\n"
                               "WHERE (1=1)\n"
                               "/* the name, anywhere in it */\n"
                               "!NOM AND (NOM LIKE '%' || :NOM || '%') !NOM\n"
                               "!CODE AND (CODE>=:CODE) !CODE\n"
                               "ORDER BY CODE";

private slots:
    void initTestCase();
    void criteriaOfARecord();
    void openQueryFromFile();
    void cachedListKeepsItsTemplate();
    void openFailureIsRaised();
    void runSqlFile();
    void likeFilter();
    void wordsFilter();
};

void TestQueryTemplatesOpen::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a machine without the test database
    // reports no failures.
    if (!m_folder.isValid())
        QSKIP(qPrintable(m_folder.errorString()));
    QSqlDatabase db = m_folder.open("FBConnection");
    QVERIFY2(db.isOpen(), qPrintable(m_folder.errorString()));
    QVERIFY(m_folder.exec("CREATE TABLE TPL_T (CODE INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(40))"));
    // The doubled quote is SQL's way to store O'Neil, the name the quoting tests look for. Dupont
    // and Dupuis share "Dup", so one search can find two rows.
    for (const char *row : {"1, 'Dupont'", "2, 'O''Neil'", "3, 'Martin'", "4, 'Dupuis'"})
        QVERIFY(m_folder.exec(QString("INSERT INTO TPL_T VALUES (%1)").arg(row)));
}

void TestQueryTemplatesOpen::criteriaOfARecord()
{
    TClientDataSet criteria;
    makeCriteria(criteria);
    criteria.Edit();
    criteria.FieldByName("DEBUT")->setValue(QDate(2024, 3, 5));
    criteria.Post();
    const TCriteria read = CriteriaOf(&criteria);
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].Name, QString("NOM"));
    // Null and set are separate answers: NOM is null, CODE is neither null nor set, DEBUT has a
    // value and no default and is therefore set.
    QVERIFY(read[0].IsNull() && !read[0].IsSet());
    QCOMPARE(read[1].Default, QString("0"));
    QVERIFY(!read[1].IsNull() && !read[1].IsSet()); // at its default
    QVERIFY(read[2].IsSet());

    QStringList lines{"WHERE (D>=:DEBUT) AND (C=:CODE) AND (N=:NOM)"};
    ApplyCriteria(&criteria, lines);
    // Values go into the text as literals: 5 March becomes month/day/year in quotes, the number
    // stays bare, and "=" before a null turns into IS NULL, since "= NULL" matches no row in SQL.
    QCOMPARE(lines.join('\n'), QString("WHERE (D>='03/05/2024') AND (C=0) AND (N IS NULL)"));
}

void TestQueryTemplatesOpen::openQueryFromFile()
{
    TClientDataSet criteria;
    makeCriteria(criteria);
    TSQLQuery query;
    const QString file = writeTemplate("Liste.sql", m_template);

    // NOM is null and CODE is at its default, so both conditional lines drop out and all four rows
    // come back.
    OpenTemplate(&criteria, &query, file, true);
    QVERIFY(query.Active());
    QCOMPARE(query.FieldByName("CODE")->AsInteger(), 4); // went to the last record
    QCOMPARE(codes(query), (QList<int>{1, 2, 3, 4}));

    setCriteria(criteria, "Dup", 2);
    OpenTemplate(&criteria, &query, file, false);
    QCOMPARE(codes(query), QList<int>{4});

    // A typed text that tries to widen the search finds nothing.
    setCriteria(criteria, "x' OR '1'='1", 0);
    OpenTemplate(&criteria, &query, file, true);
    // The quotes stay part of the searched name. Active() is checked first because the statement
    // must still be valid, not merely give no rows.
    QVERIFY(query.Active());
    QCOMPARE(codes(query), QList<int>{});

    setCriteria(criteria, "O'N", 0);
    OpenTemplate(&criteria, &query, file, true);
    QCOMPARE(codes(query), QList<int>{2});

    QVERIFY_THROWS_EXCEPTION(Exception, OpenTemplate(&criteria, &query, m_dir.filePath("Absent.sql"), true));
}

void TestQueryTemplatesOpen::cachedListKeepsItsTemplate()
{
    TClientDataSet criteria;
    makeCriteria(criteria);
    TSQLQuery source;
    TqoDataSet list;
    list.setDataSet(&source);
    list.setQueryText(m_template);

    setCriteria(criteria, "Dup", 0);
    // Without a file name the template comes from the list's own QueryText.
    OpenTemplate(&criteria, &list, QString(), true);
    QVERIFY(list.Active());
    QCOMPARE(codes(list), (QList<int>{1, 4}));
    // The filled statement goes to the source while the list keeps its template. Had it been
    // overwritten, the CODE line dropped by this opening would be lost for the next one.
    QCOMPARE(list.QueryText(), m_template);
    QVERIFY(!source.SQL().contains("!NOM"));

    // Now the NOM line drops out and the CODE line returns, leaving 3 and 4.
    setCriteria(criteria, QVariant(), 3);
    OpenTemplate(&criteria, &list, QString(), true);
    QCOMPARE(codes(list), (QList<int>{3, 4}));
}

void TestQueryTemplatesOpen::openFailureIsRaised()
{
    TClientDataSet criteria;
    makeCriteria(criteria);
    TSQLQuery query;
    // The template itself is readable; the unknown column makes the server refuse it on opening.
    const QString file = writeTemplate("Faux.sql", "SELECT CODE, COLONNE_ABSENTE FROM TPL_T");
    try {
        OpenTemplate(&criteria, &query, file, true);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.startsWith("La liste ne peut pas être ouverte."), qPrintable(e.Message));
        QVERIFY2(e.Message.contains("COLONNE_ABSENTE"), qPrintable(e.Message)); // the server's text
    }
    QVERIFY(!query.Active());
    // A failed opening also puts the refused statement on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("SELECT CODE, COLONNE_ABSENTE FROM TPL_T"));
}

void TestQueryTemplatesOpen::runSqlFile()
{
    TClientDataSet criteria;
    makeCriteria(criteria);
    setCriteria(criteria, "O'Neil", 0);
    // The operator is told of a refusal through the session's notices; the engine opens no
    // dialog of its own.
    QStringList shown, dialogs;
    // Held by pointer so that reset() can end it before the final checks.
    auto answerer = std::make_unique<DialogAnswerer>();
    answerer->OnMessage([&](const TShownDialog &d) {
        dialogs << d.Text;
        return 1;
    });
    const QMetaObject::Connection told = connect(&TSessionStatus::instance(), &TSessionStatus::notice, this,
                                                 [&](const QString &Text) { shown << Text; });
    QSqlDatabase db = QSqlDatabase::database("FBConnection");

    // A view cannot take parameters: the value is written as a literal, quoted once.
    QCOMPARE(RunSqlFile(false, &criteria,
                        writeTemplate("Vue.view", "CREATE VIEW V_TPL AS\nSELECT CODE FROM TPL_T\n"
                                                  "WHERE NOM = :NOM"),
                        db),
             QString());
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT CODE FROM V_TPL"));
    // The view must find row 2 alone, which requires O'Neil to have been written as 'O''Neil'.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QVERIFY(!q.next());

    // Silent keeps the refusal from the operator, never from the caller.
    const QString bad = writeTemplate("Faux.view", "CREATE VIEW V_FAUX AS SELECT NOPE FROM TPL_T");
    const QString quiet = RunSqlFile(true, &criteria, bad, db);
    QVERIFY(shown.isEmpty());
    QVERIFY2(quiet.contains("NOPE"), qPrintable(quiet));
    const QString refusal = RunSqlFile(false, &criteria, bad, db);
    answerer.reset();
    // The lambda refers to the local list shown, while the TSessionStatus instance outlives this
    // method.
    disconnect(told);
    QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.join('\n')));
    // The bad script ran twice but gave one notice, from the call that was not silent. Both calls
    // returned the same text.
    QCOMPARE(shown, QStringList{refusal});
    QCOMPARE(quiet, refusal);
    QVERIFY2(shown[0].contains("NOPE"), qPrintable(shown[0]));
    QVERIFY(shown[0].endsWith("\rQuery :\rCREATE VIEW V_FAUX AS SELECT NOPE FROM TPL_T"));

    QVERIFY_THROWS_EXCEPTION(Exception, RunSqlFile(false, &criteria, m_dir.filePath("Absent.view"), db));
}

void TestQueryTemplatesOpen::likeFilter()
{
    TClientDataSet ds;
    ds.FieldDefs() = {{"REF", ftString, 20}};
    ds.CreateDataSet();
    for (const char *ref : {"abc", "ABD", "xyz", "d'or", "100%"})
        ds.AppendRecord({QString(ref)});

    // A leading slash asks for a filter on the text after it, found anywhere in the field.
    ApplyLikeFilter(true, &ds, "/ab", "REF", "");
    QVERIFY(ds.Filtered());
    QCOMPARE(ds.RecordCount(), 2); // letter case ignored
    // Both parts are required, which only ABD meets.
    ApplyLikeFilter(true, &ds, "/a/d", "REF", "");
    QCOMPARE(ds.RecordCount(), 1);
    ApplyLikeFilter(true, &ds, "/d'o", "REF", "");
    QCOMPARE(ds.RecordCount(), 1);
    // The last argument is a fixed condition joined by AND: "/b" alone finds abc and ABD, and the
    // condition removes abc.
    ApplyLikeFilter(true, &ds, "/b", "REF", "REF<>'abc'");
    QCOMPARE(ds.Filter(), QString("(REF<>'abc')AND(REF LIKE '%b%')"));
    QCOMPARE(ds.RecordCount(), 1);

    // Not focused, or no field: nothing changes.
    ApplyLikeFilter(false, &ds, "/x", "REF", "");
    ApplyLikeFilter(true, &ds, "/x", "", "");
    QCOMPARE(ds.RecordCount(), 1);

    // Text without the leading slash turns the filter off, so all five rows return.
    ApplyLikeFilter(true, &ds, "xyz", "REF", "");
    QVERIFY(!ds.Filtered());
    QCOMPARE(ds.RecordCount(), 5);
}

void TestQueryTemplatesOpen::wordsFilter()
{
    TClientDataSet ds;
    ds.FieldDefs() = {{"OBSERVATION", ftString, 40}};
    ds.CreateDataSet();
    for (const char *text : {"livré le 12 mars", "12 avril", "MARS 12"})
        ds.AppendRecord({QString(text)});
    // The text is split at blanks and the extra ones ignored. Each word must occur, in any order
    // or case, so "12 avril" is left out for lack of "mars".
    ApplyWordsFilter(&ds, "OBSERVATION", "  12   mars ");
    QVERIFY(ds.Filtered());
    QCOMPARE(ds.RecordCount(), 2);
    ApplyWordsFilter(&ds, "OBSERVATION", "   ");
    QVERIFY(!ds.Filtered());
    // Blank text switches Filtered off but leaves the last expression in Filter, so Filtered is
    // the one to ask whether rows are being held back.
    QCOMPARE(ds.Filter(), QString("(OBSERVATION LIKE '%12%')AND(OBSERVATION LIKE '%mars%')"));
    QCOMPARE(ds.RecordCount(), 3);
}

QTEST_MAIN(TestQueryTemplatesOpen)
#include "tst_querytemplates_open.moc"
