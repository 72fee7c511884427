/*
 * Tells the form registry about the third-party windows: their captions and ribbon commands, their
 * families, what is read again for them, and how each is created. The tables are linked by class
 * names held as text, so a name must be spelled alike in each of them. Most windows are one class,
 * TTiersF, created with a different kind number and registered in a loop over TiersKinds(); the
 * other five have classes of their own.
 */
#include "sales/thirdparties/Register.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/DataSetAccess.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/Groupes.h"
#include "sales/thirdparties/Partners.h"
#include "sales/thirdparties/Presences.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/TiersKinds.h"

void registerThirdPartiesFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TFDepots", "Dépôts", "DepotsClick"},
         {"TProspectsF", "Prospects", "MesProspects"},
         {"TFournisseursF", "Fournisseurs", "MySuppliers"},
         {"TClientsF", "Clients", "MesClients"},
         {"TUnitsF", "Unités", "MyUnits"},
         {"TMotherHouseF", "Maisons mères", "MaisonsMeres"},
         {"TDouanes", "Douanes", "DouanesFichiersClick"},
         {"TStructuresF", "Structures", "BtnStructureClick"},
         {"TDelCom", "Délégués commerciaux ", "DeleguesClick"},
         {"TGroupesF", "Groupes ...", "GClientsClick"},
         {"TPartnersF", "Partenaires (Associés et employés)", "AssociesClick"},
         {"TFPresences", "Saisie des présences", "Presences", true}});
    // Variants: the tab manager's rules of their base hold for them.
    FormRegistry::instance().declareFamily(QStringLiteral("TFDepots"), QStringLiteral("TDelCom"));
    // What the main window re-reads as the windows open or come back; the record shown is found
    // again. The clients list their groups by name.
    using namespace Rereads;
    // Each entry is a class name followed by one or two lists of steps. The empty braces of
    // TPartnersF hold the first place, so that its steps fall in the second list.
    FormRegistry::instance().declareRefresh(
        {{"TDelCom",
          {Lists({"Regions"})},
          {Lists({"Regions"}),
           [](const IRefreshPass &Pass) {
               // Without a window the page name stays empty and no branch matches. The names
               // compared are those ShownPage gives, and at most one set of data is read again,
               // that of the page in view.
               const QString shown = Pass.Window() ? Pass.Window()->ShownPage() : QString();
               if (shown == QLatin1String("StockDelegue"))
                   Pass.Reread(WindowData::DelegueStock);
               else if (shown == QLatin1String("tbChargement"))
                   Pass.Reread(WindowData::ChargementMin);
               else if (shown == QLatin1String("TEmballages"))
                   Pass.Reread(WindowData::EmbTiers);
           }}},
         {"TTiersF",
          {Lists({"TPrix", "Emballages"}), Own(WindowData::FT), Own(WindowData::Decoupage),
           Own(WindowData::Regions),
           Lists({"FJ", "Delegates", "Secteurs", "Caisses", "CaissesBanques", "Couleurs", "Taille",
                  "Produits"})},
          {Call(&IBusinessForm::RefreshData), KeepCurrent(WindowData::Tiers)}},
         {"TClientsF",
          {Lists({"Groupes"}),
           [](const IRefreshPass &Pass) {
               // Shared may give null, in which case no order is set. Sorting on RSOUNOM is what
               // puts the groups in order of name.
               if (TDataSet *g = Pass.Shared("Groupes"))
                   Pass.Data()->SetIndexName(g, QStringLiteral("RSOUNOM"));
           }}},
         {"TPartnersF", {}, {Lists({"Regions"}), KeepCurrent(WindowData::Tiers)}}});
    FormRegistry &forms = FormRegistry::instance();
    // The seven third-party windows: one row of TiersKinds() each.
    for (const TTiersKind &k : TiersKinds()) {
        // The number is copied so that the factory, called long after the loop, holds its own int
        // and not a reference to the loop's row.
        const int kind = k.Kind;
        forms.registerForm(QString::fromLatin1(k.ClassName),
                           [kind](QWidget *p) -> QWidget * { return new TTiersF(kind, p); });
        forms.declareFamily(QString::fromLatin1(k.ClassName), QStringLiteral("TTiersF"));
    }
    // These classes take just a parent, so the template form of registerForm can build them
    // without a factory of their own.
    forms.registerForm<TGroupesF>(QStringLiteral("TGroupesF"));
    forms.registerForm<TDelCom>(QStringLiteral("TDelCom"));
    forms.registerForm<TFDepots>(QStringLiteral("TFDepots"));
    forms.registerForm<TFPresences>(QStringLiteral("TFPresences"));
    forms.registerForm<TPartnersF>(QStringLiteral("TPartnersF"));
}
