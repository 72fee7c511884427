#include "core/datamodule/Routines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringConverter>
#include <QStringDecoder>

#include "core/datamodule/Globals.h"
#include "platform/Exceptions.h"
#include "platform/UserFiles.h"

#include <cmath>
#include <cstdint>

// ---- Rounding ----------------------------------------------------------------------

double RoundHalfUp(int Factor, double Value)
{
    if (Factor == 0)
        return Value;
    const double x = Value * Factor;
    double whole = 0;
    const double fraction = std::modf(x, &whole);
    // The fraction carries the sign of x, so both sides round their halves away from
    // zero; the old routine only looked at positive fractions and truncated negatives.
    if (fraction >= 0.5)
        whole += 1;
    else if (fraction <= -0.5)
        whole -= 1;
    return whole / Factor;
}

// ---- Amounts in words --------------------------------------------------------------

namespace
{

const char16_t *const UnitWords[17] = {u"",      u"un",     u"deux",     u"trois",  u"quatre", u"cinq",
                                       u"six",   u"sept",   u"huit",     u"neuf",   u"dix",    u"onze",
                                       u"douze", u"treize", u"quatorze", u"quinze", u"seize"};
const char16_t *const TensWords[7] = {u"",         u"dix",       u"vingt",   u"trente",
                                      u"quarante", u"cinquante", u"soixante"};
// Scale words of the groups of three digits, the units group (index 0) having none; "mille"
// is invariable, the others are nouns that take the plural.
const char16_t *const ScaleWords[6] = {u"", u"mille", u"million", u"milliard", u"billion", u"billiard"};
const double WordsLimit = 1e18;
const QString TooLarge = QStringLiteral("Dépasse les 1000 quadrillion");

// 1..99 in words: the tens and units joined by a hyphen, by "et" for one after twenty to
// seventy (vingt et un, soixante et onze), seventy and ninety counted on from sixty and
// eighty; "quatre-vingts" takes its s only when nothing follows (EndsNumber).
QString BelowHundred(int N, bool EndsNumber)
{
    if (N <= 16)
        return QString::fromUtf16(UnitWords[N]);
    if (N < 20)
        return QStringLiteral("dix-") + QString::fromUtf16(UnitWords[N - 10]);
    int tens = N / 10, units = N % 10;
    if (tens == 7 || tens == 9) {
        --tens;
        units += 10;
    }
    if (tens == 8) {
        if (units == 0)
            return EndsNumber ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt");
        return QStringLiteral("quatre-vingt-") + BelowHundred(units, false);
    }
    const QString t = QString::fromUtf16(TensWords[tens]);
    if (units == 0)
        return t;
    if (units == 1 || units == 11)
        return t + QStringLiteral(" et ") + BelowHundred(units, false);
    return t + u'-' + BelowHundred(units, false);
}

// 1..999; EndsNumber: nothing but a noun (million, euros) follows, so "cents" and
// "quatre-vingts" take their plural s (not before "mille", which is an adjective).
QString GroupWords(int N, bool EndsNumber)
{
    const int hundreds = N / 100, rest = N % 100;
    QString text;
    if (hundreds > 0) {
        if (hundreds > 1)
            text = QString::fromUtf16(UnitWords[hundreds]) + u' ';
        text += (hundreds > 1 && rest == 0 && EndsNumber) ? QStringLiteral("cents") : QStringLiteral("cent");
    }
    if (rest > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += BelowHundred(rest, EndsNumber);
    }
    return text;
}

// The currency's name: "euro" for the euro, taking the plural; any other currency text as it is.
QString CurrencyWord(const QString &Currency, bool Plural)
{
    const QString c = Currency.trimmed();
    if (c == QStringLiteral("€") || c.compare(QStringLiteral("EUR"), Qt::CaseInsensitive) == 0 ||
        c.startsWith(QStringLiteral("euro"), Qt::CaseInsensitive))
        return Plural ? QStringLiteral("euros") : QStringLiteral("euro");
    return c;
}

} // namespace

QString HundredsInWords(int N)
{
    if (N < 1 || N > 999)
        return QString();
    return GroupWords(N, true);
}

QString NumberInWords(double Value)
{
    const double whole = std::nearbyint(std::fabs(Value));
    if (!(whole < WordsLimit))
        return TooLarge;
    if (whole == 0)
        return QStringLiteral("zéro");
    // Below 10^18 the groups are taken exactly from a 64-bit integer.
    auto rest = static_cast<std::uint64_t>(whole);
    QStringList parts;
    for (int group = 0; rest > 0; ++group) {
        const int n = static_cast<int>(rest % 1000);
        rest /= 1000;
        if (n == 0)
            continue;
        QString words;
        if (group == 0)
            words = GroupWords(n, true);
        else if (group == 1)
            words = n == 1 ? QStringLiteral("mille") : GroupWords(n, false) + QStringLiteral(" mille");
        else
            words = GroupWords(n, true) + u' ' + QString::fromUtf16(ScaleWords[group]) +
                    (n > 1 ? QStringLiteral("s") : QString());
        parts.prepend(words);
    }
    return parts.join(u' ');
}

QString CurrencyText()
{
    if (!CurrencyString.trimmed().isEmpty())
        return CurrencyString;
    return QLocale().currencySymbol(QLocale::CurrencySymbol);
}

QString AmountInWords(double Value, const QString &CurrencyText)
{
    const double v = std::fabs(Value);
    double whole = std::trunc(v);
    // Cents to the nearest whole number, halves to the even neighbour.
    double cents = std::nearbyint((v - whole) * 100);
    if (cents >= 100) {
        whole += 1;
        cents = 0;
    }
    if (!(whole < WordsLimit))
        return TooLarge;
    QString text;
    if (whole > 0 || cents == 0) {
        text = NumberInWords(whole);
        // A round number of millions or milliards is "of" its currency: un million d'euros.
        const bool ofCurrency = whole >= 1e6 && std::fmod(whole, 1e6) == 0;
        const QString currency = CurrencyWord(CurrencyText, whole >= 2);
        if (ofCurrency) {
            const QChar first = currency.isEmpty() ? QChar() : currency.at(0).toLower();
            text += QStringLiteral("aeiouyéèh").contains(first) ? QStringLiteral(" d'") + currency
                                                                : QStringLiteral(" de ") + currency;
        } else if (!currency.isEmpty()) {
            text += u' ' + currency;
        }
    }
    if (cents > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" et ");
        text +=
            NumberInWords(cents) + (cents >= 2 ? QStringLiteral(" centimes") : QStringLiteral(" centime"));
    }
    if (Value < 0)
        text.prepend(QStringLiteral("(-) "));
    return text;
}

QString AmountInWords(double Value)
{
    return AmountInWords(Value, CurrencyText());
}

// ---- Currency texts ----------------------------------------------------------------

namespace
{

// The amount as a four-decimal currency value (halves to even), then to the 2 decimals
// shown (halves away from zero), in exact integer arithmetic while it fits.
double CurrencyCents(double Value)
{
    const double scaled = std::nearbyint(Value * 10000);
    if (!(std::fabs(scaled) < 9e18))
        return Value;
    const auto units = static_cast<std::int64_t>(scaled);
    const std::int64_t cents = (units + (units >= 0 ? 50 : -50)) / 100;
    return static_cast<double>(cents) / 100.0;
}

} // namespace

QString MoneyText(double Value, const QLocale &Locale, const QString &Currency)
{
    return Locale.toCurrencyString(CurrencyCents(Value), Currency, 2);
}

QString MoneyText(double Value)
{
    return MoneyText(Value, QLocale(), CurrencyText());
}

QString MoneyTextNoSymbol(double Value, const QLocale &Locale, const QString &Currency)
{
    QString text = MoneyText(Value, Locale, Currency);
    const QString &symbol = Currency;
    if (symbol.isEmpty())
        return text.trimmed();
    // The settings may put the currency text before or after the number: take it out
    // where it stands, with the blanks that part it from the number.
    qsizetype at = text.indexOf(symbol);
    if (at < 0)
        return text.trimmed();
    text.remove(at, symbol.size());
    while (at < text.size() && text.at(at).isSpace())
        text.remove(at, 1);
    while (at > 0 && text.at(at - 1).isSpace()) {
        text.remove(at - 1, 1);
        --at;
    }
    return text.trimmed();
}

QString MoneyTextNoSymbol(double Value)
{
    return MoneyTextNoSymbol(Value, QLocale(), CurrencyText());
}

// ---- Zero-filled texts -------------------------------------------------------------

namespace
{

QString PadDigits(const QString &sign, const QString &digits, int width)
{
    const qsizetype missing = width - sign.size() - digits.size();
    if (missing <= 0)
        return sign + digits;
    return sign + QString(missing, u'0') + digits;
}

} // namespace

QString ZeroPadInt(int Value, int Width)
{
    // A code of -5 in three places reads "-05", never "0-5".
    const qint64 v = Value;
    return PadDigits(v < 0 ? QStringLiteral("-") : QString(), QString::number(v < 0 ? -v : v), Width);
}

QString ZeroPadFloat(int Width, double Value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const bool negative = std::signbit(Value) && Value != 0;
    const QString digits = locale.toString(negative ? -Value : Value, 'g', 15);
    return PadDigits(negative ? locale.negativeSign() : QString(), digits, Width);
}

QString ZeroPadText(const QString &Text, int Width)
{
    return PadDigits(QString(), Text, Width);
}

// ---- Texts -------------------------------------------------------------------------

QString CapitalizeWords(const QString &Text)
{
    QString text = Text.toLower().trimmed();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((i == 0 || text.at(i - 1) == u' ') && c >= u'a' && c <= u'z')
            text[i] = c.toUpper();
    }
    return text;
}

// ---- Fonts -------------------------------------------------------------------------

int FontTextHeight(const QFont &Font)
{
    return QFontMetrics(Font).height();
}

int EditHeight(const QFont &Font)
{
    const int borderHeight = 1;
    return 6 * borderHeight + FontTextHeight(Font);
}

void DefaultDialogFont(QFont &Font)
{
    Font.setFamily(QStringLiteral("Tahoma"));
    Font.setPointSize(8);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    Font.setFamily(system.family());
    if (system.pointSizeF() > 0)
        Font.setPointSizeF(system.pointSizeF());
}

// ---- Files -------------------------------------------------------------------------

int DeleteFilesByExt(const QString &Folder, const QString &Ext)
{
    // An empty folder would mean the current directory: delete nothing rather than guess.
    if (Folder.isEmpty())
        return 0;
    QDir dir(Folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.") + Ext}, QDir::Files | QDir::Hidden | QDir::System);
    int deleted = 0;
    for (const QFileInfo &file : files)
        if (QFile::remove(file.absoluteFilePath()))
            ++deleted;
    return deleted;
}

QString TempFolder()
{
    QString folder = qEnvironmentVariable("TEMP");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ReadTextFile(const QString &FileName)
{
    // Query templates, report lists and message catalogues: a few hundred kilobytes at most.
    constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    QString text;
    // What is not text is left to the caller, which knows its older encodings: it sees the
    // faulty sequences as U+FFFD.
    (void)DecodeUserText(ReadUserFile(FileName, MaxBytes), text);
    return text;
}

QStringList SplitTextLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(Text.mid(start));
    return lines;
}

QString NormaliseFolder(QString path)
{
    path = path.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
