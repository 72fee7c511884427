#pragma once

// The operator's steps on a sales document, shared by the operator tests of the sales
// editors: the customer typed by its code, a line typed on the entry row.

#include "tests/support/Operator.h"

#include "sales/documents/SalesEditor.h"

#include <QLineEdit>

namespace SalesSteps
{

// The customer's code typed over the one the document shows, then Enter.
inline bool TypeCustomer(TSalesEditor *W, const QString &Code)
{
    if (!Operator::FocusOn(W->rxClient))
        return false;
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Code);
    return true;
}

// F4, then the reference, the quantity and the price, each with Enter.
inline void TypeLine(const QString &Ref, const QString &Quantity, const QString &Price)
{
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Enter(Ref);
    Operator::Enter(Quantity);
    Operator::Enter(Price);
    Operator::Settle(100);
}

} // namespace SalesSteps
