#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/documents/SalesCommands.h"
#include "sales/payments/PaymentsC.h"
#include "sales/thirdparties/ThirdParties.h"

void registerSalesModule()
{
    registerSalesCommands();
    registerPayments();
    registerThirdParties();
}
