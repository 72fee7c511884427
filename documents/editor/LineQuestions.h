#pragma once

#include "documents/lineentry/LineOutcome.h"

#include <functional>

class QWidget;

// The operator's side of a typed line's confirmation, for the document editors
// (TDocumentEditor::ConfirmTyped) and for the windows that type lines without being one (the
// recipe editor).

// Puts a frame's question to the operator over Parent and adds the answer to Answers; false
// when he cancelled or answered "Non".
bool AskLineQuestion(const TLineOutcome &Question, TLineAnswers &Answers, QWidget *Parent);

// Runs Confirm with the answers given so far until the frame no longer asks: each question is
// put through Ask and the line confirmed again with the answer. A question declined becomes a
// refusal (on the price for a price's question; with the question's own text for a lot the line
// cannot go without); a refusal is shown when it has a text, and the edit Edit gives for its
// field is focused. Returns the last outcome.
TLineOutcome RunTypedLine(const TLineConfirm &Confirm, TLineAnswers Answers,
                          const std::function<bool(const TLineOutcome &, TLineAnswers &)> &Ask,
                          const std::function<QWidget *(TLineField)> &Edit);

// The same for a window that puts no question of its own (not an editor): each question goes
// through AskLineQuestion over Parent, from no answers.
TLineOutcome RunTypedLine(const TLineConfirm &Confirm, QWidget *Parent,
                          const std::function<QWidget *(TLineField)> &Edit);
