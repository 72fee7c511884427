#include "admin/import/Register.h"

#include "admin/import/TiForm.h"
#include "core/contracts/FormRegistry.h"

void registerDataImportFeature()
{
    FormRegistry::instance().registerForm<TiForm>(QStringLiteral("TiForm"));
}
