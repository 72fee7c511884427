#include "admin/import/Register.h"

#include "admin/import/TiForm.h"
#include "core/contracts/FormRegistry.h"

void registerDataImportFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TiForm", "Importation des données", "DataImportation"}});
    FormRegistry::instance().registerForm<TiForm>(QStringLiteral("TiForm"));
}
