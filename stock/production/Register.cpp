#include "stock/production/Register.h"

#include "core/contracts/FormRegistry.h"
#include "stock/production/Fabrication.h"
#include "stock/production/SimulationProduction.h"

void registerProduction()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm(QStringLiteral("TFabF"),
                       [](QWidget *parent) -> QWidget * { return new TFabF(parent); });
    forms.registerForm(QStringLiteral("TSPF"), [](QWidget *parent) -> QWidget * { return new TSPF(parent); });
}
