#pragma once

#include <QObject>

#include <functional>

// The program ended from outside: a desktop logout, `kill`, Ctrl+C in a terminal.
//
// The database client puts handlers of its own for SIGINT and SIGTERM in place at the first
// attach; they shut every connection and leave the windows on dead connections, even when a
// handler was there before. So ours is installed first and taken back right after an attach
// (and checked every second besides), and turns the signal into an ordinary quit on the
// event loop.
namespace QuitSignals
{

// Installs the handler of SIGTERM, SIGINT and SIGHUP. Call before the first database attach.
void install();

// Puts our handler back where another took its place. Call after opening a database.
void reclaim();

// True once one of those signals has arrived.
bool requested();

// `onQuit` runs on the event loop of `context`'s thread when a signal arrives (at once when
// one came before this call). From then on the handler is also taken back every second.
void setHandler(QObject *context, std::function<void()> onQuit);

} // namespace QuitSignals
