#include "admin/reports/Register.h"

#include "admin/reports/TPrintForm.h"
#include "core/contracts/FormRegistry.h"

void registerReportsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TPrintForm", "Impressions - Etats personalisés", "MenuPrint"}});
    // What the main window re-reads as the window opens or comes back.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TPrintForm", {Lists({"TPrix", "Secteurs"})}, {Call(&IBusinessForm::RefreshData)}}});
    FormRegistry::instance().registerForm<TPrintForm>(QStringLiteral("TPrintForm"));
}
