#include "purchasing/documents/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"

void registerPurchaseDocumentsFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBE>(QStringLiteral("TBE"));
    forms.registerForm<TFCumulLots>(QStringLiteral("TFCumulLots"));
    forms.registerForm<TBCFF>(QStringLiteral("TBCFF"));
    forms.registerForm<TFactureAchatF>(QStringLiteral("TFactureAchatF"));
}
