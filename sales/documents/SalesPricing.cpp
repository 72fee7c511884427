#include "sales/documents/SalesPricing.h"

#include "core/Routines.h"

#include <algorithm>

namespace SalesPricing
{

namespace
{

// How a nature builds its price excluding tax, and how the price with tax follows.
enum class Base { TaxIncluded, TaxExcluded, Cost, LastPurchase, HigherCost, Reference, Procedure };
enum class WithTax { MarkedValue, ValuePlusVat, HtPlusVat, HtPlusVatPlusTic };
struct NatureRule {
    Base From;
    WithTax Ttc;
};
constexpr NatureRule Natures[] = {
    {Base::TaxIncluded, WithTax::MarkedValue},    // 0 price including tax
    {Base::TaxExcluded, WithTax::ValuePlusVat},   // 1 price excluding tax
    {Base::Cost, WithTax::HtPlusVat},             // 2 margin on the average cost
    {Base::LastPurchase, WithTax::HtPlusVat},     // 3 margin on the last purchase price
    {Base::HigherCost, WithTax::HtPlusVat},       // 4 margin on the higher of both
    {Base::Reference, WithTax::HtPlusVatPlusTic}, // 5 margin on the reference price
    {Base::Procedure, WithTax::HtPlusVatPlusTic}, // 6 price of the stored procedure
};

} // namespace

TariffPrice Tariff(int Nature, const TariffInputs &In)
{
    if (Nature < 0 || Nature >= int(std::size(Natures)))
        return {};
    const NatureRule &rule = Natures[Nature];
    auto round = [&](double v) { return RoundHalfUp(In.Factor, v); };
    const double margin = (1 + In.Valeur / 100) * In.Majoration;
    const double vat = 1 + In.Tva / 100;
    TariffPrice p;
    switch (rule.From) {
    case Base::TaxIncluded:
        p.HT = round(In.Valeur / vat);
        break;
    case Base::TaxExcluded:
        p.HT = In.Majoration * round(In.Valeur);
        break;
    case Base::Cost:
        p.HT = round(margin * In.Cmup);
        break;
    case Base::LastPurchase:
        p.HT = round(margin * (In.PrixRefNull ? In.Cmup : In.PrixRef));
        break;
    case Base::HigherCost:
        p.HT = round(margin * std::max(In.Cmup, In.PrixRef));
        break;
    case Base::Reference:
        p.HT = round(margin * In.Prix);
        break;
    case Base::Procedure:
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
    if (total == 0)
        return U;
    return (Q * U + FoundQte * FoundPuht) / total;
}

double NetDiscount(double R, double V, bool Ttc)
{
    return Ttc ? R / (1 + V / 100) : R;
}

double TypedNumber(const QString &Text, bool &Ok)
{
    QString t = Text.trimmed();
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    Ok = true;
    if (t.isEmpty())
        return 0;
    return t.toDouble(&Ok);
}

} // namespace SalesPricing
