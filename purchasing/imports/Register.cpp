#include "purchasing/imports/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/imports/BED.h"
#include "purchasing/imports/BEI.h"

void registerImportFilesFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBEI>(QStringLiteral("TBEI"));
    forms.registerForm<TBED>(QStringLiteral("TBED"));
}
