#pragma once

#include <functional>

#include <QString>

// The arithmetic of sales document prices, shared by every sales document editor: the
// tariff list's prices excluding and including tax, the price typed in an editor turned
// into a line's unit price and back, and the merge of a product typed twice.
namespace SalesPricing
{

// What a tariff row is priced from: its value and the current product's figures.
struct TariffInputs {
    double Valeur = 0;
    double Tva = 0;     // percent
    double Cmup = 0;    // average cost
    double PrixRef = 0; // last purchase price
    bool PrixRefNull = true;
    double Prix = 0;       // reference price
    double Tic = 0;        // consumption tax
    double Majoration = 1; // 1 + the customer's mark-up / 100
    int Factor = 100;      // rounding factor of prices
    // The price of the stored procedure (nature 6), asked only for that nature.
    std::function<double()> ProcedurePrice;
};
struct TariffPrice {
    double HT = 0;
    double TTC = 0;
};
// Whose rules price the tariff list: delivery notes and invoices, customer orders (the
// consumption tax counted in every price with tax) or quotes.
enum class TariffRules { Documents, Orders, Quotes };
// The prices of a tariff row of nature Nature (0 to 6); both 0 for an unknown nature.
TariffPrice Tariff(int Nature, const TariffInputs &In, TariffRules Rules = TariffRules::Documents);

// The pack price excluding tax of a price typed in an editor: P the price shown, M the
// price multiplier, T the consumption tax, V the VAT rate; Ttc when prices are typed with
// tax.
double NetPackPrice(double P, double M, double T, double V, bool Ttc);
// The price an editor shows for a stored line (the inverse of NetPackPrice / M).
double ShownLinePrice(double Puht, double Mprix, double Tic, double Utic, double V, bool Ttc);
// The unit price of a product typed again onto a line of the same product: the quantities
// weigh the two unit prices (Q at U typed, FoundQte at FoundPuht on the line).
double MergedUnitPrice(double Q, double U, double FoundQte, double FoundPuht);
// A discount typed per unit with tax, stored without it.
double NetDiscount(double R, double V, bool Ttc);

} // namespace SalesPricing
