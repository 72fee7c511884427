/*
 * Makes the seven windows of the fleet feature known to the form registry: first their captions
 * and opening commands, then what is refreshed for the missions, and last the classes to create.
 * The class name given as a string ties these together, so renaming a window means changing it in
 * each place.
 */
#include "sales/fleet/Register.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/DataSetAccess.h"
#include "sales/fleet/Chauffeurs.h"
#include "sales/fleet/FactureTPM.h"
#include "sales/fleet/Flotte.h"
#include "sales/fleet/Missions.h"
#include "sales/fleet/PT.h"
#include "sales/fleet/Parcours.h"
#include "sales/fleet/TC.h"

void registerFleetFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TFChauffeurs", "Chauffeurs ...", "ChauffeursClick"},
                                             {"TFlotteF", "Flotte", "MaFlotte"},
                                             {"TMissions", "Missions", "MissionsClick"},
                                             {"TPTF", "Marchandises", "PTClick"},
                                             {"TFParcours", "Itinéraires", "ParcoursClick"},
                                             {"TTPMF", "Facture TPM", "FC_TPMClick"},
                                             {"TTCF", "Types de chargement", "AdvGlowButton4Click"}});
    // What the main window re-reads as the missions open or come back: the customer and the
    // supplier shown are read again once the missions are.
    using namespace Rereads;
    // The lists named here are those the missions' pickers and balances may depend on. The
    // function after them works on whatever window the pass hands it and keeps no state of its
    // own.
    FormRegistry::instance().declareRefresh({{"TMissions",
                                              {Lists({"TX", "FX", "Produits", "CX", "PFX", "Lots",
                                                      "Chauffeurs", "PT", "TC", "Itineraires", "Flotte"}),
                                               [](const IRefreshPass &Pass) {
                                                   TDataSet *missions = Pass.Own(WindowData::Missions);
                                                   // With no missions data set, or one not opened yet,
                                                   // there is no current record whose customer or
                                                   // supplier could be read.
                                                   if (!missions || Pass.Data()->StateOf(missions) ==
                                                                        DataSetAccess::stInactive)
                                                       return;
                                                   // The balances are plain label text and not
                                                   // data-bound, so they have to be worked out again
                                                   // explicitly.
                                                   Pass.Window()->eClientChange();
                                                   Pass.Window()->eFournisseurChange();
                                               }}}});
    FormRegistry &forms = FormRegistry::instance();
    // Each string must match the name used in declareWindows above.
    forms.registerForm<TFChauffeurs>(QStringLiteral("TFChauffeurs"));
    forms.registerForm<TFlotteF>(QStringLiteral("TFlotteF"));
    forms.registerForm<TPTF>(QStringLiteral("TPTF"));
    forms.registerForm<TTCF>(QStringLiteral("TTCF"));
    forms.registerForm<TFParcours>(QStringLiteral("TFParcours"));
    forms.registerForm<TMissions>(QStringLiteral("TMissions"));
    forms.registerForm<TTPMF>(QStringLiteral("TTPMF"));
}
