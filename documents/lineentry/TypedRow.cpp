/*
 * Snapshots the edits and combo boxes of a row, then compares a later snapshot with it or writes
 * it back. Controls are held by QPointer, so one destroyed in between reads as null and is skipped
 * when the texts are written back.
 */
#include "documents/lineentry/TypedRow.h"

#include "core/datamodule/FocusRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace
{
bool canTakeKeys(const QWidget *W)
{
    return W && W->isVisible() && W->isEnabled() && W->focusPolicy() != Qt::NoFocus;
}
} // namespace

TTypedRow TTypedRow::Take(const QList<QWidget *> &Controls)
{
    TTypedRow t;
    for (QWidget *c : Controls) {
        if (auto *e = qobject_cast<QLineEdit *>(c))
            t.Controls.append({c, e->text()});
        else if (auto *l = qobject_cast<QComboBox *>(c))
            t.Controls.append({c, QString(), l->currentIndex()});
    }
    t.Focus = QApplication::focusWidget();
    return t;
}

bool TTypedRow::Holds(const TTypedRow &Now) const
{
    // The comparison runs from Now towards this snapshot: a control found only in Now gives false,
    // one found only here goes unnoticed, and an empty Now gives true.
    return std::all_of(Now.Controls.cbegin(), Now.Controls.cend(), [this](const Typed &N) {
        return std::any_of(Controls.cbegin(), Controls.cend(), [&N](const Typed &T) {
            return T.Control == N.Control && T.Text == N.Text && T.Item == N.Item;
        });
    });
}

QString TTypedRow::TextOf(const QWidget *Control) const
{
    for (const Typed &t : Controls)
        if (t.Control == Control)
            return t.Text;
    return QString();
}

void TTypedRow::Restore(const QList<QWidget *> &Searches, QWidget *Otherwise) const
{
    for (const Typed &t : Controls) {
        if (!t.Control || Searches.contains(t.Control.data()))
            continue;
        // A list that has become shorter keeps its present item when the old index is past its
        // end; index -1 passes the test and clears the selection.
        if (auto *e = qobject_cast<QLineEdit *>(t.Control))
            e->setText(t.Text);
        else if (auto *l = qobject_cast<QComboBox *>(t.Control); l && t.Item < l->count())
            l->setCurrentIndex(t.Item);
    }
    QWidget *back = Focus;
    const bool inRow =
        canTakeKeys(back) && !Searches.contains(back) &&
        std::any_of(Controls.cbegin(), Controls.cend(), [back](const Typed &t) { return t.Control == back; });
    FocusAndSelect(inRow ? back : Otherwise);
}

void TTypedRow::Refocus() const
{
    if (canTakeKeys(Focus) && QApplication::focusWidget() != Focus)
        FocusAndSelect(Focus);
}
