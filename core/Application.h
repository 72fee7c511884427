#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <utility>

class QKeyEvent;

// The application object. Every exception that an event handler lets escape is caught
// here, at the boundary of Qt's own code, and handed to the application's exception
// handler (TMF::AppException once the main window exists), so that no exception ever
// unwinds through the event loop.
//
// Code that Qt calls outside of event delivery (slots of signal connections, timers,
// functors) runs inside Guarded()/GuardSlot(), which passes a caught exception to the
// same handler.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The handler every caught exception goes to. Unset, the message is written to the
    // console. The handler itself must not throw; if it does, its exception is dropped.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    static void SetExceptionHandler(ExceptionHandler handler);
    static const ExceptionHandler &exceptionHandler();

    // Passes the exception being handled (inside a catch block) to the handler.
    static void HandleCurrentException();

    // The main window previews every key pressed in its child controls. The hook sees
    // each key press and key release once, before the focused control; returning true
    // takes the key (the control never sees it).
    using KeyPreview = std::function<bool(QObject *receiver, QKeyEvent *event)>;
    static void SetKeyPreview(KeyPreview preview);
};

// Runs work; an exception goes to the application's handler instead of the caller.
// False when work threw (EAbort included, which is silent).
bool Guarded(const std::function<void()> &work);

// Wraps a slot so that it never lets an exception escape into Qt:
//   connect(button, &QToolButton::clicked, this, GuardSlot([this] { MesProduits(); }));
template <class F> auto GuardSlot(F f)
{
    // Only callable with the arguments f takes, so that Qt connects it to signals that
    // carry more arguments than the slot uses.
    return [f = std::move(f)](auto &&...args) -> decltype(void(std::declval<const F &>()(
                                                  std::forward<decltype(args)>(args)...))) {
        try {
            f(std::forward<decltype(args)>(args)...);
        } catch (...) {
            Application::HandleCurrentException();
        }
    };
}

// The French text of any exception: the Message of our Exception, else what() of a
// standard exception, else a general text. Empty for EAbort.
QString ExceptionText(std::exception_ptr e);
bool IsAbort(std::exception_ptr e);
