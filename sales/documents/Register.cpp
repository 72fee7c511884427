#include "sales/documents/Register.h"

#include "core/contracts/CommandRegistry.h"
#include "core/contracts/FormRegistry.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/CreateFacture.h"
#include "sales/documents/Facture.h"
#include "sales/documents/SalesCommands.h"
#include "sales/documents/SharedDialogs.h"

void registerSalesDocumentsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TBLF", "Bon de livraison", "Livrer"},
                                             {"TFactureF", "Factures"},
                                             {"TFacturePrestationF", "Factures prestation"},
                                             {"TCreateFactureF", "Convertir le présent BL en facture"}});
    // What the main window re-reads as the windows open or come back; a note shown again leaves
    // its movements page for its first page.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TFF",
          {Lists({"CX", "TX", "Produits", "PFX", "Lots", "Marques"}), Own(WindowData::Produits),
           Lists({"Couleurs", "Taille", "TPrix", "Caisses", "CaissesBanques", "DataG.DELEGUES", "MP"})}},
         {"TBLF",
          {Lists({"CX", "TX", "Produits", "PFX", "Lots", "Delegates", "TPrix", "Marques"}),
           Own(WindowData::Produits), Lists({"Caisses", "CaissesBanques", "MP", "Couleurs", "Taille", "DI"})},
          {[](const IRefreshPass &Pass) {
               if (Pass.Window() && Pass.Window()->ShownPage() == QLatin1String("TBMvt"))
                   Pass.Window()->ShowFirstPage();
           },
           Call(&IBusinessForm::ChangeCustomer)}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBLF>(QStringLiteral("TBLF"));
    forms.registerForm<TFactureF>(QStringLiteral("TFactureF"));
    forms.registerForm<TFacturePrestationF>(QStringLiteral("TFacturePrestationF"));
    forms.registerForm<TCreateFactureF>(QStringLiteral("TCreateFactureF"));
    forms.declareFamily(QStringLiteral("TFactureF"), QStringLiteral("TFF"));
    forms.declareFamily(QStringLiteral("TFacturePrestationF"), QStringLiteral("TFF"));

    // The ribbon's commands that do more than open a window: invoicing from a delivery
    // note, converting a note or a quote, ordering from a quote, the packaging return.
    CommandRegistry::Register(QStringLiteral("FacturerProduits"),
                              [](QObject *Sender) { FacturerProduits(Sender, false); });
    CommandRegistry::Register(QStringLiteral("FacturerPrestation"),
                              [](QObject *Sender) { FacturerProduits(Sender, true); });
    CommandRegistry::Register(QStringLiteral("BLaFactureClick"), &BLaFactureClick);
    CommandRegistry::Register(QStringLiteral("BCClients"), &BCClients);
    CommandRegistry::Register(QStringLiteral("Convertirleprsentdevisencommande1Click"), &ConvertirDevis);
    CommandRegistry::Register(QStringLiteral("AdvGlowButton8Click"),
                              [](QObject *) { AdvGlowButton8Click(); });

    registerSharedDocumentDialogs();
}
