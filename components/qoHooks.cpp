/*
 * Carries calls from the controls to the program through std::function hooks. Each wrapper here
 * tests its hook first and falls back when it is empty: no filter, a direct focus change, or the
 * answer 6. BeforeNavigatorMoveHook has no wrapper, so a caller must test it itself, because
 * calling an empty std::function throws.
 */
#include "components/qoHooks.h"

#include "platform/Exceptions.h"

#include <QDebug>
#include <QWidget>

std::function<int(const QString &text, int kind, int buttons)> MsgDlgHook;
std::function<void(bool Active, TDataSet *DataSet, const QString &SearchText, const QString &FieldName,
                   const QString &BaseFilter)>
    ApplyLikeFilterHook;
std::function<bool(QWidget *Control, int &Key)> MoveFocusHook;
std::function<void(QObject *Navigator, TDataSet *Moving)> BeforeNavigatorMoveHook;

void LikeFilter(bool Active, TDataSet *DataSet, const QString &SearchText, const QString &FieldName,
                const QString &BaseFilter)
{
    if (ApplyLikeFilterHook)
        ApplyLikeFilterHook(Active, DataSet, SearchText, FieldName, BaseFilter);
}

bool MoveFocusTo(QWidget *Control, int &Key)
{
    if (MoveFocusHook)
        return MoveFocusHook(Control, Key);
    if (!Control || !Control->isVisible() || !Control->isEnabled())
        return false;
    Control->setFocus(Qt::OtherFocusReason);
    // In an inactive window hasFocus() is false, so the window's own focusWidget() counts as well.
    if (Control->window()->focusWidget() != Control && !Control->hasFocus())
        return false;
    Key = 0;
    return true;
}

int AskUser(const QString &text, int kind, int buttons)
{
    if (MsgDlgHook)
        return MsgDlgHook(text, kind, buttons);
    return 6;
}
