#include "components/qoHooks.h"

#include "platform/Exceptions.h"

#include <QDebug>

std::function<int(const QString &text, int kind, int buttons)> MsgDlgHook;
std::function<void(const std::exception &e)> ApplicationExceptionHook;

int AskUser(const QString &text, int kind, int buttons)
{
    if (MsgDlgHook)
        return MsgDlgHook(text, kind, buttons);
    return 6;
}

bool RunGuarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        if (ApplicationExceptionHook)
            ApplicationExceptionHook(e);
        else if (auto *ex = dynamic_cast<const Exception *>(&e))
            qWarning().noquote() << ex->Message;
        else
            qWarning() << e.what();
        return false;
    }
}
