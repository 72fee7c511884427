#pragma once

// The purchase documents the purchasing benchmarks add to their copy of the large folder, written
// through the database's triggers: the supplier 6 ("Exportateur du banc", foreign) and the
// customs office 7; 2,000 receipts of 5 lines over the year; the import file File of 500 lines on
// 50 declaration lines, with its rates, charges and a customs receipt; 300 returns of one receipt
// line each. The statements in order, for one connection or for the program's harness.

#include <QString>
#include <QStringList>

namespace BenchPurchases
{

constexpr int Supplier = 6;

inline QStringList Statements(int Year, int File)
{
    const QString y = QString::number(Year);
    return {
        QStringLiteral(
            "INSERT INTO CLIENTS (CODE, FRCLT, TFX, PRINCIPAL, RSOUNOM) VALUES (6, -1, 2, 'F0006', "
            "'Exportateur du banc')"),
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (7, 12, 'D0007', "
                       "'Douane du banc')"),
        // 2,000 receipts of 5 lines over the year
        QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE L INTEGER; DECLARE P INTEGER; "
                       "BEGIN WHILE (N <= 2000) DO BEGIN "
                       "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (800000 + :N, "
                       ":N, 0, 6, DATEADD(DAY, MOD(:N, 360), CAST('%1-01-01' AS TIMESTAMP)), 1); L = 1; "
                       "WHILE (L <= 5) DO BEGIN SELECT FIRST 1 SKIP (MOD(:N * 5 + :L, 400)) CODE FROM "
                       "PRODUITS WHERE NATURE = 1 ORDER BY CODE INTO :P; "
                       "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES "
                       "(800000 + :N, :L, :P, 10, 1, 2.5, 1); L = L + 1; END N = N + 1; END END")
            .arg(y),
        // the import file: 500 lines on 50 declaration lines, rates, charges and a customs receipt
        QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, DOUANE, OPDATE, TXCHANGE, FRETDEVISE, "
                       "DEBOURS, COMMERCIAL) VALUES (%1, 1, 6, 7, '%2-06-01', 140, 1200, 300, 1)")
            .arg(File)
            .arg(y),
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE P INTEGER; BEGIN "
            "FOR SELECT FIRST 500 CODE FROM PRODUITS WHERE NATURE = 1 ORDER BY CODE INTO :P DO "
            "BEGIN INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, ONDA, LIGNED10) VALUES "
            "(%1, :N, :P, 1 + MOD(:N, 20), 1.5 + MOD(:N, 7), 0.2, 1 + MOD(:N, 50)); N = N + 1; "
            "END END")
            .arg(File),
        QStringLiteral("UPDATE D10 SET POIDS = 1 + MOD(NUMERO, 9), DROITS = 100 + NUMERO, TVA = 19 WHERE "
                       "BEI = %1")
            .arg(File),
        QStringLiteral("INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (%1, 141, 1000)").arg(File),
        QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, FOURNISSEUR, HT, DD) VALUES (900001, %1, "
                       "0, 6, 5000, 1)")
            .arg(File),
        QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, FOURNISSEUR, HT, DD) VALUES (900002, %1, "
                       "0, 6, 3000, 2)")
            .arg(File),
        QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, HT, DATEFACTURE) VALUES (900003, %1, 2, "
                       "2500, '%2-06-02')")
            .arg(File)
            .arg(y),
        // 300 returns of one receipt line each
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE P INTEGER; BEGIN "
            "WHILE (N <= 300) DO BEGIN INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, "
            "UID) VALUES (700000 + :N, :N, 0, 6, DATEADD(DAY, MOD(:N, 360), CAST('%1-01-01' AS "
            "TIMESTAMP)), 1); SELECT PRODUIT FROM DETAILSBR WHERE NBON = 800000 + :N AND NAUTO = 1 "
            "INTO :P; INSERT INTO DETAILSRF (LINE, RF, PRODUIT, BE, NL, QTE, PUHT) VALUES (1, "
            "700000 + :N, :P, 800000 + :N, 1, 1, 2.5); N = N + 1; END END")
            .arg(y),
    };
}

} // namespace BenchPurchases
