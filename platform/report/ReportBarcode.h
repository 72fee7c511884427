#pragma once

#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QString>

// Barcodes drawn by our own code. A symbol is a string of modules, '1' a bar and '0' a space,
// all of one width; EAN symbols carry their guard bars, Code 128 its start, check and stop
// symbols.
struct ReportBarcodeSymbol {
    bool valid = false;
    ReportBarcodeType type = ReportBarcodeType::Code128;
    QString modules;   // "1011..." without quiet zones
    QString text;      // the human-readable line (EAN: with its check digit)
    QList<int> values; // Code 128: the symbol values, start and check included, stop excluded
    QString error;     // French, when !valid
};

namespace ReportBarcode
{

// EAN check digit of the data digits (weights 3 and 1 from the right-most data digit,
// which weighs 3); -1 when the text is not made of digits.
int eanCheckDigit(const QString &digits);

// true for 8 or 13 digits whose last digit is the check digit of the others.
bool isValidEan(const QString &code);

// EAN-13 for 13 valid digits, EAN-8 for 8, otherwise Code 128.
ReportBarcodeType detectType(const QString &code);

// EAN-8 / EAN-13 accept the data digits alone (7 / 12: the check digit is added) or with
// a correct check digit (8 / 13). Code 128 takes printable ASCII and Latin-1 text,
// switching to its digit-pair set for runs of four digits or more.
ReportBarcodeSymbol encode(ReportBarcodeType type, const QString &text);

} // namespace ReportBarcode
