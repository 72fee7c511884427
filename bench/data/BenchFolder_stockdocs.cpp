#include "bench/data/BenchFolder.h"

namespace BenchFolder
{

// One stock issue note of 500 lines in the last year (key 1999999101, number 999999), its
// lines spread over the products, written through the database's triggers (stock movements
// and average costs of the day) as the issue notes of a real folder are.
bool generateStockDocuments(const Sizes &s, const std::function<bool(const QString &)> &Run)
{
    return Run(
        QStringLiteral("EXECUTE BLOCK AS DECLARE K INTEGER = 1; BEGIN "
                       "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS, UID, DT) "
                       "VALUES (1999999101, 999999, EXTRACT(YEAR FROM CURRENT_DATE), CURRENT_DATE, 11, 1, "
                       "CURRENT_TIMESTAMP); "
                       "WHILE (K <= 500) DO BEGIN "
                       "INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX, DESTINATION) VALUES "
                       "(1999999101, :K, :K, MOD(:K * 7919, %1) + 1, 0, 1 + MOD(:K, 5), 1, 0); "
                       "K = K + 1; END END")
            .arg(s.products));
}

} // namespace BenchFolder
