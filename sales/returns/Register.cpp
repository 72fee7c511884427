#include "sales/returns/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/returns/RL.h"

void registerSalesReturnsFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TRLF>(QStringLiteral("TRLF"));
    forms.registerForm<TAvoirsF>(QStringLiteral("TAvoirsF"));
}
