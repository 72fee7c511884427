/*
 * Builds the usual refresh steps: each function captures its arguments in a lambda, and nothing is
 * read until that lambda is run with a pass.
 */
#include "core/contracts/RefreshRules.h"

#include <QList>

namespace Rereads
{
RefreshStep Lists(std::initializer_list<const char *> Names)
{
    // Copied into a QList because the initializer list's own array is gone by the time the step
    // runs.
    return [names = QList<const char *>(Names)](const IRefreshPass &Pass) {
        for (const char *name : names)
            Pass.ReadShared(name);
    };
}

RefreshStep Own(WindowData Role)
{
    return [Role](const IRefreshPass &Pass) { Pass.ReadOwn(Role); };
}

RefreshStep OwnQuietly(WindowData Role)
{
    return [Role](const IRefreshPass &Pass) {
        try {
            Pass.ReadOwn(Role);
        } catch (...) {
        }
    };
}

RefreshStep Call(void (IBusinessForm::*Method)())
{
    return [Method](const IRefreshPass &Pass) {
        if (IBusinessForm *w = Pass.Window())
            (w->*Method)();
    };
}

RefreshStep KeepCurrent(WindowData Role)
{
    return [Role](const IRefreshPass &Pass) { Pass.KeepCurrent(Role); };
}
} // namespace Rereads
