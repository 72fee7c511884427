/*
 * Turns report values into printed text from Delphi-style patterns. formatValue picks the path by
 * the format's kind: numbers go through toNumber, formatNumber and formatSection, dates through
 * qtDatePattern and a French locale, and a value that does not suit its format falls back to
 * valueToText. The filler also compares group keys and link fields by valueToText, so a change
 * there can alter which rows are grouped or matched, not just how they look.
 */
#include "platform/report/ReportFormat.h"

#include <QLocale>

#include <cmath>

namespace ReportFormatter
{

namespace
{

// Fixed, so month and day names come out in French whatever the machine's locale.
const QLocale &french()
{
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

// Splits a pattern on ';' outside quotes.
QStringList sections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // Quotes stay in the section, because formatSection still needs them to tell literal
            // text from placeholders.
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Added even when empty, so the list has at least one section and formatNumber can read the
    // first without a check.
    out << cur;
    return out;
}

// The other kind of quote inside a literal is plain text: "l'an" in double quotes gives l'an.
QString unquote(const QString &literal)
{
    QString out;
    QChar quote;
    for (const QChar c : literal) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// An unquoted dot or comma counts too, so literal text holding one must be quoted, or it is taken
// into the number part.
bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Formats the absolute value with one section (no sign).
QString formatSection(double absValue, const QString &section)
{
    // Locate the number part: from the first to the last placeholder outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return unquote(section); // a section without digits is printed as written
    // For #,##0.00 "EUR" the number part is #,##0.00, the prefix is empty and the suffix is a
    // space followed by EUR.
    const QString prefix = unquote(section.left(first));
    const QString suffix = unquote(section.mid(last + 1));
    const QString number = section.mid(first, last - first + 1);

    const int dot = int(number.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? number : number.left(dot);
    const QString decPart = dot < 0 ? QString() : number.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    // A 0 is a digit that must show, a # one that may: 0.0## gives minInt 1, minDec 1 and maxDec
    // 3.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    // Rounded first, because QString::number goes by the stored binary value and would write 1.005
    // with two decimals as 1.00.
    const double rounded = roundTo(absValue, maxDec);
    QString digits = QString::number(rounded, 'f', maxDec);
    QString intDigits = digits, decDigits;
    const int p = int(digits.indexOf(QLatin1Char('.')));
    if (p >= 0) {
        intDigits = digits.left(p);
        decDigits = digits.mid(p + 1);
    }
    // Under 0.0##, 2.5 arrives as 2.500 and is cut to 2.5, while 2 is cut no further than 2.0.
    while (decDigits.size() > minDec && decDigits.endsWith(QLatin1Char('0')))
        decDigits.chop(1);
    // #.## shows 0.5 without its leading zero; zero itself would then leave nothing, which the
    // fallback to "0" below covers.
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (grouping && intDigits.size() > 3) {
        QString grouped;
        const int n = int(intDigits.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes wherever the digits left are a multiple of three: in 1234567 before
            // indexes 1 and 4, giving groups 1, 234 and 567.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += ThousandSeparator;
            grouped += intDigits[i];
        }
        intDigits = grouped;
    }
    QString out = intDigits;
    if (!decDigits.isEmpty())
        out += DecimalSeparator + decDigits;
    if (out.isEmpty())
        out = QStringLiteral("0");
    return prefix + out + suffix;
}

// Delphi-style date pattern to Qt's: m/mm after h (or before s) are minutes, n/nn too.
QString qtDatePattern(const QString &pattern)
{
    // dd/mm/yyyy hh:mm:ss becomes dd/MM/yyyy hh:mm:ss: the first mm is followed by a year and is
    // the month, the second comes after the hour and is minutes.
    QString out;
    // Separators and quoted literals leave this flag alone, so the m in both hh:mm and hh"h"mm is
    // still read as minutes.
    bool lastWasHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(pattern.indexOf(c, i + 1));
            const QString lit = end < 0 ? pattern.mid(i + 1) : pattern.mid(i + 1, end - i - 1);
            // Qt quotes literals with apostrophes and writes an apostrophe inside one as two.
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1String("'"), QLatin1String("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        if (l == QLatin1Char('d')) {
            // Qt's longest day code has four letters, so a longer run is capped.
            out += QString(qMin(run, 4), QLatin1Char('d'));
            lastWasHour = false;
        } else if (l == QLatin1Char('y')) {
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            lastWasHour = false;
        } else if (l == QLatin1Char('m')) {
            // minutes right after an hour, or right before seconds
            int k = i + run;
            while (k < pattern.size() && !pattern[k].isLetter())
                ++k;
            // Lets mm:ss mean minutes even with no hour before it.
            const bool beforeSeconds = k < pattern.size() && pattern[k].toLower() == QLatin1Char('s');
            if (lastWasHour || beforeSeconds)
                out += QString(qMin(run, 2), QLatin1Char('m'));
            else
                out += QString(qMin(run, 4), QLatin1Char('M'));
            lastWasHour = false;
        } else if (l == QLatin1Char('n')) {
            out += QString(qMin(run, 2), QLatin1Char('m'));
            lastWasHour = false;
        } else if (l == QLatin1Char('h')) {
            out += QString(qMin(run, 2), QLatin1Char('h'));
            lastWasHour = true;
        } else if (l == QLatin1Char('s')) {
            out += QString(qMin(run, 2), QLatin1Char('s'));
            lastWasHour = false;
        } else if (l == QLatin1Char('z')) {
            out += QStringLiteral("zzz");
            lastWasHour = false;
        } else if (c.isLetter()) {
            // Quoted so that Qt does not read the letter as a code of its own, such as t for the
            // time zone.
            out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

// False tells the caller to print the value as plain text. Texts may use a comma or a dot for
// decimals: "12,5" gives 12.5, but "1,234.5" turns into 1.234.5 and is refused.
bool toNumber(const QVariant &v, double *out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        *out = v.toDouble();
        return true;
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        *out = s.toDouble(&ok);
        return ok;
    }
    default:
        break;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}

} // namespace

// Works on the absolute value and restores the sign, so halves go away from zero: -2.5 gives -3
// with no decimals.
double roundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // The small relative bias keeps 2.675 (stored as 2.67499999...) rounding the way it is read.
    const double scaled = std::fabs(value) * f;
    // 1.005 * 100 is stored just under 100.5, so adding 0.5 falls short of 101; the bias of about
    // 1e-11 lifts it over, and the result is 1.01 instead of 1.
    const double r = std::floor(scaled + 0.5 + 1e-13 * std::max(1.0, scaled)) / f;
    return value < 0 ? -r : r;
}

// Null values, NaN, infinities and byte arrays give an empty text.
QString valueToText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d) || std::isinf(d))
            return QString();
        // Six decimals at most, then trailing zeros go: 12.500000 is cut to 12.5. Values that
        // differ only beyond the sixth decimal get the same text.
        QString s = QString::number(d, 'f', 6);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A tiny negative such as -0.0000001 is cut down to -0.
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return s.replace(QLatin1Char('.'), DecimalSeparator);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a plain date and left out.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    case QMetaType::QByteArray:
        return QString();
    default:
        break;
    }
    return value.toString();
}

// A pattern holds up to three sections: positive, negative and zero. A missing or empty second or
// third one falls back to the first.
QString formatNumber(double value, const QString &pattern)
{
    const QStringList secs = sections(pattern);
    if (secs.size() >= 3 && value == 0 && !secs[2].isEmpty())
        return formatSection(0, secs[2]);
    // The section receives the absolute value and must show the sign itself: 0;(0) prints -5 as
    // (5).
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(-value, secs[1]);
    const QString s = formatSection(std::fabs(value), secs[0]);
    // No sign for a value that rounds to zero.
    bool allZero = true;
    // -0.004 under 0.00 leaves only zeros, so the minus is dropped.
    for (const QChar c : s)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    return value < 0 && !allZero ? QLatin1Char('-') + s : s;
}

// Finds the fewest decimals, from 2 to 8, with which the printed price times the quantity still
// gives the amount. For price 0.3333, quantity 3 and amount 1, 0.33 gives 0.99, but 0.333 gives
// 0.999, which rounds to 1, so three decimals are shown.
QString formatPrice(double price, double quantity, double amount)
{
    const double target = roundTo(amount, 2);
    int decimals = 2;
    // Both sides are rounded to hundredths, so a gap under 0.0005 is floating-point noise.
    for (; decimals < 8; ++decimals)
        if (std::fabs(roundTo(quantity * roundTo(price, decimals), 2) - target) < 0.0005)
            break;
    return formatNumber(roundTo(price, decimals),
                        QStringLiteral("#,##0.00") + QString(decimals - 2, QLatin1Char('0')));
}

QString formatDate(const QDateTime &value, const QString &pattern)
{
    if (!value.isValid())
        return QString();
    return french().toString(value, qtDatePattern(pattern));
}

QString formatValue(const QVariant &value, const ReportFormat &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (format.kind) {
    case ReportFormat::Number: {
        double d = 0;
        // A date under a number format is kept out of the conversion and prints as a date.
        if (value.typeId() != QMetaType::QDate && value.typeId() != QMetaType::QDateTime &&
            toNumber(value, &d))
            return formatNumber(d, format.pattern.isEmpty() ? QStringLiteral("0.##") : format.pattern);
        return valueToText(value);
    }
    case ReportFormat::Date: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QString)
            dt = QDateTime::fromString(value.toString(), Qt::ISODate);
        // Texts are read as ISO dates, so 2024-03-05 can be formatted; one that does not parse is
        // printed as it stands.
        if (!dt.isValid())
            return valueToText(value);
        // The default is in the Delphi style as well: qtDatePattern turns its mm into the month.
        return formatDate(dt, format.pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format.pattern);
    }
    case ReportFormat::Text:
        // The pattern is a QString::arg template, with %1 where the value goes.
        return format.pattern.isEmpty() ? valueToText(value) : format.pattern.arg(valueToText(value));
    case ReportFormat::None:
        break;
    }
    return valueToText(value);
}

} // namespace ReportFormatter
