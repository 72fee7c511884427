#include "sales/payments/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/payments/PaymentsC.h"

void registerCustomerPaymentsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TRGC", "Liste des règlements client", "rgCltClick"}});
    // What the main window re-reads as the list opens or comes back.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TRGC",
          {Lists({"CX", "TX", "Produits", "PFX", "Lots", "Caisses", "CaissesBanques"})},
          {Call(&IBusinessForm::RefreshData)}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TMvtClient>(QStringLiteral("TMvtClient"));
    forms.registerForm<TRGC>(QStringLiteral("TRGC"));
    forms.registerForm<TRGCDOCUMENT>(QStringLiteral("TRGCDOCUMENT"));
}
