#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/payments/PaymentsC.h"

void registerSalesModule()
{
    registerPayments();
}
