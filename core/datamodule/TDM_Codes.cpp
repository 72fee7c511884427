// Automatic codes (first letters of the name and a counter, in the company's formats),
// numeric product codes and EAN barcodes.

#include "core/datamodule/TDM.h"
#include "core/session/OptionNames.h"

#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/data/SqlDataSet.h"

#include <QRandomGenerator>

namespace
{

// An empty text passes, as no character fails the test. The band searches therefore compare the
// length as well, and MakeBarcode just starts from nothing.
bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A decimal text plus one, same width or one more digit.
QString plusOne(const QString &digits)
{
    // The carry runs from the right: 0199 turns its two nines into zeros, then the 1 into 2, and
    // gives 0200.
    QString s = digits;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != u'9') {
            s[i] = QChar(s[i].unicode() + 1);
            return s;
        }
        s[i] = u'0';
    }
    // Reached when there was no digit but 9, so the text grows: 99 becomes 100. The band searches
    // test the counter against the top of its band first and do not come here.
    return QLatin1Char('1') + s;
}

QString padLeft(const QString &s, int width)
{
    // A text already wide enough is returned whole, not cut.
    return s.size() >= width ? s : QString(width - s.size(), u'0') + s;
}

// The lowest and highest counter of band i (i + 1 digits), both D digits wide.
QString bandLow(int i, int digits)
{
    // Band 2 in five digits goes from 00100 here to 00999 in bandHigh.
    return padLeft(QLatin1Char('1') + QString(i, u'0'), digits);
}
QString bandHigh(int i, int digits)
{
    return padLeft(QString(i + 1, u'9'), digits);
}

QVariant selectMax(const QString &sql, const QVariantList &values)
{
    return SelectValue(TDM::SQLConName, sql, values);
}

} // namespace

// Only unaccented letters and digits count: "Élan 2" with five letters keeps l, a, n and 2, and
// gives LAN20 once raised to capitals and filled with zeros.
QString CodePrefix(const QString &Name, int Letters, bool KeepCase)
{
    QString prefix;
    for (QChar c : Name) {
        if (prefix.size() >= Letters)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            prefix += c;
    }
    if (!KeepCase)
        prefix = prefix.toUpper();
    while (prefix.size() < Letters)
        prefix += u'0';
    return prefix;
}

// The bands are tried from the shortest counter up. For AB and four digits, AB0001 to AB0009 come
// first: no row there gives AB0001, a largest of AB0004 gives AB0005, and AB0009 sends the search
// on to AB0010 to AB0099. The result is empty when no band has room.
QString NextPrefixedCode(const QString &Prefix, int Digits, const QString &SearchPrefix,
                         const TBandMax &BandMax)
{
    const int letters = int(SearchPrefix.size());
    for (int i = 0; i < Digits; ++i) {
        const QString low = SearchPrefix + bandLow(i, Digits);
        const QString high = SearchPrefix + bandHigh(i, Digits);
        const QString pattern = SearchPrefix + QString(Digits - i - 1, u'0') + QLatin1Char('%');
        const QVariant largest = BandMax(low, high, pattern);
        if (largest.isNull())
            return Prefix + bandLow(i, Digits);
        // The counter is read after the searched prefix, and the new code is built on Prefix,
        // which may differ from it in case. Both sides of the comparison have the same width, so
        // comparing them as text ranks them as numbers.
        const QString counter = largest.toString().mid(letters, Digits);
        // A counter that is not a number, or the last of its band: the band counts as full.
        if (counter.size() == Digits && allDigits(counter) && counter < bandHigh(i, Digits))
            return Prefix + plusOne(counter);
    }
    return QString();
}

// Same search without prefix or leading zeros, in bands of one to seven digits. An empty table
// gives 1; when 9 is taken, the band 10 to 99 is asked, and a largest of 42 there gives 43. The
// result is empty once the seven bands are full.
QString
NextNumericCode(const std::function<QVariant(int Length, const QString &Low, const QString &High)> &BandMax)
{
    for (int i = 0; i < 7; ++i) {
        const QString low = bandLow(i, i + 1);
        const QString high = bandHigh(i, i + 1);
        const QVariant largest = BandMax(i + 1, low, high);
        if (largest.isNull())
            return low;
        const QString n = largest.toString().trimmed();
        if (n.size() == i + 1 && allDigits(n) && n < high)
            return plusOne(n);
    }
    return QString();
}

QString PrefixedCode(TDataSet *DataSet, const QString &NameField, int Format, const QString &Table,
                     const QString &Column, const QString &ExtraColumn, const QVariant &ExtraValue,
                     bool KeepCase)
{
    // Zero or less means no automatic code. Otherwise the hundreds are the letters and the rest
    // the digits: 304 makes DUP0001 from "Dupont".
    if (Format <= 0)
        return QString();
    const int letters = Format / 100, digits = Format % 100;
    TField *name = DataSet->FindField(NameField);
    const QString prefix = CodePrefix(name ? name->DisplayText() : QString(), letters, KeepCase);
    const QString searchPrefix = KeepCase ? prefix.toLower() : prefix;
    const QString col = QuoteIdentifier(Column);
    QString sql = QStringLiteral("SELECT MAX(%1)\rFROM %2\rWHERE (%1 BETWEEN ? AND ?)\rAND   (STRLEN(%1)=?)\r"
                                 "AND   (%1 LIKE ?)")
                      .arg(col, QuoteIdentifier(Table));
    if (!ExtraColumn.isEmpty())
        sql += QStringLiteral("\rAND   (%1=?)").arg(QuoteIdentifier(ExtraColumn));
    return NextPrefixedCode(prefix, digits, searchPrefix,
                            [&](const QString &low, const QString &high, const QString &pattern) {
                                // The values follow the question marks of the statement by
                                // position, so the extra value must stay last, like its condition.
                                QVariantList values{low, high, letters + digits, pattern};
                                if (!ExtraColumn.isEmpty())
                                    values << ExtraValue;
                                return selectMax(sql, values);
                            });
}

namespace
{

QVariant fieldValue(TDataSet *D, const char *name)
{
    TField *f = D->FindField(QString::fromLatin1(name));
    return f ? f->Value() : QVariant();
}

} // namespace

QString CodeChauffeur(TDataSet *DataSet)
{
    return PrefixedCode(DataSet, QStringLiteral("NAME"), CompanyInt(QStringLiteral("FORMAT_TIERS")),
                        QStringLiteral("CHAUFFEURS"), QStringLiteral("CODE_TIERS"));
}

QString CodeCharge(TDataSet *DataSet)
{
    return PrefixedCode(DataSet, QStringLiteral("D"), CompanyInt(QStringLiteral("FORMAT_CHARGE")),
                        QStringLiteral("PRODUITS"), QStringLiteral("REF"), QStringLiteral("NATURE"), 10);
}

QString TDM::CodeTiers(TDataSet *DataSet)
{
    return PrefixedCode(DataSet, QStringLiteral("RSOUNOM"), CompanyInt(QStringLiteral("FORMAT_TIERS")),
                        QStringLiteral("CLIENTS"), QStringLiteral("PRINCIPAL"), QStringLiteral("FRCLT"),
                        fieldValue(DataSet, "FRCLT"));
}

QString TDM::CodeGroupe(TDataSet *DataSet)
{
    return PrefixedCode(DataSet, QStringLiteral("RSOUNOM"), CompanyInt(QStringLiteral("FORMAT_TIERS")),
                        QStringLiteral("GROUPES"), QStringLiteral("PRINCIPAL"));
}

QString TDM::CodeProduit(TDataSet *DataSet)
{
    if (OptTypeGest[Gest::NumericProductCodes])
        return NextNumericCode([](int length, const QString &low, const QString &high) {
            // The length is asked too because the bounds are texts: between '1' and '9' a text
            // order also finds 12 or 500.
            return selectMax(QStringLiteral("SELECT MAX(CU)\rFROM PRODUITS\rWHERE (CU BETWEEN ? AND ?)\r"
                                            "AND   (STRLEN(CU)=?)"),
                             {low, high, length});
        });
    // The case of the name is kept in the code, while the search uses the prefix in small letters.
    return PrefixedCode(DataSet, QStringLiteral("D"), CompanyInt(QStringLiteral("FORMAT_PRODUIT")),
                        QStringLiteral("PRODUITS"), QStringLiteral("CU"), QStringLiteral("NATURE"),
                        fieldValue(DataSet, "NATURE"), true);
}

int NumberFromCode(double Key)
{
    // Drops the last two digits: 1234 gives 12, and anything under 100 gives 0.
    return Key >= 100 ? int(Key / 100) : 0;
}

// ---- Barcodes ----------------------------------------------------------------------------------

int EanCheckDigit(const QString &Digits)
{
    // Weights 3 and 1 alternate from the right, so one loop serves 7 and 12 digits. For 1234567
    // the sum is 21+6+15+4+9+2+3 = 60, and the check digit is 0.
    int sum = 0, weight = 3;
    for (qsizetype i = Digits.size() - 1; i >= 0; --i) {
        sum += (Digits[i].unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

QString MakeBarcode(const QString &Prefix, int Length, const std::function<int()> &RandomDigit)
{
    // A prefix holding anything but digits is dropped whole, and random digits take its place.
    QString code = allDigits(Prefix) ? Prefix : QString();
    while (code.size() < Length - 1)
        code += QChar(u'0' + (RandomDigit ? RandomDigit() : int(QRandomGenerator::global()->bounded(10))));
    return code + QString::number(EanCheckDigit(code.left(Length - 1)));
}

QString TDM::CodeABarres()
{
    const int kind = CompanyInt(QStringLiteral("CB"), -1);
    const QString prefix = CompanyValue(QStringLiteral("PREFIXE")).toString();
    // A kind other than 0 or 1, or none recorded (-1), returns the prefix as it stands, with no
    // check digit.
    if (kind != 0 && kind != 1)
        return prefix;
    return MakeBarcode(prefix, kind == 0 ? 8 : 13);
}
