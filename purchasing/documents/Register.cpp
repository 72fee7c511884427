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
    // What the main window re-reads as the windows open or come back, the supplier shown read
    // again. A purchase invoice is a receipt (TFactureAchatF derives from TBE): the receipt's
    // rule is its own.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TBE",
          {Lists({"TX", "FX", "FC", "Produits", "DataG.DELEGUES", "MP", "Couleurs", "Taille"}),
           Own(WindowData::Produits), Lists({"Charges", "ChargesBE"})},
          {Call(&IBusinessForm::TiersCodeChange)}},
         {"TBCFF",
          {Lists({"TX", "FM", "Produits", "Familles"}), Own(WindowData::Produits), Lists({"Couleurs"})}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBE>(QStringLiteral("TBE"));
    forms.registerForm<TFCumulLots>(QStringLiteral("TFCumulLots"));
    forms.registerForm<TBCFF>(QStringLiteral("TBCFF"));
    forms.registerForm<TFactureAchatF>(QStringLiteral("TFactureAchatF"));
}
