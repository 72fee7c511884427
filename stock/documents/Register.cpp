#include "stock/documents/Register.h"

#include "core/contracts/FormRegistry.h"
#include "stock/documents/CRForm.h"
#include "stock/documents/DotationForm.h"
#include "stock/documents/InventaireForm.h"
#include "stock/documents/PackagingForm.h"
#include "stock/documents/ReintegrationForm.h"
#include "stock/documents/StockDocumentForm.h"

void registerStockDocumentsFeature()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBonDeSortie>(QStringLiteral("TBonDeSortie"));
    forms.registerForm<TPV_F>(QStringLiteral("TPV_F"));
    forms.registerForm<TBonDeCessionF>(QStringLiteral("TBonDeCessionF"));
    forms.registerForm<TCRF>(QStringLiteral("TCRF"));
    forms.registerForm<TFReintegration>(QStringLiteral("TFReintegration"));
    forms.registerForm<TDotation>(QStringLiteral("TDotation"));
    forms.registerForm<TEcartsStocks>(QStringLiteral("TEcartsStocks"));
    forms.registerForm<TRetourEmballage>(QStringLiteral("TRetourEmballage"));
    forms.registerForm<TSortieEmballage>(QStringLiteral("TSortieEmballage"));
    forms.registerForm<TTransfertEmballage>(QStringLiteral("TTransfertEmballage"));
}
