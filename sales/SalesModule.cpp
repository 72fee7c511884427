#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/till/VAC.h"

void registerSalesModule()
{
    FormRegistry::instance().registerForm(QStringLiteral("TVAC"), [](QWidget *parent) -> QWidget * {
        return new TVAC(parent);
    });
}
