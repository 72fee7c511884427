/*
 * Calls the registration function of each business library in a fixed order, documents first and
 * purchasing last.
 */
#include "app/Modules.h"

#include "admin/AdminModule.h"
#include "documents/DocumentsModule.h"
#include "purchasing/PurchasingModule.h"
#include "sales/SalesModule.h"
#include "stock/StockModule.h"

void registerAllModules()
{
    registerDocumentsModule();
    registerAdminModule();
    registerSalesModule();
    registerStockModule();
    registerPurchasingModule();
}
