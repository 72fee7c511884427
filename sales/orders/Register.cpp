#include "sales/orders/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/orders/BCC.h"
#include "sales/orders/CreateBCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/DevisTPM.h"

void registerOrdersFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TFDevis", "Devis / Factures proforma", "FactureProformaClick"},
                                             {"TFDevisTPM", "Devis transport", "DevisTPMClick"},
                                             {"TBCCF", "Bon de Commande Client"},
                                             {"TCreateBCC", "Convertir le présent devis en commande"}});
    // What the main window re-reads as the windows open or come back.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TBCCF",
          {Lists({"CX", "TX", "Produits", "PFX", "Lots", "MP"}), OwnQuietly(WindowData::Produits),
           Lists({"TPrix", "Caisses", "CaissesBanques", "Couleurs", "Taille"})}},
         {"TFDevis",
          {Lists({"Produits", "TX", "PX", "PFX", "TPrix", "MP", "Couleurs", "Taille"}),
           Own(WindowData::PX)}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBCCF>(QStringLiteral("TBCCF"));
    forms.registerForm<TFDevis>(QStringLiteral("TFDevis"));
    forms.registerForm<TFDevisTPM>(QStringLiteral("TFDevisTPM"));
    // Transport quotes are quotes: the main window refreshes them alike.
    forms.declareFamily(QStringLiteral("TFDevisTPM"), QStringLiteral("TFDevis"));
    forms.registerForm<TCreateBCC>(QStringLiteral("TCreateBCC"));
}
