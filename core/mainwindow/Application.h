#pragma once

#include "platform/Guard.h"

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
// functors) runs inside Guarded()/GuardSlot() (platform/Guard.h), which passes a caught
// exception to the same handler.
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

    // Whether the control that receives this key press, or one of its parents, claimed the
    // key for itself when Qt asked before the press (it accepted the shortcut override).
    static bool KeyClaimed(QObject *receiver, const QKeyEvent *event);
    // The control a key press being delivered now was sent to (the focused control when it
    // was pressed); nullptr outside a delivery.
    static QObject *KeyReceiver();
};
