/*
 * Hooks the administration features into the application through one entry point. Printing comes
 * first: the script functions, then factories that build the long-lived report objects for a given
 * owner. A sign-out step for the report runner follows, and after it the register function of each
 * other feature is called in turn.
 */
#include "admin/AdminModule.h"

#include "admin/FolderForms.h"
#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "admin/import/Register.h"
#include "admin/repair/Register.h"
#include "admin/reports/Register.h"
#include "admin/users/Register.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM.h"
#include "core/reports/_reports.h"
#include "platform/data/ClientDataSet.h"

#include <QCoreApplication>

namespace
{

// Printing: the report-script functions and the long-lived report objects.
void registerReports()
{
    RegisterReportScriptFunctions();
    // Qt runs this routine when the application object is destroyed, which pairs the registration
    // above with its removal.
    qAddPostRoutine(UnregisterReportScriptFunctions);
    FormRegistry &reg = FormRegistry::instance();
    reg.registerObject(QStringLiteral("TrepForm"),
                       [](QObject *owner) -> QObject * { return new TrepForm(owner); });
    reg.registerObject(QStringLiteral("TfrDM"), [](QObject *owner) -> QObject * { return new TfrDM(owner); });
    reg.registerObject(QStringLiteral("TDataScript"),
                       [](QObject *owner) -> QObject * { return new TDataScript(owner); });
}

} // namespace

void registerAdminModule()
{
    registerReports();
    // The runner's accounts list carries the user's payment mode: the next user reads his own.
    TDM::AddSignOutStep([] {
        // At sign-out the runner form or its list may not exist, hence both tests.
        if (repForm && repForm->Comptes)
            repForm->Comptes->Close();
    });
    registerReportRunnerService();
    registerFolderForms();
    registerUsersFeature();
    registerReportsFeature();
    registerRepairFeature();
    registerDataImportFeature();
}
