#include "sales/till/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/till/VAC.h"

void registerTillFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TVAC", "Salle", "qoCartClick", true}});
    // The till reads what it shows itself as it comes back: the shared lists it names, each
    // said on the progress note as it is looked at, then its own.
    FormRegistry::instance().declareRefresh(
        {{"TVAC", {&TVAC::ReadSharedLists, Rereads::Call(&IBusinessForm::RefreshData)}}});
    FormRegistry::instance().registerForm<TVAC>(QStringLiteral("TVAC"));
}
