/*
 * Maps a form class name to its French caption through one fixed table, built on the first call
 * and only read after that. It needs no window, factory or registration, so a caption can be had
 * before any library has registered its forms. The table is separate from the captions given to
 * FormRegistry::declareWindows: an entry here does not change what FormRegistry::caption or its
 * refusal message returns.
 */
#include "core/contracts/WindowCaptions.h"

#include <QHash>

QString WindowCaption(const QString &formClass)
{
    // The lambda is called on the spot and its result initialises the static, so the inserts run
    // once for the whole program. Being const, the table cannot gain entries later: a new window
    // is added by a line below.
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> m;
        // Class names are plain ASCII, but captions hold accents and must be decoded as UTF-8: the
        // é of "Unités" takes two bytes and would become two wrong characters if read as Latin-1.
        // A class added twice keeps the later caption.
        const auto add = [&m](const char *cls, const char *caption) {
            m.insert(QString::fromLatin1(cls), QString::fromUtf8(caption));
        };
        // The windows of the ribbon and the menus, with the captions their forms carry;
        // variants without a caption of their own are named after their command.
        add("TProductsF", "Produits");
        add("TFamillesProduitsF", "Familles de produits");
        add("TFDepots", "Dépôts");
        add("TFMarques", "Marques et modèles");
        add("TChargesF", "Charges et prestations");
        add("TRessourcesF", "Ressources ...");
        add("TDestinationsF", "Affectations");
        add("TProspectsF", "Prospects");
        add("TFournisseursF", "Fournisseurs");
        add("TClientsF", "Clients");
        add("TUnitsF", "Unités");
        add("TMotherHouseF", "Maisons mères");
        add("TDouanes", "Douanes");
        add("TStructuresF", "Structures");
        // This caption ends with a space and is returned as written, so a caller that compares it
        // or sets it inside a sentence has to trim it.
        add("TDelCom", "Délégués commerciaux ");
        add("TFDecoupage", "Découpage sectoriel ou administratif");
        add("TFActivities", "Activités");
        add("TFamillesTiersF", "Familles de tiers");
        add("TFRegions", "Régions");
        add("TGroupesF", "Groupes ...");
        add("TKitchenF", "Cuisines");
        // The ampersand is stored single. Qt buttons and menus read one as a shortcut mark, so
        // text shown there needs it doubled.
        add("TCaissesF", "Caisses & banques");
        add("TMoneyLent", "Suivi des prêts");
        add("TFoundsTransferAll", "Transferts de fonds");
        add("TFExpense", "Dépenses");
        add("TBED", "Bon de débours");
        add("TRGC", "Liste des règlements client");
        add("TRGF", "Liste des règlements fournisseur");
        add("TBE", "Bon d'entrée (BE)");
        add("TBCFF", "Bon de Commande fournisseur");
        add("TBEI", "Dossiers d'importation");
        add("TRFF", "Facture d'avoir fournisseur");
        add("TAvoirsFF", "Avoirs fournisseurs");
        // Keys are matched with their exact case: this one has a small r, and "TRetoursF" would
        // find nothing.
        add("TretoursF", "Retours fournisseurs");
        add("TFactureAchatF", "Facture d'achat");
        add("TDotation", "Transferts inetrnes");
        add("TSortieEmballage", "Emballages - Bon de sortie");
        add("TRetourEmballage", "Emballages - Bon d'entrée");
        add("TTransfertEmballage", "Emballages - Transferts inter-dépôts");
        add("TBLF", "Bon de livraison");
        add("TFDevis", "Devis / Factures proforma");
        add("TFDevisTPM", "Devis transport");
        add("TAvoirsF", "Avoirs clients");
        add("TRLF", "Retours clients");
        add("TFactureF", "Factures");
        add("TFacturePrestationF", "Factures prestation");
        add("TBCCF", "Bon de Commande Client");
        add("TFabF", "Fabrication et/ou transformation");
        add("TSPF", "Simulation de production");
        add("TPV_F", "PV de sortie");
        add("TEcartsStocks", "Saisie des inventaires");
        add("TBonDeSortie", "Bon de sortie");
        add("TFReintegration", "Bon de réintégration");
        add("TCasseF", "Autres types de sortie");
        add("TCRF", "Cessions reçues");
        add("TBonDeCessionF", "Bon de cession faite");
        add("TFChauffeurs", "Chauffeurs ...");
        add("TFlotteF", "Flotte");
        add("TMissions", "Missions");
        add("TPTF", "Marchandises");
        add("TFParcours", "Itinéraires");
        add("TTPMF", "Facture TPM");
        add("TTCF", "Types de chargement");
        add("TTarifsF", "Catégories de prix");
        add("TFComptes", "Comptes comptables");
        add("TPrefixesF", "Préfixes");
        add("TEntrepriseF", "Identification de l'entreprise");
        add("TUsersF", "Utilisateurs (Opérateurs de saisie)");
        add("TPartnersF", "Partenaires (Associés et employés)");
        add("TPrintForm", "Impressions - Etats personalisés");
        // The home screen's windows and dialogs.
        add("TVAC", "Salle");
        add("TFEtiquettes", "Edition des étiquettes");
        add("TMP_F", "Modes de paiement");
        add("TTaxesF", "Autres taxes");
        add("TFormesF", "Formes juridiques");
        add("TSaisieMinF", "Grilles des stocks min.");
        add("TSaisiePrixF", "Saisie rapide des prix");
        add("TiForm", "Importation des données");
        add("TOptionsF", "Options générales ...");
        add("TSaveDataF", "Assistant de sauvegrade");
        add("TFRestoreFile", "Restaurer un dossier entreprise");
        add("TCorrectFrm", "Mise à jour du dossier en cours");
        add("TCreateFactureF", "Convertir le présent BL en facture");
        add("TCreateBCC", "Convertir le présent devis en commande");
        return m;
    }();
    // An unlisted class gives an empty string, with no fallback to the class name, so the caller
    // must allow for a window without a caption.
    return captions.value(formClass);
}
