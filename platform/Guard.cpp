#include "platform/Guard.h"

#include "platform/Exceptions.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QDebug>

namespace
{
GuardHandler &handlerSlot()
{
    static GuardHandler handler;
    return handler;
}
} // namespace

void SetGuardHandler(GuardHandler Handler)
{
    handlerSlot() = std::move(Handler);
}

const GuardHandler &CurrentGuardHandler()
{
    return handlerSlot();
}

void HandleGuardedException()
{
    const std::exception_ptr e = std::current_exception();
    if (!e)
        return;
    const GuardHandler &handler = handlerSlot();
    if (handler) {
        try {
            handler(e);
        } catch (...) {
            qWarning("The exception handler failed while showing an error.");
        }
        return;
    }
    if (!IsAbort(e))
        qWarning().noquote() << ExceptionText(e);
}

bool Guarded(const std::function<void()> &Work)
{
    try {
        Work();
        return true;
    } catch (...) {
        HandleGuardedException();
        return false;
    }
}

bool IsAbort(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EAbort &) {
        return QString();
    } catch (const EDatabaseError &ex) {
        // The engine's own words, when the operator meets them, are said in French.
        QString french = EngineTextInFrench(ex.Message);
        if (french.isEmpty())
            french = ConstraintTextInFrench(ex.Message);
        return french.isEmpty() ? ex.Message : french;
    } catch (const Exception &ex) {
        return ex.Message;
    } catch (const std::exception &ex) {
        return QString::fromLocal8Bit(ex.what());
    } catch (...) {
        return QStringLiteral("Une erreur inattendue est survenue.");
    }
}
