#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/documents/SalesCommands.h"
#include "sales/thirdparties/Tiers.h"

void registerSalesModule()
{
    registerSalesCommands();
    registerThirdParties();
}
