#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/documents/SalesCommands.h"
#include "sales/fleet/FleetModule.h"
#include "sales/payments/PaymentsC.h"

void registerSalesModule()
{
    registerSalesCommands();
    registerPayments();
    registerFleet();
}
