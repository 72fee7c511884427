#include "purchasing/PurchasingModule.h"

#include "core/FormRegistry.h"
#include "purchasing/treasury/Treasury.h"

void registerPurchasingModule()
{
    registerTreasury();
}
