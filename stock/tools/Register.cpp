/*
 * Tells the form registry about the stock tools' windows: code lists, family trees, charges,
 * minimum stock grids and price entry. One call declares the captions with their commands, then
 * the family rule, then what is re-read on a refresh, and last a factory for each window. The
 * class name as a string links these parts, so it must be spelled alike in each of them. The
 * refresh lambdas work on the window and data that the pass hands them.
 */
#include "stock/tools/Register.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/DataSetAccess.h"
#include "stock/tools/Charges.h"
#include "stock/tools/CodeLists.h"
#include "stock/tools/FamillesProduits.h"
#include "stock/tools/SaisieMin.h"
#include "stock/tools/SaisiePrix.h"

void registerStockToolsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TFamillesProduitsF", "Familles de produits", "FamillesClick"},
         {"TFMarques", "Marques et modèles", "MesMarquesC"},
         {"TChargesF", "Charges et prestations", "AutresChargesClick"},
         {"TRessourcesF", "Ressources ...", "RessourcesClick"},
         {"TDestinationsF", "Affectations", "DestinationsClick"},
         {"TFDecoupage", "Découpage sectoriel ou administratif", "DecoupageTiersClick"},
         {"TFActivities", "Activités", "ActivitiesTiersClick"},
         {"TFamillesTiersF", "Familles de tiers", "FamillesTiersClick"},
         {"TFRegions", "Régions", "RegionsTiersClick"},
         {"TKitchenF", "Cuisines", "DoKitchen"},
         {"TFComptes", "Comptes comptables", "c1Click"},
         {"TPrefixesF", "Préfixes", "PrefixClick"},
         {"TFormesF", "Formes juridiques", "qoFJ", true},
         {"TSaisieMinF", "Grilles des stocks min.", "GrilleMin", true},
         {"TSaisiePrixF", "Saisie rapide des prix", "Saisierapidedesprix", true}});
    // Variants: the tab manager's rules of their base hold for them.
    FormRegistry::instance().declareFamily(QStringLiteral("TKitchenF"), QStringLiteral("TGCF"));
    // What the main window re-reads as the windows open or come back: the quick price entry
    // shows again the product it showed, an account being typed is left alone.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TDestinationsF", {Lists({"Structures"})}},
         {"TSaisiePrixF", {Lists({"TPrix"})}, {[](const IRefreshPass &Pass) {
              // The product is read before MAJ() is called, from the row current at that moment.
              // Without a price data set the variant stays empty and toInt() gives 0, so the
              // window gets MAJ(0).
              QVariant produit;
              if (TDataSet *prix = Pass.Own(WindowData::Prix))
                  produit = Pass.Data()->FieldValue(prix, QStringLiteral("PRODUIT"));
              if (Pass.Window())
                  Pass.Window()->MAJ(produit.toInt());
          }}},
         {"TFDecoupage", {Own(WindowData::DELEGUES), Call(&IBusinessForm::RefreshData)}},
         {"TFamillesProduitsF", {Call(&IBusinessForm::RefreshData)}},
         {"TChargesF", {Lists({"TIC"})}},
         {"TFComptes", {}, {[](const IRefreshPass &Pass) {
              // Only an insert in progress skips the reading. With a null data set StateOf() is
              // not called, and ReadOwn() still runs.
              TDataSet *comptes = Pass.Own(WindowData::Comptes);
              if (!comptes || Pass.Data()->StateOf(comptes) != DataSetAccess::stInsert)
                  Pass.ReadOwn(WindowData::Comptes);
          }}}});
    FormRegistry &forms = FormRegistry::instance();
    // These three lists share one class, TCodeListF, and differ by the Kind built from the name,
    // so the registerForm<T> used below cannot serve them.
    for (const char *plain : {"TFActivities", "TFamillesTiersF", "TFRegions"}) {
        const QString name = QString::fromLatin1(plain);
        // Capturing the bare pointer is enough: it points to a string literal, which lives as long
        // as the program.
        forms.registerForm(name, [plain](QWidget *parent) -> QWidget * {
            auto *w = new TCodeListF(TCodeListF::Kind(plain), parent);
            // Skipping one character drops the leading T: "TFRegions" gives the object name
            // "FRegions".
            w->setObjectName(QString::fromLatin1(plain + 1));
            return w;
        });
    }
    forms.registerForm<TKitchenF>(QStringLiteral("TKitchenF"));
    forms.registerForm<TFMarques>(QStringLiteral("TFMarques"));
    forms.registerForm<TDestinationsF>(QStringLiteral("TDestinationsF"));
    forms.registerForm<TFComptes>(QStringLiteral("TFComptes"));
    forms.registerForm<TRessourcesF>(QStringLiteral("TRessourcesF"));
    forms.registerForm<TPrefixesF>(QStringLiteral("TPrefixesF"));
    forms.registerForm<TSaisiePrixF>(QStringLiteral("TSaisiePrixF"));
    forms.registerForm<TSaisieMinF>(QStringLiteral("TSaisieMinF"));
    forms.registerForm<TFamillesProduitsF>(QStringLiteral("TFamillesProduitsF"));
    forms.registerForm<TFDecoupage>(QStringLiteral("TFDecoupage"));
    forms.registerForm<TChargesF>(QStringLiteral("TChargesF"));
    forms.registerForm<TFormesF>(QStringLiteral("TFormesF"));
}
