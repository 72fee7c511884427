#include "stock/StockModule.h"

#include "core/FormRegistry.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "stock/production/FormulaSelect.h"
#include "stock/products/Lots.h"
#include "stock/products/QProducts.h"
#if __has_include("stock/products/DataProduits.h")
#include "stock/products/DataProduits.h"
#define VORNA_PRODUCT_RECORD 1
#endif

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

class QuickProductService : public IQuickProduct
{
public:
    std::optional<int> CreateProduct(const QString &PXCB, QWidget *Parent) override
    {
        TQProductsF::CheckAllowed();
        TQProductsF dlg(Parent);
        dlg.SetBarcode(PXCB);
        if (dlg.exec() != 1 || dlg.CreatedProduct() == 0)
            return std::nullopt;
        return dlg.CreatedProduct();
    }
};

} // namespace

void registerStockModule()
{
    Service<ILotDialog>::Register(std::make_shared<LotDialogService>());
    Service<IFormulaChoice>::Register(std::make_shared<FormulaChoiceService>());
    Service<IQuickProduct>::Register(std::make_shared<QuickProductService>());
#ifdef VORNA_PRODUCT_RECORD
    // The quick creation embeds the product record by its class name.
    FormRegistry::instance().registerObject(QStringLiteral("TDataProduitsF"),
                                            [](QObject *Owner) -> QObject * { return new TDataProduitsF(Owner); });
#endif
}
