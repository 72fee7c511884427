#include "admin/repair/Register.h"

#include "admin/repair/TCorrectFrm.h"
#include "core/contracts/FormRegistry.h"

void registerRepairFeature()
{
    FormRegistry::instance().registerForm<TCorrectFrm>(QStringLiteral("TCorrectFrm"));
}
