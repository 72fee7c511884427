#pragma once

#include <QString>
#include <QtPlugin>

#include <optional>

class NavigatorLink;
class QWidget;
class TDataSet;

// The product card of the stock, opened from the sales documents, and the quick creation
// of a product from the till.

// Form classes of the card, opened with TMF::InsertW; the variant shows one product.
inline const QString ProductCardClass = QStringLiteral("TProductsF");
inline const QString ProductCardVariantClass = QStringLiteral("TMonProduit");

// What a caller uses of an open card (qobject_cast on the form).
class IProductCard
{
public:
    virtual ~IProductCard() = default;
    // The card's product dataset (its data frame's `Produits`).
    virtual TDataSet *Produits() = 0;
    virtual NavigatorLink *CardNavigator() = 0;
    // The edits of the reference and of the designation.
    virtual QWidget *CodeArt() = 0;
    virtual QWidget *eDesignation() = 0;
};
#define IProductCard_iid "vorna.IProductCard/1"
Q_DECLARE_INTERFACE(IProductCard, IProductCard_iid)

// TQProductsF "Nouveau produit", registered by stock.
class IQuickProduct
{
public:
    static constexpr const char *ServiceName = "TQProductsF";
    virtual ~IQuickProduct() = default;
    // Shown modally with its barcode field PXCB filled in; the created product's code, or
    // nothing when the operator cancelled.
    virtual std::optional<int> CreateProduct(const QString &PXCB, QWidget *Parent) = 0;
};
