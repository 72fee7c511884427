#pragma once

class QWidget;

// Saves what the operator typed in a window and has not saved yet, before the window
// closes: every dataset of the window, and every shared dataset its controls edit, that
// is being edited is posted when a field changed and cancelled when nothing did (a "Nouveau"
// left blank creates nothing). Memory tables are left alone. A refusal propagates, so that the caller keeps the window
// open and the message is shown; the typing stays where it was.
void PostPendingEdits(QWidget *form);
