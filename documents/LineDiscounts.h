#pragma once

#include <QList>
#include <QVariant>

class TDataSet;

// A document's discount spread over its lines as the folder counts them (a ticket's, a sales
// document's, a receipt's): each line's discount is rounded there, so the shares are worked
// out in whole cents here for the document's discount to be the amount typed.

// A line as shown, with what the database counts in the document's totals.
struct ShownLine {
    double Qte = 0, Puht = 0, Remise = 0;
    QVariant MPrix, MQx; // null counts 1
    int TRemise = 0;
};
// The current line of Lines (a ticket's or a document's lines) as the database counts it.
ShownLine ShownLineOf(const TDataSet *Lines);
// A document's MHT and REMISE as the database sums them from these lines (each line rounded to
// the price decimals, PriceFactor 10 to their power).
struct LinesSums {
    double Mht = 0, Remise = 0;
};
LinesSums SumLines(const QList<ShownLine> &Lines, int PriceFactor);
// A document's discount Value (excluding tax) spread over Lines in proportion to their amounts:
// each line's REMISE (a rate, or an amount per unit where TRemise is 1) such that the
// discounts the database rounds line by line add up to Value to the cent. Empty when Value is
// below 0 or above the lines' MHT.
QList<double> SpreadDiscount(const QList<ShownLine> &Lines, double Value, int PriceFactor);
