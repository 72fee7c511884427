/*
 * Single start-up entry point that calls the registration function of each sales feature in turn,
 * documents first and till last, and keeps no state itself.
 */
#include "sales/SalesModule.h"

#include "sales/documents/Register.h"
#include "sales/fleet/Register.h"
#include "sales/orders/Register.h"
#include "sales/payments/Register.h"
#include "sales/returns/Register.h"
#include "sales/thirdparties/Register.h"
#include "sales/till/Register.h"

void registerSalesModule()
{
    registerSalesDocumentsFeature();
    registerCustomerPaymentsFeature();
    registerFleetFeature();
    registerOrdersFeature();
    registerThirdPartiesFeature();
    registerSalesReturnsFeature();
    registerTillFeature();
}
