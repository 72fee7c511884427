#pragma once

#include <QDate>
#include <QString>

class QDateEdit;

// The platform's date edit, typed over, turns a day the month has not (31/02/2026) into
// another date of its own choosing and says nothing. The guard, installed once on the
// application, watches what the operator types into every day-first date edit: a whole date
// typed is taken as typed when it exists, and refused in French with the date shown before
// kept when it does not.
void InstallDateEditGuard();

// The date Typed stands for (digits, with or without "/", "." or "-" between day, month and
// year; a year of two digits is of this century). Complete is false while Typed is no whole
// date yet; a whole date that does not exist gives Complete with a null Date.
struct TTypedDate {
    bool Complete = false;
    QDate Date;
};
TTypedDate ReadTypedDate(const QString &Typed, bool FourDigitYearOnly = false);

// The French refusal of Typed, a date that does not exist.
QString ImpossibleDateText(const QString &Typed);
