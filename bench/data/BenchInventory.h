#pragma once

// The validation of a count date written independently of the program's stored procedures, for
// the inventory benchmarks' bare side: the fewest set-based statements that leave the folder as a
// validation does (the counts frozen, the differences recorded, the count day's movements, the
// later days, the lots and the products), run in one transaction, each table written by one
// statement. What it leaves out, which the benchmark folder never holds: a lot-managed product
// whose lot without a cost comes in while its other lots move (the program then costs that lot
// once the others are moved), a date validated in two goes (its earlier differences are taken as
// this validation's), and the refusal of a negative stock.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace BenchInventory
{

// The statements, the count date and the team rule written in.
inline QStringList ValidationStatements(const QDate &Day, bool ThirdTeamOnly)
{
    static const QStringList statements{
        // The differences: each open count of the date against the book stock at the end of that day (the
        // day's row, else the latest before it, else nothing), an entry costed at that day's average, or at
        // the product's cost for a lot without one.
        QStringLiteral(
            "MERGE INTO ECARTS_INVENTAIRE E\n"
            "  USING (SELECT A.PRODUIT, A.LOT, A.K - A.B AS Q,\n"
            "           IIF(A.K > A.B, IIF(A.CM IS NULL OR A.CM = 0, COALESCE(A.PCM, 0), A.CM), NULL) AS C\n"
            "         FROM (SELECT S.PRODUIT, S.LOT,\n"
            "                 IIF({EQ} <> 0, S.Q3, IIF(S.Q2 IS NULL OR S.Q1 IS NOT DISTINCT FROM S.Q2, S.Q1, "
            "S.Q3)) AS K,\n"
            "                 IIF(X.OPDATE IS NOT NULL, X.STOCK, IIF(P.OPDATE IS NOT NULL, P.STOCK, 0)) AS "
            "B,\n"
            "                 IIF(X.OPDATE IS NOT NULL, X.CMUP, P.CMUP) AS CM, R.CMUP AS PCM\n"
            "               FROM STOCKINIT S\n"
            "               LEFT JOIN PRODUITS R ON R.CODE = S.PRODUIT\n"
            "               LEFT JOIN INPUTOUTPUT X ON X.PRODUIT = S.PRODUIT AND X.LOT = S.LOT AND X.OPDATE "
            "= {D}\n"
            "               LEFT JOIN INPUTOUTPUT P ON P.PRODUIT = S.PRODUIT AND P.LOT = S.LOT AND P.OPDATE "
            "=\n"
            "                 (SELECT MAX(I.OPDATE) FROM INPUTOUTPUT I WHERE I.PRODUIT = S.PRODUIT AND I.LOT "
            "= S.LOT AND I.OPDATE < {D})\n"
            "               WHERE S.OPDATE = {TS} AND COALESCE(S.VALID, 0) = 0) A\n"
            "         WHERE ABS(A.K - A.B) > 0.0000001) M\n"
            "  ON E.PRODUIT = M.PRODUIT AND E.LOT = M.LOT AND E.OPDATE = {TS}\n"
            "  WHEN MATCHED THEN UPDATE SET ECART = M.Q, COUT = M.C\n"
            "  WHEN NOT MATCHED THEN INSERT (PRODUIT, LOT, OPDATE, ECART, COUT) VALUES (M.PRODUIT, M.LOT, "
            "{TS}, M.Q, M.C)"),
        // The counts kept and frozen.
        QStringLiteral("UPDATE STOCKINIT S SET QTE = IIF({EQ} <> 0, S.Q3, IIF(S.Q2 IS NULL OR S.Q1 IS NOT "
                       "DISTINCT FROM S.Q2, S.Q1, S.Q3)), VALID = 1\n"
                       "  WHERE S.OPDATE = {TS} AND COALESCE(S.VALID, 0) = 0"),
        // The count day's row of every stocked product moved: the difference an entry or an exit of that
        // day, the stock and average cost at its end worked out again; a day left without movement goes.
        QStringLiteral("MERGE INTO INPUTOUTPUT I\n"
                       "  USING (SELECT B.*, B.PS + B.NE - B.NOUT AS NS,\n"
                       "           IIF(B.NE <> 0, IIF(B.PS > 0 AND B.PS + B.NE > 0, (B.PS * B.PCM + B.NV) / "
                       "(B.PS + B.NE),\n"
                       "                              IIF(B.NE > 0, B.NV / B.NE, B.PCM)), B.PCM) AS NCM,\n"
                       "           IIF(ABS(B.NE) < 0.000000001 AND ABS(B.NOUT) < 0.000000001 AND ABS(B.NV) < "
                       "0.000001, 1, 0) AS GONE\n"
                       "         FROM (SELECT E.PRODUIT, E.LOT,\n"
                       "                 IIF(E.COUT IS NULL, COALESCE(X.ENTREES, 0), COALESCE(X.ENTREES, 0) "
                       "+ E.ECART) AS NE,\n"
                       "                 IIF(E.COUT IS NULL, COALESCE(X.SORTIES, 0) - E.ECART, "
                       "COALESCE(X.SORTIES, 0)) AS NOUT,\n"
                       "                 IIF(E.COUT IS NULL, COALESCE(X.VALENTREES, 0), "
                       "COALESCE(X.VALENTREES, 0) + E.ECART * E.COUT) AS NV,\n"
                       "                 IIF(P.OPDATE IS NOT NULL, P.STOCK, 0) AS PS, IIF(P.OPDATE IS NOT "
                       "NULL, P.CMUP, 0) AS PCM\n"
                       "               FROM ECARTS_INVENTAIRE E\n"
                       "               JOIN PRODUITS R ON R.CODE = E.PRODUIT AND R.NATURE IN (1, 2, 3, 5)\n"
                       "               LEFT JOIN INPUTOUTPUT X ON X.PRODUIT = E.PRODUIT AND X.LOT = E.LOT "
                       "AND X.OPDATE = {D}\n"
                       "               LEFT JOIN INPUTOUTPUT P ON P.PRODUIT = E.PRODUIT AND P.LOT = E.LOT "
                       "AND P.OPDATE =\n"
                       "                 (SELECT MAX(J.OPDATE) FROM INPUTOUTPUT J WHERE J.PRODUIT = "
                       "E.PRODUIT AND J.LOT = E.LOT AND J.OPDATE < {D})\n"
                       "               WHERE E.OPDATE = {TS} AND E.PRODUIT NOT IN (0, 2147483647)) B) M\n"
                       "  ON I.PRODUIT = M.PRODUIT AND I.LOT = M.LOT AND I.OPDATE = {D}\n"
                       "  WHEN MATCHED AND M.GONE = 1 THEN DELETE\n"
                       "  WHEN MATCHED THEN UPDATE SET ENTREES = M.NE, SORTIES = M.NOUT, VALENTREES = M.NV, "
                       "STOCK = M.NS, CMUP = M.NCM\n"
                       "  WHEN NOT MATCHED AND M.GONE = 0 THEN INSERT (PRODUIT, LOT, OPDATE, ENTREES, "
                       "SORTIES, VALENTREES, STOCK, CMUP)\n"
                       "    VALUES (M.PRODUIT, M.LOT, {D}, M.NE, M.NOUT, M.NV, M.NS, M.NCM)"),
        // The later days of each lot moved, walked day after day from the count day's end: the stock runs
        // on by each day's movements, the cost is averaged again on each day with entries.
        QStringLiteral(
            "MERGE INTO INPUTOUTPUT I\n"
            "  USING (WITH RECURSIVE W (PRODUIT, LOT, OPDATE, S, CM) AS (\n"
            "           SELECT E.PRODUIT, E.LOT, CAST({D} AS DATE), IIF(Z.OPDATE IS NOT NULL, Z.STOCK, 0), "
            "IIF(Z.OPDATE IS NOT NULL, Z.CMUP, 0)\n"
            "           FROM ECARTS_INVENTAIRE E\n"
            "           JOIN PRODUITS R ON R.CODE = E.PRODUIT AND R.NATURE IN (1, 2, 3, 5)\n"
            "           LEFT JOIN INPUTOUTPUT Z ON Z.PRODUIT = E.PRODUIT AND Z.LOT = E.LOT AND Z.OPDATE =\n"
            "             (SELECT MAX(J.OPDATE) FROM INPUTOUTPUT J WHERE J.PRODUIT = E.PRODUIT AND J.LOT = "
            "E.LOT AND J.OPDATE <= {D})\n"
            "           WHERE E.OPDATE = {TS} AND E.PRODUIT NOT IN (0, 2147483647)\n"
            "           UNION ALL\n"
            "           SELECT W.PRODUIT, W.LOT, N.OPDATE, W.S + N.ENTREES - N.SORTIES,\n"
            "             IIF(N.ENTREES <> 0, IIF(W.S > 0 AND W.S + N.ENTREES > 0, (W.S * W.CM + "
            "N.VALENTREES) / (W.S + N.ENTREES),\n"
            "                                     IIF(N.ENTREES > 0, N.VALENTREES / N.ENTREES, W.CM)), "
            "W.CM)\n"
            "           FROM W JOIN INPUTOUTPUT N ON N.PRODUIT = W.PRODUIT AND N.LOT = W.LOT AND N.OPDATE =\n"
            "             (SELECT MIN(J.OPDATE) FROM INPUTOUTPUT J WHERE J.PRODUIT = W.PRODUIT AND J.LOT = "
            "W.LOT AND J.OPDATE > W.OPDATE))\n"
            "         SELECT W.PRODUIT, W.LOT, W.OPDATE, W.S, W.CM FROM W WHERE W.OPDATE > {D}) M\n"
            "  ON I.PRODUIT = M.PRODUIT AND I.LOT = M.LOT AND I.OPDATE = M.OPDATE\n"
            "  WHEN MATCHED AND (I.STOCK IS DISTINCT FROM M.S OR I.CMUP IS DISTINCT FROM M.CM) THEN UPDATE "
            "SET STOCK = M.S, CMUP = M.CM"),
        // Each lot moved holds what its latest day ends with.
        QStringLiteral(
            "MERGE INTO LOTS T\n"
            "  USING (SELECT E.PRODUIT, E.LOT, IIF(Z.OPDATE IS NOT NULL, Z.STOCK, 0) AS S, Z.CMUP AS CM\n"
            "         FROM ECARTS_INVENTAIRE E\n"
            "         JOIN PRODUITS R ON R.CODE = E.PRODUIT AND R.NATURE IN (1, 2, 3, 5)\n"
            "         LEFT JOIN INPUTOUTPUT Z ON Z.PRODUIT = E.PRODUIT AND Z.LOT = E.LOT AND Z.OPDATE =\n"
            "           (SELECT MAX(J.OPDATE) FROM INPUTOUTPUT J WHERE J.PRODUIT = E.PRODUIT AND J.LOT = "
            "E.LOT)\n"
            "         WHERE E.OPDATE = {TS} AND E.PRODUIT NOT IN (0, 2147483647)) M\n"
            "  ON T.PRODUIT = M.PRODUIT AND T.LOT = M.LOT\n"
            "  WHEN MATCHED THEN UPDATE SET STOCK = M.S, CMUP = M.CM\n"
            "  WHEN NOT MATCHED THEN INSERT (PRODUIT, LOT, NATURE, STOCK, CMUP) VALUES (M.PRODUIT, M.LOT, 0, "
            "M.S, M.CM)"),
        // Each product moved: the total of its lots; the average over the lots in stock, else the cost of
        // its latest entry.
        QStringLiteral(
            "MERGE INTO PRODUITS R\n"
            "  USING (SELECT T.PRODUIT, SUM(T.STOCK) AS TOTAL, SUM(IIF(T.STOCK > 0, T.STOCK * "
            "COALESCE(T.CMUP, 0), 0)) AS VAL,\n"
            "           CAST(SUM(IIF(T.STOCK > 0, T.STOCK, 0)) AS DOUBLE PRECISION) AS POS, SUM(IIF(T.NATURE "
            "= 2, T.STOCK, 0)) AS COMMISSION\n"
            "         FROM LOTS T\n"
            "         WHERE T.PRODUIT IN (SELECT E.PRODUIT FROM ECARTS_INVENTAIRE E JOIN PRODUITS P ON "
            "P.CODE = E.PRODUIT AND P.NATURE IN (1, 2, 3, 5)\n"
            "                             WHERE E.OPDATE = {TS} AND E.PRODUIT NOT IN (0, 2147483647))\n"
            "         GROUP BY T.PRODUIT) A\n"
            "  ON R.CODE = A.PRODUIT\n"
            "  WHEN MATCHED THEN UPDATE SET STOCK = COALESCE(A.TOTAL, 0),\n"
            "    CMUP = IIF(A.POS > 0, A.VAL / A.POS, (SELECT FIRST 1 I.CMUP FROM INPUTOUTPUT I WHERE "
            "I.PRODUIT = A.PRODUIT AND I.ENTREES > 0 ORDER BY I.OPDATE DESC)),\n"
            "    SC = COALESCE(A.COMMISSION, 0)"),
    };
    const QString d = QStringLiteral("DATE '%1'").arg(Day.toString(Qt::ISODate));
    const QString ts = QStringLiteral("TIMESTAMP '%1 00:00'").arg(Day.toString(Qt::ISODate));
    QStringList r;
    for (QString s : statements)
        r << s.replace(QLatin1String("{D}"), d)
                 .replace(QLatin1String("{TS}"), ts)
                 .replace(QLatin1String("{EQ}"), ThirdTeamOnly ? QStringLiteral("1") : QStringLiteral("0"));
    return r;
}

// Validates Day on Db in one transaction: empty, else the refusal.
inline QString Validate(QSqlDatabase &Db, const QDate &Day, bool ThirdTeamOnly)
{
    if (!Db.transaction())
        return Db.lastError().text();
    for (const QString &s : ValidationStatements(Day, ThirdTeamOnly)) {
        QSqlQuery q(Db);
        if (!q.exec(s)) {
            const QString error = q.lastError().text();
            q.finish();
            Db.rollback();
            return error;
        }
    }
    return Db.commit() ? QString() : Db.lastError().text();
}

} // namespace BenchInventory
