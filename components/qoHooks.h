#pragma once

#include <QString>

class QWidget;
class TDataSet;

#include <exception>
#include <functional>

// The controls ask the user through the program's message dialog, which lives above this
// library and is pointed at by these hooks at start-up. What a control catches in an event
// handler goes to the program's one exception guard (platform/Guard.h).

// Shows Text with the message kind (0 warning, 1 error, 2 information, 3 confirmation,
// 4 plain) and the button set, and returns the modal result of the button pressed.
// Unset, a question counts as answered "&Oui" (6).
extern std::function<int(const QString &text, int kind, int buttons)> MsgDlgHook;
int AskUser(const QString &text, int kind, int buttons);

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
