/*
 * Builds Firebird EXECUTE BLOCK scripts from one template and hands them to the caller's Run, so
 * the loops over documents and lines execute inside the database. An array of names and SQL
 * fragments adapts the template to two pairs of header and line tables. For each pair the ordinary
 * documents go in by chunks, then the large one. The first false from Run skips every later script
 * and becomes the result.
 */
#include "bench/data/BenchFolder.h"

namespace BenchFolder
{

// Customer orders and quotes over the three years (one for ten delivery notes, ten lines each,
// numbered per year, open), and one order and one quote of 500 lines in the last year, all
// written through the database's triggers (line defaults, totals, fiscal year).
bool generateOrdersAndQuotes(const Sizes &s, const QString &Start,
                             const std::function<bool(const QString &)> &Run)
{
    // Integer division with a floor: 12,345 notes give 1,234 documents, 300 notes give 50.
    const int documents = qMax(50, s.documents / 10);
    const int days = 3 * 365;
    const int chunk = 500;
    bool ok = true;
    struct Table {
        // Extra and ExtraValues are pasted at the end of the header's column list and value list,
        // so both start with a comma and must name the same number of items in the same order.
        const char *Header, *Lines, *Key, *Doc, *Series, *Extra, *ExtraValues;
    };
    // Series must select the very rows the header INSERT creates, here through the same NATURE and
    // PFX zeros; otherwise MAX(NUMERO) would miss the previous chunk and numbers would repeat.
    const Table tables[] = {
        {"BCC", "DETAILSBCC", "CODE", "BC", "EXERCICE = :Y", ", PFX, ETAT", ", 0, 0"},
        {"DEVIS", "DETAILSDEVIS", "ID", "ID", "NATURE = 0 AND CREATION = :Y AND PFX = 0",
         ", NATURE, CREATION, PFX", ", 0, :Y, 0"},
    };
    // The large document has to come after the chunks: its number 999999 belongs to the current
    // year's series, and a later MAX(NUMERO) would continue from it.
    for (const Table &t : tables) {
        for (int from = 1; ok && from <= documents; from += chunk) {
            const int to = qMin(documents, from + chunk - 1);
            // Y starts at 0 in each block, so the first document always reads the highest number
            // of its year and carries on from the chunk before. Dates rise with D, so a block
            // enters each year once: with 50 documents, D = 50 falls 49 * 1095 / 50 = 1073 days
            // after Start. For 1,000 products, D = 1 and K = 1 give product 8050 mod 1000 + 1 =
            // 51. Customers and products must not be zero, as both are divisors.
            ok = Run(
                QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE D INTEGER = %1; DECLARE K INTEGER; DECLARE P INTEGER; "
                    "DECLARE DT TIMESTAMP; DECLARE Y INTEGER = 0; DECLARE N INTEGER = 0; DECLARE Y2 INTEGER; "
                    "BEGIN WHILE (D <= %2) DO BEGIN "
                    "DT = DATEADD(DAY, (D - 1) * %3 / %4, CAST('%5' AS TIMESTAMP)); "
                    "Y2 = EXTRACT(YEAR FROM DT); "
                    "IF (Y2 <> Y) THEN BEGIN Y = Y2; "
                    "N = COALESCE((SELECT MAX(NUMERO) FROM %6 WHERE %7), 0); END "
                    "N = N + 1; "
                    "INSERT INTO %6 (%8, NUMERO, COMMERCIAL, CLIENT, OPDATE, MP, PRIX%9) "
                    "VALUES (:D, :N, 1, 11 + MOD(:D * 37, %10), :DT, 1, 1%11); "
                    "K = 1; WHILE (K <= 10) DO BEGIN "
                    "P = MOD(:D * 131 + :K * 7919, %12) + 1; "
                    "INSERT INTO %13 (%14, LINE, ITEM, PRODUIT, QTE, PUHT) VALUES "
                    "(:D, :K, :K, :P, 1 + MOD(:D + :K, 5), 10 + MOD(:P * 37, 500)); "
                    "K = K + 1; END "
                    "D = D + 1; END END")
                    .arg(from)
                    .arg(to)
                    .arg(days)
                    .arg(documents)
                    .arg(Start, QString::fromLatin1(t.Header), QString::fromLatin1(t.Series),
                         QString::fromLatin1(t.Key), QString::fromLatin1(t.Extra))
                    .arg(s.customers)
                    .arg(QString::fromLatin1(t.ExtraValues))
                    .arg(s.products)
                    .arg(QString::fromLatin1(t.Lines), QString::fromLatin1(t.Doc)));
        }
        // The large document of the last year: key 1999999001, number 999999, customer 11.
        ok = ok &&
             Run(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE K INTEGER = 1; DECLARE Y INTEGER; BEGIN "
                     "Y = EXTRACT(YEAR FROM CURRENT_DATE); "
                     "INSERT INTO %1 (%2, NUMERO, COMMERCIAL, CLIENT, OPDATE, MP, PRIX%3) "
                     "VALUES (1999999001, 999999, 1, 11, CURRENT_DATE, 1, 1%4); "
                     "WHILE (K <= 500) DO BEGIN "
                     "INSERT INTO %5 (%6, LINE, ITEM, PRODUIT, QTE, PUHT) VALUES "
                     "(1999999001, :K, :K, MOD(:K * 7919, %7) + 1, 1 + MOD(:K, 5), 10 + MOD(:K * 37, 500)); "
                     "K = K + 1; END END")
                     .arg(QString::fromLatin1(t.Header), QString::fromLatin1(t.Key),
                          QString::fromLatin1(t.Extra), QString::fromLatin1(t.ExtraValues),
                          QString::fromLatin1(t.Lines), QString::fromLatin1(t.Doc))
                     .arg(s.products));
    }
    return ok;
}

} // namespace BenchFolder
