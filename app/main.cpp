#include <QApplication>

#include "admin/AdminModule.h"
#include "purchasing/PurchasingModule.h"
#include "sales/SalesModule.h"
#include "stock/StockModule.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerAdminModule();
    registerSalesModule();
    registerStockModule();
    registerPurchasingModule();
    return 0;
}
