#include "sales/till/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/till/VAC.h"

void registerTillFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TVAC", "Salle"}});
    FormRegistry::instance().registerForm<TVAC>(QStringLiteral("TVAC"));
}
