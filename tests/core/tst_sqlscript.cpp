/*
 * Checks how an upgrade script is cut into statements, which of them run for a given folder
 * version, and what a run leaves behind. The plan tests need no database: they pass text and a
 * version to PlanSqlScript and compare the rendered result. The run tests write a script to a
 * temporary directory, open a fresh TestFolder and call RunSqlScript, which takes the version from
 * the global DBVersion, so that variable must be set before the call. The outcome is read from the
 * returned counts, the tables, the log and the label.
 */
#include "core/datamodule/Globals.h"
#include "core/datamodule/SqlScript.h"
#include "platform/Exceptions.h"
#include "tests/support/TestFolder.h"

#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace
{

// A plan as a reader writes it: "run: " or "skip: ", then the text with its line breaks
// shown as "|".
QStringList render(const QList<ScriptStatement> &plan)
{
    QStringList out;
    for (const ScriptStatement &st : plan)
        out << (st.Runs ? QStringLiteral("run: ") : QStringLiteral("skip: ")) +
                   st.Text.trimmed().replace(QLatin1Char('\r'), QLatin1Char('|'));
    return out;
}

// One statement outside any block, then blocks 126 and 120. A block runs when its number is above
// the folder's version: at 125 the first does and the second does not, at 131 neither does. Inside
// these blocks no >> is needed, as EOF: ends the statement.
const char *kVersioned = "CREATE TABLE A (X INTEGER)\n"
                         ">>\n"
                         "BOF: 126\n"
                         "CREATE TABLE B (X INTEGER)\n"
                         "EOF:\n"
                         "BOF: 120\n"
                         "CREATE TABLE C (X INTEGER)\n"
                         "EOF:\n";

// The engine stores unquoted names in capitals, so the name must be given that way. A query that
// fails also gives false.
bool tableExists(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}

// The name is fixed, so a second call in the same directory replaces the script and the path
// returned earlier stays valid. The file is closed, and its text written out, when the function
// returns.
QString writeScript(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("Scripts.sql"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

} // namespace

class TestSqlScript : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void loggableErrors_data();
    void loggableErrors();
    void runsOnItsOwnConnectionAndCountsFailures();
    void versionGatesTheRun();
    void logFileRules();
    void missingFileRaises();
};

void TestSqlScript::plan_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("version 125: block 126 runs, block 120 does not")
        << kVersioned << 125
        << QStringList{"run: CREATE TABLE A (X INTEGER)", "run: CREATE TABLE B (X INTEGER)",
                       "skip: CREATE TABLE C (X INTEGER)"};
    QTest::newRow("version 131: only lines outside blocks")
        << kVersioned << 131
        << QStringList{"run: CREATE TABLE A (X INTEGER)", "skip: CREATE TABLE B (X INTEGER)",
                       "skip: CREATE TABLE C (X INTEGER)"};
    QTest::newRow("markers in small letters, indented")
        << "  bof: 132\nCREATE TABLE D (X INTEGER)\n   eof:\n"
        << 131 << QStringList{"run: CREATE TABLE D (X INTEGER)"};
    // Text after >> on the same line begins the next statement, so INSERT 2 is not lost. INSERT 3
    // has no >> and is ended by EOF: alone, which is enough in a numbered block but not in one
    // without a usable number.
    QTest::newRow("unnumbered blocks run, but not a statement their EOF: ends")
        << "BOF:\nINSERT 1\n>>INSERT 2\n>>\nEOF:\nBOF: abc\nINSERT 3\nEOF:\n"
        << 131 << QStringList{"run: INSERT 1", "run: INSERT 2", "skip: INSERT 3"};
    // INSERT 2 is missing from the plan altogether, not marked as skipped: outside a block only >>
    // completes a statement.
    QTest::newRow("a statement without >> at the end is not run") << "INSERT 1\n>>INSERT 2\n"
                                                                  << 100 << QStringList{"run: INSERT 1"};
    QTest::newRow("several lines kept with carriage returns")
        << "CREATE PROCEDURE P AS\r\nBEGIN\r\n  EXIT;\r\nEND\r\n>>\r\n"
        << 131 << QStringList{"run: CREATE PROCEDURE P AS|BEGIN|EXIT;|END"};
    // The marker line turns into an empty line inside the statement, hence the two bars. Its
    // number 200 is above 131, so the statement runs.
    QTest::newRow("a BOF: line does not cut the statement being collected")
        << "INSERT 1\nBOF: 200\nINSERT 2\nEOF:\n"
        << 131 << QStringList{"run: INSERT 1||INSERT 2"};
    QTest::newRow(">> counts only at the start of the trimmed line")
        << "SELECT 'a >> b' FROM T\n   >>   \nSELECT 2 FROM T\n>>\n"
        << 131 << QStringList{"run: SELECT 'a >> b' FROM T", "run: SELECT 2 FROM T"};
    QTest::newRow("blank statements are nothing to run") << ">>\n\n>>\n>>\n" << 131 << QStringList{};
    // The ordinary rule holds for negative numbers: -5 is not above 0, the version given here.
    QTest::newRow("negative block number never runs") << "BOF: -5\nINSERT 1\nEOF:\n"
                                                      << 0 << QStringList{"skip: INSERT 1"};
}

void TestSqlScript::plan()
{
    QFETCH(QString, script);
    QFETCH(int, version);
    QFETCH(QStringList, expected);
    QCOMPARE(render(PlanSqlScript(script, version)), expected);
}

void TestSqlScript::loggableErrors_data()
{
    QTest::addColumn<QString>("message");
    // False for errors that are expected when a script is run again on a folder that already has
    // its changes; they are neither logged nor counted as failures. The match respects letter
    // case, as the row in capitals shows.
    QTest::addColumn<bool>("loggable");
    QTest::newRow("existing table") << "unsuccessful metadata update\nTable S1 already exists" << false;
    QTest::newRow("marker") << "exception XXEXECUTE raised" << false;
    QTest::newRow("duplicate") << "attempt to store duplicate value (visible to active transactions)"
                               << false;
    QTest::newRow("letter case matters") << "Table S1 ALREADY EXISTS" << true;
    QTest::newRow("unknown table") << "Dynamic SQL Error\nTable unknown\nNOPE" << true;
}

void TestSqlScript::loggableErrors()
{
    QFETCH(QString, message);
    QFETCH(bool, loggable);
    QCOMPARE(IsLoggableScriptError(message), loggable);
}

void TestSqlScript::runsOnItsOwnConnectionAndCountsFailures()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QSqlDatabase main = f.open();
    QVERIFY2(main.isOpen(), qPrintable(f.errorString()));
    QVERIFY(f.exec(QStringLiteral("CREATE TABLE OPEN_FORM (X INTEGER)")));

    // A window has work in progress on the main connection while the script runs.
    QVERIFY(main.transaction());
    // This insert stays uncommitted during the whole run. If the script worked on the same
    // connection, its own commits or rollbacks would end this transaction too.
    QSqlQuery pending(main);
    QVERIFY(pending.exec(QStringLiteral("INSERT INTO OPEN_FORM (X) VALUES (42)")));

    QTemporaryDir dir;
    // Five statements: S1 is made, the unknown table fails, S1 made again is passed over, the bad
    // value fails, and the last insert succeeds. A failure must not stop the ones after it.
    const QString script = writeScript(dir, "CREATE TABLE S1 (X INTEGER)\n"
                                            ">>\n"
                                            "INSERT INTO NOPE_TABLE VALUES (1)\n"
                                            ">>\n"
                                            "CREATE TABLE S1 (X INTEGER)\n"
                                            ">>\n"
                                            "INSERT INTO S1\n"
                                            "  VALUES ('not a number')\n"
                                            ">>\n"
                                            "INSERT INTO S1 VALUES (1)\n"
                                            ">>\n");
    const QString logFile = dir.filePath(QStringLiteral("script.txt"));
    DBVersion = 131;
    QLabel label;
    const ScriptRunResult r = RunSqlScript(&label, main, script, logFile);
    QCOMPARE(r.Failed, 2);   // the unknown table and the bad value; the existing table is not a failure
    QCOMPARE(r.Executed, 2); // S1 and its row
    // The label shows the statement being run, so at the end it still holds the last one.
    QVERIFY(label.text().contains(QStringLiteral("INSERT INTO S1 VALUES (1)")));

    // The main connection and its transaction are untouched.
    QVERIFY(main.isOpen());
    // The commit succeeds and the row 42 is found, so the transaction begun before the script was
    // still alive. S1 is then visible from here because the script's connection committed it.
    QVERIFY(main.commit());
    QSqlQuery check(main);
    QVERIFY(check.exec(QStringLiteral("SELECT COUNT(*) FROM OPEN_FORM")) && check.next());
    QCOMPARE(check.value(0).toInt(), 1);
    check.finish();
    QVERIFY(check.exec(QStringLiteral("SELECT COUNT(*) FROM S1")) && check.next());
    QCOMPARE(check.value(0).toInt(), 1);
    check.finish();

    // Three records per failure, numbered from 1: number, statement, server's message.
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("1\nINSERT INTO NOPE_TABLE VALUES (1)\n")), qPrintable(text));
    // The second record starts where a line holds nothing but 2; the text before it belongs to the
    // first failure, the rest to the second.
    const int second = text.indexOf(QStringLiteral("\n2\n"));
    QVERIFY2(second > 0, qPrintable(text));
    QVERIFY(text.mid(0, second).contains(QStringLiteral("NOPE_TABLE"), Qt::CaseInsensitive));
    QVERIFY(text.mid(second).contains(QStringLiteral("INSERT INTO S1\nVALUES ('not a number')")));
    QVERIFY(!text.contains(QStringLiteral("already exists")));

    // With failures the message gets a second line that begins with their number, 2 here. Without
    // any it stops after the first sentence, as the next check shows.
    QVERIFY(ScriptRunMessage(r, logFile)
                .startsWith(QStringLiteral("Exécution du script terminée.\r2 instructions")));
    QCOMPARE(ScriptRunMessage(ScriptRunResult{3, 0}, logFile),
             QStringLiteral("Exécution du script terminée."));
}

void TestSqlScript::versionGatesTheRun()
{
    QTemporaryDir dir;
    const QString script = writeScript(dir, kVersioned);
    // Each version gets a new folder, since tables left by the first pass would hide what the
    // second one creates.
    for (const int version : {125, 131}) {
        TestFolder f;
        QVERIFY2(f.isValid(), qPrintable(f.errorString()));
        QSqlDatabase db = f.open();
        DBVersion = version;
        // Neither a label nor a log file is required: a null pointer and an empty name are
        // accepted.
        const ScriptRunResult r = RunSqlScript(nullptr, db, script, QString());
        QCOMPARE(r.Failed, 0);
        QVERIFY(tableExists(db, QStringLiteral("A")));
        QCOMPARE(tableExists(db, QStringLiteral("B")), version == 125);
        QVERIFY(!tableExists(db, QStringLiteral("C")));
    }
}

void TestSqlScript::logFileRules()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QSqlDatabase db = f.open();
    QTemporaryDir dir;
    const QString script = writeScript(dir, "INSERT INTO NOPE VALUES (1)\n>>\n");
    DBVersion = 131;

    // No log asked: none written, the failure still counted.
    QCOMPARE(RunSqlScript(nullptr, db, script, QStringLiteral("  ")).Failed, 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Scripts.sql")});

    // A log asked for is written even when nothing failed (and replaces the last one).
    const QString logFile = dir.filePath(QStringLiteral("script.txt"));
    QVERIFY(RunSqlScript(nullptr, db, script, logFile).Failed == 1);
    QVERIFY(QFileInfo(logFile).size() > 0);
    // Replaces the script under the same path, now with a statement that succeeds. The log left by
    // the failure must become empty, so that old errors are not taken for those of the last run.
    writeScript(dir, "SELECT 1 FROM RDB$DATABASE\n>>\n");
    QCOMPARE(RunSqlScript(nullptr, db, script, logFile).Failed, 0);
    QVERIFY(QFile::exists(logFile));
    QCOMPARE(QFileInfo(logFile).size(), 0);
}

void TestSqlScript::missingFileRaises()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QSqlDatabase db = f.open();
    // A script that cannot be read is an exception, not a result with zero failures, which would
    // look like a run that went well.
    QVERIFY_THROWS_EXCEPTION(
        Exception, RunSqlScript(nullptr, db, QStringLiteral("/nonexistent/Scripts.sql"), QString()));
    QVERIFY(ScriptLogFile().endsWith(QStringLiteral("/QOLMA/Temp/script.txt")));
}

// The label used above is a widget, so the main made here has to create a QApplication before the
// tests run.
QTEST_MAIN(TestSqlScript)
#include "tst_sqlscript.moc"
