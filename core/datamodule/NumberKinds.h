#pragma once

#include "platform/data/Field.h"

// What each number of the company's tables stands for, so that every grid, label and edit
// shows amounts with the amount decimals, unit prices with the price decimals, quantities
// with the quantity decimals and rates with "%", whatever window shows them.

// The kind of the column Column (upper case) of Table (empty when the column is an
// expression of a query); HeaderLike: the record is a document's header or another record
// whose VAT, discount and total columns are amounts. A discount that is an amount on the
// records whose TREMISE is 1 names that flag in AmountFlag.
TNumberKind ColumnNumberKind(const QString &Table, const QString &Column, bool HeaderLike,
                             bool HasDiscountKind, QString &AmountFlag);
// Installs the kinds and the company's decimals (DEC_MONTANT, DEC_PRIX, DEC_QTE) for every field.
void ApplyNumberKinds(int AmountFactor, int PriceFactor, int QuantityFactor);
// The decimals a factor (10 to the power of the decimals) stands for.
int FactorDecimals(int Factor);
