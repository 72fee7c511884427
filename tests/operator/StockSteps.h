#pragma once

// Steps of the product card and the inventory counts shared by the operator tests.

#include "tests/support/Operator.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "stock/documents/InventaireForm.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Products.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

namespace StockSteps
{

// The product card from the ribbon ("Fichiers" → "Produits"), left as it is when on screen.
inline TProductsF *ProductCard()
{
    if (Operator::ActiveClass() != QLatin1String("TProductsF")) {
        if (!Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")) ||
            !Operator::WaitForWindow(QStringLiteral("TProductsF")))
            return nullptr;
        Operator::Settle(200);
    }
    return Operator::Active<TProductsF>();
}

// The card on Produit, found by its reference in the list's search, on "Définitions".
inline void ShowProduct(int Produit)
{
    TProductsF *card = ProductCard();
    QVERIFY(card);
    const QString ref =
        Operator::Value(QStringLiteral("SELECT REF FROM PRODUITS WHERE CODE=%1").arg(Produit)).toString();
    QVERIFY(Operator::FocusOn(card->RechRef));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(ref);
    Operator::Settle(50);
    QCOMPARE(card->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), Produit);
    QVERIFY(Operator::ShowTab(card->PageProduit, QStringLiteral("Informations générales")));
    QVERIFY(Operator::ShowTab(card->PageInfos, QStringLiteral("Définitions")));
}

// "Stock" → "Saisie des inventaires", left as it is when on screen.
inline TEcartsStocks *Counts()
{
    if (Operator::ActiveClass() != QLatin1String("TEcartsStocks")) {
        if (!Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Saisie des inventaires")) ||
            !Operator::WaitForWindow(QStringLiteral("TEcartsStocks")))
            return nullptr;
        Operator::Settle(200);
    }
    return Operator::Active<TEcartsStocks>();
}

// "Saisie automatique", the mode Mode ("Inventaire global" ...), "Récupérer" and a count file
// holding Text chosen in the file dialog.
inline void ReadCountFile(const QByteArray &Text, const QString &Mode)
{
    TEcartsStocks *counts = Counts();
    QVERIFY(counts);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("comptage.txt"));
    {
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(Text);
    }
    QVERIFY(Operator::ShowTab(counts->Pages, QStringLiteral("Saisie automatique")));
    QVERIFY(Operator::ClickButton(Mode));
    bool chosen = false;
    Operator::OnDialog([&chosen, name](QWidget *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        auto *edit = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Enter(name);
        chosen = true;
        return true;
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Récupérer")));
    Operator::Settle(200);
    QVERIFY(chosen);
}

} // namespace StockSteps
