#include "purchasing/PurchasingModule.h"

#include "core/FormRegistry.h"

void registerPurchasingModule()
{
}
