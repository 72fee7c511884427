#pragma once

#include "core/session/FlagArray.h"

#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

// Plain routines used across the program: rounding to the company's decimals, amounts
// in French words, currency texts, flag arrays, zero-filled codes, title case, edit
// heights and fonts, and a few file-system helpers.

// ---- Rounding ----------------------------------------------------------------------

// Value rounded to 1/Factor (Factor is 10 to the power of the decimals, as the company
// row stores it in DEC_PRIX, DEC_QTE and DEC_MONTANT). Halves go away from zero on both
// sides: with Factor 100, 2.345 gives 2.35 and -2.345 gives -2.35. The product
// Value × Factor is taken as a double, so 1.005 gives 1.00 (100.4999...).
// A Factor of 0 leaves Value unchanged.
double RoundHalfUp(int Factor, double Value);

// ---- Amounts in words --------------------------------------------------------------

// The amount in French words as a cheque or an invoice writes it: "cent onze euros et vingt
// centimes", "quatre-vingts euros", "un million d'euros", "vingt centimes"; the currency's
// name from its text ("€" reads "euro", taking the plural; any other text is written as it
// is); "(-) " in front of a negative amount; "Dépasse les 1000 quadrillion" from 10^18 on.
QString AmountInWords(double Value);
// The same with a given currency text.
QString AmountInWords(double Value, const QString &CurrencyText);
// The words of a non-negative whole number ("zéro" for 0), with the French rules: vingt et
// un, soixante et onze, quatre-vingts, deux cents, deux cent un, mille invariable, deux
// millions.
QString NumberInWords(double Value);
// The words of 1..999 standing alone.
QString HundredsInWords(int N);

// The currency text of the program's number formats: the company's currency text once
// the main window has set it (CurrencyString), else the regional settings' ("DA", "€").
QString CurrencyText();

// ---- Currency texts ----------------------------------------------------------------

// Value as a currency text with 2 decimals in the format of the regional settings
// (grouping, decimal separator, CurrencyText() where the settings place it).
QString MoneyText(double Value);
QString MoneyText(double Value, const QLocale &Locale, const QString &Currency);
// The same number without the currency text, wherever the settings place it.
QString MoneyTextNoSymbol(double Value);
QString MoneyTextNoSymbol(double Value, const QLocale &Locale, const QString &Currency);

// ---- Zero-filled texts -------------------------------------------------------------

// Decimal text of Value with "0" added until it has Width characters. The sign stays in
// front of the zeros and counts in the width: ZeroPadInt(-5, 3) gives "-05". Texts
// already long enough are never shortened.
QString ZeroPadInt(int Value, int Width);
// The general float text of Value (up to 15 significant digits, the regional decimal
// separator, no grouping) filled the same way.
QString ZeroPadFloat(int Width, double Value);
// Text with "0" added in front up to Width characters.
QString ZeroPadText(const QString &Text, int Width);

// ---- Texts -------------------------------------------------------------------------

// Lower-cased and trimmed; the first character and every character after a blank are
// raised when they are one of the letters a to z (accented letters stay lower case).
QString CapitalizeWords(const QString &Text);

// ---- Fonts -------------------------------------------------------------------------

// Pixel height of a one-line edit for Font: 6 border lines and the font's text height.
int EditHeight(const QFont &Font);
// The font's text height in pixels.
int FontTextHeight(const QFont &Font);
// Sets Font to the user-interface font: "Tahoma" 8, replaced by the system's message
// font when the application can tell it.
void DefaultDialogFont(QFont &Font);

// ---- Files -------------------------------------------------------------------------

// Path with "/" separators and a trailing "/" (an empty path stays empty).
QString NormaliseFolder(QString path);

// Deletes the files of Folder whose extension is Ext (letter case ignored); failures to
// delete are ignored. An empty Folder deletes nothing. Returns how many went.
int DeleteFilesByExt(const QString &Folder, const QString &Ext);
// The temporary folder ($TEMP, else the system's) with a trailing "/".
QString TempFolder();

// The whole text of a file, read as every file the operator gives (DecodeUserText): a
// byte-order mark selects UTF-8 or UTF-16, otherwise the file is read as UTF-8, a faulty
// sequence as U+FFFD. Throws `Exception` with a French text when it cannot be read (missing,
// no regular file, too large).
QString ReadTextFile(const QString &FileName);
// The lines of a text: CR, LF and CR LF all end a line; a final line break adds no
// empty line.
QStringList SplitTextLines(const QString &Text);
