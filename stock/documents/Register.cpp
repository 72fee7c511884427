#include "stock/documents/Register.h"

#include "core/contracts/FormRegistry.h"
#include "stock/documents/CRForm.h"
#include "stock/documents/DotationForm.h"
#include "stock/documents/InventaireForm.h"
#include "stock/documents/PackagingForm.h"
#include "stock/documents/ReintegrationForm.h"
#include "stock/documents/StockDocumentForm.h"

namespace
{
template <class T> void add(const char *Name)
{
    FormRegistry::instance().registerForm(QString::fromLatin1(Name),
                                          [](QWidget *parent) -> QWidget * { return new T(parent); });
}
} // namespace

void registerStockDocuments()
{
    add<TBonDeSortie>("TBonDeSortie");
    add<TPV_F>("TPV_F");
    add<TBonDeCessionF>("TBonDeCessionF");
    add<TCRF>("TCRF");
    add<TFReintegration>("TFReintegration");
    add<TDotation>("TDotation");
    add<TEcartsStocks>("TEcartsStocks");
    add<TRetourEmballage>("TRetourEmballage");
    add<TSortieEmballage>("TSortieEmballage");
    add<TTransfertEmballage>("TTransfertEmballage");
}
