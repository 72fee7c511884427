#pragma once

// A signed-in company folder for the purchase documents: suppliers, products with and
// without lots, the data module open, every question answered by the test.

#include "core/datamodule/TDM_Keys.h"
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
        answerer.OnMessage([this](const TShownDialog &d) {
            asked << d.Text;
            return d.Either(answer);
        });
    }

    // A saved receipt (Nature 0) or purchase invoice (Nature 4) of the first supplier, dated
    // on the working day.
    void savedDocument(int Code, int Numero, int Nature)
    {
        folder.exec(
            QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) VALUES (%1, %2, %3, "
                           "50, '%4')")
                .arg(Code)
                .arg(Numero)
                .arg(Nature)
                .arg(WorkingDate().toString(Qt::ISODate)));
    }
    // A saved order of the first supplier, dated on the working day.
    void savedOrder(int Code, int Numero, int Canceled = 0)
    {
        folder.exec(
            QStringLiteral("INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, CANCELED) VALUES (%1, %2, "
                           "50, '%3', %4)")
                .arg(Code)
                .arg(Numero)
                .arg(WorkingDate().toString(Qt::ISODate))
                .arg(Canceled));
    }
};

#include <QLineEdit>

// An edit given Text as it stands once the operator has typed it and left it (the keys
// themselves are typed through the running program: tests/operator).
inline void SetEdited(QLineEdit *Edit, const QString &Text)
{
    Edit->setText(Text);
    emit Edit->editingFinished();
}
