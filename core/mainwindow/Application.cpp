/*
 * Sends every event through one try block, so that an exception leaving a handler ends at the
 * guard's handler instead of in Qt. Keyboard events get extra steps on the way. A shortcut
 * override is delivered and its outcome kept, which lets KeyClaimed answer during the key press
 * that follows. The press then goes to the preview hook and, if that declines it, to its receiver,
 * which KeyReceiver names until the delivery returns.
 */
#include "core/mainwindow/Application.h"

#include "platform/Exceptions.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPointer>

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

// The answer to the last shortcut override, which Qt sends just before the key press.
struct Claim {
    // Turns null when the receiver is destroyed, so a later object at the same address cannot
    // inherit the claim.
    QPointer<QObject> receiver;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool accepted = false;
};
Claim &lastClaim()
{
    static Claim claim;
    return claim;
}
} // namespace

namespace
{
QPointer<QObject> &keyReceiver()
{
    static QPointer<QObject> receiver;
    return receiver;
}
} // namespace

QObject *Application::KeyReceiver()
{
    return keyReceiver();
}

bool Application::KeyClaimed(QObject *receiver, const QKeyEvent *event)
{
    const Claim &c = lastClaim();
    // All four must hold: after an accepted Ctrl+F, a press of Ctrl+G on the same control gives
    // false.
    return c.accepted && c.receiver == receiver && c.key == event->key() && c.modifiers == event->modifiers();
}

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
        if (t == QEvent::ShortcutOverride) {
            auto *k = static_cast<QKeyEvent *>(event);
            const bool res = QApplication::notify(receiver, event);
            // Read after the delivery, because accepting the event is how the receiver answers.
            lastClaim() = {receiver, k->key(), k->modifiers(), k->isAccepted()};
            return res;
        }
        if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && previewSlot() && previewDepth == 0) {
            ++previewDepth;
            bool taken = false;
            try {
                taken = previewSlot()(receiver, static_cast<QKeyEvent *>(event));
            } catch (...) {
                // Without this a throwing hook would leave the depth above 0 and switch the
                // preview off for the rest of the run.
                --previewDepth;
                throw;
            }
            --previewDepth;
            if (taken) {
                event->accept();
                return true;
            }
        }
        if (t == QEvent::KeyPress) {
            // A press can be delivered inside another one; the destructor of Restore puts the
            // outer receiver back, also when the delivery throws.
            QPointer<QObject> outer = keyReceiver();
            keyReceiver() = receiver;
            struct Restore {
                QPointer<QObject> outer;
                ~Restore() { keyReceiver() = outer; }
            } restore{outer};
            return QApplication::notify(receiver, event);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
