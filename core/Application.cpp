#include "core/Application.h"

#include "components/qoHooks.h"
#include "platform/Exceptions.h"

#include <QDebug>
#include <QKeyEvent>

namespace
{
Application::ExceptionHandler &handlerSlot()
{
    static Application::ExceptionHandler handler;
    return handler;
}

Application::KeyPreview &previewSlot()
{
    static Application::KeyPreview preview;
    return preview;
}

// Nested deliveries (a modal dialog opened from a key handler) must not preview the
// same key twice.
int previewDepth = 0;
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The controls report what they catch through the same handler.
    ApplicationExceptionHook = [](const std::exception &) { HandleCurrentException(); };
}

Application::~Application()
{
    ApplicationExceptionHook = nullptr;
}

void Application::SetExceptionHandler(ExceptionHandler handler)
{
    handlerSlot() = std::move(handler);
}

const Application::ExceptionHandler &Application::exceptionHandler()
{
    return handlerSlot();
}

void Application::SetKeyPreview(KeyPreview preview)
{
    previewSlot() = std::move(preview);
}

void Application::HandleCurrentException()
{
    const std::exception_ptr e = std::current_exception();
    if (!e)
        return;
    const auto &handler = handlerSlot();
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

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        const QEvent::Type t = event->type();
        if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && previewSlot() && previewDepth == 0) {
            ++previewDepth;
            bool taken = false;
            try {
                taken = previewSlot()(receiver, static_cast<QKeyEvent *>(event));
            } catch (...) {
                --previewDepth;
                throw;
            }
            --previewDepth;
            if (taken) {
                event->accept();
                return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

bool Guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        Application::HandleCurrentException();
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
    } catch (const Exception &ex) {
        return ex.Message;
    } catch (const std::exception &ex) {
        return QString::fromLocal8Bit(ex.what());
    } catch (...) {
        return QStringLiteral("Une erreur inattendue est survenue.");
    }
}
