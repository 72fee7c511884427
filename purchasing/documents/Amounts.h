#pragma once

#include "platform/data/DataSet.h"

#include <QString>
#include <QtGlobal>

// The amounts the purchase documents read from their rows and compare.

// The number in D's field Name.
inline double FieldNumber(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name))->AsFloat();
}

// Two amounts taken as equal when they differ only by the rounding of their sums.
inline bool SameAmount(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}
