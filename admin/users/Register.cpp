#include "admin/users/Register.h"

#include "admin/users/TUsersF.h"
#include "core/contracts/FormRegistry.h"

void registerUsersFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TUsersF", "Utilisateurs (Opérateurs de saisie)", "Utilisateurs"}});
    // What the main window re-reads as the window opens or comes back.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TUsersF",
          {Lists({"PFX"}), Own(WindowData::FT), Own(WindowData::Regions), Own(WindowData::Decoupage),
           Lists({"Caisses", "Destinations", "MP", "DataG.DELEGUES"})}}});
    FormRegistry::instance().registerForm<TUsersF>(QStringLiteral("TUsersF"));
}
