#include "admin/users/Register.h"

#include "admin/users/TUsersF.h"
#include "core/contracts/FormRegistry.h"

void registerUsersFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TUsersF", "Utilisateurs (Opérateurs de saisie)", "Utilisateurs"}});
    FormRegistry::instance().registerForm<TUsersF>(QStringLiteral("TUsersF"));
}
