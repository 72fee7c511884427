#pragma once

// A signed-in company folder for the purchase documents: suppliers, products with and
// without lots, the data module open, every question answered by the test.

#include "tests/stock/products/ProductsFixture.h"

struct BEFixture : ProductsFixture {
    int answer = 6; // what MsgDlg answers (6 Oui, 7 Non)
    QStringList asked;

    BEFixture()
    {
        if (!folder.isValid())
            return;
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
};
