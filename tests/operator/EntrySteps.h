#pragma once

// Steps of the line entry rows shared by the operator tests of the stock documents.

#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include <functional>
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

// The documents' numbers of a list's last rows, as many as Count, in the list's order, the
// list left on the row it stood on.
inline QList<int> LastNumbers(TDataSet *List, int Count)
{
    QList<int> numbers;
    const TBookmark at = List->GetBookmark();
    List->DisableControls();
    List->Last();
    while (!List->IsEmpty() && numbers.size() < Count) {
        numbers.prepend(List->FieldByName(QStringLiteral("NUMERO"))->AsInteger());
        if (List->MoveBy(-1) == 0)
            break;
    }
    if (at >= 0)
        List->GotoBookmark(at);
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

// The desktop hands the activation back to the main window when a dialog closes; the offscreen
// platform does not, and keys would reach no window.
inline void Reactivate()
{
    if (!QApplication::activeWindow() && !QApplication::activeModalWidget())
        QApplication::setActiveWindow(Operator::MainWindow());
    Operator::Settle(50);
}

// The control Name of Window clicked into, Text typed and Enter; false when it is not shown.
inline bool TypedInto(QWidget *Window, const char *Name, const QString &Text)
{
    auto *c = Operator::Shown<QWidget>(QString::fromLatin1(Name), Window);
    if (!c || !Operator::FocusOn(c))
        return false;
    Operator::Type(Text);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    return true;
}

// A line typed on an entry row as Keys say: %r the reference, %q the quantity, %p a price or
// cost, each typed over what the edit shows and followed by Enter; "to:Name" Enter until the
// focus is on Name; "click:Name" a click into the row's control Name. False, with a warning,
// when the row goes no further.
inline bool TypeKeys(const QStringList &Keys, const QString &Ref, const QString &Quantity,
                     const QString &Price)
{
    for (const QString &k : Keys) {
        if (k.startsWith(QLatin1String("click:"))) {
            if (!Operator::FocusOn(Operator::Shown<QWidget>(k.mid(6))))
                return false;
            // A list searches what is typed within a moment as one word: the last line's is over.
            Operator::Settle(QApplication::keyboardInputInterval() + 100);
            continue;
        }
        if (k.startsWith(QLatin1String("to:"))) {
            for (int i = 0; i < 4 && Operator::FocusName() != k.mid(3); ++i)
                Operator::Key(Qt::Key_Return);
            if (Operator::FocusName() != k.mid(3)) {
                qWarning("the line goes no further than %s", qPrintable(Operator::FocusName()));
                return false;
            }
            continue;
        }
        if (qobject_cast<QLineEdit *>(Operator::Focus()))
            Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(k == QLatin1String("%r") ? Ref : k == QLatin1String("%q") ? Quantity : Price);
        Operator::Key(Qt::Key_Return);
        Operator::Settle(30);
    }
    Operator::Settle(100);
    return true;
}

// Page → Button on the ribbon, "Nouveau" on the bar, the document made ready for its lines by
// Prepare (its party ...), then F4: the window, or nullptr with a warning.
inline QWidget *NewDocumentOn(const char *Page, const char *Button, const char *Class,
                              const std::function<bool(QWidget *)> &Prepare)
{
    Reactivate();
    if (!Operator::Ribbon(QString::fromUtf8(Page), QString::fromUtf8(Button)) ||
        !Operator::WaitForWindow(QLatin1String(Class))) {
        qWarning("%s does not open", Class);
        return nullptr;
    }
    Operator::Settle(100);
    Operator::MainWindowActive();
    QWidget *window = Operator::ActiveWindow();
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(100);
    if (Prepare && !Prepare(window)) {
        qWarning("%s: the document is not ready for its lines", Class);
        return nullptr;
    }
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    return window;
}

} // namespace EntrySteps
