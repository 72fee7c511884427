#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

// The one exception guard of the program. Code that Qt calls (slots, timers, event
// handlers of the controls) runs inside Guarded()/GuardSlot(), so that no exception ever
// unwinds through Qt's own code: a caught exception goes to the guard's handler, which
// the application points at its exception handler (TMF::AppException) at start-up. With
// no handler, the message is written to the console (an abort is silent).
using GuardHandler = std::function<void(std::exception_ptr)>;
void SetGuardHandler(GuardHandler Handler);
const GuardHandler &CurrentGuardHandler();

// Passes the exception being handled (inside a catch block) to the handler. The handler
// must not throw; if it does, its exception is dropped.
void HandleGuardedException();

// Runs work; an exception goes to the handler instead of the caller. False when work threw
// (EAbort included, which the handler keeps silent).
bool Guarded(const std::function<void()> &Work);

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
            HandleGuardedException();
        }
    };
}

// The French text of any exception: the Message of our Exception, else what() of a
// standard exception, else a general text. Empty for EAbort, and for a lost connection to the
// database server met while a QuietServerLoss lives. The engine's own words are never given
// as they are: those the program knows are said in French.
QString ExceptionText(std::exception_ptr e);
QString ExceptionText(const std::exception &e);
bool IsAbort(std::exception_ptr e);

// True when Text (French) says that the database server was lost or stopped answering.
bool IsServerLossText(const QString &Text);
// How many times a lost server was told so far (a count that only grows): whoever would tell
// it again compares it with the count of a moment of its own.
int ServerLossesTold();

// While one lives (the folder being let go at sign-out or quit), a lost server is not told
// again by each call that meets the dead connection: the operator was told once already,
// and opening the folder again says whether the server answers.
class QuietServerLoss
{
public:
    QuietServerLoss();
    ~QuietServerLoss();
    QuietServerLoss(const QuietServerLoss &) = delete;
    QuietServerLoss &operator=(const QuietServerLoss &) = delete;
    static bool Active();
};
