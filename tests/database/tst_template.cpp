/*
 * Checks a freshly built Firebird database against what the program expects of it. The Qt Test
 * slots run in data-driven pairs where several cases share one check: the _data slot names the
 * rows and the slot of the same name fetches them. Test bodies open a TestFolder of their own, so
 * inserts and counter changes made by one case must not reach the next, and the fixed codes used
 * here rely on that. Questions go to the server as SQL through scalar, run and failure, some
 * against ordinary tables and some against the RDB$ system tables. Two code lists drive the
 * exception and naming checks and have to be kept in step with the database scripts.
 */
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "tests/database/DbTest.h"
#include "tests/support/TestFolder.h"

using namespace dbtest;

// The template database as built from database/*.sql: structure, names the error handling relies on,
// initial rows and the services the program calls.
class TestTemplate : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by reflection and pairs a slot with its data by the _data suffix
    // alone. Renaming one half of a pair breaks the link without a compile error.
    void versionDefaultIs131();
    void initialRows_data();
    void initialRows();
    void reservedWordColumnIsQuoted();
    void namedConstraints_data();
    void namedConstraints();
    void computedUniqueIndexes_data();
    void computedUniqueIndexes();
    void listEndReadWithoutTheYear_data();
    void listEndReadWithoutTheYear();
    void uniqueViolationNamesItsConstraint_data();
    void uniqueViolationNamesItsConstraint();
    void chargesAndProductsAreSeparateCodeSpaces();
    void noCodeInsideObjectNames();
    void exceptionsCarryTheirCode_data();
    void exceptionsCarryTheirCode();
    void everyCodedExceptionIsListed();
    void nextIdIncrementsAndSurvivesRollback();
    void nextIdNature4NeverBelowLargestCode();
    void nextIdCreatesAMissingNature();
    void forceGenerator_data();
    void forceGenerator();
    void getPrice_data();
    void getPrice();
    void lastSalePrice();
    void strlen_data();
    void strlen();
};

namespace
{

// Code table of the program's error translation: the exception that carries each code.
const QList<QPair<QString, QString>> &codedExceptions()
{
    // Built once on first use and handed out by reference. Both exception tests read it: one
    // raises each name and looks for its code in the message, the other compares the names with
    // those in the database. An exception added to the scripts must therefore be added here too.
    // Some codes are only a prefix, such as PRODUIT_ for E_PRODUIT_UTILISE.
    static const QList<QPair<QString, QString>> list = {
        {"E_E00100", "E00100"},
        {"E_E00101", "E00101"},
        {"E_DDO_", "DDO_"},
        {"E_ST_RESERVATION", "ST_RESERVATION"},
        {"E_DEVIS_CLIENT", "DEVIS_CLIENT"},
        {"E_BCC_CLIENT", "BCC_CLIENT"},
        {"E_EXEBEC_CLIENT", "EXEBEC_CLIENT"},
        {"E_EXBEC_BL", "EXBEC_BL"},
        {"E_EXBEC_RL", "EXBEC_RL"},
        {"E_EXBEC_BE", "EXBEC_BE"},
        {"E_EXBEC_BEI", "EXBEC_BEI"},
        {"E_C5", "C5"},
        {"E_R2", "R2"},
        {"E_R4", "R4"},
        {"E_L2", "L2"},
        {"E_S1", "S1"},
        {"E_C1", "C1"},
        {"E_C2", "C2"},
        {"E_C3", "C3"},
        {"E_I1", "I1"},
        {"E_K1", "K1"},
        {"E_X1", "X1"},
        {"E_X2", "X2"},
        {"E_X3", "X3"},
        {"E_X4", "X4"},
        {"E_X5", "X5"},
        {"E_X6", "X6"},
        {"E_F1", "F1"},
        {"E_F2", "F2"},
        {"E_F3", "F3"},
        {"E_D3", "D3"},
        {"E_D4", "D4"},
        {"E_D5", "D5"},
        {"E_E2", "E2"},
        {"E_M2", "M2"},
        {"E_M3", "M3"},
        {"E_X8", "X8"},
        {"E_X7", "X7"},
        {"E_X9", "X9"},
        {"E_M4", "M4"},
        {"E_C7", "C7"},
        {"E_FM1", "FM1"},
        {"E_MISSION_FACTUREE", "MISSION_FACTUREE"},
        {"E_DOCUMENT_ABSENT", "DOCUMENT_ABSENT"},
        {"E_PRODUIT_UTILISE", "PRODUIT_"},
    };
    return list;
}

// Every string the program's translation recognises as a trigger code.
QStringList allCodes()
{
    // This is not simply the second column of codedExceptions. The single prefix EXBEC_ stands for
    // EXBEC_BL, EXBEC_RL, EXBEC_BE and EXBEC_BEI, while U_LOTS and PK_BC_DEVIS have no exception
    // in that table. The order does not matter, as the callers test each entry by substring. A
    // short new entry may collide with existing table or column names, which
    // noCodeInsideObjectNames would then report.
    return {"E00100",
            "E00101",
            "DDO_",
            "ST_RESERVATION",
            "PK_BC_DEVIS",
            "DEVIS_CLIENT",
            "BCC_CLIENT",
            "EXEBEC_CLIENT",
            "EXBEC_",
            "U_LOTS",
            "PRODUIT_",
            "C1",
            "C2",
            "C3",
            "C5",
            "C7",
            "D3",
            "D4",
            "D5",
            "E2",
            "F1",
            "F2",
            "F3",
            "I1",
            "K1",
            "L2",
            "M2",
            "M3",
            "M4",
            "R2",
            "R4",
            "S1",
            "X1",
            "X2",
            "X3",
            "X4",
            "X5",
            "X6",
            "X7",
            "X8",
            "X9",
            "FM1",
            "MISSION_FACTUREE",
            "DOCUMENT_ABSENT"};
}

double num(const QVariant &v)
{
    return v.toDouble();
}

} // namespace

// The version lives in a column default, so raising it in the scripts means changing the number
// expected here as well.
void TestTemplate::versionDefaultIs131()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QSqlDatabase db = f.open();
    QVERIFY2(db.isOpen(), qPrintable(f.errorString()));
    // the template ships no company row: the wizard appends it and the default carries the version
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM ENTREPRISE").toInt(), 0);
    // Only CODE is given, so the DBVERSION read back below has to be filled in by the database
    // itself.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO ENTREPRISE (CODE) VALUES (1)")));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT DBVERSION FROM ENTREPRISE")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 131);
}

// Each query folds its columns into one text, because initialRows reads a single value. In SQL a
// null operand makes the whole concatenation null, so a column that is unexpectedly null fails its
// row as surely as a wrong value does.
void TestTemplate::initialRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("administrator")
        << "SELECT COMMERCIAL || '|' || NATURE || '|' || MOTDEPASSE || '|' || CAISSE || '|' || MP"
           " FROM COMMERCIAUX WHERE CODE = 1"
        << "Administrateur|0||1|1";
    // The seven V columns are summed to 0. The other flags are joined without separators, which
    // works because each is one digit: 100 reads as TENTREES 1, TLIVRAISONS 0, TCOMMANDES 0, and
    // the seven ones run from CB to INUSE.
    QTest::newRow("administrator rights and restrictions")
        << "SELECT (V1 + V2 + V3 + V4 + V5 + V6 + V7) || '|' || TENTREES || TLIVRAISONS || TCOMMANDES || '|' "
           "||"
           " CB || CX || FX || TX || DX || AFFECTATION || INUSE FROM COMMERCIAUX WHERE CODE = 1"
        << "0|100|1111111";
    // The count drops below 5 if a counter is missing or has already moved. The NEXT_ID tests
    // depend on this start: a counter at 0 gives 1 on its first call.
    QTest::newRow("counters")
        << "SELECT COUNT(*) FROM COMPTEURS WHERE NATURE IN (2, 4, 5, 71, 112) AND VALEUR = 0"
        << "5";
    // The accented letter makes this row sensitive to the character set: text loaded or read in
    // the wrong one no longer equals the expected word.
    QTest::newRow("cash payment mode, accents kept") << "SELECT MPAIEMENT FROM MP WHERE CODE = 1"
                                                     << "Espèces";
    // The code is the largest signed 32-bit integer. Other tests use this row as a ready-made
    // customer or supplier, and FORCE_GENERATOR has to stop short of its code. The cast to INTEGER
    // keeps decimals out of the compared text.
    QTest::newRow("no customer") << "SELECT RSOUNOM || '|' || PRINCIPAL || '|' || FRCLT || '|' || PRIX || "
                                    "'|' || CAST(SOLDEMAX AS INTEGER)"
                                    " FROM CLIENTS WHERE CODE = 2147483647"
                                 << "Clients divers|DIVERS|1|1|-1";
    QTest::newRow("main stock") << "SELECT RSOUNOM || '|' || FRCLT FROM CLIENTS WHERE CODE = 0"
                                << "STOCK|3";
    // Without COALESCE a null TICKET would turn the whole text null. With it, null and 0 are both
    // accepted.
    QTest::newRow("counter table")
        << "SELECT LIBELLE || '|' || SALLE || '|' || COALESCE(TICKET, 0) FROM TABLES"
           " WHERE CODE = -1"
        << "Comptoir|-1|0";
    QTest::newRow("room 1") << "SELECT LIBELLE || '|' || LINECOLOR FROM SALLES WHERE CODE = 1"
                            << "Salle|33023";
    QTest::newRow("default tariff") << "SELECT LIBELLE || '|' || NATURE FROM TPRIX WHERE CODE = 1"
                                    << "Tarif normal|1";
    QTest::newRow("cash desk") << "SELECT LIBELLE FROM CAISSES WHERE CODE = 1"
                               << "Caisse";
    QTest::newRow("params") << "SELECT TARIF || '|' || TMARGE || '|' || LOT FROM PARAMS WHERE ID = 1"
                            << "1|0|0";
    QTest::newRow("alerts") << "SELECT STOCKSMORTS || '|' || PEREMPTION FROM ALERTES WHERE ID = 1"
                            << "90|30";
    QTest::newRow("accounting kinds") << "SELECT COUNT(*) FROM CCE WHERE CX BETWEEN 1 AND 4"
                                      << "4";
    // These two lines carry the same NAUTO and PRODUIT and differ in BL, 0 and 1. The next row
    // checks that their presence has produced no stock movement.
    QTest::newRow("ticket placeholders") << "SELECT COUNT(*) FROM DETAILBL WHERE NAUTO = 2147483647"
                                            " AND PRODUIT = 2147483647 AND BL IN (0, 1)"
                                         << "2";
    QTest::newRow("placeholder rows leave no stock") << "SELECT COUNT(*) FROM INPUTOUTPUT"
                                                     << "0";
    QTest::newRow("root family") << "SELECT LIBELLE FROM FAMILLE WHERE CODE = 0"
                                 << "Familles";
}

void TestTemplate::initialRows()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY2(db.isOpen(), qPrintable(f.errorString()));
    QCOMPARE(scalar(db, sql).toString(), expected);
}

// USER is a reserved word in Firebird. Unquoted, it would be read as the name of the connected
// user instead of the column. Quoted names are case-sensitive, so the capitals matter too.
void TestTemplate::reservedWordColumnIsQuoted()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(run(db, "INSERT INTO EVENTS (CODE, \"USER\") VALUES (7, 3)"));
    QCOMPARE(scalar(db, "SELECT \"USER\" FROM EVENTS WHERE CODE = 7").toInt(), 3);
    // The insert above named only CODE and USER, so 1, -1 and 1 are the values the database
    // supplies for TARIF, LOT and ATERME.
    QCOMPARE(scalar(db, "SELECT TARIF || '|' || LOT || '|' || ATERME FROM EVENTS WHERE CODE = 7").toString(),
             QStringLiteral("1|-1|1"));
}

// A constraint name does not always follow its table: PK_BM_DOTATIONS belongs to DOTATIONS and
// U_BC_RL to RL. The table is therefore listed beside the name instead of being derived from it.
void TestTemplate::namedConstraints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("type");
    const char *rows[][3] = {
        {"PK_BL", "BL", "PRIMARY KEY"},
        {"U_BL", "BL", "UNIQUE"},
        {"PK_DETAILBL", "DETAILBL", "PRIMARY KEY"},
        {"U_CLIENTS", "CLIENTS", "UNIQUE"},
        {"PK_BM_DOTATIONS", "DOTATIONS", "PRIMARY KEY"},
        {"U_BM_DOTATIONS", "DOTATIONS", "UNIQUE"},
        {"U_BC_RL", "RL", "UNIQUE"},
        {"U_BC_MISSIONS", "MISSIONS", "UNIQUE"},
        {"U_BC_FABRICATION", "FABRICATION", "UNIQUE"},
        {"U_BC_REGLEMENT_F", "REGLEMENT_F", "UNIQUE"},
        {"U_REGLEMENT_C", "REGLEMENT_C", "UNIQUE"},
        {"PK_CODEBARRE", "CODEBARRE", "PRIMARY KEY"},
        {"U_SALLES", "SALLES", "UNIQUE"},
        {"U_TABLES", "TABLES", "UNIQUE"},
        {"U_MENU", "MENU", "UNIQUE"},
        {"PK_GC", "GC", "PRIMARY KEY"},
        {"U_GC", "GC", "UNIQUE"},
        {"U_DC", "DC", "UNIQUE"},
        {"U_BE", "BE", "UNIQUE"},
        {"U_BEI", "BEI", "UNIQUE"},
        {"U_BED", "BED", "UNIQUE"},
        {"U_MP", "MP", "UNIQUE"},
        {"U_FACTURE", "FACTURE", "UNIQUE"},
        {"PK_ENTREPRISE", "ENTREPRISE", "PRIMARY KEY"},
        {"PK_COMPTEURS", "COMPTEURS", "PRIMARY KEY"},
        {"FK_DETAILS_C_CODE", "DETAILS_C", "FOREIGN KEY"},
        {"FK_DETAILS_F_REGLEMENT", "DETAILS_F", "FOREIGN KEY"},
    };
    // The constraint name also serves as the row title, so a failure in the test output points
    // straight at the constraint concerned.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1])
                            << QString::fromLatin1(r[2]);
}

void TestTemplate::namedConstraints()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, type);
    TestFolder f;
    QSqlDatabase db = f.open();
    // System names are stored in blank-padded columns, hence the TRIM before joining: U_BL has to
    // come out as BL|UNIQUE. The WHERE clause needs no TRIM, since SQL comparison of padded text
    // ignores trailing blanks.
    const QString sql = QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) || '|' || TRIM(RDB$CONSTRAINT_TYPE)"
                                       " FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = '%1'")
                            .arg(name);
    QCOMPARE(scalar(db, sql).toString(), table + QLatin1Char('|') + type);
}

// A unique constraint in Firebird takes plain columns only, so uniqueness over an expression has
// to be a unique index. Such rules do not appear in RDB$RELATION_CONSTRAINTS and cannot be listed
// in namedConstraints_data.
void TestTemplate::computedUniqueIndexes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::newRow("U_LOTS") << "U_LOTS"
                            << "LOTS";
    QTest::newRow("U_PRODUITS") << "U_PRODUITS"
                                << "PRODUITS";
    QTest::newRow("U_CHARGES") << "U_CHARGES"
                               << "PRODUITS";
    QTest::newRow("U_DELEGUES") << "U_DELEGUES"
                                << "CLIENTS";
    QTest::newRow("BED_FACTURE") << "BED_FACTURE"
                                 << "BED";
}

void TestTemplate::computedUniqueIndexes()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    TestFolder f;
    QSqlDatabase db = f.open();
    // The filled-in expression source marks an index as computed, and the flag marks it as unique.
    // Replacing one of these indexes with a plain column index of the same name would still fail
    // here.
    const QString sql =
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1'"
                       " AND RDB$UNIQUE_FLAG = 1 AND RDB$EXPRESSION_SOURCE IS NOT NULL")
            .arg(name);
    QCOMPARE(scalar(db, sql).toString(), table);
}

// A document list opens on its last screen by reading its order backwards: the server must walk
// an index down from the newest document, not read and sort the whole year before the first row.
void TestTemplate::listEndReadWithoutTheYear_data()
{
    QTest::addColumn<QString>("insert"); // one document, :I its serial
    QTest::addColumn<QString>("lastScreen");
    QTest::newRow("internal transfers")
        << "INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE) VALUES (:I + 1, :I + 1, 0, "
           "DATEADD(:I / 10 DAY TO DATE '2025-01-01'))"
        << "SELECT D.* FROM DOTATIONS D WHERE (D.NATURE=0) AND (D.OPDATE>=DATE '2025-01-01') "
           "AND (D.OPDATE<DATE '2026-01-01') ORDER BY D.NATURE DESC, D.EXERCICE DESC, D.NUMERO DESC ROWS 1 "
           "TO 20";
    QTest::newRow("delivery notes")
        << "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, OPDATE) VALUES (:I + 1, :I + 1, 3, "
           "0, "
           "2025, DATEADD(:I / 10 DAY TO DATE '2025-01-01'))"
        << "SELECT B.* FROM BL B WHERE (B.OPDATE>=DATE '2025-01-01') AND (B.OPDATE<DATE '2026-01-01') "
           "ORDER BY B.NUMERO DESC, B.OPDATE DESC ROWS 1 TO 20";
    QTest::newRow("transfers received")
        << "INSERT INTO CR (CODE, NUMERO, EXERCICE, OPDATE) VALUES (:I + 1, :I + 1, 2025, "
           "DATEADD(:I / 10 DAY TO DATE '2025-01-01'))"
        << "SELECT C.* FROM CR C WHERE (C.EXERCICE=2025) "
           "ORDER BY C.EXERCICE DESC, C.NUMERO DESC, C.OPDATE DESC ROWS 1 TO 20";
    // Ordered by their date (the date's title clicked): the same lists' conditions, the order
    // turned for their end.
    const QString day = QStringLiteral("DATEADD(:I / 10 DAY TO DATE '2025-01-01')");
    // Shared by several lists, so each query that appends it must alias its main table X. NUMERO
    // settles the order among the ten documents of one day; without it the first row would not be
    // certain to be number 2000.
    const QString byDate = QStringLiteral(" ORDER BY X.OPDATE DESC, X.NUMERO DESC ROWS 1 TO 20");
    // Adding 0 to DETAIL leaves its value alone but keeps the optimiser from using an index on
    // that column, leaving it free to pick the one that follows the date order.
    QTest::newRow("delivery notes by date")
        << "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, EXERCICE, OPDATE) VALUES (:I + 1, :I + 1, 3, "
           "0, "
           "2025, " +
               day + ")"
        << "SELECT X.* FROM BL X WHERE (X.COMPLEMENT=3) AND (X.DETAIL+0 IN (0, 1)) AND (X.OPDATE>=DATE "
           "'2025-01-01') AND (CAST(X.OPDATE AS DATE)<=DATE '2025-12-31')" +
               byDate;
    // The customer code is that of the initial "no customer" row, so the two thousand documents
    // need no customer of their own. The supplier documents below use the same code.
    QTest::newRow("customer orders by date")
        << "INSERT INTO BCC (CODE, NUMERO, CLIENT, OPDATE) VALUES (:I + 1, :I + 1, 2147483647, " + day + ")"
        << "SELECT X.* FROM BCC X WHERE (X.OPDATE>=DATE '2025-01-01') AND (CAST(X.OPDATE AS DATE)<=DATE "
           "'2025-12-31')" +
               byDate;
    QTest::newRow("quotes by date")
        << "INSERT INTO DEVIS (ID, NUMERO, NATURE, CLIENT, OPDATE, CREATION) VALUES (:I + 1, :I + 1, 0, "
           "2147483647, " +
               day + ", 2025)"
        << "SELECT X.* FROM DEVIS X WHERE (X.NATURE=0) AND (X.OPDATE>=DATE '2025-01-01') AND (CAST(X.OPDATE "
           "AS DATE)<=DATE '2025-12-31')" +
               byDate;
    QTest::newRow("customer returns by date")
        << "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE) VALUES (:I + 1, :I + 1, 0, 2147483647, " +
               day + ")"
        << "SELECT X.* FROM RL X WHERE (X.NATURE=0) AND (X.OPDATE>=DATE '2025-01-01') AND (X.OPDATE<DATE "
           "'2026-01-01')" +
               byDate;
    // The year is compared as EXERCICE+0 for the same reason as DETAIL+0 above: an index on the
    // year would match all 2000 documents and leave them to be sorted by date.
    QTest::newRow("transfers received by date")
        << "INSERT INTO CR (CODE, NUMERO, EXERCICE, OPDATE) VALUES (:I + 1, :I + 1, 2025, " + day + ")"
        << "SELECT X.* FROM CR X WHERE (X.EXERCICE+0=2025) AND (X.OPDATE>=DATE '2025-01-01') AND "
           "(X.OPDATE<DATE "
           "'2026-01-01')" +
               byDate;
    QTest::newRow("production orders by date")
        << "INSERT INTO FABRICATION (CODE, NUMERO, OPDATE) VALUES (:I + 1, :I + 1, " + day + ")"
        << "SELECT X.* FROM FABRICATION X WHERE (CAST(X.OPDATE AS DATE) BETWEEN DATE '2025-01-01' AND DATE "
           "'2025-12-31')" +
               byDate;
    // The cast drops any time of day, so the upper bound can be the last day itself. A plain index
    // on OPDATE cannot bound a cast expression, so a quick answer has to come from walking an
    // index in the requested order and stopping after twenty rows.
    const QString period =
        QStringLiteral("(CAST(X.OPDATE AS DATE) BETWEEN DATE '2025-01-01' AND DATE '2025-12-31')");
    QTest::newRow("goods receipts by date")
        << "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, MP) VALUES (:I + 1, :I + 1, 0, "
           "2147483647, " +
               day + ", 1, 1)"
        << "SELECT X.* FROM BE X WHERE (X.CMP=0) AND " + period + byDate;
    QTest::newRow("supplier orders by date")
        << "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, UID) VALUES (:I + 1, :I + 1, 2147483647, " +
               day + ", 1)"
        << "SELECT X.* FROM BCF X WHERE " + period + byDate;
    // The same table appears twice, here by number and next by date. Each order needs its own
    // index support, so one passing says nothing about the other.
    QTest::newRow("import files")
        << "INSERT INTO BEI (CODE, NUMERO, EXERCICE, OPDATE) VALUES (:I + 1, :I + 1, 2025, " + day + ")"
        << "SELECT X.* FROM BEI X WHERE " + period + " ORDER BY X.NUMERO DESC, X.OPDATE DESC ROWS 1 TO 20";
    QTest::newRow("import files by date")
        << "INSERT INTO BEI (CODE, NUMERO, EXERCICE, OPDATE) VALUES (:I + 1, :I + 1, 2025, " + day + ")"
        << "SELECT X.* FROM BEI X WHERE " + period + byDate;
    QTest::newRow("supplier returns by date")
        << "INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID) VALUES (:I + 1, :I + 1, 0, "
           "2147483647, " +
               day + ", 1)"
        << "SELECT X.* FROM RF X WHERE (X.NATURE=0) AND " + period + byDate;
    // The half-open counterpart of period: the bare column is compared and the first day of the
    // next year is excluded. A document of 31 December at 15:00 would satisfy both forms.
    const QString days = QStringLiteral("(X.OPDATE>=DATE '2025-01-01') AND (X.OPDATE<DATE '2026-01-01')");
    // The left join keeps a note even when no customer matches its TIERS, which the insert does
    // not set. It also brings a second table into the query, so the test covers a list that reads
    // more than its own documents.
    QTest::newRow("issue notes by date")
        << "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE) VALUES (:I + 1, :I + 1, 2025, " + day + ")"
        << "SELECT X.* FROM BS X LEFT JOIN CLIENTS A ON (A.CODE=X.TIERS) WHERE " + days + byDate;
    QTest::newRow("write-off reports by date")
        << "INSERT INTO PV (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL) VALUES (:I + 1, :I + 1, 2025, " + day +
               ", 1)"
        << "SELECT X.* FROM PV X WHERE " + days + byDate;
    QTest::newRow("transfers out by date")
        << "INSERT INTO CF (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL) VALUES (:I + 1, :I + 1, 2025, " + day +
               ", 1)"
        << "SELECT X.* FROM CF X WHERE " + days + byDate;
    QTest::newRow("reintegration notes by date")
        << "INSERT INTO REINTEGRATION (CODE, NUMERO, CLIENT, OPDATE) VALUES (:I + 1, :I + 1, 2147483647, " +
               day + ")"
        << "SELECT X.* FROM REINTEGRATION X WHERE " + days + byDate;
}

void TestTemplate::listEndReadWithoutTheYear()
{
    QFETCH(QString, insert);
    QFETCH(QString, lastScreen);
    TestFolder f;
    QSqlDatabase db = f.open();
    // The row's insert replaces %1 and sees the loop variable as :I. Running the loop on the
    // server adds the 2000 documents with one statement.
    QVERIFY(run(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
                                   "%1; I = I + 1; END END")
                        .arg(insert)));
    // Each statement runs in a transaction of its own: a fresh snapshot of the connection's reads.
    const QString reads =
        QStringLiteral("SELECT R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS A "
                       "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = "
                       "CURRENT_CONNECTION");
    // Prepared first: the server reads the description of a table the connection has not used
    // yet (a joined one) once, whatever the list's length.
    QSqlQuery q(db);
    // Rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    QVERIFY2(q.prepare(lastScreen), qPrintable(q.lastError().databaseText()));
    // The counter adds up sequential and indexed reads over the connection's whole life, including
    // those of the inserts above. Only the difference between this value and the one taken after
    // the fetch belongs to the list. It has to be taken after the prepare and before the exec.
    const qint64 before = scalar(db, reads).toLongLong();
    QVERIFY2(q.exec(), qPrintable(q.lastError().databaseText()));
    int rows = 0;
    int first = -1;
    while (q.next()) {
        // The count is tested before it is incremented, so only the first row sets the number.
        // With no rows at all, first stays at -1.
        if (rows++ == 0)
            first = q.value(QStringLiteral("NUMERO")).toInt();
    }
    q.finish();
    // Twenty rows show that the screen is full, and 2000, the highest number inserted, that
    // reading began at the end. Without these two checks a query returning nothing would pass the
    // read limit below with ease.
    QCOMPARE(rows, 20);
    QCOMPARE(first, 2000);
    const qint64 read = scalar(db, reads).toLongLong() - before;
    // Twenty rows are wanted, so 200 leaves room for index steps and joined rows. Reading and
    // sorting the whole year would cost at least 2000 reads and cannot slip under the limit.
    QVERIFY2(read < 200, qPrintable(QStringLiteral("%1 rows read for the last screen").arg(read)));
}

// The first statement of each row must succeed and the second must break the named rule. The codes
// differ between the two, so that the primary key is not what fails, except for the barcode, where
// the key itself is under test.
void TestTemplate::uniqueViolationNamesItsConstraint_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("name");
    QTest::newRow("room label") << "INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')"
                                << "INSERT INTO SALLES (CODE, LIBELLE) VALUES (6, 'Terrasse')"
                                << "U_SALLES";
    QTest::newRow("table label in a room") << "INSERT INTO TABLES (CODE, LIBELLE, SALLE) VALUES (5, 'T1', 1)"
                                           << "INSERT INTO TABLES (CODE, LIBELLE, SALLE) VALUES (6, 'T1', 1)"
                                           << "U_TABLES";
    // The two products differ in NATURE, 1 and 0, and still collide: within these natures a
    // reference may be used once.
    QTest::newRow("product reference")
        << "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (5, 'ABC', 'a', 1)"
        << "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (6, 'ABC', 'b', 0)"
        << "U_PRODUITS";
    // The barcodes differ only in case and belong to different products, so the key has to treat
    // ab12 and AB12 as the same barcode.
    QTest::newRow("barcode") << "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('ab12', 5)"
                             << "INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('AB12', 6)"
                             << "PK_CODEBARRE";
    // LOT differs, 7 against 8, so only the text can collide: ' l-01 ' without its blanks and in
    // capitals equals 'L-01'. An EXTENSION made of blanks has to count the same as one that was
    // not given.
    QTest::newRow("lot number, case and blanks ignored")
        << "INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (5, 7, 'L-01')"
        << "INSERT INTO LOTS (PRODUIT, LOT, NUMERO, EXTENSION) VALUES (5, 8, ' l-01 ', '  ')"
        << "U_LOTS";
    // The two documents differ in DETAIL, and their dates lie eleven months apart in the same
    // year. Neither difference makes number 1 available a second time.
    QTest::newRow("ticket number in its year and series")
        << "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (100, 1, 3, 1, '2025-01-05')"
        << "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) VALUES (101, 1, 3, 0, '2025-12-05')"
        << "U_BL";
    QTest::newRow("kitchen label") << "INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (5, 'Cuisine', 38)"
                                   << "INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (6, 'Cuisine', 38)"
                                   << "U_GC";
}

void TestTemplate::uniqueViolationNamesItsConstraint()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, name);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(run(db, first));
    const QString message = failure(db, second);
    // The quotes Firebird puts around the name are part of the search, so a longer name that
    // merely contains the expected one does not pass.
    QVERIFY2(message.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(message));
}

// The same reference is accepted once as a product of NATURE 1 and once as a charge of NATURE 10.
// The third insert goes straight into PRODUITS with NATURE 10 and must meet the charge entered
// through CHARGES. The lots counted at the end were never inserted here, so the database has to
// create them, for the charge as well as for the product.
void TestTemplate::chargesAndProductsAreSeparateCodeSpaces()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (5, 'TRANSPORT', 'a', 1)"));
    QVERIFY(run(db, "INSERT INTO CHARGES (CODE, REF, D, NATURE) VALUES (6, 'TRANSPORT', 'b', 10)"));
    QVERIFY(failure(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (7, 'TRANSPORT', 'c', 10)")
                .contains(QLatin1String("U_CHARGES")));
    // every product has its lot 0
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM LOTS WHERE LOT = 0 AND PRODUIT IN (5, 6)").toInt(), 2);
}

// The program finds codes by plain substring search: no object name may hold one by accident.
void TestTemplate::noCodeInsideObjectNames()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QSqlQuery q(db);
    // COALESCE is needed because a null system flag counts as a user object here. Columns and
    // parameters carry their owner's name, so an offender can be located; a code inside a table's
    // own name is therefore reported again for each of its columns.
    QVERIFY(q.exec(QStringLiteral(
        "SELECT 'table', RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'column', RDB$RELATION_NAME || '.' || RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
        "  WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'index', RDB$INDEX_NAME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'constraint', RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
        "  WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
        "UNION ALL SELECT 'trigger', RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = "
        "0 "
        "UNION ALL SELECT 'procedure', RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE "
        "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'function', RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, "
        "0) = 0 "
        "UNION ALL SELECT 'generator', RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
        "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'parameter', RDB$PROCEDURE_NAME || '.' || RDB$PARAMETER_NAME FROM "
        "RDB$PROCEDURE_PARAMETERS "
        "  WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")));
    const QStringList codes = allCodes();
    // Collected rather than failed one by one, so that a single run lists every clash.
    QStringList offenders;
    int names = 0;
    while (q.next()) {
        const QString kind = q.value(0).toString();
        // System names come padded with blanks, and in an owner.member name the padding sits in
        // the middle, before the dot. simplified shortens those runs and remove takes out what is
        // left, giving BEI.DATED3, the form the exemption below compares with. Capitals make the
        // search independent of case.
        const QString name = q.value(1).toString().simplified().remove(QLatin1Char(' ')).toUpper();
        ++names;
        for (const QString &code : codes) {
            if (!name.contains(code))
                continue;
            // Only this code with this exact name is let through. A longer name containing U_LOTS
            // would still be reported, whereas the exemption below covers its column for every
            // code.
            if (code == QLatin1String("U_LOTS") && name == QLatin1String("U_LOTS"))
                continue; // the lot rule itself
            // The import file's customs-declaration date keeps the name the program reads. It is in no key
            // and may be null, so no server message ever quotes it.
            if (name == QLatin1String("BEI.DATED3"))
                continue;
            offenders << kind + QLatin1Char(' ') + name + QLatin1String(" holds ") + code;
        }
    }
    // Guards against an empty success: if the catalogue query returned few or no rows, there would
    // be no offenders and the next check would prove nothing.
    QVERIFY(names > 1000);
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
}

void TestTemplate::exceptionsCarryTheirCode_data()
{
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("code");
    for (const auto &e : codedExceptions())
        QTest::newRow(qPrintable(e.first)) << e.first << e.second;
}

// Raises the exception by name in an anonymous block and examines the server's message, the same
// kind of text in which the program looks for its codes.
void TestTemplate::exceptionsCarryTheirCode()
{
    QFETCH(QString, exception);
    QFETCH(QString, code);
    TestFolder f;
    QSqlDatabase db = f.open();
    const QString message =
        failure(db, QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION %1; END").arg(exception));
    QVERIFY2(message.contains(exception), qPrintable(message));
    QVERIFY2(message.contains(code), qPrintable(message));
    // the exception's name holds its own code and no other one
    for (const QString &other : allCodes()) {
        // Two codes in one name would make the substring search ambiguous. A prefix of the
        // expected code is excused: E_EXBEC_BL carries EXBEC_BL and necessarily holds EXBEC_ too.
        // By contrast E_C5 must hold neither C1 nor any other unrelated code.
        if (other != code && !(code.startsWith(other) || other.startsWith(QLatin1String("EXBEC_")) ||
                               (code == QLatin1String("EXBEC_BEI") && other == QLatin1String("EXBEC_BE"))))
            QVERIFY2(!exception.contains(other), qPrintable(exception + QLatin1String(" holds ") + other));
    }
}

void TestTemplate::everyCodedExceptionIsListed()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS")));
    QSet<QString> inDatabase;
    while (q.next())
        inDatabase << q.value(0).toString();
    // E_REFUS is the one exception expected without an entry in the code table. The sets are
    // compared for equality, so an exception missing from the database and one missing from the
    // table both fail.
    QSet<QString> expected{QStringLiteral("E_REFUS")};
    for (const auto &e : codedExceptions())
        expected << e.first;
    QCOMPARE(inDatabase, expected);
    // the code table's reserved string is carried by nothing
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME CONTAINING "
                        "'PK_BC_DEVIS'")
                 .toInt(),
             0);
}

// The third value is drawn inside a transaction that is then undone, and the next call must still
// give 4 instead of 3 again. The counter therefore has to be kept apart from the caller's
// transaction: a rollback leaves a gap in the numbers but cannot lead to a duplicate.
void TestTemplate::nextIdIncrementsAndSurvivesRollback()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    const qint64 first = scalar(db, "SELECT CODE FROM NEXT_ID(5)").toLongLong();
    QCOMPARE(first, 1);
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(5)").toLongLong(), 2);
    QVERIFY(db.transaction());
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(5)").toLongLong(), 3);
    QVERIFY(db.rollback());
    // the value given inside the rolled back transaction is never given again
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(5)").toLongLong(), 4);
    // The counter holds the last number given, not the next one to give.
    QCOMPARE(scalar(db, "SELECT VALEUR FROM COMPTEURS WHERE NATURE = 5").toLongLong(), 4);
    // natures are independent
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(2)").toLongLong(), 1);
}

// The counter stands at 1 when code 500 is inserted directly into GC. The next number must follow
// the larger of the two, 501, and the one after it is 502 although no row with code 501 was ever
// added, so the counter itself has moved up.
void TestTemplate::nextIdNature4NeverBelowLargestCode()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(4)").toLongLong(), 1);
    QVERIFY(run(db, "INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (500, 'Cuisine', 38)"));
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(4)").toLongLong(), 501);
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(4)").toLongLong(), 502);
    // other natures ignore GC
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(71)").toLongLong(), 1);
}

// An unknown nature starts as if its counter stood at 0. The second call shows that the new
// counter was kept, as it would otherwise give 1 again.
void TestTemplate::nextIdCreatesAMissingNature()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(999)").toLongLong(), 1);
    QCOMPARE(scalar(db, "SELECT CODE FROM NEXT_ID(999)").toLongLong(), 2);
}

// The next code is the counter plus one, with two exceptions. A result of 2147483647 or more
// restarts at -2147483646, so 2147483646 is the last positive code given. A result of -1, 0 or 1
// becomes 2: from -2 the next would be -1, and from 0 it would be 1. The counter column is 64 bits
// wide here because 5000000000 does not fit in 32.
void TestTemplate::forceGenerator_data()
{
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<int>("expected");
    QTest::newRow("ordinary") << qint64(41) << 42;
    QTest::newRow("last below the sentinel") << qint64(2147483645) << 2147483646;
    QTest::newRow("would reach the sentinel") << qint64(2147483646) << -2147483646;
    QTest::newRow("beyond 32 bits") << qint64(5000000000) << -2147483646;
    QTest::newRow("skips -1, 0 and 1") << qint64(-2) << 2;
    QTest::newRow("from zero") << qint64(0) << 2;
}

void TestTemplate::forceGenerator()
{
    QFETCH(qint64, counter);
    QFETCH(int, expected);
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(run(db, QStringLiteral("UPDATE COMPTEURS SET VALEUR = %1 WHERE NATURE = 112").arg(counter)));
    QCOMPARE(scalar(db, "SELECT CODE FROM FORCE_GENERATOR(112)").toInt(), expected);
    // The adjusted value must be stored as well as returned. If the counter kept its old value
    // after a jump, the next call would give the same code again.
    QCOMPARE(scalar(db, "SELECT VALEUR FROM COMPTEURS WHERE NATURE = 112").toLongLong(), qint64(expected));
}

void TestTemplate::getPrice_data()
{
    // The third column is the tariff, not the mode. They coincide for 2 to 5 only: mode 0 is set
    // up as tariff 1, mode 6 as tariff 7 and mode 1 as tariff 8.
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("produit");
    QTest::addColumn<int>("tarif");
    QTest::addColumn<double>("prix");
    QTest::addColumn<double>("remise");
    QTest::addColumn<double>("prixmin");
    QTest::addColumn<double>("qx");
    // product 10: VAT 20 %, tax 0.5 x 2 units, average cost 4, last purchase 5, reference price 6,
    // minimum margin 10 % on the average cost (PARAMS.TMARGE 0)
    QTest::newRow("mode 0: price incl. taxes typed") << 0 << 10 << 1 << 10.0 << 5.0 << 4.4 << 1.0;
    // 50 % on the average cost of 4 gives 6. This tariff also carries the quantity 3, which the
    // customer rows below come back to.
    QTest::newRow("mode 2: margin on average cost") << 0 << 10 << 2 << 6.0 << 0.0 << 4.4 << 3.0;
    QTest::newRow("mode 3: margin on last purchase") << 0 << 10 << 3 << 5.5 << 0.0 << 4.4 << 1.0;
    // The larger of the average cost 4 and the last purchase 5 is taken, and 10 % on it gives 5.5.
    QTest::newRow("mode 4: margin on the larger") << 0 << 10 << 4 << 5.5 << 0.0 << 4.4 << 1.0;
    QTest::newRow("mode 5: margin on reference price") << 0 << 10 << 5 << 6.6 << 0.0 << 4.4 << 1.0;
    // Tariff 6 has no price row for product 10, so its own nature 2, a margin on the average cost,
    // applies with the 25 % rate of family 100: 4 x 1.25 = 5.
    QTest::newRow("no price row: tariff mode and family rate") << 0 << 10 << 6 << 5.0 << 0.0 << 4.4 << 1.0;
    // The recipe uses 3 / 2 of component 11 at cost 2, which makes 3, and 2 units of a resource at
    // 0.25, which make 0.5. A margin of 100 % on 3.5 gives 7.
    QTest::newRow("mode 6: margin on the recipe cost") << 0 << 10 << 7 << 7.0 << 0.0 << 4.4 << 1.0;
    // 1.005 lies exactly on the half only in decimal arithmetic. As a binary double it is slightly
    // less and would round to 1.00.
    QTest::newRow("mode 1 rounded half up to the price decimals")
        << 0 << 10 << 8 << 1.01 << 0.0 << 4.4 << 1.0;
    // Customer 51 has tariff 2 and a mark-up of 10 %: 6 x 1.1 = 6.6, still with that tariff's
    // quantity of 3.
    QTest::newRow("tariff 0 takes the customer's, plus mark-up") << 51 << 10 << 0 << 6.6 << 0.0 << 4.4 << 3.0;
    // A special price is net and sold by the unit: the tariff's 5 % and its quantity 3 are not given.
    QTest::newRow("special price: no tariff discount") << 50 << 10 << 1 << 8.88 << 0.0 << 4.4 << 1.0;
    QTest::newRow("special price: no tariff quantity") << 50 << 10 << 2 << 8.88 << 0.0 << 4.4 << 1.0;
    // Customer 52 has a special price of 7.77 but GRILLE 0, so the price must be ignored and
    // tariff 2 applies unchanged.
    QTest::newRow("special prices off: the tariff's own") << 52 << 10 << 2 << 6.0 << 0.0 << 4.4 << 3.0;
    QTest::newRow("no customer: no customer rules") << 2147483647 << 10 << 0 << 10.0 << 5.0 << 4.4 << 1.0;
    // The procedure must still return a row for a product that does not exist, as getPrice
    // requires one: amounts of 0 and a quantity of 1.
    QTest::newRow("unknown product") << 0 << 999 << 1 << 0.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("no minimum margin") << 0 << 11 << 1 << 0.0 << 0.0 << 0.0 << 1.0;
}

void TestTemplate::getPrice()
{
    QFETCH(int, client);
    QFETCH(int, produit);
    QFETCH(int, tarif);
    QFETCH(double, prix);
    QFETCH(double, remise);
    QFETCH(double, prixmin);
    QFETCH(double, qx);
    TestFolder f;
    QSqlDatabase db = f.open();
    // One data set serves every case, so changing a line can shift several expected prices. Tariff
    // 6 must stay without a PRIXPRODUITS row, or the fallback to the family rate is no longer
    // reached. Customers 50 and 52 both have a special price and are told apart by GRILLE alone.
    const char *setup[] = {
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, FAMILLE, MINMARGE)"
        " VALUES (10, 'P10', 'p', 1, 20, 0.5, 2, 6, 100, 10)",
        "UPDATE PRODUITS SET CMUP = 4, PRIX_REF = 5 WHERE CODE = 10",
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (11, 'P11', 'component', 1, 20)",
        "UPDATE PRODUITS SET CMUP = 2 WHERE CODE = 11",
        "INSERT INTO FAMILLE (CODE, LIBELLE, MASTER) VALUES (100, 'F', 0)",
        "INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (2, 't2', 1)",
        "INSERT INTO TPRIX (CODE, LIBELLE, NATURE) VALUES (6, 't6', 2)",
        "INSERT INTO TAUXFAMILLE (FAMILLE, TARIF, TAUX) VALUES (100, 6, 25)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR, REMISE, QX) VALUES (10, 1, 0, 13, 5, 0)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR, QX) VALUES (10, 2, 2, 50, 3)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 3, 3, 10)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 4, 4, 10)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 5, 5, 10)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 7, 6, 100)",
        "INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (10, 8, 1, 1.005)",
        "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION, HIDDEN) VALUES (10, 1, 'r', 0)",
        "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER) VALUES (10, 1, 1, 11, 3, 2)",
        "INSERT INTO RESSOURCES (CODE, REF, LIBELLE, UNITE) VALUES (5, 'R5', 'four', 0.25)",
        "INSERT INTO RESSOURCESFORMULE (PC, FORMULE, RESSOURCE, QTE) VALUES (10, 1, 5, 2)",
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, GRILLE) VALUES (50, 1, 'G', 'grid', 1)",
        "INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (10, 50, 8.88)",
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, GRILLE) VALUES (52, 1, 'H', 'no grid', 0)",
        "INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (10, 52, 7.77)",
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX, MAJORATION) VALUES (51, 1, 'M', "
        "'markup', 2, 10)",
    };
    for (const char *s : setup)
        QVERIFY(run(db, QString::fromLatin1(s)));
    QSqlQuery q(db);
    QVERIFY2(
        q.exec(QStringLiteral("EXECUTE PROCEDURE GET_PRICE(%1, %2, %3)").arg(client).arg(produit).arg(tarif)),
        qPrintable(q.lastError().databaseText()));
    QVERIFY(q.next());
    // Prices are compared as whole ten-thousandths, 6.6 becoming 66000. This absorbs binary
    // rounding noise and also works when the expected value is 0, where a relative comparison of
    // doubles is of no use.
    auto round4 = [](const QVariant &v) { return qRound64(v.toDouble() * 10000); };
    QCOMPARE(round4(q.value(QStringLiteral("PRIX"))), qRound64(prix * 10000));
    QCOMPARE(round4(q.value(QStringLiteral("REMISE"))), qRound64(remise * 10000));
    QCOMPARE(round4(q.value(QStringLiteral("PRIXMIN"))), qRound64(prixmin * 10000));
    QCOMPARE(round4(q.value(QStringLiteral("QX"))), qRound64(qx * 10000));
}

// Three sales of one product tell the two sort keys apart. Before the first of them the procedure
// gives 0.
void TestTemplate::lastSalePrice()
{
    TestFolder f;
    QSqlDatabase db = f.open();
    QVERIFY(run(db, "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'P10', 'p', 0, 20)"));
    QVERIFY(run(db, "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (50, 1, 'A', 'a')"));
    QCOMPARE(num(scalar(db, "EXECUTE PROCEDURE DPV(50, 10)")), 0.0);
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, DETAIL, CLIENT, OPDATE, DT) VALUES (100, 1, 0, 50, "
                    "'2025-02-01', '2025-02-01 10:00')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (100, 1, 10, 1, 7.5)"));
    // Entered last, on 1 March, but dated 15 January: its price of 6 would win if entry time were
    // looked at before the document date.
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, DETAIL, CLIENT, OPDATE, DT) VALUES (101, 2, 0, 50, "
                    "'2025-01-15', '2025-03-01 10:00')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (101, 1, 10, 1, 6)"));
    // Has the same document date as the first sale and was entered an hour later, so only the
    // entry time can put 8.25 ahead of 7.5.
    QVERIFY(run(db, "INSERT INTO BL (CODE, NUMERO, DETAIL, CLIENT, OPDATE, DT) VALUES (102, 3, 0, 50, "
                    "'2025-02-01', '2025-02-01 11:00')"));
    QVERIFY(run(db, "INSERT INTO DETAILBL (BL, NAUTO, PRODUIT, QTE, PUHT) VALUES (102, 1, 10, 1, 8.25)"));
    // latest document date, then latest entry time; other customers' sales do not count
    QCOMPARE(num(scalar(db, "EXECUTE PROCEDURE DPV(50, 10)")), 8.25);
    QCOMPARE(num(scalar(db, "EXECUTE PROCEDURE DPV(2147483647, 10)")), 0.0);
}

void TestTemplate::strlen_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("plain") << "'CL0001'" << QVariant(6);
    // The length is counted in characters. In UTF-8 the accented letter takes two bytes, so a
    // count of bytes would give 5.
    QTest::newRow("accents count once") << "'Café'" << QVariant(4);
    QTest::newRow("blanks count") << "' A '" << QVariant(3);
    QTest::newRow("empty") << "''" << QVariant(0);
    // A default QVariant is invalid, which is how strlen recognises that null is expected.
    QTest::newRow("null") << "NULL" << QVariant();
}

// The closing check expects exactly one customer whose PRINCIPAL has six characters: DIVERS, from
// the initial rows. Another initial customer with a six-letter value would change that count.
void TestTemplate::strlen()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    TestFolder f;
    QSqlDatabase db = f.open();
    // RDB$DATABASE holds exactly one row, the usual way in Firebird to evaluate an expression
    // without a table of one's own.
    const QVariant v = scalar(db, QStringLiteral("SELECT STRLEN(%1) FROM RDB$DATABASE").arg(expression));
    // Null needs its own branch, since toInt would turn it into 0 and it could no longer be told
    // from the length of an empty text.
    if (expected.isValid())
        QCOMPARE(v.toInt(), expected.toInt());
    else
        QVERIFY(v.isNull());
    // usable in a WHERE clause, as the automatic-code band searches use it
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CLIENTS WHERE STRLEN(PRINCIPAL) = 6").toInt(), 1);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTemplate)
#include "tst_template.moc"
