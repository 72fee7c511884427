#include "stock/StockModule.h"

#include "core/FormRegistry.h"
#include "core/ServiceRegistry.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Filtres.h"
#include "stock/products/Products.h"

namespace
{

template <typename Form> void formMethod(const QString &name, void (Form::*method)())
{
    ServiceRegistry::Register(name, [method](const QVariantList &args) -> QVariant {
        if (auto *f = qobject_cast<Form *>(args.isEmpty() ? nullptr : WidgetFromArg(args.first())))
            (f->*method)();
        return QVariant();
    });
}

// The product file: the card (and the sales editors' one-product variant), the product
// filter and the labels.
void registerProducts()
{
    FormRegistry &reg = FormRegistry::instance();
    reg.registerForm(QStringLiteral("TProductsF"), [](QWidget *parent) { return new TProductsF(parent); });
    reg.registerForm(QStringLiteral("TMonProduit"), [](QWidget *parent) { return new TMonProduit(parent); });
    reg.registerForm(QStringLiteral("TFEtiquettes"), [](QWidget *parent) { return new TFEtiquettes(parent); });
    formMethod<TProductsF>(QStringLiteral("TProductsF.RefreshPrices"), &TProductsF::RefreshPrices);
    formMethod<TProductsF>(QStringLiteral("TProductsF.RefreshStock"), &TProductsF::RefreshStock);
    formMethod<TProductsF>(QStringLiteral("TProductsF.CreateNatures"), &TProductsF::CreateNatures);
    formMethod<TFEtiquettes>(QStringLiteral("TFEtiquettes.MAJ"), &TFEtiquettes::MAJ);
    // The product filter of the lists of other windows: the filter text, null when closed
    // otherwise.
    ServiceRegistry::Register(QStringLiteral("TFFiltres.Execute"), [](const QVariantList &args) -> QVariant {
        TFFiltres f(args.isEmpty() ? nullptr : WidgetFromArg(args.first()));
        return f.exec() == 1 ? QVariant(f.Filtre) : QVariant();
    });
}

} // namespace

void registerStockModule()
{
    registerProducts();
}
