#pragma once

// What the till's benches share: the till on screen and a new counter ticket begun in it.

#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "sales/till/DataVAC.h"
#include "sales/till/VAC.h"
#include "tests/support/Operator.h"

#include <QLineEdit>

namespace TillBench
{

// The barcode the benchmark folder gives product Product.
inline QString BarcodeOf(int Product)
{
    return QStringLiteral("613") + QStringLiteral("%1").arg(Product, 10, 10, QLatin1Char('0'));
}

inline TVAC *Till()
{
    return Operator::Active<TVAC>();
}

// "Comptoir", and the counter's ticket left behind let go: the counter begins a new one, the
// order entry focused.
inline bool NewCounterTicket()
{
    if (!Operator::ClickButton(QStringLiteral("Comptoir"), Till()))
        return false;
    Operator::Settle(20);
    if (Till()->Data->VC->State() != dsInsert &&
        !Operator::ClickButton(QStringLiteral("Libérer ..."), Till()))
        return false;
    Operator::Settle(20);
    return Till()->Data->VC->State() == dsInsert && Operator::FocusOn(Till()->eCB);
}

} // namespace TillBench
