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
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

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

// Item of the card's own menu (a right click on the card, away from its fields) picked; false
// when no menu opened or the item is missing or disabled.
inline bool CardMenu(TProductsF *Card, const QString &Item)
{
    QLabel *place = nullptr;
    for (QLabel *l : Card->findChildren<QLabel *>())
        if (!place && l->isVisible() && !l->text().isEmpty())
            place = l;
    if (!place || !Operator::ContextMenu(place, Item))
        return false;
    Operator::Settle(100);
    return true;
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

// The file Name typed into the next file dialog the program opens; the flag turns true once it
// was.
inline std::shared_ptr<bool> ChooseFile(const QString &Name)
{
    auto chosen = std::make_shared<bool>(false);
    Operator::OnDialog([chosen, Name](QWidget *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        auto *edit = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Enter(Name);
        *chosen = true;
        return true;
    });
    return chosen;
}

// "Saisie automatique", the mode Mode ("Inventaire global" ...), "Récupérer" and the count file
// Name chosen in the file dialog.
inline void ReadCountFileAt(const QString &Name, const QString &Mode)
{
    TEcartsStocks *counts = Counts();
    QVERIFY(counts);
    QVERIFY(Operator::ShowTab(counts->Pages, QStringLiteral("Saisie automatique")));
    QVERIFY(Operator::ClickButton(Mode));
    const std::shared_ptr<bool> chosen = ChooseFile(Name);
    QVERIFY(Operator::ClickButton(QStringLiteral("Récupérer")));
    Operator::Settle(200);
    QVERIFY(*chosen);
}

// The same with a count file holding Text.
inline void ReadCountFile(const QByteArray &Text, const QString &Mode)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("comptage.txt"));
    {
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(Text);
    }
    ReadCountFileAt(name, Mode);
}

} // namespace StockSteps
