#include "purchasing/returns/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/returns/RF.h"

void registerSupplierReturnsFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TretoursF>(QStringLiteral("TretoursF"));
    forms.registerForm<TAvoirsFF>(QStringLiteral("TAvoirsFF"));
}
