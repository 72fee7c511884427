/*
 * Checks how SQL templates become statements: criteria fill the :NAME parameters, and paired !NAME
 * or $NAME markers decide which optional blocks survive. A template is split into lines, changed
 * in place by ApplyCriteria, then joined again and compared character by character, so leftover
 * blanks and empty lines belong to the expected text. ApplyCriteria is tried in two forms, one
 * writing values as literals and one collecting them as parameters to bind. The helpers for
 * comments, markers, aliases, search filters and template files are also called directly.
 * TemplateGlobals is the state shared between tests, and only the last test needs a database
 * server.
 */
#include "core/datamodule/QueryTemplates.h"
#include "platform/Exceptions.h"
#include "tests/support/TestFolder.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// QtTest keeps the cells of a data table by metatype, so addColumn and QFETCH need these
// declarations to carry criteria and parameter lists. They have to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(TCriteria)
Q_DECLARE_METATYPE(TSqlParams)

namespace
{

// A criteria field as a form's criteria record holds it; the text is what AsString gives.
TCriterion Crit(const QString &name, TFieldType type, const QVariant &value, const QString &def = QString())
{
    TCriterion c;
    c.Name = name;
    c.DataType = type;
    c.Value = value;
    c.Default = def;
    // A null value leaves Text empty. A QDate gets day-first text, 05/03/2024 for 5 March 2024,
    // while the SQL expected below is month first, so a date literal cannot be a plain copy of
    // Text.
    if (!value.isNull())
        c.Text = value.metaType().id() == QMetaType::QDate
                     ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                     : value.toString();
    return c;
}

// The invalid QVariant makes the field null, which is a different case from a value equal to its
// default: a null takes its default as written, or turns into NULL tests.
TCriterion Null(const QString &name, TFieldType type, const QString &def = QString())
{
    return Crit(name, type, QVariant(), def);
}

QString Fill(const TCriteria &criteria, const QString &tpl)
{
    // split keeps empty lines, so a line that ApplyCriteria empties without removing still shows
    // up as an extra line break in the result.
    QStringList lines = tpl.split(u'\n');
    ApplyCriteria(criteria, lines);
    return lines.join(u'\n');
}

} // namespace

// QtTest finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data, running the test once per row. A new test has to be declared here to run.
class TestQueryTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after a failed comparison, so entries
    // added to the global list by one test cannot change the templates of the next.
    void cleanup() { TemplateGlobals.clear(); }

    void literals_data();
    void literals();
    void bound_data();
    void bound();
    void valuesCannotLeaveTheirQuotes_data();
    void valuesCannotLeaveTheirQuotes();
    void constantsAndGlobals();
    void trailingLines_data();
    void trailingLines();
    void comments_data();
    void comments();
    void markedBlocks_data();
    void markedBlocks();
    void takeAlias_data();
    void takeAlias();
    void replaceAllText();
    void sqlLiteralsIgnoreLocale();
    void likeFilter_data();
    void likeFilter();
    void wordsFilter_data();
    void wordsFilter();
    void templateFile();
    void boundTemplateRunsOnFirebird();
};

// These rows go through the form of ApplyCriteria that writes values into the text. A block is
// kept or dropped by comparing the field's value with its default.
void TestQueryTemplates::literals_data()
{
    QTest::addColumn<TCriteria>("criteria");
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("sql");

    // The two !NOM markers are deleted but the blanks next to them remain, which is why the
    // expected line starts and ends with a blank.
    QTest::newRow("set text is quoted, quotes doubled")
        << TCriteria{Crit("NOM", ftString, "O'Neil")}
        << "SELECT * FROM CLIENTS A\nWHERE (A.FRCLT=1)\n!NOM AND (A.RSOUNOM=:NOM) !NOM"
        << "SELECT * FROM CLIENTS A\nWHERE (A.FRCLT=1)\n AND (A.RSOUNOM='O''Neil') ";
    // 0 equals the default "0", so CODE counts as not set: the $ block stays and the ! block goes.
    // The emptied last line is then dropped, but :CODE outside the blocks still receives 0.
    QTest::newRow("value at its default: $ block stays, ! block goes, value written")
        << TCriteria{Crit("CODE", ftInteger, 0, "0")}
        << "WHERE (X=:CODE)\n$CODE AND (ALL=1) $CODE\n!CODE AND (ONE=1) !CODE"
        << "WHERE (X=0)\n AND (ALL=1) ";
    // 12 differs from the default, so the choice is reversed. The emptied $ line stays as a blank
    // line because a kept line follows it; only blank lines at the end are dropped.
    QTest::newRow("set integer: ! block stays")
        << TCriteria{Crit("CODE", ftInteger, 12, "0")}
        << "WHERE (X=:CODE)\n$CODE AND (ALL=1) $CODE\n!CODE AND (ONE=1) !CODE"
        << "WHERE (X=12)\n\n AND (ONE=1) ";
    QTest::newRow("null with default: default verbatim")
        << TCriteria{Null("F", ftInteger, "1")} << "WHERE X=:F AND (:F) AND Y=:F"
        << "WHERE X=1 AND (1) AND Y=1";
    // Unlike a set text value, a default is inserted as it stands. A text default that needs
    // quotes has to contain them itself.
    QTest::newRow("null text default is not quoted")
        << TCriteria{Null("NOM", ftString, "ABC")} << "WHERE N=:NOM"
        << "WHERE N=ABC";
    // With nothing to insert, "=:F" becomes " IS NULL" and other uses become NULL. "(:F IS NULL)"
    // thus turns into "(NULL IS NULL)", which is true, so a template can test whether a field was
    // left empty.
    QTest::newRow("null without default: NULL tests")
        << TCriteria{Null("F", ftInteger)} << "WHERE X=:F AND (:F IS NULL) OR Y<>:F"
        << "WHERE X IS NULL AND (NULL IS NULL) OR Y<>NULL";
    // The literal is month first, 5 March giving 03/05, because Firebird reads dates separated by
    // slashes in that order.
    QTest::newRow("date") << TCriteria{Crit("DEBUT", ftDate, QDate(2024, 3, 5))} << "WHERE D>=:DEBUT"
                          << "WHERE D>='03/05/2024'";
    QTest::newRow("time stamp drops the time")
        << TCriteria{Crit("FIN", ftDateTime, QDateTime(QDate(2024, 12, 31), QTime(23, 59)))}
        << "WHERE D<=:FIN"
        << "WHERE D<='12/31/2024'";
    QTest::newRow("float") << TCriteria{Crit("PRIX", ftFloat, 1234.5)} << "WHERE P>:PRIX"
                           << "WHERE P>1234.5";
    // 5000000000 does not fit in 32 bits, so the row fails if a large integer passes through an
    // int on its way to the text.
    QTest::newRow("large integer") << TCriteria{Crit("ID", ftLargeint, qlonglong(5000000000))}
                                   << "WHERE I=:ID"
                                   << "WHERE I=5000000000";
    QTest::newRow("boolean has no literal") << TCriteria{Crit("B", ftBoolean, true)} << "WHERE B=:B"
                                            << "WHERE B=";
    QTest::newRow("names ignore letter case")
        << TCriteria{Crit("Nom", ftString, "a")} << "!nom WHERE N=:NOM !NOM"
        << " WHERE N='a' ";
    QTest::newRow("unknown names stay as written")
        << TCriteria{Crit("CODE", ftInteger, 1)} << "!ZZZ A=:ZZZ !ZZZ AND C=:CODE"
        << "!ZZZ A=:ZZZ !ZZZ AND C=1";
    // Names are matched whole. A plain text replacement of :CODE by 1 would turn :CODEX into 1X.
    QTest::newRow(":CODE is not a part of :CODEX")
        << TCriteria{Crit("CODE", ftInteger, 1), Crit("CODEX", ftInteger, 2)} << "WHERE A=:CODE AND B=:CODEX"
        << "WHERE A=1 AND B=2";
    // CODE is set and CODEX is at its default, so one block stays and the other goes. Reading
    // !CODEX as !CODE followed by X would pair the wrong markers.
    QTest::newRow("!CODE markers leave !CODEX blocks alone")
        << TCriteria{Crit("CODE", ftInteger, 1, "0"), Crit("CODEX", ftInteger, 0, "0")}
        << "SELECT 1\nWHERE (1=1)\n!CODE AND (A=:CODE) !CODE\n!CODEX AND (B=:CODEX) !CODEX"
        << "SELECT 1\nWHERE (1=1)\n AND (A=1) ";
    // The markers touch the text around them, so an extra table can join the FROM list without
    // leaving stray blanks or commas. The next row removes the same block with a null field.
    QTest::newRow("a pair on one line")
        << TCriteria{Crit("DFX", ftInteger, 3, "0")} << "FROM CLIENTS A!DFX, DECOUPAGES B!DFX"
        << "FROM CLIENTS A, DECOUPAGES B";
    QTest::newRow("a pair on one line, not set")
        << TCriteria{Null("DFX", ftInteger)} << "FROM CLIENTS A!DFX, DECOUPAGES B!DFX"
        << "FROM CLIENTS A";
    // The four lines from marker to marker are emptied, not removed, and remain as blank lines
    // because ORDER BY follows them.
    QTest::newRow("a block over several lines")
        << TCriteria{Null("F", ftInteger)} << "SELECT 1\n!F\nAND (A=1)\nAND (B=2)\n!F\nORDER BY 1"
        << "SELECT 1\n\n\n\n\nORDER BY 1";
    // A marker without a partner opens a block that runs to the end of the template, so ORDER BY
    // is lost as well. The emptied lines are then dropped as trailing ones.
    QTest::newRow("a lone marker empties what follows")
        << TCriteria{Null("F", ftInteger)} << "SELECT 1\nFROM T !F WHERE (A=1)\nAND (B=2)\nORDER BY 1"
        << "SELECT 1\nFROM T ";
    // Between quotes of the template the value gets no quotes of its own, but those inside it are
    // still doubled: d'Or becomes d''Or within '%...%'.
    QTest::newRow("value in a quoted string of the template")
        << TCriteria{Crit("NOM", ftString, "d'Or"), Crit("N", ftInteger, 7)}
        << "WHERE A LIKE '%:NOM%' OR B LIKE ':N%'"
        << "WHERE A LIKE '%d''Or%' OR B LIKE '7%'";
    QTest::newRow("markers are deleted before comments are stripped")
        << TCriteria{Crit("F", ftInteger, 1, "0")} << "SELECT 1 -- !F\n!F AND (A=:F) !F"
        << "SELECT 1 \n AND (A=1) ";
}

void TestQueryTemplates::literals()
{
    QFETCH(TCriteria, criteria);
    QFETCH(QString, tpl);
    QFETCH(QString, sql);
    QCOMPARE(Fill(criteria, tpl), sql);
}

// These rows use the form that leaves :NAME in the text and returns the values apart. Parameters
// are compared by position, so their order is checked too.
void TestQueryTemplates::bound_data()
{
    QTest::addColumn<TCriteria>("criteria");
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<TSqlParams>("params");

    // Four references give two parameters, and :code and :nom are rewritten to the spelling of the
    // parameter names. The typed quote is not doubled, since a bound value is not read as SQL.
    QTest::newRow("each field bound once, under its own name")
        << TCriteria{Crit("NOM", ftString, "x' OR 1=1 --"), Crit("CODE", ftInteger, 3, "0")}
        << "WHERE (N=:NOM)\n!CODE AND (C=:code OR D=:CODE) !CODE\nAND (M=:nom)"
        << "WHERE (N=:NOM)\n AND (C=:CODE OR D=:CODE) \nAND (M=:NOM)"
        << TSqlParams{{"NOM", QString("x' OR 1=1 --")}, {"CODE", 3}};
    // Neither field yields a parameter: a null is settled in the text, as NULL or as its default,
    // in the same way as in the literal form.
    QTest::newRow("null values keep the NULL rewriting")
        << TCriteria{Null("F", ftInteger), Null("G", ftInteger, "5")} << "WHERE X=:F AND (:F) AND Y=:G"
        << "WHERE X IS NULL AND (NULL) AND Y=5" << TSqlParams{};
    // The time is cut before binding, so the expected value is a QDate and not a QDateTime at
    // midnight.
    QTest::newRow("dates bound as dates")
        << TCriteria{Crit("DEBUT", ftDateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0)))}
        << "WHERE D>=:DEBUT"
        << "WHERE D>=:DEBUT" << TSqlParams{{"DEBUT", QDate(2024, 3, 5)}};
    QTest::newRow("large integers and floats")
        << TCriteria{Crit("ID", ftLargeint, qlonglong(5000000000)), Crit("P", ftBCD, 2.5)}
        << "WHERE I=:ID AND P=:P"
        << "WHERE I=:ID AND P=:P" << TSqlParams{{"ID", qlonglong(5000000000)}, {"P", 2.5}};
    // The server would take :NOM inside a quoted string as ordinary characters, so here the value
    // has to be written into the text, with its quote doubled.
    QTest::newRow("inside a quoted string the value is written, not bound")
        << TCriteria{Crit("NOM", ftString, "d'Or")} << "WHERE A LIKE '%:NOM%'"
        << "WHERE A LIKE '%d''Or%'" << TSqlParams{};
    QTest::newRow("a type without literal is not bound")
        << TCriteria{Crit("B", ftBoolean, true)} << "WHERE B=:B"
        << "WHERE B=" << TSqlParams{};
}

void TestQueryTemplates::bound()
{
    QFETCH(TCriteria, criteria);
    QFETCH(QString, tpl);
    QFETCH(QString, sql);
    QFETCH(TSqlParams, params);
    QStringList lines = tpl.split(u'\n');
    TSqlParams got;
    ApplyCriteria(criteria, lines, got);
    QCOMPARE(lines.join(u'\n'), sql);
    // A failed QCOMPARE leaves the function, so the loop below cannot read past the end of got.
    QCOMPARE(got.size(), params.size());
    for (qsizetype i = 0; i < params.size(); ++i) {
        QCOMPARE(got[i].Name, params[i].Name);
        QCOMPARE(got[i].Value, params[i].Value);
        // QVariant equality converts between number types, an int 3 being equal to a 64-bit 3, so
        // the type to be bound is compared separately.
        QCOMPARE(got[i].Value.metaType(), params[i].Value.metaType());
    }
}

// Typed criteria that hold quotes, other fields' parameters, markers or constants stay
// inside their own literal.
void TestQueryTemplates::valuesCannotLeaveTheirQuotes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sql");
    // The "--" and the closing quote after it survive, which shows that comment stripping does not
    // reach typed values.
    QTest::newRow("quote and comment") << "x' OR 1=1 --"
                                       << "WHERE (N='x'' OR 1=1 --') AND (C=5)";
    QTest::newRow("another field's parameter") << ":CODE"
                                               << "WHERE (N=':CODE') AND (C=5)";
    QTest::newRow("a parameter that starts with this one's name") << ":NOMX"
                                                                  << "WHERE (N=':NOMX') AND (C=5)";
    QTest::newRow("constants") << "[TODAY][MAXINT]"
                               << "WHERE (N='[TODAY][MAXINT]') AND (C=5)";
    QTest::newRow("markers") << "!CODE $NOM"
                             << "WHERE (N='!CODE $NOM') AND (C=5)";
    QTest::newRow("comment opener") << "/* a"
                                    << "WHERE (N='/* a') AND (C=5)";
}

void TestQueryTemplates::valuesCannotLeaveTheirQuotes()
{
    QFETCH(QString, typed);
    QFETCH(QString, sql);
    // CODE and NOMX are set on purpose. If inserted text were read again, a typed ":CODE" would
    // turn into 5 and a typed ":NOMX" into a quoted y.
    const TCriteria criteria{Crit("NOM", ftString, typed), Crit("CODE", ftInteger, 5, "0"),
                             Crit("NOMX", ftString, "y")};
    QCOMPARE(Fill(criteria, "WHERE (N=:NOM) AND (C=:CODE)"), sql);
}

void TestQueryTemplates::constantsAndGlobals()
{
    // An entry is split at its first "=", so DEPOT holds "3=4". The line without "=" is there to
    // show that it disturbs nothing.
    TemplateGlobals << "USER=12"
                    << "no entry here"
                    << "DEPOT=3=4";
    const QString today = DateToSql(QDate::currentDate());
    // Constants are expanded even with no criteria, and their names ignore letter case. The
    // expected date needs no added quotes because DateToSql supplies them.
    QCOMPARE(Fill({}, "A<[MAXINT] AND B>[mInInt] AND D=[today]"),
             "A<2147483647 AND B>-2147483648 AND D=" + today);
    // A global without an entry, like [/NONE], stays in the text as written instead of becoming
    // empty.
    QCOMPARE(Fill({}, "U=[/user] AND D=[/DEPOT] AND X=[/NONE]"), "U=12 AND D=3=4 AND X=[/NONE]");
    // A global's value is inserted as it stands and not read again.
    TemplateGlobals << "LOOP=[/USER] :F";
    // Read a second time, the inserted text would become "12 9", since USER and F both have values
    // here.
    QCOMPARE(Fill({Crit("F", ftInteger, 9)}, "[/LOOP]"), "[/USER] :F");
}

// Lines are dropped from the end as long as they are blank or hold just WHERE or AND, in either
// letter case. Dropping one can uncover the next, as in the second row, where two blank lines, AND
// and then WHERE go in turn.
void TestQueryTemplates::trailingLines_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("sql");
    QTest::newRow("WHERE whose blocks all went")
        << "SELECT * FROM T\nWHERE\n!F AND (A=:F) !F\n!F AND (B=1) !F"
        << "SELECT * FROM T";
    QTest::newRow("WHERE uncovered by a removed AND") << "SELECT * FROM T\nwhere\n  AND  \n\n"
                                                      << "SELECT * FROM T";
    QTest::newRow("AND after a condition") << "SELECT * FROM T\nWHERE (A=1)\nAND"
                                           << "SELECT * FROM T\nWHERE (A=1)";
    QTest::newRow("kept conditions stay") << "SELECT * FROM T\nWHERE (A=1)\nAND (B=2)"
                                          << "SELECT * FROM T\nWHERE (A=1)\nAND (B=2)";
    QTest::newRow("everything removed") << "WHERE\n!F X !F"
                                        << "";
}

void TestQueryTemplates::trailingLines()
{
    QFETCH(QString, tpl);
    QFETCH(QString, sql);
    QStringList lines = tpl.split(u'\n');
    ApplyCriteria(TCriteria{Null("F", ftInteger)}, lines);
    QCOMPARE(lines.join(u'\n'), sql);
    // A list holding one empty string also joins to an empty text, so the list itself has to be
    // checked.
    if (sql.isEmpty())
        QVERIFY(lines.isEmpty());
}

void TestQueryTemplates::comments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("block before code") << "/* a */ SELECT"
                                       << " SELECT";
    QTest::newRow("line comment") << "x -- y"
                                  << "x ";
    QTest::newRow("line comment in a string") << "WHERE A='a--b'"
                                              << "WHERE A='a";
    QTest::newRow("block over lines") << "SELECT /* one\ntwo\nthree */ X\nFROM T"
                                      << "SELECT \n\n X\nFROM T";
    QTest::newRow("two blocks on a line") << "A/*1*/B/*2*/C"
                                          << "ABC";
    QTest::newRow("closing searched after the opener") << "/*/ x */y"
                                                       << "y";
    QTest::newRow("block then line comment") << "A /* -- */ B -- C"
                                             << "A  B ";
    QTest::newRow("line comment hides a block opener") << "A -- /* B\nC"
                                                       << "A \nC";
    // A block that is not closed swallows the remaining text, but its lines stay as empty ones so
    // that the line count holds.
    QTest::newRow("unclosed block") << "A /* B\nC\nD"
                                    << "A \n\n";
}

void TestQueryTemplates::comments()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QStringList lines = text.split(u'\n');
    const qsizetype count = lines.size();
    StripSqlComments(lines);
    QCOMPARE(lines.size(), count); // lines are emptied, never removed
    QCOMPARE(lines.join(u'\n'), stripped);
}

void TestQueryTemplates::markedBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Called directly, RemoveMarkedBlocks takes out both kinds of block for the name, whatever the
    // field's value. A $ marker pairs with a $ marker and a ! with a !.
    QTest::newRow("both kinds") << "A $F B $F C !F D !F E"
                                << "A  C  E";
    QTest::newRow("across lines") << "A !F B\nC\nD !F E"
                                  << "A \n\n E";
    QTest::newRow("lower-case marker") << "A !f B !f C"
                                       << "A  C";
    QTest::newRow("longer name is another marker") << "A !FX B !FX C"
                                                   << "A !FX B !FX C";
    // The emptied second line stays here, whereas ApplyCriteria goes on to drop such trailing
    // lines.
    QTest::newRow("lone marker") << "A !F B\nC"
                                 << "A \n";
}

void TestQueryTemplates::markedBlocks()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QStringList lines = text.split(u'\n');
    RemoveMarkedBlocks(lines, "F");
    QCOMPARE(lines.join(u'\n'), result);
}

void TestQueryTemplates::takeAlias_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("rest");
    // The name comes back trimmed and in upper case, and its line leaves the template.
    QTest::newRow("alias") << "SELECT 1\n alias ventes "
                           << "VENTES"
                           << "SELECT 1";
    QTest::newRow("ALIAS alone is kept") << "SELECT 1\nALIAS"
                                         << ""
                                         << "SELECT 1\nALIAS";
    // Only the last line is examined, so a blank line after ALIAS X hides the alias and leaves the
    // text unchanged.
    QTest::newRow("blank last line") << "SELECT 1\nALIAS X\n "
                                     << ""
                                     << "SELECT 1\nALIAS X\n ";
    QTest::newRow("no alias") << "SELECT 1"
                              << ""
                              << "SELECT 1";
}

void TestQueryTemplates::takeAlias()
{
    QFETCH(QString, text);
    QFETCH(QString, alias);
    QFETCH(QString, rest);
    QStringList lines = text.split(u'\n');
    // Starts with a leftover value so that the rows without an alias prove that TakeAlias clears
    // its output.
    QString got = "stale";
    TakeAlias(lines, got);
    QCOMPARE(got, alias);
    QCOMPARE(lines.join(u'\n'), rest);

    QStringList empty;
    TakeAlias(empty, got);
    QVERIFY(got.isEmpty());
}

void TestQueryTemplates::replaceAllText()
{
    // The search ignores letter case, [uid] and [UID] both giving 7, and the empty line is kept.
    QStringList lines{"SELECT [uid]", "FROM T WHERE U=[UID]", ""};
    ReplaceAllText(lines, "[UID]", "7");
    QCOMPARE(lines, (QStringList{"SELECT 7", "FROM T WHERE U=7", ""}));
    QStringList none;
    ReplaceAllText(none, "A", "B");
    QVERIFY(none.isEmpty());
}

void TestQueryTemplates::sqlLiteralsIgnoreLocale()
{
    // A default-constructed QLocale copies the current default. That default belongs to the whole
    // process, so it is put back at the end for the tests that follow.
    const QLocale saved;
    // French writes 1234,5, and in SQL that comma would separate two values.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(FloatToSql(1234.5), QString("1234.5"));
    QCOMPARE(FloatToSql(0.1), QString("0.1"));
    QCOMPARE(FloatToSql(-2), QString("-2"));
    QCOMPARE(FloatToSql(1e20), QString("1e+20"));
    QCOMPARE(DateToSql(QDate(2024, 3, 5)), QString("'03/05/2024'"));
    // The year is not padded to four digits, and the time is dropped.
    QCOMPARE(DateToSql(QDateTime(QDate(987, 11, 25), QTime(8, 30))), QString("'11/25/987'"));
    QLocale::setDefault(saved);
}

void TestQueryTemplates::likeFilter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("filter");
    // The text after the first slash is cut at each further slash, and each piece becomes one
    // condition. The empty piece between two slashes gives '%%', which matches any REF that is not
    // null.
    QTest::newRow("words") << "/abc//def"
                           << ""
                           << "(REF LIKE '%abc%')AND(REF LIKE '%%')AND(REF LIKE '%def%')";
    QTest::newRow("final slash adds nothing") << "/abc/"
                                              << ""
                                              << "(REF LIKE '%abc%')";
    QTest::newRow("slash alone") << "/"
                                 << "NATURE=1"
                                 << "(NATURE=1)";
    // Words are searched for only when the text contains a slash; without one, "abc" is ignored
    // and the base filter alone remains.
    QTest::newRow("no slash: base only") << "abc"
                                         << "(NATURE=1)"
                                         << "(NATURE=1)";
    // Two empty pieces follow the first slash. The last is dropped, as with "/abc/", and the other
    // gives '%%'.
    QTest::newRow("two slashes") << "//"
                                 << ""
                                 << "(REF LIKE '%%')";
    // The parentheses around the base keep an OR inside it from mixing with the conditions added
    // after it.
    QTest::newRow("with base") << "/d'or"
                               << "NATURE=1"
                               << "(NATURE=1)AND(REF LIKE '%d''or%')";
    QTest::newRow("nothing") << ""
                             << ""
                             << "";
}

void TestQueryTemplates::likeFilter()
{
    QFETCH(QString, search);
    QFETCH(QString, base);
    QFETCH(QString, filter);
    QCOMPARE(LikeFilterText(search, "REF", base), filter);
}

void TestQueryTemplates::wordsFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    // Words are separated by blanks and need no slash. A run of blanks counts as one separator, so
    // unlike LikeFilterText no '%%' condition appears.
    QTest::newRow("example") << "12 mars"
                             << "(OBSERVATION LIKE '%12%')AND(OBSERVATION LIKE '%mars%')";
    QTest::newRow("blanks around") << "   a   b  "
                                   << "(OBSERVATION LIKE '%a%')AND(OBSERVATION LIKE '%b%')";
    QTest::newRow("blanks only") << "    "
                                 << "";
    QTest::newRow("quote") << "l'an"
                           << "(OBSERVATION LIKE '%l''an%')";
}

void TestQueryTemplates::wordsFilter()
{
    QFETCH(QString, text);
    QFETCH(QString, filter);
    // The field name comes first here, while LikeFilterText takes the search text first and the
    // field second.
    QCOMPARE(WordsFilterText("OBSERVATION", text), filter);
}

void TestQueryTemplates::templateFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("Liste.sql");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes are a UTF-8 byte order mark, Windows line ends and accented letters. The mark and
    // the carriage returns have to vanish, and the final line end adds no empty line. The S after
    // \xBF also ends the escape; a letter from A to F there would be read as part of it.
    f.write("\xEF\xBB\xBFSELECT *\r\nFROM T\r\nWHERE (L='Été')\r\n");
    f.close();
    QCOMPARE(ReadTemplateFile(name), (QStringList{"SELECT *", "FROM T", "WHERE (L='Été')"}));
    // A missing file raises an exception, so it cannot be mistaken for an empty template.
    QVERIFY_THROWS_EXCEPTION(Exception, ReadTemplateFile(dir.filePath("Absent.sql")));
}

// The bound form runs on the server: a parameter used twice, in a concatenation, and a
// typed value that tries to widen the search finds only what it names.
void TestQueryTemplates::boundTemplateRunsOnFirebird()
{
    TestFolder folder;
    // Without a usable test folder the test is reported as skipped, not failed.
    if (!folder.isValid())
        QSKIP(qPrintable(folder.errorString()));
    QVERIFY(folder.exec("CREATE TABLE TPL_T (CODE INTEGER, NOM VARCHAR(40), D DATE)"));
    QSqlDatabase db = folder.open();
    QVERIFY2(db.isOpen(), qPrintable(folder.errorString()));
    QSqlQuery ins(db);
    QVERIFY(ins.exec("INSERT INTO TPL_T VALUES (1, 'Dupont', '2024-03-05')"));
    QVERIFY(ins.exec("INSERT INTO TPL_T VALUES (2, 'O''Neil', '2024-03-06')"));
    QVERIFY(ins.exec("INSERT INTO TPL_T VALUES (3, 'Martin', '2024-03-07')"));

    // Server errors return -1, a code no row has, so a refused statement cannot pass for the empty
    // result expected below. QCOMPARE is of no use inside the lambda because it returns without a
    // value.
    auto run = [&](const TCriteria &criteria) {
        // "(1=1)" gives the blocks a condition to attach to, so each can start with AND whichever
        // of the others are removed.
        QStringList lines{"SELECT CODE FROM TPL_T",
                          "WHERE (1=1)",
                          "!NOM AND (NOM LIKE '%' || :NOM || '%') !NOM",
                          "!CODE AND ((CODE=:CODE) OR (CODE=:CODE+1)) !CODE",
                          "!DEBUT AND (D>=:DEBUT) !DEBUT",
                          "ORDER BY CODE"};
        TSqlParams params;
        ApplyCriteria(criteria, lines, params);
        QSqlQuery q(db);
        if (!q.prepare(lines.join(u'\n')))
            return QList<int>{-1};
        // Names come back without the colon. Binding by name serves both uses of :CODE, and fields
        // whose block was removed have no entry to bind.
        for (const TSqlParam &p : params)
            q.bindValue(u':' + p.Name, p.Value);
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            return QList<int>{-1};
        }
        QList<int> codes;
        while (q.next())
            codes << q.value(0).toInt();
        return codes;
    };
    // The code lists are compared in order, which the ORDER BY in the template makes predictable.
    QCOMPARE(run({Crit("NOM", ftString, "Neil"), Null("CODE", ftInteger), Null("DEBUT", ftDate)}),
             QList<int>{2});
    // Read as SQL, the typed OR would widen the condition. Bound, it is just a piece of text that
    // none of the three names contains.
    QCOMPARE(run({Crit("NOM", ftString, "x' OR '1'='1"), Null("CODE", ftInteger), Null("DEBUT", ftDate)}),
             QList<int>{});
    // CODE is 1, so the block asks for 1 or 1+1 and finds the first two rows.
    QCOMPARE(run({Null("NOM", ftString), Crit("CODE", ftInteger, 1, "0"), Null("DEBUT", ftDate)}),
             (QList<int>{1, 2}));
    QCOMPARE(run({Null("NOM", ftString), Null("CODE", ftInteger), Crit("DEBUT", ftDate, QDate(2024, 3, 6))}),
             (QList<int>{2, 3}));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestQueryTemplates)
#include "tst_querytemplates.moc"
