#include "stock/StockModule.h"

#include "core/FormRegistry.h"

void registerStockModule()
{
}
