#pragma once

#include "documents/lineentry/TypedRow.h"

#include <functional>

class TDataSet;

// An entry row's confirmation that keeps what the operator typed when the new line is not
// stored (refused by the frame or the database, a question declined): whatever window types on
// the row (a document editor, the recipe editor, a production line's consumption), the new-line
// row comes back holding it, with the refusal shown, so that he corrects it and confirms again.
struct TTypedKeeper {
    // The lines the row writes into.
    std::function<TDataSet *()> Lines;
    // What the row holds typed, and the same put back on the new-line row.
    std::function<TTypedRow()> Take;
    std::function<void(const TTypedRow &)> PutBack;
    // The row stands on the new-line row as laid (its searches shown).
    std::function<bool()> OnNewRow;
    // The lines back on their new-line row, the row laid over it.
    std::function<void()> GoToNewLine;

    // Runs Confirm (the row's own confirmation: false when nothing was stored; the database's
    // refusals raise) and returns what it returns; a refusal is raised again once the row was
    // put back.
    bool Confirm(const std::function<bool()> &Confirm) const;
};
