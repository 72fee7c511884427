#include "purchasing/PurchasingModule.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/Register.h"
#include "purchasing/imports/Register.h"
#include "purchasing/treasury/Treasury.h"

namespace
{
// The purchase documents: receipts (and, later, invoices and orders).
void registerPurchaseDocuments()
{
    FormRegistry::instance().registerForm(QStringLiteral("TBE"),
                                          [](QWidget *p) -> QWidget * { return new TBE(p); });
    FormRegistry::instance().registerForm(QStringLiteral("TFCumulLots"),
                                          [](QWidget *p) -> QWidget * { return new TFCumulLots(p); });
}
} // namespace

void registerPurchasingModule()
{
    registerPurchaseDocuments();
    registerOrdersAndInvoices();
    registerTreasury();
    registerImportsAndReturns();
}
