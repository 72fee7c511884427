#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QSqlDatabase;
class QSqlDriver;
class QSqlQuery;

// A database call that a stalled or vanished server would hold for ever (the client waits
// on its socket with no time limit) is cut after a while: the connection is closed on this
// side, the call fails with the client's network error, and the caller says so in French.
// A call past its limit is not cut at once: the server is asked for a connection of its own
// first, and a server that gives it is busy (a lock another workstation holds, a machine
// under load), not lost: the call runs on, up to the limit of a statement. Only connections
// through a server are watched: an embedded database cannot stall. One thread watches every
// call in flight.
class StallWatch
{
public:
    // Watches the connection `connectionName` for as long as the object lives (a post, a
    // commit: TimeoutMs).
    explicit StallWatch(const QString &connectionName);
    // The same with a limit of its own (letting go of a connection: CloseTimeoutMs), cut at it:
    // a server has nothing to do but say goodbye.
    StallWatch(const QString &connectionName, int Ms);
    // Watches the statement Query is about to run (StatementTimeoutMs).
    explicit StallWatch(const QSqlQuery &Query);
    ~StallWatch();
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    // True when the call took longer than the limit and the connection was cut.
    bool Cut() const { return m_cut && *m_cut; }

    // The limit of a post or a commit, in milliseconds (a post answers in well under a second).
    static int TimeoutMs;
    // The limit of any other statement (a list, a report): longer, as a big one may take time.
    static int StatementTimeoutMs;
    // The limit of letting go of a connection (sign-out, quit): the server has nothing to do
    // but say goodbye.
    static int CloseTimeoutMs;

    // True once, after a watch of this thread that ended with a cut: the failure that
    // follows is the server's silence, not a refusal.
    static bool TakeCut();

    // Tells the watch whether Db goes through a server, and how it is reached (its settings as
    // they stand, before it is opened), for a connection of a thread of its own (the watch
    // cannot look it up from there) and for the look at a server a call waits on.
    static void Note(const QSqlDatabase &Db);

    // Drops the connection connectionName on this side at once (a server known lost): every call
    // on it fails at once instead of waiting its limit. Closing or opening it again is the
    // caller's.
    static void CutNow(const QString &connectionName);

    // Whether the server Host (as the client names it: "name" or "name/port", Port when it has
    // none) answers a request to attach Path within Ms, by its acceptance or its refusal; false
    // when nothing comes back in time (a hung machine, a road that carries nothing) or nothing
    // listens. Made without the database client, whose own wait would outlast Ms by minutes.
    static bool ServerAnswers(const QString &Host, int Port, const QString &Path, int Ms);

private:
    StallWatch(const QString &connectionName, int Ms, bool LookFirst);
    void start(const QSqlDriver *Driver, int Ms, bool LookFirst);

    std::uint64_t m_id = 0;
    std::shared_ptr<std::atomic<bool>> m_cut;
};
