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
    FormRegistry &forms = FormRegistry::instance();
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
