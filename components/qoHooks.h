#pragma once

#include <QString>

class QObject;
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

// Runs before a record navigator moves its dataset to another record or starts a new one
// (Navigator is the navigator object, its parent the window): what the operator typed in the
// window's other datasets (a price row under a product) is stored first, so that the move
// cannot drop it. A refusal is raised and the move does not happen. Unset, nothing is done.
extern std::function<void(QObject *Navigator, TDataSet *Moving)> BeforeNavigatorMoveHook;
