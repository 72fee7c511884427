#pragma once

// A signed-in company folder for the product windows: the template with the company row,
// a few products, prices and barcodes, the data module open, and every dialog answered by
// the test.

#include "tests/core/SignInFixture.h"

#include "core/datamodule/TDM_Keys.h"

#include <QSqlQuery>

struct ProductsFixture : SignInFixture {
    QStringList asked; // AskText prompts

    ProductsFixture() : SignInFixture(131, true)
    {
        if (!folder.isValid())
            return;
        folder.exec(QStringLiteral("UPDATE ENTREPRISE SET TVA=19, MODULES=512"));
    }

    // Adds a product row directly (as another workstation would have).
    void product(int code, const QString &ref, const QString &d, int nature = 1,
                 const QString &extra = QString())
    {
        folder.exec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, STOCKMAX, MINMARGE, RECEP, "
                           "LIV, MPRIXLIV, MPRIXRECEP, UTIC, TIC, LOT) VALUES (%1, '%2', '%3', %4, 19, 0, 0, "
                           "1, 1, 1, 1, 1, 0, 0)")
                .arg(code)
                .arg(ref, d)
                .arg(nature));
        if (!extra.isEmpty())
            folder.exec(QStringLiteral("UPDATE PRODUITS SET %1 WHERE CODE=%2").arg(extra).arg(code));
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery q(folder.open());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // Re-reads the company row after a change of its options.
    void reloadCompany()
    {
        dm->Entreprise->Close();
        dm->Entreprise->Open();
    }
};
