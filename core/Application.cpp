/*
 * Runs event delivery inside a try block, so that whatever a handler throws ends in
 * HandleCurrentException(). Key presses and releases go to the preview hook first, and a key it
 * takes goes no further. The hook and the nesting depth are shared by the whole process.
 */
#include "core/Application.h"

#include "platform/Exceptions.h"

#include <QDebug>
#include <QKeyEvent>

namespace
{
Application::KeyPreview &previewSlot()
{
    static Application::KeyPreview preview;
    return preview;
}

// Nested deliveries (a modal dialog opened from a key handler) must not preview the
// same key twice.
int previewDepth = 0;
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application::~Application() = default;

void Application::SetExceptionHandler(ExceptionHandler handler)
{
    SetGuardHandler(std::move(handler));
}

const Application::ExceptionHandler &Application::exceptionHandler()
{
    return CurrentGuardHandler();
}

void Application::SetKeyPreview(KeyPreview preview)
{
    previewSlot() = std::move(preview);
}

void Application::HandleCurrentException()
{
    HandleGuardedException();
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
                // Without this step a throwing hook would leave the depth above zero and no later
                // key would be previewed.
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
        // Also reached when the hook throws, and the control then does not get the key.
        return false;
    }
}
