#include "stock/tools/Register.h"

#include "core/contracts/FormRegistry.h"
#include "stock/tools/Charges.h"
#include "stock/tools/CodeLists.h"
#include "stock/tools/FamillesProduits.h"
#include "stock/tools/SaisieMin.h"
#include "stock/tools/SaisiePrix.h"

void registerStockToolsFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    for (const char *plain : {"TFActivities", "TFamillesTiersF", "TFRegions"}) {
        const QString name = QString::fromLatin1(plain);
        forms.registerForm(name, [plain](QWidget *parent) -> QWidget * {
            auto *w = new TCodeListF(TCodeListF::Kind(plain), parent);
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
