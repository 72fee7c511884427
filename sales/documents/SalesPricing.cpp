/*
 * Prices a tariff row without and with tax, and converts between prices as typed and as stored.
 * Tariff picks a rule table by Rules and a row by Nature; the row's From builds HT first, then its
 * Ttc derives the price with tax, sometimes from that HT. The other functions are independent
 * arithmetic that keeps no state and does not round.
 */
#include "sales/documents/SalesPricing.h"

#include "core/datamodule/Routines.h"

#include <algorithm>

namespace SalesPricing
{

namespace
{

// How a nature builds its price excluding tax, and how the price with tax follows.
enum class Base {
    TaxIncluded,
    TaxIncludedLessTic,
    TaxExcluded,
    Cost,
    LastPurchase,
    HigherCost,
    Reference,
    Procedure
};
// The Value forms start from the tariff's raw value, the Ht forms from the HT just computed. Tic
// is added after VAT, so it bears none.
enum class WithTax { MarkedValue, ValuePlusVat, ValuePlusVatPlusTic, HtPlusVat, HtPlusVatPlusTic };
struct NatureRule {
    Base From;
    WithTax Ttc;
    // The customer's mark-up multiplies the rounded margin price instead of being rounded with it.
    bool MarkupOutside = false;
};
// Delivery notes and invoices.
constexpr NatureRule DocumentNatures[] = {
    {Base::TaxIncluded, WithTax::MarkedValue},    // 0 price including tax
    {Base::TaxExcluded, WithTax::ValuePlusVat},   // 1 price excluding tax
    {Base::Cost, WithTax::HtPlusVat},             // 2 margin on the average cost
    {Base::LastPurchase, WithTax::HtPlusVat},     // 3 margin on the last purchase price
    {Base::HigherCost, WithTax::HtPlusVat},       // 4 margin on the higher of both
    {Base::Reference, WithTax::HtPlusVatPlusTic}, // 5 margin on the reference price
    {Base::Procedure, WithTax::HtPlusVatPlusTic}, // 6 price of the stored procedure
};
// Customer orders count the consumption tax in every price with tax.
constexpr NatureRule OrderNatures[] = {
    {Base::TaxIncludedLessTic, WithTax::MarkedValue},
    {Base::TaxExcluded, WithTax::ValuePlusVatPlusTic},
    {Base::Cost, WithTax::HtPlusVat},
    {Base::LastPurchase, WithTax::HtPlusVatPlusTic, true},
    {Base::HigherCost, WithTax::HtPlusVatPlusTic, true},
    {Base::Reference, WithTax::HtPlusVatPlusTic, true},
    {Base::Procedure, WithTax::HtPlusVatPlusTic},
};
// Same rules as DocumentNatures, except that natures 3 and 4 apply the mark-up after rounding. A
// rule's position is its nature, so entries cannot be reordered.
constexpr NatureRule QuoteNatures[] = {
    {Base::TaxIncluded, WithTax::MarkedValue},
    {Base::TaxExcluded, WithTax::ValuePlusVat},
    {Base::Cost, WithTax::HtPlusVat},
    {Base::LastPurchase, WithTax::HtPlusVat, true},
    {Base::HigherCost, WithTax::HtPlusVat, true},
    {Base::Reference, WithTax::HtPlusVatPlusTic},
    {Base::Procedure, WithTax::HtPlusVatPlusTic},
};

} // namespace

TariffPrice Tariff(int Nature, const TariffInputs &In, TariffRules Rules)
{
    const NatureRule *table = Rules == TariffRules::Orders   ? OrderNatures
                              : Rules == TariffRules::Quotes ? QuoteNatures
                                                             : DocumentNatures;
    // The bound comes from DocumentNatures whichever table is used, so the three tables must keep
    // the same length.
    if (Nature < 0 || Nature >= int(std::size(DocumentNatures)))
        return {};
    const NatureRule &rule = table[Nature];
    auto round = [&](double v) { return RoundHalfUp(In.Factor, v); };
    const double vat = 1 + In.Tva / 100;
    // With rounding to two decimals, cost 10.01, margin 20 and mark-up factor 1.1, the outside
    // form gives 1.1 * 12.01 = 13.211 and the inside form 13.21.
    auto marked = [&](double Cost) {
        return rule.MarkupOutside ? In.Majoration * round((1 + In.Valeur / 100) * Cost)
                                  : round((1 + In.Valeur / 100) * In.Majoration * Cost);
    };
    TariffPrice p;
    switch (rule.From) {
    case Base::TaxIncluded:
        p.HT = round(In.Valeur / vat);
        break;
    case Base::TaxIncludedLessTic:
        // Tic carries no VAT, so it comes off first: 121 with Tic 2 and VAT 19 gives 119 / 1.19 =
        // 100.
        p.HT = round((In.Valeur - In.Tic) / vat);
        break;
    case Base::TaxExcluded:
        p.HT = In.Majoration * round(In.Valeur);
        break;
    case Base::Cost:
        p.HT = marked(In.Cmup);
        break;
    case Base::LastPurchase:
        // Only a null last purchase price falls back to the average cost; a stored 0 is used as it
        // is.
        p.HT = marked(In.PrixRefNull ? In.Cmup : In.PrixRef);
        break;
    case Base::HigherCost:
        p.HT = marked(std::max(In.Cmup, In.PrixRef));
        break;
    case Base::Reference:
        p.HT = marked(In.Prix);
        break;
    case Base::Procedure:
        // Calling an empty std::function would throw, so a price without its callback counts as 0.
        p.HT = In.Majoration * (In.ProcedurePrice ? In.ProcedurePrice() : 0);
        break;
    }
    switch (rule.Ttc) {
    case WithTax::MarkedValue:
        p.TTC = In.Majoration * In.Valeur;
        break;
    case WithTax::ValuePlusVat:
        p.TTC = vat * In.Valeur;
        break;
    case WithTax::ValuePlusVatPlusTic:
        p.TTC = vat * In.Valeur + In.Tic;
        break;
    case WithTax::HtPlusVat:
        p.TTC = vat * p.HT;
        break;
    case WithTax::HtPlusVatPlusTic:
        p.TTC = vat * p.HT + In.Tic;
        break;
    }
    return p;
}

double NetPackPrice(double P, double M, double T, double V, bool Ttc)
{
    const double t = Ttc ? 1 : 0;
    // Typed with tax, P 12.1, M 10, T 2 and V 19 give (121 - 2) / 1.19 = 100; without tax the
    // result is just P * M.
    return (P * M - t * T) / (1 + t * V / 100);
}

double ShownLinePrice(double Puht, double Mprix, double Tic, double Utic, double V, bool Ttc)
{
    const double t = Ttc ? 1 : 0;
    if (Mprix == 0)
        return Puht;
    return ((1 + t * V / 100) * Puht * Mprix + t * Tic * Utic) / Mprix;
}

double MergedUnitPrice(double Q, double U, double FoundQte, double FoundPuht)
{
    const double total = Q + FoundQte;
    // Opposite quantities, such as -3 onto 3, leave nothing to weigh by, so the typed price
    // stands.
    if (total == 0)
        return U;
    // Typing 2 at 10 onto 6 at 14 gives (20 + 84) / 8 = 13.
    return (Q * U + FoundQte * FoundPuht) / total;
}

double NetDiscount(double R, double V, bool Ttc)
{
    return Ttc ? R / (1 + V / 100) : R;
}

} // namespace SalesPricing
