#include "sales/orders/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/orders/BCC.h"
#include "sales/orders/CreateBCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/DevisTPM.h"

void registerOrdersAndQuotes()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm(QStringLiteral("TBCCF"), [](QWidget *p) -> QWidget * { return new TBCCF(p); });
    forms.registerForm(QStringLiteral("TFDevis"), [](QWidget *p) -> QWidget * { return new TFDevis(p); });
    forms.registerForm(QStringLiteral("TFDevisTPM"),
                       [](QWidget *p) -> QWidget * { return new TFDevisTPM(p); });
    // Transport quotes are quotes: the main window refreshes them alike.
    forms.declareFamily(QStringLiteral("TFDevisTPM"), QStringLiteral("TFDevis"));
    forms.registerForm(QStringLiteral("TCreateBCC"),
                       [](QWidget *p) -> QWidget * { return new TCreateBCC(p); });
}
