#include "admin/reports/Register.h"

#include "admin/reports/TPrintForm.h"
#include "core/contracts/FormRegistry.h"

void registerReportsFeature()
{
    FormRegistry::instance().registerForm<TPrintForm>(QStringLiteral("TPrintForm"));
}
