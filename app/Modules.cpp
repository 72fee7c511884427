#include "app/Modules.h"

#include "admin/AdminModule.h"
#include "purchasing/PurchasingModule.h"
#include "sales/SalesModule.h"
#include "stock/StockModule.h"

void registerAllModules()
{
    registerAdminModule();
    registerSalesModule();
    registerStockModule();
    registerPurchasingModule();
}
