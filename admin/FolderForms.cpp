#include "admin/FolderForms.h"

#include "admin/TChangePassWordF.h"
#include "admin/TDirectAccessF.h"
#include "admin/TFRestoreFile.h"
#include "admin/TNewEXO.h"
#include "admin/TOpenExe.h"
#include "admin/TOpenWithSearch.h"
#include "admin/TSaveDataF.h"
#include "admin/TSimpleAccessF.h"
#include "core/FormRegistry.h"
#include "core/ServiceRegistry.h"

void registerFolderForms()
{
    const auto plain = [](void (*routine)()) {
        return [routine](const QVariantList &) {
            routine();
            return QVariant();
        };
    };
    ServiceRegistry::Register(QStringLiteral("SelectServerFolder"), plain(&SelectServerFolder));
    ServiceRegistry::Register(QStringLiteral("SelectCompanyFolder"), plain(&SelectCompanyFolder));
    ServiceRegistry::Register(QStringLiteral("SearchCompanyFolders"), plain(&SearchCompanyFolders));
    ServiceRegistry::Register(QStringLiteral("ChooseFiscalYear"), plain(&ChooseFiscalYear));
    ServiceRegistry::Register(QStringLiteral("OpenNewCompanyWizard"), plain(&OpenNewCompanyWizard));
    ServiceRegistry::Register(QStringLiteral("ChangeUserPassword"), [](const QVariantList &a) {
        const int user = a.size() > 0 ? a[0].toInt() : 0;
        const int agent = a.size() > 1 ? a[1].toInt() : user;
        ChangeUserPassword(user, agent);
        return QVariant();
    });
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm(QStringLiteral("TFRestoreFile"),
                       [](QWidget *parent) { return new TFRestoreFile(parent); });
    forms.registerForm(QStringLiteral("TSaveDataF"), [](QWidget *parent) { return new TSaveDataF(parent); });
}
