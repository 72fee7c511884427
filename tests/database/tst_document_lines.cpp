#include <QtTest>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// A line of a document is stored only in a document that exists: whatever the program does
// wrong (a key repair that raised the document's key, a header another workstation deleted),
// the database refuses the line with a code the program shows in French, instead of keeping
// a line no bill shows while its stock moves.
class TestDocumentLines : public QObject
{
    Q_OBJECT
private slots:
    void lineNeedsItsDocument_data();
    void lineNeedsItsDocument();
    void placeholdersAndDeletionsUntouched();
};

void TestDocumentLines::lineNeedsItsDocument_data()
{
    QTest::addColumn<QString>("header"); // %1: the document's key
    QTest::addColumn<QString>("line");   // %1: the document's key, %2: the line's key
    QTest::addColumn<QString>("move");   // moves line %2 to document %1
    const struct {
        const char *table, *header, *line, *move;
    } rows[] = {
        {"DETAILBL", "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL) VALUES (%1, %1, 3, 0)",
         "INSERT INTO DETAILBL (BL, NAUTO, ITEM) VALUES (%1, %2, %2)",
         "UPDATE DETAILBL SET BL=%1 WHERE NAUTO=%2"},
        {"KITBL", "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL) VALUES (%1, %1, 3, 0)",
         "INSERT INTO KITBL (BL, NAUTO, NL) VALUES (%1, 1, %2)", "UPDATE KITBL SET BL=%1 WHERE NL=%2"},
        {"DETAILSBCC", "INSERT INTO BCC (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSBCC (BC, LINE) VALUES (%1, %2)", "UPDATE DETAILSBCC SET BC=%1 WHERE LINE=%2"},
        {"DETAILSDEVIS", "INSERT INTO DEVIS (ID, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSDEVIS (ID, LINE) VALUES (%1, %2)",
         "UPDATE DETAILSDEVIS SET ID=%1 WHERE LINE=%2"},
        {"DETAILSRL", "INSERT INTO RL (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSRL (RL, ID) VALUES (%1, %2)", "UPDATE DETAILSRL SET RL=%1 WHERE ID=%2"},
        {"DETAILSBCF", "INSERT INTO BCF (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSBCF (BC, NAUTO) VALUES (%1, %2)", "UPDATE DETAILSBCF SET BC=%1 WHERE NAUTO=%2"},
        {"DETAILSBR", "INSERT INTO BE (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSBR (NBON, NAUTO) VALUES (%1, %2)",
         "UPDATE DETAILSBR SET NBON=%1 WHERE NAUTO=%2"},
        {"KITBE", "INSERT INTO BE (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO KITBE (BE, NAUTO, NL) VALUES (%1, 1, %2)", "UPDATE KITBE SET BE=%1 WHERE NL=%2"},
        {"DETAILSBEI", "INSERT INTO BEI (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSBEI (BEI, NL) VALUES (%1, %2)", "UPDATE DETAILSBEI SET BEI=%1 WHERE NL=%2"},
        {"DETAILSRF", "INSERT INTO RF (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSRF (RF, LINE) VALUES (%1, %2)", "UPDATE DETAILSRF SET RF=%1 WHERE LINE=%2"},
        {"DETAILSBS", "INSERT INTO BS (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSBS (BS, LINE) VALUES (%1, %2)", "UPDATE DETAILSBS SET BS=%1 WHERE LINE=%2"},
        {"DETAILSCF", "INSERT INTO CF (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSCF (CF, LINE) VALUES (%1, %2)", "UPDATE DETAILSCF SET CF=%1 WHERE LINE=%2"},
        {"DETAILSCR", "INSERT INTO CR (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSCR (BE, NL) VALUES (%1, %2)", "UPDATE DETAILSCR SET BE=%1 WHERE NL=%2"},
        {"DETAILSPV", "INSERT INTO PV (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSPV (PV, LINE) VALUES (%1, %2)", "UPDATE DETAILSPV SET PV=%1 WHERE LINE=%2"},
        {"DETAILSDOTATION", "INSERT INTO DOTATIONS (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSDOTATION (DOTATION, LINE) VALUES (%1, %2)",
         "UPDATE DETAILSDOTATION SET DOTATION=%1 WHERE LINE=%2"},
        {"DETAILSFABRICATION", "INSERT INTO FABRICATION (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILSFABRICATION (FABRICATION, NL) VALUES (%1, %2)",
         "UPDATE DETAILSFABRICATION SET FABRICATION=%1 WHERE NL=%2"},
        {"DETAILBEMBALLAGE", "INSERT INTO BONEMBALLAGE (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO DETAILBEMBALLAGE (BE, NL) VALUES (%1, %2)",
         "UPDATE DETAILBEMBALLAGE SET BE=%1 WHERE NL=%2"},
        {"REINTEGRATIONS", "INSERT INTO REINTEGRATION (CODE, NUMERO) VALUES (%1, %1)",
         "INSERT INTO REINTEGRATIONS (REINTEGRATION, ID) VALUES (%1, %2)",
         "UPDATE REINTEGRATIONS SET REINTEGRATION=%1 WHERE ID=%2"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.table) << QString::fromLatin1(r.header) << QString::fromLatin1(r.line)
                               << QString::fromLatin1(r.move);
}

void TestDocumentLines::lineNeedsItsDocument()
{
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QString, move);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(addCompany(db));
    // No document 501 yet: its line is refused with the code the program translates.
    QVERIFY(failure(db, line.arg(501).arg(7)).contains(QStringLiteral("DOCUMENT_ABSENT")));
    QVERIFY(run(db, header.arg(501)));
    QVERIFY(run(db, line.arg(501).arg(7)));
    // Moved to a document that does not exist (the key repair's fault): refused, the line stays.
    QVERIFY(failure(db, move.arg(502).arg(7)).contains(QStringLiteral("DOCUMENT_ABSENT")));
    // To one that exists: allowed.
    QVERIFY(run(db, header.arg(502)));
    QVERIFY(run(db, move.arg(502).arg(7)));
}

void TestDocumentLines::placeholdersAndDeletionsUntouched()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(addCompany(db));
    // The placeholder rows point to documents 0 and 1, which never exist: they stay writable.
    QVERIFY(run(db, "UPDATE DETAILBL SET QTE=0 WHERE NAUTO=2147483647"));
    QVERIFY(run(db, "UPDATE DETAILSCR SET QTE=0 WHERE NL=2147483647"));
    // A ticket and its lines: deleting the ticket still takes its lines with it, and a line
    // changed without moving stays where it is.
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL) VALUES (600, 1, 3, 1)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, ITEM, QTE) VALUES (600, 1, 1, 0)"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, ITEM, QTE) VALUES (600, 2, 2, 0)"));
    QVERIFY(run(db, "UPDATE DETAILBL SET INFOS='Note' WHERE BL=600 AND NAUTO=1"));
    QVERIFY(run(db, "DELETE FROM BL WHERE CODE=600"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM DETAILBL WHERE BL=600").toInt(), 0);
}

QTEST_MAIN(TestDocumentLines)
#include "tst_document_lines.moc"
