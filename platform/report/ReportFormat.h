#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// How values become printed text: the French way (decimal comma, blank between thousands,
// dd/mm/yyyy dates), with the number and date patterns templates write.
namespace ReportFormatter
{

// A value printed with no format: integers as they are, other numbers with a decimal comma
// and no trailing zeros, dates as dd/mm/yyyy (with the time when it is not midnight).
QString valueToText(const QVariant &value);

// "#,##0.00", "0.000", "#,##0.00 DA", "0.00;(0.00);Néant": '0' prints a digit always, '#'
// only when significant, ',' asks for thousands groups, '.' places the decimals, ';'
// separates the positive, negative and zero sections, text in quotes is printed as is.
QString formatNumber(double value, const QString &pattern);

// A unit price written with the fewest decimals, from 2 to 8, for which Quantity times the
// written price, rounded to the cent, is Amount rounded to the cent: a reader who checks the
// multiplication of a printed line finds the printed amount. 8 decimals when none does.
QString formatPrice(double price, double quantity, double amount);

// "dd/mm/yyyy", "dddd d mmmm yyyy", "hh:nn": m is the month (minutes after h), n the minutes.
QString formatDate(const QDateTime &value, const QString &pattern);

QString formatValue(const QVariant &value, const ReportFormat &format);

// Rounds half away from zero to the given decimals.
double roundTo(double value, int decimals);

inline const QChar DecimalSeparator = QLatin1Char(',');
inline const QChar ThousandSeparator = QChar(0x00A0); // no line break inside a number

} // namespace ReportFormatter
