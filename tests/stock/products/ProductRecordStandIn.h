#pragma once

// The product record the quick creation embeds by class name ("TDataProduitsF"). When the
// build has the real one, the tests use it; otherwise this stand-in gives the datasets by
// the names the record gives them, with the rules the quick creation relies on: a
// reference made when none is typed, the company's VAT rate, one product per key.

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/StockModule.h"

namespace standin
{

inline TqoDataSet *triplet(QObject *owner, const QString &name, const QString &sql)
{
    auto *q = new TSQLQuery(owner);
    q->setObjectName(QStringLiteral("Q") + name);
    q->setConnectionName(TDM::SQLConName);
    q->setSQL(sql);
    auto *d = new TqoDataSet(owner);
    d->setObjectName(name);
    d->setDataSet(q);
    return d;
}

inline QObject *makeRecord(QObject *owner)
{
    auto *o = new QObject(owner);
    TqoDataSet *p = triplet(o, "Produits", "SELECT * FROM PRODUITS\nWHERE NATURE IN (0, 1, 2, 3, 4, 5)");
    p->OnNewRecord = [](TDataSet *D) { D->FieldByName("NATURE")->setAsInteger(1); };
    p->BeforePost = [](TDataSet *D) {
        if (D->FieldByName("TVA")->IsNull())
            D->FieldByName("TVA")->setAsFloat(19);
        if (D->FieldByName("CODE")->IsNull())
            D->FieldByName("CODE")->setAsInteger(1);
        if (D->FieldByName("REF")->AsString().trimmed().isEmpty())
            D->FieldByName("REF")->setAsString(DM->CodeProduit(D));
    };
    triplet(o, "PrixProduits", "SELECT *\nFROM PRIXPRODUITS\nWHERE (PRODUIT=:PRODUIT)AND(TARIF=:TARIF)");
    triplet(o, "CB", "SELECT *\nFROM CODEBARRE\nWHERE PRODUIT=:PRODUIT");
    TqoDataSet *s = triplet(o, "StockInitial", "select *\nfrom STOCKINITIAL\nwhere (PRODUIT=:PRODUIT)");
    s->BeforePost = [](TDataSet *D) {
        if (D->FieldByName("PRIX")->AsFloat() < 0)
            throw Exception(QStringLiteral("La valeur du prix de réouverture ne peut pas être négative"));
    };
    auto *f = new TSimpleDataSet(o);
    f->setObjectName("Familles");
    f->setConnectionName(TDM::SQLConName);
    f->setCommandText("SELECT CODE, LIBELLE, PCN, MASTER\nFROM FAMILLE\nWHERE (CODE=2147483647)OR(NATURE=0)");
    return o;
}

// Registers the module and, when the build has no product record, the stand-in.
inline void registerProductRecord()
{
    registerStockModule();
    QObject probe;
    QObject *record = FormRegistry::instance().createObject("TDataProduitsF", "Data", &probe);
    if (!record->findChild<TDataSet *>("Produits"))
        FormRegistry::instance().registerObject("TDataProduitsF", [](QObject *o) { return makeRecord(o); });
}

} // namespace standin
