#include "sales/returns/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/returns/TRC.h"

void registerSalesReturnsFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TAvoirsF", "Avoirs clients", "AvoirProduitsClick"}, {"TRLF", "Retours clients", "RLClick"}});
    // Variants: the tab manager's rules of their base hold for them.
    FormRegistry::instance().declareFamily(QStringLiteral("TRLF"), QStringLiteral("TRC"));
    FormRegistry::instance().declareFamily(QStringLiteral("TAvoirsF"), QStringLiteral("TRC"));
    // What the main window re-reads as they open or come back: the base first.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh({{"TRC", {Lists({"CX", "TX", "Produits", "Structures"})}},
                                             {"TRLF", {Lists({"CX", "TX", "Produits", "PFX", "Lots"})}},
                                             {"TAvoirsF", {Lists({"CX", "TX", "Produits", "PFX", "Lots"})}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TRLF>(QStringLiteral("TRLF"));
    forms.registerForm<TAvoirsF>(QStringLiteral("TAvoirsF"));
}
