#pragma once

// The documents fixture with what orders and quotes add: a prospect, a product whose
// discount is an amount per unit, and helpers that make an order or a quote through its frame.

#include "tests/sales/documents/DocumentFixture.h"

#include "components/qoDataSet.h"
#include "core/TDM_Keys.h"
#include "sales/orders/BCC_Data.h"
#include "sales/orders/Devis_Data.h"

#include <QSqlQuery>

struct OrdersFixture : DocumentFixture {
    explicit OrdersFixture(int user = 1, const QString &userRow = QString()) : DocumentFixture(user, userRow)
    {
        if (!ok)
            return;
        folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX) "
                                   "VALUES (12, 5, 'P001', 'Hôtel des Dunes', 1)"));
        folder.exec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV, TREMISE) "
            "VALUES (24, 'MIE-04', 'Miel de thym 500 g', 1, 19, 0, 1, 0, 1, 1, 1)"));
    }

    // The product lines of a document as "product:qty@price", in display order.
    QStringList lines(const QString &Table, const QString &Doc, const QVariant &Key)
    {
        QStringList out;
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.prepare(QStringLiteral("SELECT PRODUIT, QTE, PUHT FROM %1 WHERE %2=? AND LINE<>2147483647 "
                                 "ORDER BY ITEM, LINE")
                      .arg(Table, Doc));
        q.addBindValue(Key);
        q.exec();
        while (q.next())
            out << QStringLiteral("%1:%2@%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble());
        return out;
    }
};

inline TField *Fld(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

// A new document of the frame for Client, dated today, saved as Numero with Prefix.
inline void NewHeader(TSalesDocumentData &d, int Numero = 1, int Client = 10, int Prefix = 0)
{
    if (!d.Header->Active())
        d.Header->Open();
    d.Header->Append();
    Fld(d.Header, "CLIENT")->setAsInteger(Client);
    Fld(d.Header, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    Fld(d.Header, "PFX")->setAsInteger(Prefix);
    d.PostHeader(Numero);
    d.OpenDetails();
}

inline bool ToNewLineRow(TSalesDocumentData &d)
{
    return d.Lines->Locate(QStringLiteral("PRODUIT;") + QString::fromLatin1(d.Kind.LineDocument),
                           QVariantList{2147483647, d.Kind.NewRowDocument});
}

inline TSalesDocumentData::TTypedLine Typed(int Product, double Q, double P, double V = 19, bool Ttc = false)
{
    TSalesDocumentData::TTypedLine t;
    t.Product = Product;
    t.Quantity = Q;
    t.Price = P;
    t.Vat = V;
    t.VatShown = true;
    t.Ttc = Ttc;
    t.Numero = 1;
    t.Multipliers = 1;
    return t;
}

inline std::unique_ptr<TSalesDocumentData> FrameOf(const QString &Kind)
{
    if (Kind == QLatin1String("order"))
        return std::make_unique<TDataBC>();
    return std::make_unique<TDM_DEVIS>();
}

inline QString LinesTable(const TSalesDocumentData &d)
{
    return QString::fromLatin1(d.Kind.LinesTable);
}
