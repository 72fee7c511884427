#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QToolButton;
class QWidget;
class TProGrid;

// The row of edit controls that follows the current line of a document's line grid: each
// editor is laid over the column of its field, at the height of the selected row, and a
// floating tool window (the product list) is kept just below that row, or above it when it
// would pass the bottom of the screen. The one way a window lays controls over a grid's current
// row: the document editors of every subsystem, the row editors, the lot and stock windows.
class TLineEntryOverlay : public QObject
{
    Q_OBJECT
public:
    explicit TLineEntryOverlay(TProGrid *Grid);

    // Editor laid over the column showing Field (by the grid's columns), Span columns wide; an
    // editor already laid moves to that column.
    void AddEditor(QWidget *Editor, const QString &Field, int Span = 1);
    // A widget after the row's last column (the row's buttons), beside the ones added before,
    // or before them all when First.
    void AddAtRowEnd(QWidget *Widget, bool First = false);
    // A small button (no focus of its own) at the row's end (before the others when First),
    // hidden until its owner shows it.
    QToolButton *AddRowButton(const QString &Name, const QString &Text, const QString &Hint,
                              bool First = false);
    void SetFloatingWindow(QWidget *Window) { m_floating = Window; }
    // Places the editors (and the floating window when it is shown) on the current row.
    void Place();
    // The rectangle of the current row in the grid's viewport.
    QRect CurrentRowRect() const;
    // The control of the row that takes the keys after a click at X on the row (none: the grid
    // keeps them). The grid takes the focus once the click has moved its cursor, after the row
    // was laid over the new line: without this the operator's next keys would move the grid, or
    // be lost.
    std::function<QWidget *(int X)> ClickTarget;
    // The editor shown over the column at X of the viewport, none when that column has none.
    QWidget *EditorAt(int X) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Whether a widget of the viewport other than the row's own lies over Editor.
    bool Covered(const QWidget *Editor) const;
    void RaiseIfCovered(QWidget *Editor) const;

    struct Slot {
        QPointer<QWidget> Editor;
        QString Field; // empty: after the last column
        int Span = 1;
    };
    TProGrid *m_grid;
    QList<Slot> m_slots;
    QPointer<QWidget> m_floating;
};
