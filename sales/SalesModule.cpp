#include "sales/SalesModule.h"

#include "core/FormRegistry.h"

void registerSalesModule()
{
}
