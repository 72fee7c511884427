#include "admin/AdminModule.h"
#include "core/MainRoutine.h"
#include "purchasing/PurchasingModule.h"
#include "sales/SalesModule.h"
#include "stock/StockModule.h"

int main(int argc, char *argv[])
{
    return RunProgram(argc, argv, [] {
        registerAdminModule();
        registerSalesModule();
        registerStockModule();
        registerPurchasingModule();
    });
}
