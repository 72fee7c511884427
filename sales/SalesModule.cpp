#include "sales/SalesModule.h"

#include "core/BusinessForm.h"
#include "core/FormRegistry.h"
#include "core/ServiceRegistry.h"
#include "sales/till/VAC.h"

namespace
{
// The main window calls a window's steps by name ("TVAC.RefreshData"): each goes to the
// window's own interface.
void registerFormStep(const QString &Class, const QString &Method, void (IBusinessForm::*Step)())
{
    ServiceRegistry::Register(Class + QLatin1Char('.') + Method, [Step](const QVariantList &args) {
        if (IBusinessForm *form = args.isEmpty() ? nullptr : BusinessFormOf(ObjectFromArg(args.first())))
            (form->*Step)();
        return QVariant();
    });
}
} // namespace

void registerSalesModule()
{
    FormRegistry::instance().registerForm(QStringLiteral("TVAC"), [](QWidget *parent) -> QWidget * {
        return new TVAC(parent);
    });
    registerFormStep(QStringLiteral("TVAC"), QStringLiteral("RefreshData"), &IBusinessForm::RefreshData);
    registerFormStep(QStringLiteral("TVAC"), QStringLiteral("LoadProperties"), &IBusinessForm::LoadProperties);
}
