/*
 * Holds the till's decisions and calculations as free functions that work on the values passed in
 * and keep no state between calls. They cover ticket locks, the keys typed on a line, tariff
 * prices, payments, kitchen slips, the scrolling display and the layout's cells and colours.
 * Results come back as numbers, texts or small outcome structs, and applying them is left to the
 * caller. Some build on others: the key interpreter parses with EntryNumber and words its refusals
 * with LockedTicketText, and the payment check relies on TicketTotalChanged.
 */
#include "sales/till/TillRules.h"

#include "components/qoTypes.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/Routines.h"

#include <QColor>
#include <QLocale>

#include <cmath>

int TicketLockReason(const TicketLockInputs &In)
{
    TDataFrame::EditLock l;
    l.Unlocked = In.Admin;
    // A ticket still being inserted never counts as someone else's, whatever its Commercial.
    l.OthersDocument = !In.Inserting && In.OwnDocumentsOnly && In.Commercial != In.User;
    l.Delay = In.Blocage;
    l.Inserting = In.Inserting;
    l.StoredDate = In.StoredDate;
    l.EnteredDate = In.CurrentDate;
    l.LockDate = In.Lock;
    // With a zero delay only the ticket saved last since the sign-in stays open; other
    // kinds of delivery note are not held by that rule here.
    l.SavedLast = In.Code == In.LastBLCode || (In.Detail != 0 && In.Detail != 1);
    const int reason = TDataFrame::EditLockReason(l);
    // The delay lock keeps its own reason, and an administrator skips the payment rule below. For
    // other users that rule replaces any other reason with 3.
    if (reason == TDataFrame::LockDelay || In.Admin)
        return reason;
    // Sent to payment or printing: locked for the users holding right 130.
    if (In.F10C && In.Right130)
        return 3;
    return reason;
}

// Accepts a comma or a point as decimal mark: "12,5" gives 12.5. Empty or unreadable text, such as
// "1.234,5" with its two marks, gives 0 and sets Ok to false, which tells it from a typed 0.
double EntryNumber(const QString &Text, bool *Ok)
{
    QString t = Text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.isEmpty() ? 0 : QLocale::c().toDouble(t, &ok);
    if (Ok)
        *Ok = ok;
    return ok ? v : 0;
}

// Example: 120 typed at 20 % gives 120 / 1.2 = 100.
double PriceWithoutTax(double Typed, double TvaPercent)
{
    return Typed / (TvaPercent / 100 + 1);
}

// Turns a discount amount into a percentage: 5 on 50 gives 10. A zero total would divide by zero,
// and with a negative total every accepted Value would exceed it, so neither yields a rate.
std::optional<double> TicketDiscountRate(double Value, double Mht)
{
    if (Mht == 0 || Value < 0 || Value > Mht)
        return std::nullopt;
    return Value * 100 / Mht;
}

bool LinesMakeTicket(const LinesSums &Shown, double StoredMht, double StoredRemise)
{
    // The header's sums are rounded to the amounts' decimals (at least a hundredth): a gap of
    // less than a cent is that rounding, not a line.
    return std::abs(Shown.Mht - StoredMht) < 0.0051 && std::abs(Shown.Remise - StoredRemise) < 0.0051;
}

// Returns the Nauto of the line with the highest Item, the later line winning a tie. Item/Nauto
// pairs 1/10, 3/12, 3/15, 2/20 give 15, and SentOnSlips then holds back the line numbered 20. An
// empty list gives 0.
int SlipLimit(const QList<SlipLine> &Lines)
{
    int limit = 0, lastItem = 0;
    // Lets the first line count even when its Item is negative, below the starting lastItem.
    bool first = true;
    for (const SlipLine &l : Lines) {
        if (first || l.Item >= lastItem) {
            lastItem = l.Item;
            limit = l.Nauto;
            first = false;
        }
    }
    return limit;
}

bool SentOnSlips(const SlipLine &Line, int Limit)
{
    return Line.Nauto <= Limit && !Line.Printed && Line.HasKitchen;
}

QString LockedTicketText(int Reason, bool WithDigit)
{
    // The reason digit follows the text directly, as the cashiers know it.
    QString t = QStringLiteral("Impossible de modifier le présent bon");
    if (WithDigit)
        t += QString::number(Reason);
    return t;
}

QString DiscountText(double Remise, int TRemise)
{
    if (std::abs(Remise) < 0.0000005)
        return QString();
    if (TRemise == 1)
        return MoneyText(Remise);
    // As many decimals as the rate has (10 %, 12,5 %), never the field's trailing zeros.
    QString rate = QLocale(QLocale::French).toString(Remise, 'f', 4);
    // The four fixed decimals guarantee a comma, which stops this loop before it reaches the zeros
    // of the whole part: "10,0000" becomes "10," and then "10".
    while (rate.endsWith(QLatin1Char('0')))
        rate.chop(1);
    if (rate.endsWith(QLatin1Char(',')))
        rate.chop(1);
    return rate + QStringLiteral(" %");
}

// Works out what a key does to the current line and changes nothing itself. The number is parsed
// first, then the lock is checked, then the line, so unreadable text stays in the field for
// correction while a refused entry is cleared. Keys not handled here return the default outcome.
EntryKeyOutcome InterpretEntryKey(QChar Key, const QString &Text, const TillLine &Line, int LockReason,
                                  bool MayDiscount)
{
    EntryKeyOutcome o;
    // Works on o by reference, so a ClearText set before the refusal is kept.
    const auto refuse = [&](bool withDigit) {
        o.What = EntryKeyOutcome::Refused;
        o.Refusal = LockedTicketText(LockReason, withDigit);
        return o;
    };
    const ushort k = Key.unicode();
    // The two hexadecimal codes are the pound and euro signs; like $ they mean an amount, while %
    // means a rate.
    if (k == '$' || k == 0x00A3 || k == 0x20AC || k == '%') {
        const bool percent = k == '%';
        o.What = EntryKeyOutcome::Nothing;
        if (percent && Text.trimmed().isEmpty())
            return o;
        bool ok = false;
        const double n = EntryNumber(Text, &ok);
        if (!ok)
            return o;
        o.ClearText = true;
        // Without the discount right the entry is cleared silently, before the lock is looked at.
        if (!MayDiscount)
            return o;
        if (LockReason != 0)
            return refuse(percent);
        // A line with a negative quantity takes no discount; the outcome stays Nothing.
        if (Line.RealProduct && Line.Qte >= 0) {
            o.What = EntryKeyOutcome::SetDiscount;
            o.Remise = n;
            o.TRemise = percent ? 0 : 1;
        }
        return o;
    }
    if (k == '*') {
        o.What = EntryKeyOutcome::Nothing;
        if (Text.isEmpty())
            return o;
        // No Ok flag is needed: unreadable text gives 0, which the n > 0 test below rejects.
        const double n = EntryNumber(Text.toUpper(), nullptr);
        o.ClearText = true;
        if (LockReason != 0)
            return refuse(false);
        if (n > 0 && Line.RealProduct) {
            o.What = EntryKeyOutcome::SetQuantity;
            // The line keeps its sign: typing 3 on a quantity of -2 gives -3.
            o.Qte = Line.Qte < 0 ? -n : n;
        }
        return o;
    }
    if (k == '+' || k == '-') {
        o.What = EntryKeyOutcome::Nothing;
        // With nothing typed, + and - move the quantity by one.
        double step = 1;
        if (!Text.trimmed().isEmpty()) {
            bool ok = false;
            step = EntryNumber(Text, &ok);
            if (!ok)
                return o;
        }
        o.ClearText = true;
        if (LockReason != 0)
            return refuse(k == '+');
        if (!Line.RealProduct)
            return o;
        if (k == '+') {
            o.What = EntryKeyOutcome::SetQuantity;
            // Steps away from zero, so + on -2 gives -3.
            o.Qte = Line.Qte < 0 ? Line.Qte - step : Line.Qte + step;
        } else if (step >= std::abs(Line.Qte)) {
            // Taking off the whole quantity or more deletes the line, so - never turns a sale into
            // a return: 2 with a step of 2 is deleted, 5 with a step of 2 becomes 3.
            o.What = EntryKeyOutcome::DeleteLine;
        } else {
            o.What = EntryKeyOutcome::SetQuantity;
            o.Qte = Line.Qte < 0 ? Line.Qte + step : Line.Qte - step;
        }
        return o;
    }
    return o;
}

void TariffPrices(const PriceRow &Row, int PriceFactor, QVariant &HT, QVariant &TTC)
{
    // Cleared first, so that a row without Valeur or with another Nature leaves both prices null
    // instead of those of an earlier call.
    HT = QVariant();
    TTC = QVariant();
    if (Row.Valeur.isNull())
        return;
    const double valeur = Row.Valeur.toDouble();
    double base = 0;
    switch (Row.Nature) {
    case 0:
        // Valeur is already the price with tax; HT stays null here and in case 1.
        TTC = valeur;
        return;
    case 1:
        TTC = (Row.Tva / 100 + 1) * valeur + Row.Tic;
        return;
    case 2:
        base = Row.Cmup;
        break;
    case 3:
        base = Row.PrixRef;
        break;
    case 4:
        base = std::max(Row.PrixRef, Row.Cmup);
        break;
    case 5:
        base = Row.Prix;
        break;
    default:
        return;
    }
    // For natures 2 to 5 Valeur is a percentage added to the base. HT is rounded before tax is
    // applied, so TTC follows from the rounded price. With a base of 10, Valeur 30, Tva 20 and Tic
    // 0.5, HT is 13 and TTC is 13 * 1.2 + 0.5 = 16.1.
    const double ht = RoundHalfUp(PriceFactor, (valeur / 100 + 1) * base);
    HT = ht;
    TTC = (Row.Tva / 100 + 1) * ht + Row.Tic;
}

// A remaining 15 proposes 15 received; -5 proposes 5 given back.
PaymentProposal ProposeForRemaining(double Remaining)
{
    PaymentProposal p;
    if (Remaining >= 0)
        p.Recu = Remaining;
    else
        p.Rendu = -Remaining;
    return p;
}

QString TicketCashedElsewhereText()
{
    return QStringLiteral("Un autre poste vient d'enregistrer un règlement de ce ticket : votre saisie n'a "
                          "pas été enregistrée.\rLes règlements du ticket sont affichés de nouveau, votre "
                          "saisie est conservée : vérifiez ce qui reste à verser.");
}

// Half a cent of tolerance either way: 19.996 settles 20, while 19.99 or 20.01 doesn't.
bool PaidInFullBy(double Total, double Allocated)
{
    return std::abs(Total - Allocated) < 0.005;
}

QString TicketChangedText(double Total)
{
    // Adding 0.0 turns a negative zero left by rounding into plain zero, so the text never reads
    // "-0,00".
    return QStringLiteral("Le ticket a été modifié depuis un autre poste : son total est maintenant de %1. "
                          "Votre règlement n'a pas été enregistré.\rLe ticket et ce qui reste à verser sont "
                          "affichés de nouveau, votre saisie est conservée.")
        .arg(QLocale(QLocale::French).toString(std::round(Total * 100) / 100 + 0.0, 'f', 2));
}

bool TicketTotalChanged(const TicketPaymentsHeld &Held)
{
    return std::abs(Held.Total - Held.Shown) >= 0.005;
}

// Returns the reason to show, or an empty string when the payment can be stored. Payments not yet
// shown come first, then a changed total, then overpayment.
QString TillPaymentRefusal(const TicketPaymentsHeld &Held)
{
    if (Held.Unshown)
        return TicketCashedElsewhereText();
    // In ten-thousandths, as the amounts are stored.
    const auto units = [](double v) { return std::llround(v * 10000); };
    // A payment typed against a total the ticket no longer has would leave it short (or paid
    // beyond) while the page reads settled.
    if (units(Held.After) != units(Held.Before) && TicketTotalChanged(Held))
        return TicketChangedText(Held.Total);
    const long long total = units(Held.Total), after = units(Held.OthersStored + Held.After);
    const long long change = units(Held.After) - units(Held.Before);
    // Only a change that pushes further past the total is refused, so an excess can still be
    // reduced. Total 50, others 30 and a new payment of 25 make 55: refused, with 20,00 left. For
    // a negative total both comparisons are reversed.
    const bool beyond = Held.Total >= 0 ? after > total && change > 0 : after < total && change < 0;
    if (!beyond)
        return QString();
    QLocale french(QLocale::French);
    const double left = Held.Total - Held.OthersStored + 0.0;
    return QStringLiteral("Ce règlement dépasse ce qui reste à verser sur le ticket (%1) : il n'a pas été "
                          "enregistré.\rIndiquez la monnaie rendue, ou supprimez la ligne.")
        .arg(french.toString(std::round(left * 100) / 100 + 0.0, 'f', 2));
}

// Rotates the text by Position and cuts it to 20 characters, the five spaces parting its end from
// its restart. "Bonjour" makes 12 characters, so position 14 starts at the third one. AtStart
// reports that a full turn is complete.
QString ScrollDisplayLine(const QString &Line, int Position, bool *AtStart)
{
    const QString text = Line + QStringLiteral("     ");
    const int len = int(text.size());
    const int k = len > 0 ? Position % len : 0;
    if (AtStart)
        *AtStart = k == 0;
    return (text.mid(k) + text.left(k)).left(20);
}

// XY packs the column times 100 plus the row, so rows must stay below 100: 203 is column 2, row 3,
// at (75, 110).
QPoint CellOrigin(int XY)
{
    const int c = XY / 100, r = XY % 100;
    return QPoint(35 * c + 5, 35 * r + 5);
}

int CellAt(int X, int Y)
{
    // Positions above or left of the first cell count as that cell; a negative row would otherwise
    // alter the column part of the packed number.
    X = std::max(X, 5);
    Y = std::max(Y, 5);
    return int(std::floor((X - 5) / 30.0)) * 100 + int(std::floor((Y - 5) / 30.0));
}

QColor StoredColor(const QVariant &Value, const QColor &Default)
{
    // A null column means no colour was chosen. The mask keeps the 24 colour bits and drops
    // anything stored above them.
    return Value.isNull() ? Default : fromTColor(unsigned(Value.toLongLong() & 0xFFFFFF));
}

int StoredColorValue(const QColor &Colour)
{
    return int(toTColor(Colour));
}
