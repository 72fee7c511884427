/*
 * Registers a factory under the name TBCFF, which creates a TBCFF on the given parent.
 */
#include "purchasing/documents/OrdersInvoices.h"

#include "core/FormRegistry.h"
#include "purchasing/documents/BCF.h"

void registerOrdersAndInvoices()
{
    FormRegistry::instance().registerForm(QStringLiteral("TBCFF"),
                                          [](QWidget *p) -> QWidget * { return new TBCFF(p); });
}
