#include "purchasing/documents/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"

void registerPurchaseDocumentsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TBE", "Bon d'entrée (BE)", "Fournir", true},
         {"TBCFF", "Bon de Commande fournisseur", "BCFournisseurC", true},
         {"TFactureAchatF", "Facture d'achat", "FacturesAchatClick", true}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBE>(QStringLiteral("TBE"));
    forms.registerForm<TFCumulLots>(QStringLiteral("TFCumulLots"));
    forms.registerForm<TBCFF>(QStringLiteral("TBCFF"));
    forms.registerForm<TFactureAchatF>(QStringLiteral("TFactureAchatF"));
}
