#pragma once

// Prices, stamp duty, average costs, barcodes, automatic codes, balances and date bounds:
// the free routines of the data module's unit (the methods are in core/datamodule/TDM.h).

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>

class TDataSet;

// ---- The company row ------------------------------------------------------------------
// A column of the single ENTREPRISE row: from DM->Entreprise when it is open, else read on
// the second connection. Null when there is no row.
QVariant CompanyValue(const QString &Column);
int CompanyInt(const QString &Column, int Default = 0);
// The company's rounding factors (10 to the power of the decimals, at least 100).
int PriceFactor();
int QuantityFactor();
// Numbers shown in grids and labels without a format of their own follow the company's
// decimals (the most of prices, quantities and amounts) with thousands separators: read at
// sign-in and when the options change.
QString CompanyNumberFormat();
void ApplyCompanyNumberFormat();

// ---- Prices and costs -----------------------------------------------------------------
// A rate typed by the operator that no business has: a VAT rate or a discount in percent
// outside 0 to 100 %. The French refusal, empty when the rate may stand.
QString VatRateRefusal(double Rate);
QString DiscountRateRefusal(double Rate);
// Raises VatRateRefusal when it is not empty.
void CheckVatRate(double Rate);
struct PriceResult {
    double Prix = 0;
    double Remise = 0;
    double PrixMin = 0;
    double QX = 0;
};
// The customer's price of a product at a tariff (GET_PRICE), rounded to the company's
// decimals (the price excluding tax of a price typed including tax is kept whole). Raises "... ne peut pas
// exécuter la procédure de recherche de prix de vente." when the procedure fails (R is then 0, 0, -1, 0).
void GetPrice(int Customer, int Product, int Tariff, PriceResult &R);
// The last sale price of a product to a customer (DPV), rounded to the price decimals.
double LastSalePrice(int Customer, int Product);
// The weighted average cost of a product lot on a day; 0 when the day has no movement.
double CmupAtDate(int Product, int Lot, const QDate &Day);
// The stamp duty of an amount under the company's rate and bounds, in whole units (Up:
// rounded up, else down). The amount is taken in exact cents.
int StampDuty(double TTC, double Rate, double MinTimbre, double MaxTimbre, bool Up);

// ---- Barcodes ---------------------------------------------------------------------------
// The product of a barcode (the text upper-cased, blanks kept); 2147483647 for a blank
// text, 0 when no product carries it.
int ProductOfBarcode(const QString &Text);
// The products of many barcodes, each as ProductOfBarcode gives it, by text: a text no
// product carries is left out.
QHash<QString, int> ProductsOfBarcodes(const QStringList &Texts);
// Moves DataSet to the product of a barcode (product code in FieldName). False when the
// barcode or its product is not in the list, the operator told so (TSessionStatus::notice)
// and the focused edit's text selected; false without a word while DataSet is being edited;
// true for a blank text.
bool LocateByBarcode(TDataSet *DataSet, const QString &FieldName, const QString &Text);
// The EAN check digit of a text of digits (weights 3, 1, 3 ... from the right).
int EanCheckDigit(const QString &Digits);
// A barcode of Length characters (8 or 13) after Prefix: random digits, then the check
// digit. A prefix holding anything but digits is ignored.
QString MakeBarcode(const QString &Prefix, int Length, const std::function<int()> &RandomDigit = {});

// ---- Automatic codes ------------------------------------------------------------------
// The first Letters ASCII letters and digits of Name, upper-cased unless KeepCase, padded
// with "0" to Letters characters.
QString CodePrefix(const QString &Name, int Letters, bool KeepCase);
// The largest code of a band, null when the band is empty: given the lowest and highest
// code of the band and its LIKE pattern (plain texts, bound as parameters).
using TBandMax = std::function<QVariant(const QString &Low, const QString &High, const QString &Pattern)>;
// Prefix followed by the counter of Digits digits that follows the largest counter of the
// lowest band that is not full (1 to 9, then 10 to 99 ...); empty when every band is full.
QString NextPrefixedCode(const QString &Prefix, int Digits, const QString &SearchPrefix,
                         const TBandMax &BandMax);
// The plain numeric code that follows (bands of 1 to 7 digits); empty when all are full.
QString
NextNumericCode(const std::function<QVariant(int Length, const QString &Low, const QString &High)> &BandMax);
// A generated code of the record in DataSet: the name field NameField, the format
// (letters × 100 + digits), the table and column searched, and an extra equality
// condition (column and value, bound) or none.
QString PrefixedCode(TDataSet *DataSet, const QString &NameField, int Format, const QString &Table,
                     const QString &Column, const QString &ExtraColumn = QString(),
                     const QVariant &ExtraValue = QVariant(), bool KeepCase = false);
QString CodeChauffeur(TDataSet *DataSet);
QString CodeCharge(TDataSet *DataSet);
// The number a document key shows: key / 100 for keys of at least 100, else 0.
int NumberFromCode(double Key);

// ---- Balances and date bounds ---------------------------------------------------------
double ClientBalance(int Code);
QString CustomerBalanceText(int Code);
QString SupplierBalanceText(int Code);
bool IsClientBlocked(int Code);
// The open fiscal year (TDM.Exercices), else CurrentYear.
int OpenFiscalYear();
// 1 January of the open year, not before ENTREPRISE.DEBUT; 31 December of the open year.
QDate FiscalYearStart();
QDate FiscalYearEnd();
// A date typed into F outside the open fiscal year is moved to its nearer end, before whatever
// F did on a change.
void HoldInFiscalYear(class TField *F);
// Today's day and month in the open year (28 February for a 29 February that the year
// lacks), not before FiscalYearStart.
QDate WorkingDate();
QDate WorkingDate(const QDate &Today);
QDate LockDate();
