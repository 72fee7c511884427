/*
 * Makes the treasury windows known to the form registry: their captions and ribbon commands, what
 * is re-read around them, and the classes to build. The class name, written as text, links the
 * three declarations, so a window renamed in one must be renamed in all.
 */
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
    // What the main window re-reads as the windows open or come back; the cash desk shown is
    // found again.
    using namespace Rereads;
    // The payment list also has its own RefreshData called. The cash desks re-read no shared list:
    // they only keep their current row, in the dataset TCaissesF::WindowDataSet returns for the
    // Caisses role.
    FormRegistry::instance().declareRefresh(
        {{"TRGF", {Lists({"TX", "FM", "Caisses", "CaissesBanques"})}, {Call(&IBusinessForm::RefreshData)}},
         {"TFoundsTransferAll", {Lists({"Caisses", "CaissesBanques"})}},
         {"TMoneyLent", {Lists({"Caisses", "CaissesBanques", "TX", "ATX"})}},
         {"TFExpense",
          {Lists({"Destination", "Destinations", "Caisses", "CaissesBanques", "TX", "Charges", "ATX"})}},
         {"TCaissesF", {}, {KeepCurrent(WindowData::Caisses)}}});
    FormRegistry &forms = FormRegistry::instance();
    // This window and TRGFDOCUMENT can be created by name but have no caption or ribbon command
    // declared above.
    forms.registerForm<TMvtFournisseur>(QStringLiteral("TMvtFournisseur"));
    forms.registerForm<TRGF>(QStringLiteral("TRGF"));
    forms.registerForm<TRGFDOCUMENT>(QStringLiteral("TRGFDOCUMENT"));
    forms.registerForm<TFExpense>(QStringLiteral("TFExpense"));
    forms.registerForm<TFoundsTransferAll>(QStringLiteral("TFoundsTransferAll"));
    forms.registerForm<TMoneyLent>(QStringLiteral("TMoneyLent"));
    forms.registerForm<TCaissesF>(QStringLiteral("TCaissesF"));
}
