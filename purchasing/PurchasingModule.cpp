#include "purchasing/PurchasingModule.h"

#include "core/FormRegistry.h"
#include "purchasing/documents/BE.h"

namespace
{
// The purchase documents: receipts (and, later, invoices and orders).
void registerPurchaseDocuments()
{
    FormRegistry::instance().registerForm(QStringLiteral("TBE"),
                                          [](QWidget *p) -> QWidget * { return new TBE(p); });
}
} // namespace

void registerPurchasingModule()
{
    registerPurchaseDocuments();
}
