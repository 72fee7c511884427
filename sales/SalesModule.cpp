#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/documents/SalesCommands.h"

void registerSalesModule()
{
    registerSalesCommands();
}
