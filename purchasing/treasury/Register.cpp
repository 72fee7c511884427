#include "purchasing/treasury/Register.h"

#include "core/contracts/FormRegistry.h"
#include "purchasing/treasury/PaymentsF.h"
#include "purchasing/treasury/Treasury.h"

void registerTreasuryFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TCaissesF", "Caisses & banques", "CaissesClick"},
         {"TMoneyLent", "Suivi des prêts", "ChargesClick"},
         {"TFoundsTransferAll", "Transferts de fonds", "FoundsTransferClick"},
         {"TFExpense", "Dépenses", "ExpensesClick"},
         {"TRGF", "Liste des règlements fournisseur", "rgFrClick"}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TMvtFournisseur>(QStringLiteral("TMvtFournisseur"));
    forms.registerForm<TRGF>(QStringLiteral("TRGF"));
    forms.registerForm<TRGFDOCUMENT>(QStringLiteral("TRGFDOCUMENT"));
    forms.registerForm<TFExpense>(QStringLiteral("TFExpense"));
    forms.registerForm<TFoundsTransferAll>(QStringLiteral("TFoundsTransferAll"));
    forms.registerForm<TMoneyLent>(QStringLiteral("TMoneyLent"));
    forms.registerForm<TCaissesF>(QStringLiteral("TCaissesF"));
}
