/*
 * Turns the keys pressed in a row of entry edits into focus moves and calls to the owner.
 * AddEdit() puts an event filter on an edit; eventFilter() then sees a key before the edit does,
 * lets it through when Shift, Ctrl or Alt is held or KeepsKeys claims it, and otherwise hands it
 * to handleKey(). The order of the AddEdit() calls is the order in which Enter, Left and Right
 * walk the row.
 */
#include "documents/lineentry/DocumentLineEntry.h"

#include "core/datamodule/FocusRoutines.h"
#include "platform/Guard.h"

#include <QKeyEvent>
#include <QWidget>

TLineEntry::TLineEntry(QWidget *Panel, QObject *Parent) : QObject(Parent), m_panel(Panel) {}

void TLineEntry::AddEdit(QWidget *Edit, Role R)
{
    m_items << Item{Edit, R};
    Edit->installEventFilter(this);
}

// The QPointer in an item turns null once its widget is destroyed, so a deleted edit is simply
// passed by. isVisibleTo() asks whether the edit would show along with its window, so the answer
// holds before the window itself is on screen.
bool TLineEntry::usable(QWidget *W) const
{
    return W && W->isVisibleTo(W->window()) && W->isEnabled() && W->focusPolicy() != Qt::NoFocus;
}

QWidget *TLineEntry::NextEdit(QWidget *From) const
{
    bool after = false;
    for (const Item &i : m_items) {
        if (after && usable(i.Edit))
            return i.Edit;
        if (i.Edit == From)
            after = true;
    }
    return nullptr;
}

// Remembers the last usable edit passed until From turns up; null when no usable edit stands
// before From or From was never added.
QWidget *TLineEntry::PreviousEdit(QWidget *From) const
{
    QWidget *previous = nullptr;
    for (const Item &i : m_items) {
        if (i.Edit == From)
            return previous;
        if (usable(i.Edit))
            previous = i.Edit;
    }
    return nullptr;
}

QWidget *TLineEntry::FirstValueEdit() const
{
    for (const Item &i : m_items)
        if (i.R != Search && i.R != Choice && usable(i.Edit))
            return i.Edit;
    return nullptr;
}

void TLineEntry::FollowRow()
{
    if (!m_panel || !RowTop)
        return;
    m_panel->move(m_panel->x(), RowTop());
    m_panel->raise();
}

bool TLineEntry::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *e = static_cast<QKeyEvent *>(Event);
    // The keypad modifier is not in this mask, so Enter on the numeric keypad is still treated as
    // a plain key.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        // A capital letter typed in a search is typing all the same: the list drops down.
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !e->text().isEmpty() &&
            e->text().at(0).isPrint() && OnSearchKey && roleOf(qobject_cast<QWidget *>(Watched)) == Search)
            Guarded([&] { OnSearchKey(qobject_cast<QWidget *>(Watched)); });
        return false;
    }
    if (KeepsKeys && KeepsKeys(qobject_cast<QWidget *>(Watched)))
        return false;
    bool handled = false;
    // A refused confirmation was the row's key all the same: it goes no further (the grid
    // under the row would try the same move again).
    const bool ok = Guarded([&] { handled = handleKey(qobject_cast<QWidget *>(Watched), e->key()); });
    return handled || !ok;
}

TLineEntry::Role TLineEntry::roleOf(QWidget *Edit) const
{
    for (const Item &i : m_items)
        if (i.Edit == Edit)
            return i.R;
    return Value;
}

bool TLineEntry::handleKey(QWidget *Edit, int Key)
{
    const Role role = roleOf(Edit);
    auto focus = [](QWidget *W) {
        if (!W)
            return false;
        FocusAndSelect(W);
        return true;
    };
    switch (Key) {
    case Qt::Key_Escape:
        if (OnClear)
            OnClear(Edit);
        return true;
    case Qt::Key_Left:
        // Inside the text the arrow moves the caret. At its start OnEnd is asked first, then
        // PreviousEdit(); when neither takes the operator anywhere the result is false and the
        // edit gets the key after all.
        if (!CaretAtStart(Edit))
            return false;
        return (OnEnd && OnEnd(Edit, false)) || focus(PreviousEdit(Edit));
    case Qt::Key_Right:
        if (!CaretAtEnd(Edit))
            return false;
        return (OnEnd && OnEnd(Edit, true)) || focus(NextEdit(Edit));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (role == Search) {
            if (!OnSearchEnter || OnSearchEnter(Edit))
                focus(FirstValueEdit());
            return true;
        }
        if (role == Confirming) {
            if (OnConfirm)
                OnConfirm(true);
            return true;
        }
        // The last edit of the row records it, as its confirming edit would.
        if (!focus(NextEdit(Edit)) && OnConfirm)
            OnConfirm(true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (role == Search || role == Choice)
            return false;
        if (OnConfirm)
            OnConfirm(Key == Qt::Key_Down);
        return true;
    default:
        // The filter runs before the edit receives the key, so the edit's text does not hold the
        // typed character yet; returning false lets it arrive.
        if (role == Search && OnSearchKey)
            OnSearchKey(Edit);
        return false;
    }
}
