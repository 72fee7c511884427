#pragma once

// A signed-in company folder for the purchase documents: suppliers, products with and
// without lots, the data module open, every question answered by the test.

#include "tests/core/SignInFixture.h"

#include "core/TDM_Keys.h"

#include <QSqlQuery>

struct BEFixture : SignInFixture {
    int answer = 6; // what MsgDlg answers (6 Oui, 7 Non)
    QStringList asked;

    BEFixture() : SignInFixture(131, true)
    {
        if (!folder.isValid())
            return;
        folder.exec(QStringLiteral("UPDATE ENTREPRISE SET TVA=19, MODULES=512"));
        folder.exec(
            QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM) VALUES (50, 0, 'Grossiste Nord')"));
        folder.exec(
            QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM) VALUES (51, -1, 'Moulins Sud')"));
        product(10, QStringLiteral("CAF"), QStringLiteral("Café en grains"));
        product(11, QStringLiteral("SUC"), QStringLiteral("Sucre"), 1, QStringLiteral("LOT=1"));
        product(12, QStringLiteral("SRV"), QStringLiteral("Livraison"), 0);
        for (int lot : {1, 2, 3})
            folder.exec(
                QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO, NATURE) VALUES (11, %1, 'L%1', 0)")
                    .arg(lot));
        MsgDlgTestHook = [this](const QString &t, int, int) {
            asked << t;
            return answer;
        };
    }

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
};
