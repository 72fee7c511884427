#pragma once

class QWidget;
class TDataSet;

// Saves what the operator typed in a window and has not saved yet, before the window
// closes: every dataset of the window, and every shared dataset its controls edit, is asked
// to leave edit mode (its controls first write what they hold); a record is posted when a
// field changed and cancelled when nothing did (a "Nouveau" left blank creates nothing).
// A new document without a single line is dropped, not stored: choosing its third party is
// no reason to keep an empty document. Memory tables are left alone. A refusal propagates,
// so that the caller keeps the window open and the message is shown; the typing stays where
// it was.
void PostPendingEdits(QWidget *form);

// The same before the window's record navigator moves Moving to another record or starts a
// new one: the window's other datasets are saved (a product's price row before "Nouveau"),
// Moving itself and a document's header being left to the move and the document's rules.
void PostOtherPendingEdits(QWidget *form, TDataSet *Moving);
