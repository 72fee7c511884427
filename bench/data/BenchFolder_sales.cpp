/*
 * Writes invoices, then two large documents, into BL and DETAILBL through Firebird EXECUTE BLOCK
 * scripts passed to the caller's Run. The ordinary invoices go in by chunks, each resuming the
 * yearly numbering from what the table already holds. A false from Run stops the remaining scripts
 * and is returned.
 */
#include "bench/data/BenchFolder.h"

namespace BenchFolder
{

// Product invoices over the three years (one for ten delivery notes, ten lines each, numbered
// per year), and one delivery note and one invoice of 500 lines in the last year, written
// through the database's triggers (line defaults, stock, totals, balances).
bool generateSalesDocuments(const Sizes &s, const QString &Start,
                            const std::function<bool(const QString &)> &Run)
{
    const int invoices = qMax(50, s.documents / 10);
    const int days = 3 * 365;
    const int chunk = 500;
    bool ok = true;
    // For 1,200 invoices the blocks cover 1 to 500, 501 to 1000 and 1001 to 1200; a failed block
    // ends the loop.
    for (int from = 1; ok && from <= invoices; from += chunk) {
        const int to = qMin(invoices, from + chunk - 1);
        // The number search covers DETAIL 6 to 10, which includes the 7 inserted here, so each
        // block finds the rows of the one before. Keys start at 1500000001, well below the two
        // large documents. The price depends on the product alone, so a product costs the same on
        // every invoice: product 51 gives 10 + 1887 mod 500 = 397.
        ok = Run(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = %1; DECLARE K INTEGER; DECLARE P INTEGER; "
                "DECLARE DT TIMESTAMP; DECLARE Y INTEGER = 0; DECLARE N INTEGER = 0; DECLARE Y2 INTEGER; "
                "BEGIN WHILE (D <= %2) DO BEGIN "
                "DT = DATEADD(DAY, (D - 1) * %3 / %4, CAST('%5' AS TIMESTAMP)) + (MOD(D, 600) / 1440.0); "
                "Y2 = EXTRACT(YEAR FROM DT); "
                "IF (Y2 <> Y) THEN BEGIN Y = Y2; "
                "N = COALESCE((SELECT MAX(NUMERO) FROM BL WHERE EXERCICE = :Y AND DETAIL BETWEEN 6 AND 10), "
                "0); END "
                "N = N + 1; "
                "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, COMMERCIAL, CLIENT, OPDATE, DT, MP, PRIX, "
                "PFX) VALUES (1500000000 + :D, :N, 10, 7, 1, 11 + MOD(:D * 53, %6), :DT, :DT, 1, 1, 0); "
                "K = 1; WHILE (K <= 10) DO BEGIN "
                "P = MOD(:D * 131 + :K * 7919, %7) + 1; "
                "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES "
                "(1500000000 + :D, :K, :K, :P, 1 + MOD(:D + :K, 5), 10 + MOD(:P * 37, 500)); "
                "K = K + 1; END "
                "D = D + 1; END END")
                .arg(from)
                .arg(to)
                .arg(days)
                .arg(invoices)
                .arg(Start)
                .arg(s.customers)
                .arg(s.products));
    }
    // The large note (key 1999999101, number 999998) and invoice (1999999102, number 999997) of
    // customer 11, dated today.
    const struct {
        // The second entry has DETAIL 7 and so falls in the invoices' own series: written before
        // the loop, its number 999997 would push the current year's invoices to 999998 and beyond.
        // The first, with DETAIL 0, is outside that search.
        int Key, Numero, Complement, Detail;
    } big[] = {{1999999101, 999998, 3, 0}, {1999999102, 999997, 10, 7}};
    // %1 appears in both INSERTs, tying the lines to their header. Since 7919 is prime, the 500
    // lines name 500 different products as long as there are at least 500 and their count is not a
    // multiple of 7919; with fewer, products repeat.
    for (const auto &b : big)
        ok = ok &&
             Run(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE K INTEGER = 1; BEGIN "
                     "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, COMMERCIAL, CLIENT, OPDATE, DT, MP, "
                     "PRIX, PFX) VALUES (%1, %2, %3, %4, 1, 11, CURRENT_DATE, CURRENT_TIMESTAMP, 1, 1, 0); "
                     "WHILE (K <= 500) DO BEGIN "
                     "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES "
                     "(%1, :K, :K, MOD(:K * 7919, %5) + 1, 1 + MOD(:K, 5), 10 + MOD(:K * 37, 500)); "
                     "K = K + 1; END END")
                     .arg(b.Key)
                     .arg(b.Numero)
                     .arg(b.Complement)
                     .arg(b.Detail)
                     .arg(s.products));
    return ok;
}

} // namespace BenchFolder
