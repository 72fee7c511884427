/*
 * Fills the application's FormRegistry singleton with the stock document windows: their captions
 * and commands, their families, what is read again for them, and the class built for each. The
 * four kinds of declaration share nothing but the window's name as a string, so one window has to
 * be spelled alike in each of them. registerStockDocumentsFeature makes all these calls in one run
 * and keeps no state of its own.
 */
#include "stock/documents/Register.h"

#include "core/contracts/FormRegistry.h"
#include "stock/documents/CRForm.h"
#include "stock/documents/DotationForm.h"
#include "stock/documents/InventaireForm.h"
#include "stock/documents/PackagingForm.h"
#include "stock/documents/ReintegrationForm.h"
#include "stock/documents/StockDocumentForm.h"

void registerStockDocumentsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TDotation", "Transferts inetrnes", "BondedotationClick"},
         {"TSortieEmballage", "Emballages - Bon de sortie", "BEmballageFrClick"},
         {"TRetourEmballage", "Emballages - Bon d'entrée"},
         {"TTransfertEmballage", "Emballages - Transferts inter-dépôts", "AdvGlowButton20Click"},
         {"TPV_F", "PV de sortie", "Casse_ManqueClick"},
         {"TEcartsStocks", "Saisie des inventaires", "InventairesClick"},
         {"TBonDeSortie", "Bon de sortie", "btnBSMClick", true},
         {"TFReintegration", "Bon de réintégration", "BtnReintegrationClick"},
         {"TCRF", "Cessions reçues", "CRecues"},
         {"TBonDeCessionF", "Bon de cession faite", "CederLesProduits"}});
    // Variants: the tab manager's rules of their base hold for them.
    FormRegistry::instance().declareFamily(QStringLiteral("TRetourEmballage"),
                                           QStringLiteral("TBEmballageF"));
    FormRegistry::instance().declareFamily(QStringLiteral("TSortieEmballage"),
                                           QStringLiteral("TBEmballageF"));
    // What the main window re-reads as the windows open or come back. The packaging notes, the
    // transfer included, derive from TBEmballageF: its rule is theirs.
    using namespace Rereads;
    // An entry pairs a window name with its steps: shared lists by name, the window's own data
    // through Own, or a method of IBusinessForm through Call. TBEmballageF appears here as a base
    // only; no form is registered under that name below. TEcartsStocks has no entry.
    FormRegistry::instance().declareRefresh(
        {{"TDotation",
          {Lists({"Produits"}), Own(WindowData::Produits), Lists({"Depots"}),
           Call(&IBusinessForm::RefreshData)}},
         {"TBonDeSortie",
          {Lists({"Structures", "Depots", "Destination", "Destinations"}), Own(WindowData::Produits)}},
         {"TFReintegration", {Lists({"Structures", "Depots"}), Own(WindowData::Produits)}},
         {"TBEmballageF",
          {Lists({"Emballages", "Depots"}), Own(WindowData::Tiers), Lists({"TX"}),
           Call(&IBusinessForm::RefreshData)}},
         {"TPV_F", {Lists({"TCasse"})}},
         {"TCRF", {Own(WindowData::Produits), Lists({"Units", "Couleurs", "Taille", "Produits"})}},
         {"TBonDeCessionF",
          {Lists({"Couleurs", "Taille", "Produits", "Units"}), Own(WindowData::Produits)}}});
    FormRegistry &forms = FormRegistry::instance();
    // The template argument picks the class and the string is the key it is found by. The compiler
    // does not compare the two, so a misspelt key still builds. The ten names are the ten given to
    // declareWindows above.
    forms.registerForm<TBonDeSortie>(QStringLiteral("TBonDeSortie"));
    forms.registerForm<TPV_F>(QStringLiteral("TPV_F"));
    forms.registerForm<TBonDeCessionF>(QStringLiteral("TBonDeCessionF"));
    forms.registerForm<TCRF>(QStringLiteral("TCRF"));
    forms.registerForm<TFReintegration>(QStringLiteral("TFReintegration"));
    forms.registerForm<TDotation>(QStringLiteral("TDotation"));
    forms.registerForm<TEcartsStocks>(QStringLiteral("TEcartsStocks"));
    forms.registerForm<TRetourEmballage>(QStringLiteral("TRetourEmballage"));
    forms.registerForm<TSortieEmballage>(QStringLiteral("TSortieEmballage"));
    forms.registerForm<TTransfertEmballage>(QStringLiteral("TTransfertEmballage"));
}
