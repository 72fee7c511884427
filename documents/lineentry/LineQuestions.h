#pragma once

#include "documents/lineentry/LineOutcome.h"

class QWidget;

// Puts a frame's question about a typed line to the operator (the dialogs open over Parent) and
// adds the answer to Answers; false when the operator cancelled or answered "Non". The document
// editors (TDocumentEditor::AskLine) and the till ask through it alike.
bool AskLineQuestion(const TLineOutcome &Question, TLineAnswers &Answers, QWidget *Parent);
