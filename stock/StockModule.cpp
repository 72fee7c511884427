/*
 * Brings the stock module up by registering its features in turn: documents, products, production
 * and tools.
 */
#include "stock/StockModule.h"

#include "stock/documents/Register.h"
#include "stock/production/Register.h"
#include "stock/products/Register.h"
#include "stock/tools/Register.h"

void registerStockModule()
{
    registerStockDocumentsFeature();
    registerProductsFeature();
    registerProductionFeature();
    registerStockToolsFeature();
}
