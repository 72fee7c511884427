#include "admin/users/Register.h"

#include "admin/users/TUsersF.h"
#include "core/contracts/FormRegistry.h"

void registerUsersFeature()
{
    FormRegistry::instance().registerForm<TUsersF>(QStringLiteral("TUsersF"));
}
