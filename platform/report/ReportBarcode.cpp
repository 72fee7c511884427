/*
 * Turns a text into a barcode, as a string of modules where '1' is a bar and '0' a space. encode()
 * settles the type, then EAN codes are built from fixed digit patterns and Code 128 from a list of
 * symbol values that are translated to widths at the end. Input that cannot be encoded comes back
 * as a symbol carrying a French error message rather than as an exception. No quiet zone is added
 * to the modules, so whoever draws them has to leave the blank margins.
 */
#include "platform/report/ReportBarcode.h"

namespace ReportBarcode
{

namespace
{

// Element widths of the 107 Code 128 symbols, bar first; 106 is the stop symbol.
const char *const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// These values are also indexes into kCode128, so they must keep matching the table's order. Their
// meaning depends on the current set: 99 switches to C while in set B, but in set C it is the
// digit pair "99".
enum { CodeC = 99, CodeB = 100, CodeA = 101, StartA = 103, StartB = 104, StartC = 105, Stop = 106 };

// EAN left-hand odd (L) patterns; R is their complement, G the reverse of R.
const char *const kEanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of the six left digits of an EAN-13, chosen by its first digit ('G' marks even).
const char *const kEan13Parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// The digit must be 0 to 9, as nothing is checked here; encodeEan() makes sure of it through
// allDigits(). For 0, the L pattern 0001101 becomes 1110010.
QString eanR(int d)
{
    QString s = QLatin1String(kEanL[d]);
    for (QChar &c : s)
        c = c == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// For 0, the R pattern 1110010 reversed gives 0100111.
QString eanG(int d)
{
    QString r = eanR(d);
    std::reverse(r.begin(), r.end());
    return r;
}

// Accepts ASCII digits alone, unlike QChar::isDigit(), which takes those of other scripts too. An
// empty text is refused.
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Each figure is a run length, alternating bar and space: "212222" gives 11 0 11 00 11 00, which
// is 11 modules. The stop symbol has seven figures and gives 13.
QString widthsToModules(const char *widths)
{
    QString out;
    bool bar = true;
    for (const char *p = widths; *p; ++p) {
        out += QString(*p - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return out;
}

ReportBarcodeSymbol encodeEan(ReportBarcodeType type, const QString &input)
{
    ReportBarcodeSymbol s;
    s.type = type;
    const int len = type == ReportBarcodeType::Ean13 ? 13 : 8;
    const QString code = input.trimmed();
    const QString name =
        type == ReportBarcodeType::Ean13 ? QStringLiteral("EAN-13") : QStringLiteral("EAN-8");
    if (!allDigits(code) || (code.size() != len && code.size() != len - 1)) {
        s.error = QStringLiteral("Code-barres %1 invalide : « %2 » doit compter %3 chiffres.")
                      .arg(name, code)
                      .arg(len - 1);
        return s;
    }
    QString full = code;
    // The key is computed without the last digit of a full code, so both accepted lengths share
    // this path: 123456789012 is completed to 1234567890128, while a 13-digit code ending in
    // another key is refused.
    const int check = eanCheckDigit(code.left(len - 1));
    if (full.size() == len - 1)
        full += QString::number(check);
    else if (full[len - 1].digitValue() != check) {
        s.error = QStringLiteral("Code-barres %1 invalide : la clé de « %2 » devrait être %3.")
                      .arg(name, code)
                      .arg(check);
        return s;
    }
    QString m = QStringLiteral("101");
    if (type == ReportBarcodeType::Ean13) {
        // The first digit of an EAN-13 has no bars of its own; it shows through the choice of L or
        // G for the next six. In 1234567890128 the 1 selects LLGLGG, so 2, 3 and 5 use L while 4,
        // 6 and 7 use G.
        const char *parity = kEan13Parity[full[0].digitValue()];
        for (int i = 1; i <= 6; ++i) {
            const int d = full[i].digitValue();
            m += parity[i - 1] == 'G' ? eanG(d) : QLatin1String(kEanL[d]);
        }
        m += QStringLiteral("01010");
        for (int i = 7; i <= 12; ++i)
            m += eanR(full[i].digitValue());
    } else {
        for (int i = 0; i < 4; ++i)
            m += QLatin1String(kEanL[full[i].digitValue()]);
        m += QStringLiteral("01010");
        for (int i = 4; i < 8; ++i)
            m += eanR(full[i].digitValue());
    }
    // The closing guard brings the total to 95 modules for EAN-13 (3 + 42 + 5 + 42 + 3) and 67 for
    // EAN-8 (3 + 28 + 5 + 28 + 3).
    m += QStringLiteral("101");
    s.valid = true;
    s.modules = m;
    s.text = full;
    return s;
}

int digitRun(const QString &s, int from)
{
    int n = 0;
    while (from + n < s.size() && s[from + n] >= QLatin1Char('0') && s[from + n] <= QLatin1Char('9'))
        ++n;
    return n;
}

ReportBarcodeSymbol encode128(const QString &text)
{
    ReportBarcodeSymbol s;
    s.type = ReportBarcodeType::Code128;
    if (text.isEmpty()) {
        s.error = QStringLiteral("Code-barres Code 128 vide.");
        return s;
    }
    // Characters 32 to 126 are accepted because set B codes them as their code minus 32. Accented
    // letters and control characters are refused before encoding starts.
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            s.error =
                QStringLiteral("Code-barres Code 128 invalide : le caractère « %1 » ne peut pas être codé.")
                    .arg(c);
            return s;
        }
    }
    QList<int> v;
    int set = 0; // 'B' or 'C'
    int i = 0;
    const int n = int(text.size());
    // Digit pairs are worth set C when they are the whole text (even count, at least two)
    // or a run of four or more.
    const int lead = digitRun(text, 0);
    // "12" starts in C and "123" in B. "12345" starts in C, codes 12 and 34, then switches to B
    // for the 5.
    if ((lead == n && n >= 2 && n % 2 == 0) || lead >= 4) {
        v << StartC;
        set = 'C';
    } else {
        v << StartB;
        set = 'B';
    }
    while (i < n) {
        if (set == 'C') {
            const int run = digitRun(text, i);
            if (run >= 2) {
                v << (text[i].digitValue() * 10 + text[i + 1].digitValue());
                i += 2;
                continue;
            }
            // The switch consumes no character; the loop looks at the same position again in set
            // B. It cannot bounce back, since fewer than two digits are left here and returning to
            // C takes at least four.
            v << CodeB;
            set = 'B';
            continue;
        }
        // In "A12345" the run at the 1 is five long, so that digit stays in B; at the 2 an even
        // run of four reaches the end, and 23 and 45 go in C. In "A1234B" the digits stay in B.
        const int run = digitRun(text, i);
        // Switch to C for an even-length tail of digits, or a long enough run inside the text.
        if ((run >= 4 && i + run == n && run % 2 == 0) || run >= 6) {
            // An odd run gives its first digit to set B so that the rest forms pairs: "A1234567"
            // codes 1 in B, then switches and codes 23, 45, 67.
            if (run % 2 == 1) {
                v << (text[i].unicode() - 32);
                ++i;
            }
            v << CodeC;
            set = 'C';
            continue;
        }
        v << (text[i].unicode() - 32);
        ++i;
    }
    // The start symbol counts once and each later value is multiplied by its position. For "12":
    // 105 + 1 × 12 = 117, and 117 % 103 = 14.
    int sum = v[0];
    for (int k = 1; k < v.size(); ++k)
        sum += k * v[k];
    v << sum % 103;
    QString m;
    for (int value : v)
        m += widthsToModules(kCode128[value]);
    // The stop symbol goes into the modules but not into the values, which end with the check
    // value.
    m += widthsToModules(kCode128[Stop]);
    s.valid = true;
    s.values = v;
    s.modules = m;
    s.text = text;
    return s;
}

} // namespace

int eanCheckDigit(const QString &digits)
{
    if (!allDigits(digits))
        return -1;
    // Weights run 3, 1, 3 from the right, so the same loop serves 7 and 12 digits. For 1234567 the
    // sum is 60; the final % 10 turns the resulting 10 into key 0.
    int sum = 0;
    int weight = 3;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

bool isValidEan(const QString &code)
{
    if ((code.size() != 13 && code.size() != 8) || !allDigits(code))
        return false;
    return eanCheckDigit(code.left(code.size() - 1)) == code.back().digitValue();
}

// Only a complete code with a correct key is taken for an EAN. Twelve digits without their key, or
// 13 with a wrong one, become Code 128 instead of an error.
ReportBarcodeType detectType(const QString &code)
{
    if (isValidEan(code))
        return code.size() == 13 ? ReportBarcodeType::Ean13 : ReportBarcodeType::Ean8;
    return ReportBarcodeType::Code128;
}

ReportBarcodeSymbol encode(ReportBarcodeType type, const QString &text)
{
    // Trimming here serves the detection; encode128() still receives the text as given, so
    // surrounding spaces are encoded, while encodeEan() trims for itself.
    if (type == ReportBarcodeType::Auto)
        type = detectType(text.trimmed());
    switch (type) {
    case ReportBarcodeType::Ean8:
    case ReportBarcodeType::Ean13:
        return encodeEan(type, text);
    case ReportBarcodeType::Code128:
    case ReportBarcodeType::Auto:
        break;
    }
    return encode128(text);
}

} // namespace ReportBarcode
