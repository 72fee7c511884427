#pragma once

// A company folder with customers and products, signed in, ready for the sales documents:
// the sign-in fixture of the core tests plus the rows every document test types against.

#include "tests/core/SignInFixture.h"

#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesDocumentData.h"

struct DocumentFixture : SignInFixture {
    bool ok = false;

    // User 1 is the administrator; user 2 ("Karim") an ordinary user.
    explicit DocumentFixture(int user = 1, const QString &userRow = QString())
    {
        if (!folder.isValid())
            return;
        folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX) "
                                   "VALUES (10, 0, 'C001', 'Épicerie Amal', 1)"));
        folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, PRIX) "
                                   "VALUES (11, 0, 'C002', 'Café du Port', 1)"));
        folder.exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                           "VALUES (21, 'CAF-01', 'Café moulu 250 g', 1, 19, 0, 1, 0, 1, 1)"));
        folder.exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                           "VALUES (22, 'SUC-02', 'Sucre en morceaux 1 kg', 1, 18, 2, 1, 0, 1, 1)"));
        folder.exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                           "VALUES (23, 'THE-03', 'Thé vert 100 g', 1, 0, 0, 1, 0, 1, 6)"));
        if (!userRow.isEmpty())
            folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET %1 WHERE CODE=%2").arg(userRow).arg(user));
        signInDirectly(user);
        ok = DataSetsOpen && UserCode == user;
    }

    // Document rows "yearOffset:detail:complement:number:prefix" dated in March, from key Code on.
    void addDocuments(const QStringList &Rows, int Code)
    {
        for (const QString &row : Rows) {
            const QStringList p = row.split(QLatin1Char(':'));
            folder.exec(
                QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE, PFX) "
                               "VALUES (%1, %2, %3, %4, 10, '%5-03-01', %6)")
                    .arg(Code++)
                    .arg(p[3], p[2], p[1])
                    .arg(CurrentYear + p[0].toInt())
                    .arg(p.value(4, QStringLiteral("0"))));
        }
    }

    // The product lines of a document as "product:qty@price", in display order.
    QStringList lines(const QString &Table, const QString &Doc, const QString &LineField, const QVariant &Key)
    {
        QStringList out;
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.prepare(QStringLiteral(
                      "SELECT PRODUIT, QTE, PUHT FROM %1 WHERE %2=? AND %3<>2147483647 ORDER BY ITEM, %3")
                      .arg(Table, Doc, LineField));
        q.addBindValue(Key);
        q.exec();
        while (q.next())
            out << QStringLiteral("%1:%2@%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble());
        return out;
    }

    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return SelectValue(TDM::SQLConName, sql, values);
    }
};

// A line as the editors hand it to the frame: product, quantity, price as typed, VAT rate.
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
    return t;
}
