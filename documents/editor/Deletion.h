#pragma once

// What deleting the current document takes, as its frame finds it before anything goes: the
// frame asks nothing, its window puts the question (TDocumentEditor::DeleteAsked) and has the
// frame delete once the operator agreed.
enum class TDeletion {
    Nothing, // no document: nothing goes
    Dropped, // a document never stored, cancelled already: nothing to ask
    Ask      // a document that goes once the operator agrees
};
