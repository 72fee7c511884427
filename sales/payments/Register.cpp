#include "sales/payments/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/payments/PaymentsC.h"

void registerCustomerPaymentsFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TMvtClient>(QStringLiteral("TMvtClient"));
    forms.registerForm<TRGC>(QStringLiteral("TRGC"));
    forms.registerForm<TRGCDOCUMENT>(QStringLiteral("TRGCDOCUMENT"));
}
