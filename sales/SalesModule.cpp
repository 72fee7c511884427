#include "sales/SalesModule.h"

#include "core/contracts/BusinessForm.h"
#include "core/contracts/FormRegistry.h"
#include "sales/documents/BLU.h"
#include "sales/documents/CreateFacture.h"
#include "sales/documents/Facture.h"
#include "sales/documents/SalesCommands.h"
#include "sales/documents/SharedDialogs.h"
#include "sales/fleet/Register.h"
#include "sales/orders/Register.h"
#include "sales/payments/PaymentsC.h"
#include "sales/returns/RL.h"
#include "sales/thirdparties/Register.h"
#include "sales/till/VAC.h"

void registerSalesModule()
{
    registerSalesCommands();
    registerSharedDocumentDialogs();
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm(QStringLiteral("TBLF"), [](QWidget *p) -> QWidget * { return new TBLF(p); });
    forms.registerForm(QStringLiteral("TFactureF"), [](QWidget *p) -> QWidget * { return new TFactureF(p); });
    forms.registerForm(QStringLiteral("TFacturePrestationF"),
                       [](QWidget *p) -> QWidget * { return new TFacturePrestationF(p); });
    forms.registerForm(QStringLiteral("TCreateFactureF"),
                       [](QWidget *p) -> QWidget * { return new TCreateFactureF(p); });
    forms.declareFamily(QStringLiteral("TFactureF"), QStringLiteral("TFF"));
    forms.declareFamily(QStringLiteral("TFacturePrestationF"), QStringLiteral("TFF"));
    registerPayments();
    registerFleet();
    registerOrdersAndQuotes();
    registerThirdParties();
    registerReturns();
    FormRegistry::instance().registerForm(QStringLiteral("TVAC"),
                                          [](QWidget *parent) -> QWidget * { return new TVAC(parent); });
}
