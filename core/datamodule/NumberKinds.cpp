/*
 * Sorts a number column by its name and table into amount, price, quantity, percentage or none,
 * and hands that rule to the field class so that each field can ask for its own kind. Fixed name
 * sets settle most columns; VAT, discount, HT and TTC depend on whether the record is a document's
 * header. The resolver installed by ApplyNumberKinds gathers the table, the column and hints from
 * the record's other fields, then ColumnNumberKind decides.
 */
#include "core/datamodule/NumberKinds.h"

#include "platform/data/DataSet.h"

#include <QSet>

namespace
{

// Sets built here are searched with case respected, so their entries and the names looked up in
// them must both be upper case.
QSet<QString> names(std::initializer_list<const char *> List)
{
    QSet<QString> s;
    for (const char *n : List)
        s.insert(QString::fromLatin1(n));
    return s;
}

// Tables whose VAT, discount, HT and TTC columns are the document's totals, not rates or
// unit prices.
const QSet<QString> &headerTables()
{
    static const QSet<QString> s =
        names({"BL", "BCC", "DEVIS", "DEVIS_TPM", "RL", "FACTURE", "MISSIONS", "BCF", "RF", "BE", "BEI",
               "D10", "DOTATIONS", "BED", "CR", "CHARGESBE"});
    return s;
}

const QSet<QString> &amountNames()
{
    static const QSet<QString> s =
        names({"MHT",         "MTTC",      "MTVA",       "MONTANT",    "TIMBRE",    "DEBOURS", "TRANSPORT",
               "AVANCE",      "SOLDE",     "CREANCE",    "DETTE",      "CAPITAL",   "RECU",    "RENDU",
               "RETENUE",     "REGLEMENT", "MOUVEMENT",  "REPORT",     "CHARGES",   "DROITS",  "FRETDEVISE",
               "FRET_DEVISE", "SOLDEMAX",  "CREANCEMAX", "VALENTREES", "NETAPAYER", "NET",     "RESTE",
               "PAYE",        "ACOMPTE",   "VERSE",      "ENCAISSE",   "DEBIT",     "CREDIT",  "MINTIMBRE",
               "MAXTIMBRE",   "CTIMBRE"});
    return s;
}

const QSet<QString> &priceNames()
{
    static const QSet<QString> s =
        names({"PUHT", "PU", "PRIX", "PRIXHT", "PUHTEURO", "PRIX_REF", "PA_HT", "CMUP", "PMP", "PRIXMIN",
               "PUTTC", "PV", "PA", "TIC", "PRIXVENTE", "PRIXACHAT"});
    return s;
}

// The multipliers (MQX, MPRIX, MX) count the units of a pack like a quantity: "1", not "1,000".
const QSet<QString> &quantityNames()
{
    static const QSet<QString> s =
        names({"QTE", "QTEINIT",      "QTEBE",    "QTE_EXT", "STOCK",    "DISPONIBLE", "RESERVATION",
               "LIV", "MVT",          "ENTREES",  "SORTIES", "STOCKMIN", "STOCKMAX",   "ECART",
               "QL",  "QE",           "Q1",       "Q2",      "Q3",       "RECEP",      "MOVEMENT",
               "QC",  "STOCKINITIAL", "QTESTOCK", "MQX",     "MPRIX",    "MX"});
    return s;
}

const QSet<QString> &percentNames()
{
    static const QSet<QString> s = names({"TAUX", "TAUXSUBVENTION", "TAUXREEL", "TVA_TPM", "TTVA", "MARGE",
                                          "MINMARGE", "MAXMARGE", "MAXREMISE", "MAJORATION"});
    return s;
}

bool hasAny(const TDataSet *D, std::initializer_list<const char *> Names)
{
    for (const char *n : Names)
        if (D->FindField(QString::fromLatin1(n)))
            return true;
    return false;
}

} // namespace

TNumberKind ColumnNumberKind(const QString &Table, const QString &Column, bool HeaderLike,
                             bool HasDiscountKind, QString &AmountFlag)
{
    // A known table settles the question alone: HeaderLike counts only when Table is empty, so a
    // named table outside the set is never a header.
    const bool header = headerTables().contains(Table) || (Table.isEmpty() && HeaderLike);
    // CHARGESBE is a header for REMISE, HT and TTC, yet its TVA is a rate.
    if (Column == QLatin1String("TVA"))
        return header && Table != QLatin1String("CHARGESBE") ? nkAmount : nkPercent;
    if (Column == QLatin1String("REMISE")) {
        if (header)
            return nkAmount;
        // AmountFlag is written here alone; on the other paths the caller's string stays as it
        // was.
        if (HasDiscountKind)
            AmountFlag = QStringLiteral("TREMISE");
        return nkPercent;
    }
    if (Column == QLatin1String("HT") || Column == QLatin1String("TTC"))
        return header ? nkAmount : nkPrice;
    // The prefixes are tested before the price and quantity sets, so a name such as TOTALQTE comes
    // out as an amount.
    if (amountNames().contains(Column) || Column.startsWith(QLatin1String("TOTAL")) ||
        Column.startsWith(QLatin1String("MONTANT")))
        return nkAmount;
    if (priceNames().contains(Column))
        return nkPrice;
    if (quantityNames().contains(Column))
        return nkQuantity;
    if (percentNames().contains(Column))
        return nkPercent;
    return nkNone;
}

int FactorDecimals(int Factor)
{
    int d = 0;
    // 1000 is divided to 100, 10 and 1, giving 3; zero or a negative factor is taken as 1 and
    // gives 0.
    for (int f = qMax(1, Factor); f >= 10 && d < 9; f /= 10)
        ++d;
    return d;
}

void ApplyNumberKinds(int AmountFactor, int PriceFactor, int QuantityFactor)
{
    TField::setKindDecimals(FactorDecimals(AmountFactor), FactorDecimals(PriceFactor),
                            FactorDecimals(QuantityFactor));
    TField::setNumberKindResolver([](const TField *Field, QString &AmountFlag) {
        const QString origin = Field->Origin().toUpper();
        // "BL.TVA" gives the table "BL"; an origin without a dot gives an empty table, which lets
        // headerLike decide. The column itself is taken from FieldName, not from the origin.
        const qsizetype dot = origin.lastIndexOf(QLatin1Char('.'));
        const QString table = dot > 0 ? origin.left(dot) : QString();
        const TDataSet *d = Field->DataSet();
        // A record with totals and no unit price nor quantity is a document's header.
        const bool headerLike =
            d && hasAny(d, {"MHT", "TTC", "TOTALTTC"}) && !hasAny(d, {"PUHT", "PU", "QTE", "PRIX"});
        // Only the presence of TREMISE is checked here, not its value. A field without a dataset
        // gets false for both hints.
        const bool discountKind = d && d->FindField(QStringLiteral("TREMISE"));
        return ColumnNumberKind(table, Field->FieldName().toUpper(), headerLike, discountKind, AmountFlag);
    });
}
