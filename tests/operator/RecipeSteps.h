#pragma once

// The operator's steps on a product's recipe, typed on the card's "Nomenclatures" page, shared
// by the operator tests of production and recipes.

#include "tests/support/Operator.h"

#include "stock/products/Lots.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace RecipeSteps
{

// Ctrl+A in the focused edit, to type over its text.
inline void SelectAll()
{
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
}

// A product made from "Produits" ("Nouveau", its reference and designation, "Valider"); its
// code, 0 when it was not stored.
inline int NewProduct(const QString &Ref, const QString &Designation)
{
    if (!Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")) ||
        !Operator::WaitForWindow(QStringLiteral("TProductsF")) ||
        !Operator::ClickButton(QStringLiteral("Nouveau")))
        return 0;
    Operator::Settle(100);
    if (Operator::FocusName() != QLatin1String("CodeArt"))
        return 0;
    Operator::Type(Ref);
    if (!Operator::FocusOn(Operator::Shown(QStringLiteral("eDesignation"))))
        return 0;
    Operator::Type(Designation);
    if (!Operator::ClickButton(QStringLiteral("Valider")))
        return 0;
    Operator::Settle(100);
    return Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='%1'").arg(Ref)).toInt();
}

// The card's "Nomenclatures" page clicked; false when the card has none.
inline bool ShowRecipes()
{
    bool shown = false;
    for (QTabWidget *t : Operator::ActiveWindow()->findChildren<QTabWidget *>())
        for (int i = 0; t->isVisible() && i < t->count(); ++i)
            if (t->tabText(i) == QLatin1String("Nomenclatures")) {
                Operator::Click(t->tabBar(), t->tabBar()->tabRect(i).center());
                shown = t->currentIndex() == i;
            }
    Operator::Settle(100);
    return shown;
}

// A component typed on the recipe's entry line, from its reference search: the reference,
// Enter (the product the list shows is taken), the quantity, Enter, the divider, Enter.
inline void TypeComponent(const QString &Ref, const QString &Qte, const QString &Divider)
{
    Operator::Type(Ref);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
    SelectAll();
    Operator::Enter(Qte);
    QCOMPARE(Operator::FocusName(), QStringLiteral("Divider"));
    SelectAll();
    Operator::Enter(Divider);
    Operator::Settle(50);
}

// The lot dialog a lot-managed component opens, answered by typing Lot (Enter), or "Annuler"
// when Lot is empty; the lot kind it was opened for is kept in Kind.
inline void AnswerLot(const QString &Lot, int *Kind = nullptr)
{
    Operator::OnDialog([Lot, Kind](QWidget *d) {
        auto *lots = qobject_cast<TFLots *>(d);
        if (!lots)
            return false;
        if (Kind)
            *Kind = lots->LK;
        if (Lot.isEmpty())
            return Operator::ClickButton(QStringLiteral("Annuler"), d);
        if (!Operator::FocusOn(lots->rxLot))
            return false;
        Operator::Type(Lot);
        Operator::Key(Qt::Key_Return);
        return true;
    });
}

} // namespace RecipeSteps
