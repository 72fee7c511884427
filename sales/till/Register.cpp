#include "sales/till/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/till/VAC.h"

void registerTillFeature()
{
    FormRegistry::instance().registerForm<TVAC>(QStringLiteral("TVAC"));
}
