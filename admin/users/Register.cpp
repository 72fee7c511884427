#include "admin/users/Register.h"

#include "admin/import/TiForm.h"
#include "admin/repair/TCorrectFrm.h"
#include "admin/reports/TPrintForm.h"
#include "admin/users/TUsersF.h"
#include "core/contracts/FormRegistry.h"

void registerAdministrationForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm(QStringLiteral("TUsersF"), [](QWidget *p) -> QWidget * { return new TUsersF(p); });
    forms.registerForm(QStringLiteral("TPrintForm"),
                       [](QWidget *p) -> QWidget * { return new TPrintForm(p); });
    forms.registerForm(QStringLiteral("TCorrectFrm"),
                       [](QWidget *p) -> QWidget * { return new TCorrectFrm(p); });
    forms.registerForm(QStringLiteral("TiForm"), [](QWidget *p) -> QWidget * { return new TiForm(p); });
}
