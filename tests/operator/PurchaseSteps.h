#pragma once

// The back office's steps in the purchase documents, shared by the operator tests of
// purchasing: a document's window opened from "Documents d'achat", the supplier chosen in its
// header, a line typed on the entry row.

#include "tests/support/Operator.h"

#include "components/Recherche.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/returns/RF.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace PurchaseSteps
{

// "Documents d'achat" → Button: the window of class Class, or nullptr.
template <class T> T *Open(const QString &Button, const QString &Class)
{
    Operator::ClearMessages();
    if (!Operator::Ribbon(QStringLiteral("Documents d'achat"), Button) || !Operator::WaitForWindow(Class)) {
        qWarning("purchase steps: %s did not open, %s on screen", qPrintable(Class),
                 qPrintable(Operator::ActiveClass()));
        return nullptr;
    }
    return Operator::Active<T>();
}

// The supplier chosen in a header's combo as an operator does: typing the start of the name;
// false when the combo shows no such name. The list dropped down finds a name by the keys typed
// within the system's typing interval of each other: on a loaded machine the keys may be taken
// further apart than an operator types them, and the list then looks for each key alone. The
// name is typed again, as an operator seeing the wrong name would.
inline bool ChooseSupplier(QComboBox *Combo, const QString &Start = QStringLiteral("Bra"))
{
    const auto chosen = [Combo, &Start] {
        return Combo->currentText().startsWith(Start, Qt::CaseInsensitive);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && Combo->view() && Combo->view()->isVisible()) {
            Operator::Key(Qt::Key_Escape);
            Operator::Settle(50);
        }
        Operator::FocusOn(Combo); // the click drops the list down
        Operator::Type(Start);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
        if (Operator::WaitFor(chosen, 1000))
            return true;
    }
    qWarning("the supplier's combo shows \"%s\", not a name beginning with \"%s\"",
             qPrintable(Combo->currentText()), qPrintable(Start));
    return false;
}

// A line typed on the new-line row, where F4 or the line before left the operator: reference +
// Enter, quantity + Enter, price + Enter.
inline void TypeLine(QWidget *RefSearch, const QString &Ref, const QString &Quantity, const QString &Price)
{
    QVERIFY2(RefSearch->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Type(Ref);
    Operator::Key(Qt::Key_Return);
    Operator::Type(Quantity);
    Operator::Key(Qt::Key_Return);
    Operator::Type(Price);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
}

// What an operator does in a header's edit: clicks into it, selects what it shows, types
// Text over it (nothing: deletes it) and presses Enter.
inline bool Retype(QLineEdit *Edit, const QString &Text)
{
    if (!Operator::FocusOn(Edit))
        return false;
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    if (Text.isEmpty())
        Operator::Key(Qt::Key_Delete);
    Operator::Enter(Text);
    Operator::Settle(50);
    return true;
}

// "Bon d'entrée" (or the purchase invoices' Button and Class), "Nouveau", the number as proposed
// (Enter), the supplier by his name: the receipt's window, or nullptr.
inline TBE *NewReceipt(const QString &Button = QStringLiteral("Bon d'entrée"),
                       const QString &Class = QStringLiteral("TBE"))
{
    auto *w = Open<TBE>(Button, Class);
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")) || !w->eCODE->hasFocus())
        return nullptr;
    Operator::Key(Qt::Key_Return);
    return ChooseSupplier(w->TiersCode) ? w : nullptr;
}

// "Bon de commande", "Nouveau", the number as proposed, the supplier by his name, then F4 and
// the lines (reference, quantity, price) typed: the order's window, or nullptr.
inline TBCFF *NewOrder(const QList<QStringList> &Lines)
{
    auto *w = Open<TBCFF>(QStringLiteral("Bon de commande"), QStringLiteral("TBCFF"));
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(50);
    Operator::Key(Qt::Key_Return);
    if (!ChooseSupplier(w->Fournisseur))
        return nullptr;
    Operator::Key(Qt::Key_F4);
    for (const QStringList &l : Lines)
        TypeLine(w->rxRef, l.value(0), l.value(1), l.value(2));
    return w;
}

// A stocked product bought by the unit, at VAT Tva with a consumption tax of Tic a unit, managed
// by lot or not (a fixture); false with a warning when the folder refuses it.
inline bool AddProduct(int Code, const QString &Ref, const QString &Designation, double Tva, double Tic,
                       bool Lots)
{
    return Operator::Exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, RECEP, LIV, MPRIXLIV, "
                       "MPRIXRECEP, UTIC, TIC, LOT) VALUES (%1, '%2', '%3', 1, %4, 1, 1, 1, 1, 1, "
                       "%5, %6)")
            .arg(Code)
            .arg(Ref, Designation)
            .arg(Tva)
            .arg(Tic)
            .arg(Lots ? 1 : 0));
}

// "Retours fournisseurs", "Nouveau", the supplier by the start of his name: the return's window,
// or nullptr.
inline TRFF *NewReturn()
{
    auto *w = Open<TRFF>(QStringLiteral("Retours fournisseurs"), QStringLiteral("TretoursF"));
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")) || !Operator::FocusOn(w->eDENOMINATION))
        return nullptr;
    Operator::Enter(QStringLiteral("Bra"));
    Operator::Settle(50);
    return w;
}

} // namespace PurchaseSteps
