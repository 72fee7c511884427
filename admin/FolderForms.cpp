/*
 * Links core to the folder dialogs in two ways. A stateless service object passes each
 * IFolderDialogs call on to the function or dialog that does the work, and two forms are
 * registered under their class names with a factory each. registerFolderForms sets up both.
 */
#include "admin/FolderForms.h"

#include "admin/TChangePassWordF.h"
#include "admin/TDirectAccessF.h"
#include "admin/TFRestoreFile.h"
#include "admin/TNewEXO.h"
#include "admin/TOpenExe.h"
#include "admin/TOpenWithSearch.h"
#include "admin/TSaveDataF.h"
#include "admin/TSimpleAccessF.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/TMF.h"
#include "core/services/FolderDialogs.h"
#include "core/services/Service.h"

namespace
{

class FolderDialogs final : public IFolderDialogs
{
public:
    // The leading "::" picks the global function of the same name; without it each of these
    // methods would call itself without end.
    void SelectServerFolder() override { ::SelectServerFolder(); }
    void SelectCompanyFolder() override { ::SelectCompanyFolder(); }
    void SearchCompanyFolders() override { ::SearchCompanyFolders(); }
    void ChooseFiscalYear() override { ::ChooseFiscalYear(); }
    void OpenNewCompanyWizard() override { ::OpenNewCompanyWizard(); }
    void ChangeUserPassword(int User, int Agent) override { ::ChangeUserPassword(User, Agent); }
    void RestoreCopy(const QString &FileName) override
    {
        // The dialog lives on the stack and exec blocks, so it is gone when RestoreCopy returns.
        TFRestoreFile dlg(MF);
        dlg.setWindowFlags(dlg.windowFlags() | Qt::Dialog);
        // An empty name leaves the dialog's file as its constructor set it.
        if (!FileName.isEmpty())
            dlg.setFileName(FileName);
        dlg.exec();
    }
};

} // namespace

void registerFolderForms()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TSaveDataF", "Assistant de sauvegrade", "FormClose"},
                                             {"TFRestoreFile", "Restaurer un dossier entreprise"}});
    Service<IFolderDialogs>::Register(std::make_shared<FolderDialogs>());
    FormRegistry &forms = FormRegistry::instance();
    // The factory makes a new form at each call, unlike RestoreCopy, which runs its own.
    forms.registerForm(QStringLiteral("TFRestoreFile"),
                       [](QWidget *parent) { return new TFRestoreFile(parent); });
    forms.registerForm(QStringLiteral("TSaveDataF"), [](QWidget *parent) { return new TSaveDataF(parent); });
}
