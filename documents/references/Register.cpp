/*
 * Makes four reference-list windows known to the form registry in two steps: first their captions
 * and opening commands, then the class behind each name.
 */
#include "documents/references/Register.h"

#include "core/contracts/FormRegistry.h"
#include "documents/references/TCasseF.h"
#include "documents/references/TMP_F.h"
#include "documents/references/TTarifsF.h"
#include "documents/references/TTaxesF.h"

void registerReferenceListsFeature()
{
    // The captions of the windows and the commands that open them (the ribbon's, the home
    // screen's buttons).
    FormRegistry &forms = FormRegistry::instance();
    // TTarifsF takes two rows because two commands open it, both under the same caption. Each
    // class name here is spelled again in the registrations below, so renaming a window means
    // changing both places.
    forms.declareWindows({{"TCasseF", "Autres types de sortie", "BtnEvacurationsClick"},
                          {"TTarifsF", "Catégories de prix", "PriceCategoriesClick", true},
                          {"TTarifsF", "Catégories de prix", "qoPrices", true},
                          {"TMP_F", "Modes de paiement", "qoMP", true},
                          {"TTaxesF", "Autres taxes", "qoTaxes", true}});
    forms.registerForm<TCasseF>(QStringLiteral("TCasseF"));
    forms.registerForm<TTarifsF>(QStringLiteral("TTarifsF"));
    forms.registerForm<TTaxesF>(QStringLiteral("TTaxesF"));
    forms.registerForm<TMP_F>(QStringLiteral("TMP_F"));
}
