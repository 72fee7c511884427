/*
 * Fills a folder with a year of purchasing and stock documents by sending generated Firebird
 * EXECUTE BLOCK scripts to the caller's Run. Suppliers and recipes go in first, since the
 * documents draw on them. An array of document kinds then drives one shared script, which joins
 * each kind's SQL fragments to common formulas for keys, dates, numbers, third parties and
 * products. Import files, whose statements come from BenchPurchases, are written last. One false
 * from Run skips every later statement and becomes the result.
 */
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchPurchases.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <iterator>

namespace BenchFolder
{

namespace
{

// One kind of document: its header written with the key :D, the number :N of its series in
// the year :Y, the date :DT and the third party :T; then Lines lines of product :P, line :K,
// with :L a key unique over the folder's lines for the line tables keyed on their own.
struct Kind {
    const char *What;
    int PerThousandNotes; // documents for 1,000 sales notes of the folder
    // At most 10, because :L is ten times the document's offset plus the line number: an eleventh
    // line would get the same :L as the first line of the next document.
    int Lines;
    const char *Table;
    // Has to match the rows that Header inserts, and only those of this kind: BE, RF and RL each
    // serve two kinds, told apart here by CMP or NATURE. The script continues from the highest
    // NUMERO found, so any large number already in the series, such as the 999999 that
    // generateStockDocuments writes in BS for the current year, would be carried on from.
    const char *Series; // the documents sharing one numbering in the year :Y
    const char *Header; // the INSERT of the header
    // Pasted into the script as it stands, without a closing semicolon, which the script adds. It
    // may use only the variables the script declares.
    const char *Line;   // the INSERT of one line
    bool Supplier;      // :T a supplier, else a customer
    // Needed where the product must have a recipe; it switches the product formula to the range at
    // the end of the catalogue.
    bool Made = false;  // :P one of the products made from a recipe
};

// Keys of their own, far above the demo rows and the benchmarks' own additions.
constexpr int KeyBase = 1100000000;
constexpr int FirstSupplier = 1000001;
constexpr int Suppliers = 20;
// The first key after the ordinary suppliers, 1000021, so the formula that picks a supplier for
// the documents below never reaches it.
constexpr int ForeignSupplier = FirstSupplier + Suppliers;
constexpr int Customs = ForeignSupplier + 1;

// An entry's position sets its key range and its product shift, so inserting or moving one changes
// the data of those after it, while appending does not. :L is an INTEGER computed for every kind,
// used or not: position 21 starts at 2,100,000,000 and still fits, position 22 would overflow.
const Kind Kinds[] = {
    {"bons d'entrée", 100, 5, "BE", "EXE = :Y AND CMP = 0",
     "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, COMMERCIAL, DT) VALUES (:D, :N, 0, :T, "
     ":DT, "
     "1, 1, :DT)",
     "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES (:D, :K, :P, 10 + MOD(:D, "
     "20), "
     "1, 2.5 + MOD(:P, 40), 1)",
     true},
    {"factures d'achat", 20, 5, "BE", "EXE = :Y AND CMP = 4",
     "INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE, DETTE, COMMERCIAL, DT) VALUES (:D, :N, 4, :T, "
     ":DT, "
     "1, 1, :DT)",
     "INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) VALUES (:D, :K, :P, 5 + MOD(:D, "
     "10), "
     "1, 2.5 + MOD(:P, 40), 1)",
     true},
    {"commandes fournisseurs", 30, 5, "BCF", "EXERCICE = :Y",
     "INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, UID, DT) VALUES (:D, :N, :T, :DT, 1, :DT)",
     "INSERT INTO DETAILSBCF (BC, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) VALUES (:D, :K, :K, :P, "
     "10 + MOD(:D, 20), 1, 2.5 + MOD(:P, 40), 1, 19)",
     true},
    {"retours fournisseurs", 10, 3, "RF", "NATURE = 0 AND EXERCICE = :Y",
     "INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID, DT) VALUES (:D, :N, 0, :T, :DT, 1, "
     ":DT)",
     "INSERT INTO DETAILSRF (LINE, RF, PRODUIT, QTE, PUHT, TVA, MQX, MPRIX) VALUES (:K, :D, :P, 1, "
     "2.5 + MOD(:P, 40), 19, 1, 1)",
     true},
    {"avoirs fournisseurs", 5, 3, "RF", "NATURE = 1 AND EXERCICE = :Y",
     "INSERT INTO RF (CODE, NUMERO, NATURE, FOURNISSEUR, OPDATE, UID, DT) VALUES (:D, :N, 1, :T, :DT, 1, "
     ":DT)",
     "INSERT INTO DETAILSRF (LINE, RF, PRODUIT, QTE, PUHT, TVA, MQX, MPRIX) VALUES (:K, :D, :P, 1, "
     "2.5 + MOD(:P, 40), 19, 1, 1)",
     true},
    {"retours clients", 20, 3, "RL", "NATURE = 0 AND EXERCICE = :Y",
     "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE, DT, COMMERCIAL) VALUES (:D, :N, 0, :T, :DT, :DT, 1)",
     "INSERT INTO DETAILSRL (ID, RL, NL, PRODUIT, QTE, PUHT, TVA, MQX, MPRIX) VALUES (:L, :D, :K, :P, 1, 10 "
     "+ MOD(:P * 37, 500), 19, 1, 1)",
     false},
    {"avoirs clients", 10, 3, "RL", "NATURE = 1 AND EXERCICE = :Y",
     "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE, DT, COMMERCIAL) VALUES (:D, :N, 10, :T, :DT, :DT, "
     "1)",
     "INSERT INTO DETAILSRL (ID, RL, NL, PRODUIT, QTE, PUHT, TVA, MQX, MPRIX) VALUES (:L, :D, :K, :P, 1, 10 "
     "+ MOD(:P * 37, 500), 19, 1, 1)",
     false},
    {"bons de réintégration", 30, 3, "REINTEGRATION", "EXERCICE = :Y",
     "INSERT INTO REINTEGRATION (CODE, NUMERO, COMMERCIAL, CLIENT, OPDATE, DESTINATION, DT) VALUES (:D, :N, "
     "1, "
     ":T, :DT, 0, :DT)",
     "INSERT INTO REINTEGRATIONS (ID, REINTEGRATION, NL, PRODUIT, LOT, QTE, MQX) VALUES (:L, :D, :K, :P, 0, "
     "1 + MOD(:K, 3), 1)",
     false},
    {"bons de sortie", 50, 5, "BS", "PREFIXE = :Y",
     "INSERT INTO BS (CODE, NUMERO, PREFIXE, OPDATE, TIERS, UID, DT) VALUES (:D, :N, :Y, :DT, :T, 1, :DT)",
     "INSERT INTO DETAILSBS (BS, LINE, ITEM, PRODUIT, LOT, QTE, MX, DESTINATION) VALUES (:D, :K, :K, :P, 0, "
     "1 + MOD(:K, 5), 1, 0)",
     false},
    {"PV de sortie", 10, 3, "PV", "PREFIXE = :Y",
     "INSERT INTO PV (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL, DT) VALUES (:D, :N, :Y, :DT, 1, :DT)",
     "INSERT INTO DETAILSPV (PV, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (:D, :K, :K, :P, 0, 1, 1)", false},
    {"cessions faites", 30, 5, "CF", "PREFIXE = :Y",
     "INSERT INTO CF (CODE, NUMERO, PREFIXE, OPDATE, COMMERCIAL, DT) VALUES (:D, :N, :Y, :DT, 1, :DT)",
     "INSERT INTO DETAILSCF (CF, LINE, ITEM, PRODUIT, LOT, QTE, MX) VALUES (:D, :K, :K, :P, 0, 1 + MOD(:K, "
     "4), 1)",
     false},
    {"cessions reçues", 30, 5, "CR", "EXERCICE = :Y",
     "INSERT INTO CR (CODE, NUMERO, FOURNISSEUR, OPDATE, COMMERCIAL, DT) VALUES (:D, :N, :T, :DT, 1, :DT)",
     "INSERT INTO DETAILSCR (BE, NL, ITEM, PRODUIT, LOT, PUHT, QTE, MQX) VALUES (:D, :K, :K, :P, 0, "
     "2.5 + MOD(:P, 40), 5 + MOD(:K, 4), 1)",
     true},
    {"ordres de fabrication", 30, 2, "FABRICATION", "EXERCICE = :Y",
     "INSERT INTO FABRICATION (CODE, NUMERO, OPDATE, AUTOPRICE, DEPOT, UID, DT) VALUES (:D, :N, :DT, 0, 0, "
     "1, "
     ":DT)",
     "INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, PRIX) VALUES (:D, :K, :P, 0, "
     "5 + MOD(:D, 20), 3 + MOD(:P, 30))",
     false, true},
};

} // namespace

// A year of the purchasing and stock documents a shop of the folder's size writes, up to
// today, each kind numbered per year, written through the database's triggers (stock
// movements, totals, balances, links) as the program writes them.
bool generatePurchasesAndStockNotes(const Sizes &s, const std::function<bool(const QString &)> &Run)
{
    QElapsedTimer t;
    t.start();
    // Creates codes 1000001 to 1000020, named F000001 to F000020 in PRINCIPAL, exactly the range
    // from which documents with Supplier set take their third party.
    bool ok = Run(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, ADRESSE) VALUES (%2 + :I, -1, "
                       "'F' || LPAD(:I + 1, 6, '0'), 'Fournisseur numéro ' || (:I + 1), 'Zone ' || :I); "
                       "I = I + 1; END END")
            .arg(Suppliers)
            .arg(FirstSupplier));
    // The last products are made, each from a recipe of three others.
    const int made = qMax(20, s.products / 500);
    // Ingredients are taken modulo the number of products not made, so a recipe never contains a
    // made product. With 10,000 products, 20 are made, 9981 to 10000, and ingredients lie between
    // 1 and 9980. There must be more products than made ones, or the divisor is zero.
    ok = ok &&
         Run(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE P INTEGER = %1; DECLARE K INTEGER; BEGIN WHILE (P <= %2) DO BEGIN "
                 "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (:P, 1, 'Recette ' || :P); "
                 "K = 1; WHILE (K <= 3) DO BEGIN "
                 "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (:P, 1, :K, "
                 "MOD(:P * 31 + :K * 7919, %1 - 1) + 1, :K * 0.5); K = K + 1; END "
                 "P = P + 1; END END")
                 .arg(s.products - made + 1)
                 .arg(s.products));
    const auto product = [&](int k, bool Made) {
        return Made ? QStringLiteral("%1 - MOD(:I * 131 + :K * 7919, %2)").arg(s.products).arg(made)
                    : QStringLiteral("MOD(:I * 131 + :K * 7919 + %1, %2) + 1").arg(k * 977).arg(s.products);
    };
    const int chunk = 500;
    for (int k = 0; ok && k < int(std::size(Kinds)); ++k) {
        const Kind &kind = Kinds[k];
        // The division comes first, so only whole thousands count: 12,500 notes at a rate of 100
        // give 1,200 documents, and fewer than 1,000 notes give the floor of 20 for every kind.
        const int count = qMax(20, s.documents / 1000 * kind.PerThousandNotes);
        // Each kind owns ten million keys, so a count must stay below that to keep out of the next
        // kind's range.
        const int base = KeyBase + k * 10000000;
        QString body = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE D INTEGER; DECLARE K INTEGER; DECLARE P "
            "INTEGER; "
            "DECLARE T INTEGER; DECLARE DT TIMESTAMP; DECLARE Y INTEGER = 0; DECLARE N INTEGER = 0; "
            "DECLARE Y2 INTEGER; DECLARE L INTEGER; BEGIN WHILE (I <= %2) DO BEGIN D = %3 + I; "
            "DT = DATEADD(DAY, -365 + (I - 1) * 365 / %4, CAST(CURRENT_DATE AS TIMESTAMP)) + (MOD(I, 540) / "
            "1440.0); "
            "Y2 = EXTRACT(YEAR FROM DT); "
            "IF (Y2 <> Y) THEN BEGIN Y = Y2; N = COALESCE((SELECT MAX(NUMERO) FROM %5 WHERE %6), 0); END "
            "N = N + 1; T = %7; %8; "
            "K = 1; WHILE (K <= %9) DO BEGIN P = %10; "
            "L = (D - %13) * 10 + K; %12; K = K + 1; END "
            "I = I + 1; END END");
        // MOD(I, 20) wraps, so document 20 returns to supplier 1000001. Customers run from 11 to
        // 10 above their count, which must not be zero.
        const QString third = kind.Supplier
                                  ? QStringLiteral("%1 + MOD(I, %2)").arg(FirstSupplier).arg(Suppliers)
                                  : QStringLiteral("11 + MOD(I * 41, %1)").arg(s.customers);
        for (int from = 1; ok && from <= count; from += chunk) {
            const int to = qMin(count, from + chunk - 1);
            // arg() returns a new string and leaves body with its placeholders, ready for the next
            // chunk. As Y restarts at 0 in each block, numbering resumes from the rows already
            // written.
            ok = Run(body.arg(from)
                         .arg(to)
                         .arg(base)
                         .arg(count)
                         .arg(QString::fromLatin1(kind.Table), QString::fromLatin1(kind.Series), third,
                              QString::fromUtf8(kind.Header))
                         .arg(kind.Lines)
                         .arg(product(k, kind.Made))
                         .arg(QString::fromLatin1(kind.Line))
                         .arg(KeyBase));
        }
        // The count is the number planned for the kind, and the time runs from the start of the
        // function, not of the kind.
        std::fprintf(stderr, "  %s: %d (%.1f s)\n", kind.What, count, double(t.elapsed()) / 1000.0);
    }
    // Import files: a few hundred a year from the foreign supplier, each with its declaration.
    for (const QString &sql : BenchPurchases::ForeignParties(ForeignSupplier, Customs))
        ok = ok && Run(sql);
    // Again by whole thousands: 100,000 notes give 300 files, and fewer than 2,000 give 5.
    const int files = qMax(5, s.documents / 1000 * 3);
    for (int f = 1; ok && f <= files; ++f) {
        const QDate day = QDate::currentDate().addDays(-365 + (f - 1) * 365 / files);
        // File keys count down from KeyBase while the documents above count up, so the two ranges
        // cannot meet. ChargeLine moves down by 3 from one file to the next. FirstProduct stays
        // between 0 and 21 below the product count, and qMax avoids a modulo by zero with exactly
        // 20 products.
        for (const QString &sql : BenchPurchases::ImportFile({.File = KeyBase - f,
                                  .Number = f,
                                  .Supplier = ForeignSupplier,
                                  .Customs = Customs,
                                  .Day = day,
                                  .Lines = 20,
                                  .FirstProduct = (f * 37) % qMax(1, s.products - 20),
                                  .ChargeLine = KeyBase - f * 3}))
            ok = ok && Run(sql);
    }
    std::fprintf(stderr, "  dossiers d'importation: %d (%.1f s)\n", files, double(t.elapsed()) / 1000.0);
    return ok;
}

} // namespace BenchFolder
