#include "stock/StockModule.h"

#include "core/FormRegistry.h"
#include "core/services/ProductFilter.h"
#include "core/services/Service.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Filtres.h"
#include "stock/products/Products.h"

namespace
{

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
    registerProducts();
}
