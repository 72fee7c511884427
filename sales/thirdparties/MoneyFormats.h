#pragma once

#include <QStringList>

class TDataSet;

// Prices and amounts of the third-party lists and cards as the company writes them: grouped
// thousands, its decimals and its currency text ("1 250,50 DA").
//
// A price shows at least the company's price decimals (two at the fewest) and up to eight
// when it has them, so that a purchase price of 0.125 is not shown rounded; an amount shows
// exactly the company's amount decimals.
QString PriceDisplayFormat();
QString AmountDisplayFormat();
// The company's currency text, else the workstation's.
QString CompanyCurrencyText();

// Puts those formats on the named fields of D now and again at every opening (the company's
// settings may have changed, and fields built by an opening are new).
void ShowAsMoney(TDataSet *D, const QStringList &Prices, const QStringList &Amounts = {});
