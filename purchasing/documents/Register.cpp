#include "purchasing/documents/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"

void registerOrdersAndInvoices()
{
    FormRegistry::instance().registerForm(QStringLiteral("TBCFF"),
                                          [](QWidget *p) -> QWidget * { return new TBCFF(p); });
    FormRegistry::instance().registerForm(QStringLiteral("TFactureAchatF"),
                                          [](QWidget *p) -> QWidget * { return new TFactureAchatF(p); });
}
