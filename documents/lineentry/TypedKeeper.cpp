#include "documents/lineentry/TypedKeeper.h"

#include "documents/lineentry/KeysHeld.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QWidget>

// A new line the frame or the database refuses is not left half-written under the grid's cursor,
// nor lost with the row the frame let go: the new-line row comes back holding what the operator
// typed.
// A line the frame keeps (written, its commit refused) stays where it is; the keys too, when
// the row's controls hid under them while the line was written (a window that sends them
// elsewhere on purpose is left to do so).
bool TTypedKeeper::Confirm(const std::function<bool()> &Confirm) const
{
    // The row's controls hide and show again while the line is written: the keys stay on the row.
    const TKeysHeld held;
    TDataSet *lines = Lines();
    if (!lines || !lines->Active() || lines->State() == dsInsert)
        return Confirm();
    const TTypedRow typed = Take();
    const bool fromNewRow = OnNewRow();
    const int count = lines->RecordCount();
    bool keysDropped = false;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [&keysDropped](QWidget *Old, QWidget *) {
            keysDropped = Old && (!Old->isVisible() || !Old->isEnabled());
        });
    try {
        const bool moved = Confirm();
        QObject::disconnect(watch);
        // Nothing written (a refusal, a question answered "Non", a choice cancelled): the row
        // emptied meanwhile (the first line of a new document saves it, which lays the row
        // again) gets the typing back, for the line to be corrected and confirmed again. No
        // window raises for that: a confirmation that is not stored returns false.
        if (!moved && fromNewRow && lines->Active() && !typed.Holds(Take())) {
            if (!OnNewRow())
                GoToNewLine();
            PutBack(typed);
        }
        return moved;
    } catch (...) {
        QObject::disconnect(watch);
        const bool halfWritten = lines->State() == dsInsert;
        if (halfWritten)
            lines->Cancel();
        // The row written and let go: the cursor elsewhere, or back on the new-line row that was
        // emptied when the written row showed.
        const bool letGo = fromNewRow && lines->State() == dsBrowse && lines->RecordCount() == count &&
                           (!OnNewRow() || !typed.Holds(Take()));
        if (halfWritten || letGo) {
            GoToNewLine();
            PutBack(typed);
        } else if (keysDropped) {
            typed.Refocus();
        }
        throw;
    }
}
