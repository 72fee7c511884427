/*
 * Registers the purchasing features through one call, in this order: purchase documents, file
 * imports, supplier returns, treasury.
 */
#include "purchasing/PurchasingModule.h"

#include "purchasing/documents/Register.h"
#include "purchasing/imports/Register.h"
#include "purchasing/returns/Register.h"
#include "purchasing/treasury/Register.h"

void registerPurchasingModule()
{
    registerPurchaseDocumentsFeature();
    registerImportFilesFeature();
    registerSupplierReturnsFeature();
    registerTreasuryFeature();
}
