#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QPoint>
#include <QList>
#include <QVariant>

#include "documents/LineDiscounts.h"

#include <optional>

// The till's rules that need neither a window nor a database: the edit lock of a ticket,
// the keys typed in the order entry, the prices of the product list, what remains to be
// paid, the pole display's scroll and the layout grid of rooms and menus.

// ---- Edit lock of a ticket -------------------------------------------------------------
struct TicketLockInputs {
    bool Admin = false;
    bool Inserting = false;        // the header is being inserted
    bool OwnDocumentsOnly = false; // company option "Modification des documents : Générateur uniquement"
    int Commercial = 0;            // the ticket's COMMERCIAL
    int User = 0;                  // the signed-in user
    bool F10C = false;             // sent to payment or printing, or an existing ticket reopened
    bool Right130 = false;
    QVariant Blocage;  // the user's delay in days; null: none
    QDate StoredDate;  // OPDATE as stored
    QDate CurrentDate; // OPDATE as it stands (possibly just typed)
    QDate Lock;        // LockDate
    int Detail = 1;
    int Code = 0; // the ticket's CODE
    int LastBLCode = 0;
};
// 0 may be changed, 1 another user's ticket, 2 the delay has passed, 3 locked after
// payment or printing.
int TicketLockReason(const TicketLockInputs &In);

// ---- Keys typed in the order entry -------------------------------------------------------
struct TillLine {
    bool RealProduct = false; // PRODUIT neither 0 nor 2147483647
    double Qte = 0;
};
struct EntryKeyOutcome {
    enum Kind {
        NotConsumed, // the character is typed into the edit
        Nothing,     // consumed, nothing changes
        SetQuantity, // the line's QTE becomes Qte
        SetDiscount, // the line's REMISE and TREMISE become Remise and TRemise
        DeleteLine,  // the line goes (after the question)
        Refused      // Refusal is raised
    };
    Kind What = NotConsumed;
    bool ClearText = false; // the order entry is emptied
    double Qte = 0;
    double Remise = 0;
    int TRemise = 0;
    QString Refusal;
};
// A number as the cashier types it: "," or "." as the decimal separator. Ok false when the
// text does not read as a number.
double EntryNumber(const QString &Text, bool *Ok);
// What Key does with Text typed in the order entry, on the ticket page, for the current
// line. MayDiscount: the administrator or right 129. LockReason: TicketLockReason.
EntryKeyOutcome InterpretEntryKey(QChar Key, const QString &Text, const TillLine &Line, int LockReason,
                                  bool MayDiscount);
// The refusal of a change to a locked ticket, with or without the reason digit glued on.
QString LockedTicketText(int Reason, bool WithDigit);

// How a line's discount reads in the ticket grid: a percentage with "%" (TRemise 0), an amount
// per unit as money (TRemise 1), nothing where there is none.
QString DiscountText(double Remise, int TRemise);

// ---- Prices and discounts of the ticket's lines ----------------------------------------------
// The unit price without tax of a price typed including the line's VAT (in percent).
double PriceWithoutTax(double Typed, double TvaPercent);
// The ticket's discount Value spread over its lines: the rate of the ticket's MHT (percent), or
// nothing when Value is below 0 or above the MHT.
std::optional<double> TicketDiscountRate(double Value, double Mht);

// ---- The ticket as stored ---------------------------------------------------------------------
// Whether the lines shown make the totals the ticket holds (read back from the folder): when
// they do not, another workstation changed its lines.
bool LinesMakeTicket(const LinesSums &Shown, double StoredMht, double StoredRemise);

// ---- Kitchen slips ------------------------------------------------------------------------------
struct SlipLine {
    int Item = 0, Nauto = 0;
    bool Printed = false;    // already gone out on a slip
    bool HasKitchen = false; // its product names a kitchen
};
// The line number a round of slips goes up to: that of the ticket's last line in display order
// (the later one of equal ITEM); 0 without lines.
int SlipLimit(const QList<SlipLine> &Lines);
// Whether a line went out on the slips printed up to Limit, and is marked sent.
bool SentOnSlips(const SlipLine &Line, int Limit);

// ---- The product list's prices --------------------------------------------------------------
struct PriceRow {
    int Nature = 0;
    QVariant Valeur;
    double Tva = 0, Tic = 0, Cmup = 0, PrixRef = 0, Prix = 0;
};
// HT and TTC of a row of PRIX_VENTE (null where the row shows no price). PriceFactor: 10 to
// the power of the price decimals.
void TariffPrices(const PriceRow &Row, int PriceFactor, QVariant &HT, QVariant &TTC);

// ---- Payment ----------------------------------------------------------------------------------
// The row proposed for what remains: RECU when it is 0 or more, else RENDU its opposite.
struct PaymentProposal {
    double Recu = 0, Rendu = 0;
};
PaymentProposal ProposeForRemaining(double Remaining);

// What the folder holds of a ticket's payments while a till writes one of them, the ticket held.
struct TicketPaymentsHeld {
    double Total = 0;        // the ticket's total incl. tax
    double OthersStored = 0; // allocated to it by its other payments
    bool Unshown = false;    // one of those payments is not on the till's page
    double Before = 0;       // what this payment allocated to it before (0 when new)
    double After = 0;        // what it allocates now (received less change)
    double Shown = 0;        // the ticket's total as the payment page shows it
};
// Why the payment may not be written (empty: it may): another till cashed the ticket meanwhile
// (its page would show less than the ticket holds), or the payment takes the ticket beyond its
// total. A payment that lessens what is received (change, a refund) is always taken.
QString TillPaymentRefusal(const TicketPaymentsHeld &Held);
// Whether payments allocating Allocated to a ticket of Total settle it (to the cent).
bool PaidInFullBy(double Total, double Allocated);
// The first refusal's text: the page reads the ticket's payments again and keeps the typing.
QString TicketCashedElsewhereText();
// The ticket's total changed since the page showed it (another workstation rang or took back
// lines): nothing stored, the page shows what now remains.
QString TicketChangedText(double Total);
// Whether the ticket's total as stored is no longer the one the page shows.
bool TicketTotalChanged(const TicketPaymentsHeld &Held);

// ---- Pole display -----------------------------------------------------------------------------
// Line followed by five blanks, rotated left by Position modulo its length, cut to 20
// characters. Wrapped (when given) tells whether the rotation is back at its start.
QString ScrollDisplayLine(const QString &Line, int Position, bool *AtStart = nullptr);

// ---- Layout grid ------------------------------------------------------------------------------
// XY = column × 100 + row; a cell stands at 35 × c + 5, 35 × r + 5.
QPoint CellOrigin(int XY);
// The cell under a point of a page (coordinates below 5 count as 5), with a pitch of 30.
int CellAt(int X, int Y);
// Windows colour values are stored as $00BBGGRR.
class QColor;
QColor StoredColor(const QVariant &Value, const QColor &Default);
int StoredColorValue(const QColor &Colour);
