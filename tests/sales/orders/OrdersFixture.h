#pragma once

// The documents fixture with what orders and quotes add: a prospect, a product whose
// discount is an amount per unit, and helpers that make an order or a quote through its frame.

#include "tests/sales/documents/DocumentFixture.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "sales/orders/BCC_Data.h"
#include "sales/orders/TDM_DEVIS.h"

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

    QStringList lines(const QString &Table, const QString &Doc, const QVariant &Key)
    {
        return DocumentFixture::lines(Table, Doc, QStringLiteral("LINE"), Key);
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

// A new document for Client with one line of Qty at 10 per product; false when a line
// was not written.
inline bool WithLines(TSalesDocumentData &d, std::initializer_list<int> Products, double Qty = 2,
                      int Client = 10)
{
    if (!d.Produits->Active())
        d.Produits->Open();
    NewHeader(d, 1, Client);
    for (int product : Products)
        if (!ToNewLineRow(d) || d.ConfirmLine(Typed(product, Qty, 10)).What != TLineOutcome::Written)
            return false;
    return true;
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
