#include "admin/repair/Register.h"

#include "admin/repair/TCorrectFrm.h"
#include "core/contracts/FormRegistry.h"

void registerRepairFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TCorrectFrm", "Mise à jour du dossier en cours", "RegulariserClick"}});
    FormRegistry::instance().registerForm<TCorrectFrm>(QStringLiteral("TCorrectFrm"));
}
