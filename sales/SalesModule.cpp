#include "sales/SalesModule.h"

#include "core/FormRegistry.h"
#include "sales/documents/BLU.h"
#include "sales/documents/SalesCommands.h"

void registerSalesModule()
{
    registerSalesCommands();
    FormRegistry::instance().registerForm(QStringLiteral("TBLF"), [](QWidget *p) -> QWidget * { return new TBLF(p); });
}
