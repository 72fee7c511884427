#include "stock/StockModule.h"

#include "core/FormRegistry.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "stock/production/FormulaSelect.h"
#include "stock/products/Lots.h"

namespace
{

class LotDialogService : public ILotDialog
{
public:
    std::optional<int> OpenLots(int Produit, int LotKind, QWidget *Parent) override
    {
        TFLots dlg(Parent);
        dlg.OpenLots(Produit, LotKind);
        if (dlg.exec() != 1)
            return std::nullopt;
        return dlg.Tag;
    }
};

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

void registerStockModule()
{
    Service<ILotDialog>::Register(std::make_shared<LotDialogService>());
    Service<IFormulaChoice>::Register(std::make_shared<FormulaChoiceService>());
}
