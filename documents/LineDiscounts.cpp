/*
 * Counts a document's lines as the database does and splits a discount amount over them. SumLines
 * and SpreadDiscount share one basis: quantity times both multipliers times price, rounded line by
 * line. The split works in whole units of 1/factor, then converts each share back to the line's
 * own form of discount.
 */
#include "documents/LineDiscounts.h"

#include "core/datamodule/Routines.h"
#include "platform/data/DataSet.h"

#include <cmath>

ShownLine ShownLineOf(const TDataSet *Lines)
{
    const auto field = [Lines](const char *Name) { return Lines->FieldByName(QLatin1String(Name)); };
    ShownLine l;
    l.Qte = field("QTE")->AsFloat();
    l.Puht = field("PUHT")->AsFloat();
    l.Remise = field("REMISE")->AsFloat();
    l.TRemise = field("TREMISE")->AsInteger();
    l.MPrix = field("MPRIX")->Value();
    l.MQx = field("MQX")->Value();
    return l;
}

LinesSums SumLines(const QList<ShownLine> &Lines, int PriceFactor)
{
    LinesSums s;
    for (const ShownLine &l : Lines) {
        const double u =
            l.Qte * (l.MPrix.isNull() ? 1 : l.MPrix.toDouble()) * (l.MQx.isNull() ? 1 : l.MQx.toDouble());
        const double g = RoundHalfUp(PriceFactor, l.Puht * u);
        s.Mht += g;
        // With u at 6 and Puht at 1.5, g is 9: a Remise of 0.5 per unit gives 3, a Remise of 10 as
        // a rate gives 0.9.
        s.Remise += RoundHalfUp(PriceFactor, l.TRemise == 1 ? l.Remise * u : g * l.Remise / 100);
    }
    return s;
}

QList<double> SpreadDiscount(const QList<ShownLine> &Lines, double Value, int PriceFactor)
{
    QList<double> remise;
    const int factor = PriceFactor > 0 ? PriceFactor : 100;
    QList<double> units, gross;
    double mht = 0;
    for (const ShownLine &l : Lines) {
        const double u =
            l.Qte * (l.MPrix.isNull() ? 1 : l.MPrix.toDouble()) * (l.MQx.isNull() ? 1 : l.MQx.toDouble());
        units << u;
        gross << RoundHalfUp(factor, l.Puht * u);
        mht += gross.last();
    }
    // A zero total would divide by zero below; a negative one is caught by Value > mht.
    if (Lines.isEmpty() || mht == 0 || Value < 0 || Value > mht)
        return remise;
    // Each line's share in whole cents; what the rounding leaves goes to the largest line.
    QList<long long> cents;
    long long given = 0;
    int largest = 0;
    for (int i = 0; i < Lines.size(); ++i) {
        cents << std::llround(gross[i] * Value / mht * factor);
        given += cents.last();
        if (std::abs(gross[i]) > std::abs(gross[largest]))
            largest = i;
    }
    // Three lines of 10 sharing 10 at factor 100 get 333 each, 999 in all; the missing 1 goes to
    // the first, since the strict comparison keeps the earliest of equals. Its 3.34 becomes a rate
    // of 33.4.
    cents[largest] += std::llround(Value * factor) - given;
    for (int i = 0; i < Lines.size(); ++i) {
        const double d = double(cents[i]) / factor;
        if (Lines[i].TRemise == 1)
            remise << (units[i] == 0 ? 0 : d / units[i]);
        else
            remise << (gross[i] == 0 ? 0 : d * 100 / gross[i]);
    }
    return remise;
}
