#pragma once

#include <QString>

class QWidget;
class TDataSet;

#include <exception>
#include <functional>

// The controls ask the user through the program's message dialog and report failures
// through the program's exception handler; both live above this library, which points
// these at them at start-up.

// Shows Text with the message kind (0 warning, 1 error, 2 information, 3 confirmation,
// 4 plain) and the button set, and returns the modal result of the button pressed.
// Unset, a question counts as answered "&Oui" (6).
extern std::function<int(const QString &text, int kind, int buttons)> MsgDlgHook;
int AskUser(const QString &text, int kind, int buttons);

// Receives an exception that a control caught in an event handler; unset, it is
// written to the console.
extern std::function<void(const std::exception &e)> ApplicationExceptionHook;

// Runs work and hands any exception to ApplicationExceptionHook, so that no exception
// escapes into the toolkit's event loop. False when work threw.
bool RunGuarded(const std::function<void()> &work);

// The local "/" filter of the search and lookup edits (the query template engine's
// ApplyLikeFilter): BaseFilter plus one LIKE condition per "/"-separated word of SearchText.
// Unset, nothing is filtered.
extern std::function<void(bool Active, TDataSet *DataSet, const QString &SearchText, const QString &FieldName,
                          const QString &BaseFilter)>
    ApplyLikeFilterHook;
void LikeFilter(bool Active, TDataSet *DataSet, const QString &SearchText, const QString &FieldName,
                const QString &BaseFilter);

// Focuses Control when it is visible and enabled and then sets Key to 0 (the program's
// MoveFocus); false, Key unchanged, otherwise. Unset, the controls focus it themselves.
extern std::function<bool(QWidget *Control, int &Key)> MoveFocusHook;
bool MoveFocusTo(QWidget *Control, int &Key);
