#include "sales/SalesModule.h"

#include "core/BusinessForm.h"
#include "core/FormRegistry.h"
#include "sales/documents/SalesCommands.h"
#include "sales/payments/PaymentsC.h"
#include "sales/till/VAC.h"

void registerSalesModule()
{
    registerSalesCommands();
    registerPayments();
    FormRegistry::instance().registerForm(QStringLiteral("TVAC"),
                                          [](QWidget *parent) -> QWidget * { return new TVAC(parent); });
}
