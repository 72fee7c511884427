#pragma once

// The purchase documents the purchasing benchmarks add to their copy of the large folder, written
// through the database's triggers: the supplier 6 ("Exportateur du banc", foreign) and the
// customs office 7; 2,000 receipts of 5 lines over the year; the import file File of 500 lines on
// 50 declaration lines, with its rates, charges and a customs receipt; 300 returns of one receipt
// line each. The statements in order, for one connection or for the program's harness. Their
// numbers follow those the folder already holds in the year. The folder's own import files are
// written by ImportFile too.

#include <QDate>
#include <QString>
#include <QStringList>

namespace BenchPurchases
{

constexpr int Supplier = 6;

// The foreign supplier and the customs office an import file names.
inline QStringList ForeignParties(int Supplier, int Customs)
{
    return {QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, TFX, PRINCIPAL, RSOUNOM) VALUES (%1, -1, 2, "
                           "'F%2', 'Exportateur du banc')")
                .arg(Supplier)
                .arg(Supplier, 4, 10, QLatin1Char('0')),
            QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1, 12, 'D%2', "
                           "'Douane du banc')")
                .arg(Customs)
                .arg(Customs, 4, 10, QLatin1Char('0'))};
}

struct ImportFileSpec {
    int File = 0;
    int Number = 0; // 0: the next of its year
    int Supplier = 6;
    int Customs = 7;
    QDate Day;
    int Lines = 500;         // on a declaration line for ten of them
    int FirstProduct = 0;    // how many stock products the lines skip
    int ChargeLine = 900001; // keys of its three charges from there
};

// An import file with its lines, declaration, rates, two supplier charges and a customs receipt.
inline QStringList ImportFile(const ImportFileSpec &F)
{
    const QString day = F.Day.toString(Qt::ISODate);
    return {
        QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, DOUANE, OPDATE, TXCHANGE, FRETDEVISE, "
                       "DEBOURS, COMMERCIAL) VALUES (%1, %2, %3, %4, '%5', 140, 1200, 300, 1)")
            .arg(F.File)
            .arg(F.Number > 0
                     ? QString::number(F.Number)
                     : QStringLiteral("(SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM BEI WHERE EXERCICE = %1)")
                           .arg(F.Day.year()))
            .arg(F.Supplier)
            .arg(F.Customs)
            .arg(day),
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE P INTEGER; BEGIN "
            "FOR SELECT FIRST %2 SKIP %3 CODE FROM PRODUITS WHERE NATURE = 1 ORDER BY CODE INTO :P DO "
            "BEGIN INSERT INTO DETAILSBEI (BEI, NL, PRODUIT, QTE, PUHTEURO, ONDA, LIGNED10) VALUES "
            "(%1, :N, :P, 1 + MOD(:N, 20), 1.5 + MOD(:N, 7), 0.2, 1 + MOD(:N, %4)); N = N + 1; "
            "END END")
            .arg(F.File)
            .arg(F.Lines)
            .arg(F.FirstProduct)
            .arg(qMax(1, F.Lines / 10)),
        QStringLiteral("UPDATE D10 SET POIDS = 1 + MOD(NUMERO, 9), DROITS = 100 + NUMERO, TVA = 19 WHERE "
                       "BEI = %1")
            .arg(F.File),
        QStringLiteral("INSERT INTO TAUXIMPORT (BEI, TAUX, MONTANT) VALUES (%1, 141, 1000)").arg(F.File),
        QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, FOURNISSEUR, HT, DD) VALUES (%1, %2, "
                       "0, %3, 5000, 1)")
            .arg(F.ChargeLine)
            .arg(F.File)
            .arg(F.Supplier),
        QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, FOURNISSEUR, HT, DD) VALUES (%1, %2, "
                       "0, %3, 3000, 2)")
            .arg(F.ChargeLine + 1)
            .arg(F.File)
            .arg(F.Supplier),
        QStringLiteral("INSERT INTO CHARGESBE (LINE, BEI, NATURE, HT, DATEFACTURE) VALUES (%1, %2, 2, "
                       "2500, '%3')")
            .arg(F.ChargeLine + 2)
            .arg(F.File)
            .arg(F.Day.addDays(1).toString(Qt::ISODate)),
    };
}

inline QStringList Statements(int Year, int File)
{
    const QString y = QString::number(Year);
    return ForeignParties(Supplier, 7) +
           QStringList{
               // 2,000 receipts of 5 lines over the year
               QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE L INTEGER; DECLARE P INTEGER; "
                   "DECLARE B INTEGER; BEGIN "
                   "B = COALESCE((SELECT MAX(NUMERO) FROM BE WHERE CMP = 0 AND EXE = %1), 0); "
                   "WHILE (N <= 2000) DO BEGIN "
                   "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE) VALUES (800000 + :N, "
                   ":B + :N, 0, 6, DATEADD(DAY, MOD(:N, 360), CAST('%1-01-01' AS TIMESTAMP)), 1); L = 1; "
                   "WHILE (L <= 5) DO BEGIN SELECT FIRST 1 SKIP (MOD(:N * 5 + :L, 400)) CODE FROM "
                   "PRODUITS WHERE NATURE = 1 ORDER BY CODE INTO :P; "
                   "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES "
                   "(800000 + :N, :L, :P, 10, 1, 2.5, 1); L = L + 1; END N = N + 1; END END")
                   .arg(y)} +
           ImportFile({.File = File, .Day = QDate(Year, 6, 1)}) +
           QStringList{
               // 300 returns of one receipt line each
               QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE P INTEGER; DECLARE B INTEGER; BEGIN "
                   "B = COALESCE((SELECT MAX(NUMERO) FROM RF WHERE NATURE = 0 AND EXERCICE = %1), 0); "
                   "WHILE (N <= 300) DO BEGIN INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, "
                   "UID) VALUES (700000 + :N, :B + :N, 0, 6, DATEADD(DAY, MOD(:N, 360), CAST('%1-01-01' AS "
                   "TIMESTAMP)), 1); SELECT PRODUIT FROM DETAILSBR WHERE NBON = 800000 + :N AND NAUTO = 1 "
                   "INTO :P; INSERT INTO DETAILSRF (LINE, RF, PRODUIT, BE, NL, QTE, PUHT) VALUES (1, "
                   "700000 + :N, :P, 800000 + :N, 1, 1, 2.5); N = N + 1; END END")
                   .arg(y),
           };
}

} // namespace BenchPurchases
