#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The entry edits laid over the current row of a document's line grid (receipts, invoices,
// orders, kits): the product searches, then the value edits in the order of the row.
//
// Keys, without Shift, Ctrl or Alt: Left with the caret at the start and Right with the caret
// at the end move to the previous or next visible edit; Enter moves on, or confirms on an edit
// that confirms or on the last edit offered; Up and Down confirm and move backward and forward (not in a
// search, where they step through the products); Esc clears the entry. A search's Enter goes to the first
// value edit. The owner decides what confirming and clearing do. A choice is a list of the
// row's own (a combo box): Up and Down step its items, and a search's Enter passes it by.
class TLineEntry : public QObject
{
    Q_OBJECT
public:
    enum Role { Search, Value, Confirming, Choice };
    explicit TLineEntry(QWidget *Panel, QObject *Parent = nullptr);

    void AddEdit(QWidget *Edit, Role R);
    QWidget *Panel() const { return m_panel; }

    // Forward or backward; the owner moves the grid and says whether the row was confirmed.
    std::function<bool(bool Forward)> OnConfirm;
    // Esc in Edit.
    std::function<void(QWidget *Edit)> OnClear;
    // A search's Enter, before the focus moves on; false keeps the focus in the search.
    std::function<bool(QWidget *Search)> OnSearchEnter;
    // Any other key typed in a search (shows the product list).
    std::function<void(QWidget *Search)> OnSearchKey;
    // The edit handles every key itself for now (an open drop-down list).
    std::function<bool(QWidget *Edit)> KeepsKeys;
    // Left with the caret at Edit's start (Forward false) or Right at its end, before the move
    // to the previous or next edit: true when the owner took the operator elsewhere itself.
    std::function<bool(QWidget *Edit, bool Forward)> OnEnd;

    QWidget *NextEdit(QWidget *From) const;
    QWidget *PreviousEdit(QWidget *From) const;
    QWidget *FirstValueEdit() const;
    // The top of the grid's current row in the panel's parent.
    std::function<int()> RowTop;
    // Lays the panel over the grid's current row.
    void FollowRow();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool usable(QWidget *W) const;
    Role roleOf(QWidget *Edit) const;
    bool handleKey(QWidget *Edit, int Key);
    struct Item {
        QPointer<QWidget> Edit;
        Role R;
    };
    QList<Item> m_items;
    QPointer<QWidget> m_panel;
};
