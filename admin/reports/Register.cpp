#include "admin/reports/Register.h"

#include "admin/reports/TPrintForm.h"
#include "core/contracts/FormRegistry.h"

void registerReportsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TPrintForm", "Impressions - Etats personalisés"}});
    FormRegistry::instance().registerForm<TPrintForm>(QStringLiteral("TPrintForm"));
}
