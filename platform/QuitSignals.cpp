/*
 * Turns a termination signal into a call on the event loop. The signal handler sets a flag and
 * writes a byte to a pipe; a notifier on the other end wakes the loop, empties the pipe and runs
 * onQuit. install() must come first, since reclaim() and setHandler() do nothing without the pipe.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};

extern "C" void onSignal(int)
{
    // Only what is safe in a signal handler: a flag and one byte into the pipe.
    const int saved = errno;
    g_requested.store(true);
    const char byte = 1;
    if (g_pipe[1] >= 0)
        (void)!::write(g_pipe[1], &byte, 1);
    // The interrupted code may be about to read errno, which write() can change.
    errno = saved;
}

} // namespace

namespace QuitSignals
{

void install()
{
    if (g_pipe[0] >= 0)
        return;
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and the reading loop
    // stops once it is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    reclaim();
}

void reclaim()
{
    if (g_pipe[0] < 0)
        return;
    for (int sig : kSignals) {
        struct sigaction current {
        };
        // SA_SIGINFO is checked first because sa_handler is meaningful only without it.
        if (::sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == onSignal)
            continue;
        struct sigaction sa {
        };
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, nullptr);
    }
}

bool requested()
{
    return g_requested.load();
}

void setHandler(QObject *context, std::function<void()> onQuit)
{
    if (g_pipe[0] < 0)
        return;
    auto *watch = new QTimer(context);
    QObject::connect(watch, &QTimer::timeout, context, [] { reclaim(); });
    watch->start(1000);
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onQuit = std::move(onQuit)] {
        char buf[64];
        // Draining everything makes several waiting signals one call.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        if (onQuit)
            onQuit();
    });
}

} // namespace QuitSignals
