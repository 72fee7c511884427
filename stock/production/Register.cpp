#include "stock/production/Register.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/services/FormulaChoice.h"
#include "core/services/Service.h"
#include "stock/production/Fabrication.h"
#include "stock/production/FormulaSelect.h"
#include "stock/production/Nomenclatures.h"
#include "stock/production/SimulationProduction.h"

namespace
{

class FormulaChoiceService : public IFormulaChoice
{
public:
    int OpenFormula(int Produit, QWidget *Parent) override
    {
        return ::ChooseFormula(Parent, Produit).value_or(0);
    }
    std::optional<int> ChooseFormula(int Produit, QWidget *Parent) override
    {
        return ::ChooseFormula(Parent, Produit);
    }
};

} // namespace

void registerProductionFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TFabF", "Fabrication et/ou transformation", "Fabrication"},
                                             {"TSPF", "Simulation de production", "PrevisionsBtnClick"}});
    // What the main window re-reads as production opens or comes back. A window just made has
    // just read its recipes, from the table the option names; shown again, it reads them from
    // the table the option names now.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TFabF",
          {[](const IRefreshPass &Pass) {
               TDataSet *f = Pass.Own(WindowData::Formules);
               if (!f || Pass.WindowMadeNow())
                   return;
               DataSetAccess *ds = Pass.Data();
               ds->Close(f);
               TDataSet *company = Pass.Shared("Entreprise");
               const QVariant nf =
                   company ? ds->FieldValue(company, QStringLiteral("NULL_FORMULAS")) : QVariant();
               ds->SetTableName(f, nf.toInt() != 0 ? QStringLiteral("FORMULAS") : QStringLiteral("FORMULES"));
           },
           Own(WindowData::Formules), Own(WindowData::Produits), Lists({"DataG.DELEGUES"})}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TFabF>(QStringLiteral("TFabF"));
    forms.registerForm<TSPF>(QStringLiteral("TSPF"));
    // The recipe editor the product card lays into its pages.
    forms.registerForm<TFNomenclatures>(QStringLiteral("TFNomenclatures"));
    // The recipe choice of a till line.
    Service<IFormulaChoice>::Register(std::make_shared<FormulaChoiceService>());
}
