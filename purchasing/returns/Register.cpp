#include "purchasing/returns/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/returns/RF.h"

void registerSupplierReturnsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TRFF", "Facture d'avoir fournisseur"},
                                             {"TAvoirsFF", "Avoirs fournisseurs", "RFClick"},
                                             {"TretoursF", "Retours fournisseurs", "AdvGlowButton11Click"}});
    // Variants: the tab manager's rules of their base hold for them.
    FormRegistry::instance().declareFamily(QStringLiteral("TAvoirsFF"), QStringLiteral("TRFF"));
    FormRegistry::instance().declareFamily(QStringLiteral("TretoursF"), QStringLiteral("TRFF"));
    // What the main window re-reads as they open or come back; a window just made has just
    // prepared its lists.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh({{"TRFF",
                                              {Lists({"TX", "FX", "Produits"}),
                                               [](const IRefreshPass &Pass) {
                                                   if (!Pass.WindowMadeNow() && Pass.Window())
                                                       Pass.Window()->PrepareData();
                                               },
                                               Lists({"TX", "FX", "Produits"})}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TretoursF>(QStringLiteral("TretoursF"));
    forms.registerForm<TAvoirsFF>(QStringLiteral("TAvoirsFF"));
}
