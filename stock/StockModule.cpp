#include "stock/StockModule.h"

#include "core/contracts/FormRegistry.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"
#include "core/services/ProductCard.h"
#include "core/services/ProductFilter.h"
#include "core/services/ProductPanels.h"
#include "core/services/Service.h"
#include "stock/documents/Register.h"
#include "stock/production/FormulaSelect.h"
#include "stock/production/Nomenclatures.h"
#include "stock/production/Register.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Filtres.h"
#include "stock/products/Lots.h"
#include "stock/products/Products.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"
#include "stock/tools/CodeLists.h"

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

class InitialStockService : public IInitialStock
{
public:
    void EditInitialStock(TDataSet *StockInitial, TDataSet *Produits, QWidget *Parent) override
    {
        TInitialStore dlg(Parent);
        dlg.DataSet = StockInitial;
        dlg.Produits = Produits;
        dlg.exec();
    }
};

class ProductFilter : public IProductFilter
{
public:
    std::optional<QString> AskFilter(QWidget *Parent) override
    {
        TFFiltres f(Parent);
        if (f.exec() != 1)
            return std::nullopt;
        return f.Filtre;
    }
};

// The product file: the card (and the sales editors' one-product variant), the product
// filter and the labels.
void registerProducts()
{
    FormRegistry &reg = FormRegistry::instance();
    reg.registerForm(QStringLiteral("TProductsF"),
                     [](QWidget *parent) -> QWidget * { return new TProductsF(parent); });
    reg.registerForm(QStringLiteral("TMonProduit"),
                     [](QWidget *parent) -> QWidget * { return new TMonProduit(parent); });
    reg.registerForm(QStringLiteral("TFEtiquettes"),
                     [](QWidget *parent) -> QWidget * { return new TFEtiquettes(parent); });
    Service<IProductFilter>::Register(std::make_shared<ProductFilter>());
}

} // namespace

void registerStockModule()
{
    registerStockDocuments();
    registerProducts();
    registerProduction();
    registerCodeLists();
    // What a till line may open: the lot dialog, the recipe choice, the quick creation.
    Service<ILotDialog>::Register(std::make_shared<LotDialogService>());
    Service<IFormulaChoice>::Register(std::make_shared<FormulaChoiceService>());
    Service<IQuickProduct>::Register(std::make_shared<QuickProductService>());
    Service<IInitialStock>::Register(std::make_shared<InitialStockService>());
    // The lot manager and the recipe editor the product card lays into its pages.
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm(QStringLiteral("TFLots"),
                       [](QWidget *parent) -> QWidget * { return new TFLots(parent); });
    forms.registerForm(QStringLiteral("TFNomenclatures"),
                       [](QWidget *parent) -> QWidget * { return new TFNomenclatures(parent); });
    // The quick creation embeds the product record by its class name.
    FormRegistry::instance().registerObject(
        QStringLiteral("TDataProduitsF"),
        [](QObject *Owner) -> QObject * { return new TDataProduitsF(Owner); });
}
