/*
 * Widgets are kept over a grid's current row by working out their geometry again whenever the
 * viewport paints or is resized. Each widget becomes a child of the viewport and takes a slot in
 * one ordered list: a slot with a field lies over that column, one without follows the last
 * column. Place reads the list and moves the widgets but never shows or hides them, which stays
 * with their owner. The same event filter hands the keys to ClickTarget's control after a left
 * click on the row.
 */
#include "documents/lineentry/LineEntryOverlay.h"

#include "components/GridRows.h"
#include "components/ProGrid.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/RowDropDown.h"
#include "platform/data/DataSource.h"

#include <algorithm>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

TLineEntryOverlay::TLineEntryOverlay(TProGrid *Grid) : QObject(Grid), m_grid(Grid)
{
    // A scroll area gets its paint, resize and mouse events on the viewport, so the filter goes
    // there rather than on the grid.
    Grid->viewport()->installEventFilter(this);
}

void TLineEntryOverlay::AddEditor(QWidget *Editor, const QString &Field, int Span)
{
    // In Qt a change of parent hides the widget, so its owner has to show it after this call.
    Editor->setParent(m_grid->viewport());
    // An editor laid again takes its new place (a window narrowing a shared editor for its own).
    for (Slot &s : m_slots)
        if (s.Editor == Editor) {
            s.Field = Field;
            s.Span = Span;
            return;
        }
    m_slots.append({Editor, Field, Span});
}

void TLineEntryOverlay::AddAtRowEnd(QWidget *Widget, bool First)
{
    Widget->setParent(m_grid->viewport());
    qsizetype at = m_slots.size();
    // Place lays buttons out in list order, so going first means entering before the first slot
    // without a field. With two editors and then two buttons, the new one enters at index 2; with
    // no button yet, it goes to the end.
    if (First)
        at = std::find_if(m_slots.cbegin(), m_slots.cend(), [](const Slot &s) { return s.Field.isEmpty(); }) -
             m_slots.cbegin();
    m_slots.insert(at, {Widget, QString(), 1});
}

QToolButton *TLineEntryOverlay::AddRowButton(const QString &Name, const QString &Text, const QString &Hint,
                                             bool First)
{
    auto *b = new QToolButton(m_grid->viewport());
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    AddAtRowEnd(b, First);
    return b;
}

QRect TLineEntryOverlay::CurrentRowRect() const
{
    return QRect(0, CurrentRowTop(m_grid), m_grid->viewport()->width(), m_grid->CurrentRowHeight());
}

void TLineEntryOverlay::Place()
{
    const QRect row = CurrentRowRect();
    const int count = m_grid->Columns().Count();
    // The row's buttons follow one another from the end of the last column.
    int end = count > 0 ? m_grid->ColumnLeft(count - 1) + m_grid->Columns()[count - 1]->Width() : 0;
    for (const Slot &s : std::as_const(m_slots)) {
        // The slot holds a QPointer, which turns null when the editor is deleted elsewhere.
        if (!s.Editor)
            continue;
        if (s.Field.isEmpty()) {
            if (s.Editor->isHidden())
                continue;
            const int w = qMax(row.height(), s.Editor->sizeHint().width());
            // The left edge is held back so that the button stays in view: with end at 300, a
            // width of 20 and a viewport of 310, it starts at 290.
            s.Editor->setGeometry(qMin(end, m_grid->viewport()->width() - w), row.top(), w, row.height());
            end += w;
            RaiseIfCovered(s.Editor);
            continue;
        }
        const int c = m_grid->ColumnIndex(s.Field);
        if (c < 0)
            continue;
        const int left = m_grid->ColumnLeft(c);
        // A span running past the grid stops at its last column: with 5 columns, c = 3 and Span =
        // 3, last is 4.
        const int last = qMin(count - 1, c + s.Span - 1);
        const int right = m_grid->ColumnLeft(last) + m_grid->Columns()[last]->Width();
        // Hidden editors are moved too, so they are already in place when shown.
        s.Editor->setGeometry(left, row.top(), qMax(20, right - left), row.height());
        if (s.Editor->isVisible())
            RaiseIfCovered(s.Editor);
    }
    if (m_floating && m_floating->isVisible())
        PlaceUnderRow(m_floating, m_grid->viewport(), row);
}

bool TLineEntryOverlay::Covered(const QWidget *Editor) const
{
    // Qt keeps siblings in stacking order, so only those after Editor can lie above it.
    const QObjectList &siblings = Editor->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(Editor) + 1; i < siblings.size(); ++i) {
        const auto *w = qobject_cast<const QWidget *>(siblings[i]);
        if (!w || w->isHidden() || !w->geometry().intersects(Editor->geometry()))
            continue;
        // Overlapping slots don't count as cover, otherwise they would raise themselves over each
        // other at every paint.
        if (std::none_of(m_slots.cbegin(), m_slots.cend(), [w](const Slot &s) { return s.Editor == w; }))
            return true;
    }
    return false;
}

void TLineEntryOverlay::RaiseIfCovered(QWidget *Editor) const
{
    // The viewport's paints place the row: raising an editor nothing covers would still have
    // it drawn again, and the viewport under it, whose paint would place the row again.
    if (Covered(Editor))
        Editor->raise();
}

bool TLineEntryOverlay::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_grid->viewport() && (Event->type() == QEvent::Paint || Event->type() == QEvent::Resize))
        Place();
    if (Watched == m_grid->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        const auto *e = static_cast<QMouseEvent *>(Event);
        const QPoint at = e->position().toPoint();
        if (e->button() == Qt::LeftButton && QApplication::focusWidget() == m_grid &&
            CurrentRowRect().contains(at)) {
            if (QWidget *target = ClickTarget ? ClickTarget(at.x()) : nullptr;
                target && target->isVisible() && target->isEnabled())
                FocusAndSelect(target);
        }
    }
    return QObject::eventFilter(Watched, Event);
}

QWidget *TLineEntryOverlay::EditorAt(int X) const
{
    const int count = m_grid->Columns().Count();
    for (const Slot &s : m_slots) {
        if (!s.Editor || s.Field.isEmpty() || s.Editor->isHidden() || !s.Editor->isEnabled() ||
            s.Editor->focusPolicy() == Qt::NoFocus)
            continue;
        const int c = m_grid->ColumnIndex(s.Field);
        if (c < 0)
            continue;
        const int last = qMin(count - 1, c + s.Span - 1);
        // The right edge is excluded: a column at 100, 50 wide, takes 100 to 149, and 150 belongs
        // to the next.
        if (X >= m_grid->ColumnLeft(c) && X < m_grid->ColumnLeft(last) + m_grid->Columns()[last]->Width())
            return s.Editor;
    }
    return nullptr;
}
