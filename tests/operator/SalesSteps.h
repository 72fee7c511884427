#pragma once

// The operator's small steps shared by the operator tests of the sales windows and the
// third-party cards: a control on a page of tabs brought into sight, what an edit holds typed
// over, an item of a list picked with the arrows, a number typed into a window's number edit, a
// sales window opened from the ribbon and a new document begun in it, the customer typed by its
// code, a line typed on the entry row, what a key printed, a line of the pending orders chosen.

#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "sales/documents/SalesEditor.h"
#include "sales/orders/PendingOrdersPage.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

namespace SalesSteps
{

// The pages of tabs that hold Control shown by clicking their tabs, the outer ones first; true
// when Control is then visible.
inline bool Reach(QWidget *Control)
{
    if (!Control)
        return false;
    QList<QPair<QTabWidget *, int>> pages;
    for (QWidget *w = Control; w; w = w->parentWidget())
        if (QWidget *stack = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                pages.prepend({tabs, tabs->indexOf(w)});
    for (const auto &[tabs, index] : pages)
        if (tabs->currentIndex() != index)
            Operator::ShowTab(tabs, tabs->tabText(index));
    Operator::Settle(50);
    return Control->isVisible();
}

// A click into Control (brought into sight), what it holds selected and replaced by Text as the
// keyboard does it; an empty Text erases it.
inline void TypeOver(QWidget *Control, const QString &Text)
{
    QVERIFY2(Reach(Control), qPrintable(Control ? Control->objectName() : QStringLiteral("(none)")));
    QVERIFY2(Operator::FocusOn(Control), qPrintable(Control->objectName()));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    if (Text.isEmpty())
        Operator::Key(Qt::Key_Backspace);
    else
        Operator::Type(Text);
}

// The item of Box whose data is Code picked with the arrows; where the arrows drop the list
// down, the item is taken from it with Enter.
inline void Choose(QComboBox *Box, int Code)
{
    QVERIFY(Reach(Box));
    QVERIFY(Box->findData(Code) >= 0);
    QVERIFY(Operator::FocusOn(Box));
    const auto current = [Box] {
        const bool dropped = Box->view()->isVisible();
        return dropped ? Box->itemData(Box->view()->currentIndex().row()).toInt()
                       : Box->currentData().toInt();
    };
    for (int i = 0; i < 2 * Box->count() && current() != Code; ++i)
        Operator::Key(i < Box->count() ? Qt::Key_Down : Qt::Key_Up);
    if (Box->view()->isVisible())
        Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    // The list closed, the keys go back to the window.
    Operator::MainWindowActive();
    if (Operator::Focus() != Box)
        Operator::FocusOn(Box);
    QCOMPARE(Box->currentData().toInt(), Code);
}

// Number typed into a window's number edit, then Enter: the document of that number.
inline void TypeNumber(QWidget *NumberEdit, int Number)
{
    TypeOver(NumberEdit, QString::number(Number));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
}

// The sales document editor on screen.
inline TSalesEditor *Editor()
{
    return qobject_cast<TSalesEditor *>(Operator::ActiveWindow());
}

// "Documents de vente" → Button: the window of class Class on screen (left as it is when it is
// already). From a delivery note with something left to invoice, "Factures" first offers its
// menu, where "Facturation" opens the invoices.
inline void OpenSalesWindow(const QString &Button, const QString &Class)
{
    Operator::ClearMessages();
    if (Operator::ActiveClass() == Class)
        return;
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), Button));
    Operator::Settle(50);
    if (Operator::ActiveClass() != Class)
        Operator::PickMenuItem(QStringLiteral("Facturation"));
    QVERIFY2(Operator::WaitForWindow(Class), qPrintable(Operator::ActiveClass()));
}

// Ctrl + keypad "+": a new document in the editor on screen, Enter on its number, the invoice's
// Nature picked with the arrows (0: as proposed), the customer's code typed over the one shown
// and Enter.
inline void BeginDocument(const QString &Customer, int Nature = 0)
{
    TSalesEditor *w = Editor();
    QVERIFY(w);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Frame()->Header->State(), dsInsert);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eCODE));
    Operator::Key(Qt::Key_Return);
    if (Nature) {
        QVERIFY(Operator::FocusOn(w->NatureFacture));
        for (int i = 0;
             i < 2 * w->NatureFacture->count() && w->NatureFacture->currentData().toInt() != Nature; ++i)
            Operator::Key(i < w->NatureFacture->count() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(w->NatureFacture->currentData().toInt(), Nature);
    }
    QVERIFY(Operator::FocusOn(w->rxClient));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Customer);
    Operator::Settle(50);
}

// Ctrl + keypad "-" abandons the new document being typed ("Oui" to its question).
inline void AbandonNew()
{
    TSalesEditor *w = Editor();
    if (!w || w->Frame()->Header->State() != dsInsert)
        return;
    Operator::Answer(QStringLiteral("abandonner"), 6);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
}

// The customer's code typed over the one the document shows, then Enter.
inline bool TypeCustomer(TSalesEditor *W, const QString &Code)
{
    if (!Operator::FocusOn(W->rxClient))
        return false;
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Code);
    return true;
}

// F4, then the reference, the quantity and the price, each with Enter.
inline void TypeLine(const QString &Ref, const QString &Quantity, const QString &Price)
{
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Enter(Ref);
    Operator::Enter(Quantity);
    Operator::Enter(Price);
    Operator::Settle(100);
}

// The text of what Key printed (F11, F12...), the first report of the chooser taken as the
// operator does; when nothing or more than one file came out, what was printed and the messages
// shown, for the failure to say.
inline QString PrintedWith(Qt::Key Key)
{
    Operator::PrintToFiles();
    const QStringList before = Operator::Printed();
    const auto chosen = Operator::ChooseReport();
    Operator::MainWindowActive();
    Operator::Key(Key);
    Operator::WaitFor([&before] { return Operator::Printed().size() > before.size(); }, 10000);
    QStringList added = Operator::Printed();
    for (const QString &old : before)
        added.removeOne(old);
    if (!*chosen || added.size() != 1)
        return QStringLiteral("printed: ") + added.join(QLatin1Char(' ')) + QLatin1Char(' ') +
               Operator::Messages().join(QLatin1Char('\n'));
    return Operator::PrintedText(added.first());
}

// On the "Commandes en instance" page of the document on screen: the order Order clicked, then
// the line of Product clicked in its quantity column.
inline TReliquatsBCC *PendingLine(int Order, int Product)
{
    // The page's tab clicked: "Commandes en instance" on a note, "Commandes" on an invoice.
    auto *page = Operator::Child<TPendingOrdersPage>(QStringLiteral("CommandesPage"));
    if (!page || !SalesSteps::Reach(page))
        return nullptr;
    Operator::Settle(100);
    TReliquatsBCC *pending = page->Reliquats;
    if (pending->Code != Order && !Operator::ClickRow(pending->G_BCC, QStringLiteral("CODE"), Order))
        return nullptr;
    Operator::Settle(50);
    const int column = pending->G_Details->ColumnIndex(QStringLiteral("LIV"));
    if (!Operator::ClickRow(pending->G_Details, QStringLiteral("PRODUIT"), Product, column))
        return nullptr;
    Operator::Settle(50);
    return pending;
}

} // namespace SalesSteps
