#pragma once

// Steps of the line entry rows shared by the operator tests of the stock documents.

#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"

#include <QTimer>
#include <QToolButton>

namespace EntrySteps
{

// "..." beside the entry row, then the search Item picked in the menu it drops ("Code à
// barres", "Réf.", ...); false when the button or the item is missing.
inline bool SearchBy(const QString &Item)
{
    auto *dots = Operator::Shown<QToolButton>(QStringLiteral("IndexButton"));
    if (!dots)
        return false;
    bool picked = false;
    QTimer::singleShot(0, [&picked, Item] { picked = Operator::PickMenuItem(Item); });
    Operator::Click(dots);
    Operator::Settle(50);
    return picked;
}

// A stock document's window from the ribbon's page ("Stock" unless told), "Nouveau" on the
// navigator bar, and the header's party typed into its list when the document needs one before
// its lines.
inline bool BeginStockNote(const QString &Button, const QString &Class, const QString &Party = QString(),
                           const QString &Typed = QString(), const QString &Page = QStringLiteral("Stock"))
{
    if (!Operator::Ribbon(Page, Button) || !Operator::WaitForWindow(Class))
        return false;
    Operator::Settle(100);
    Operator::MainWindowActive();
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return false;
    Operator::Settle(100);
    if (!Party.isEmpty()) {
        if (!Operator::FocusOn(Operator::Shown(Party)))
            return false;
        Operator::Type(Typed);
        Operator::Settle(50);
    }
    return true;
}

// The documents' numbers from a list's first row on, as many as Count, the list left on the
// row it stood on.
inline QList<int> FirstNumbers(TDataSet *List, int Count)
{
    QList<int> numbers;
    const int at = List->RecNo();
    List->DisableControls();
    for (List->First(); !List->Eof() && numbers.size() < Count; List->Next())
        numbers << List->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    List->MoveBy(at - List->RecNo());
    List->EnableControls();
    return numbers;
}

// A click on the title of Grid's column showing Field, as the operator sorts a list.
inline void ClickTitle(TProGrid *Grid, const char *Field)
{
    const int column = Grid->ColumnIndex(QString::fromLatin1(Field));
    QVERIFY(column >= 0);
    Operator::Click(Grid->viewport(), QPoint(Grid->ColumnLeft(column) + 5, 3));
    Operator::Settle(100);
}

} // namespace EntrySteps
