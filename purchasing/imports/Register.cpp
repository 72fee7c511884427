#include "purchasing/imports/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/imports/BED.h"
#include "purchasing/imports/BEI.h"

void registerImportFilesFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TBED", "Bon de débours", "DeboursClick", true},
                                             {"TBEI", "Dossiers d'importation", "ImportationsClick", true}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBEI>(QStringLiteral("TBEI"));
    forms.registerForm<TBED>(QStringLiteral("TBED"));
}
