#pragma once

// Steps of the line entry rows shared by the operator tests of the stock documents.

#include "tests/support/Operator.h"

#include <QTimer>
#include <QToolButton>

namespace EntrySteps
{

// "..." beside the entry row, then the search Item picked in the menu it drops ("Code à
// barres", "Réf.", ...); false when the button or the item is missing.
inline bool SearchBy(const QString &Item)
{
    auto *dots = Operator::Shown<QToolButton>(QStringLiteral("IndexButton"));
    if (!dots)
        return false;
    bool picked = false;
    QTimer::singleShot(0, [&picked, Item] { picked = Operator::PickMenuItem(Item); });
    Operator::Click(dots);
    Operator::Settle(50);
    return picked;
}

} // namespace EntrySteps
