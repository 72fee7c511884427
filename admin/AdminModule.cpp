#include "admin/AdminModule.h"

#include "core/FormRegistry.h"

void registerAdminModule()
{
}
