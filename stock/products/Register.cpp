#include "stock/products/Register.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SessionStatus.h"
#include "core/services/LotChoice.h"
#include "core/services/ProductCard.h"
#include "core/services/ProductFilter.h"
#include "core/services/ProductPanels.h"
#include "core/services/Service.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Etiquettes.h"
#include "stock/products/Filtres.h"
#include "stock/products/Lots.h"
#include "stock/products/Products.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"

#include <QCoreApplication>
#include <QTimer>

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

} // namespace

void registerProductsFeature()
{
    // Once the signed-in window is drawn, while the operator reads it: the products window's
    // first opening finds the reads of its first screen prepared.
    QObject::connect(&TSessionStatus::instance(), &TSessionStatus::signedIn, qApp, [] {
        QTimer::singleShot(250, qApp, [] {
            if (DataSetsOpen)
                TDataProduitsF::PrepareFirstScreenReads();
        });
    });
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TProductsF", "Produits", "MesProduits"},
                                             {"TFEtiquettes", "Edition des étiquettes", "Etiquettes", true}});
    // Variants: the tab manager's rules of their base hold for them.
    FormRegistry::instance().declareFamily(QStringLiteral("TMonProduit"), QStringLiteral("TProductsF"));
    // What the main window re-reads as the windows open or come back: the product shown is
    // found again with its prices and stock.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TProductsF",
          {Own(WindowData::Cuisine), Own(WindowData::Familles), Call(&IBusinessForm::CreateNatures),
           Lists({"Couleurs", "Taille", "Produits", "Emballages", "Depots", "Marques", "FM", "TIC"})},
          {Own(WindowData::Cuisine), Own(WindowData::PCX), KeepCurrent(WindowData::Produits),
           Call(&IBusinessForm::RefreshPrices), Call(&IBusinessForm::RefreshStock),
           Call(&IBusinessForm::CreateNatures)}},
         {"TFEtiquettes", {}, {[](const IRefreshPass &Pass) {
              if (Pass.Window())
                  Pass.Window()->MAJ(0);
          }}}});
    FormRegistry &forms = FormRegistry::instance();
    // The card (and the sales editors' one-product variant), the labels, and the lot
    // manager the card lays into its pages.
    forms.registerForm<TProductsF>(QStringLiteral("TProductsF"));
    forms.registerForm<TMonProduit>(QStringLiteral("TMonProduit"));
    forms.registerForm<TFEtiquettes>(QStringLiteral("TFEtiquettes"));
    forms.registerForm<TFLots>(QStringLiteral("TFLots"));
    // The quick creation embeds the product record by its class name.
    forms.registerObject(QStringLiteral("TDataProduitsF"),
                         [](QObject *Owner) -> QObject * { return new TDataProduitsF(Owner); });
    Service<IProductFilter>::Register(std::make_shared<ProductFilter>());
    // What a till line may open: the lot dialog, the quick creation, the initial stock.
    Service<ILotDialog>::Register(std::make_shared<LotDialogService>());
    Service<IQuickProduct>::Register(std::make_shared<QuickProductService>());
    Service<IInitialStock>::Register(std::make_shared<InitialStockService>());
}
