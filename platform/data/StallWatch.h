#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A database call that a stalled or vanished server would hold for ever (the client waits
// on its socket with no time limit) is cut after a while: the connection is closed on this
// side, the call fails with the client's network error, and the caller says so in French
// and offers to reconnect. Only connections through a server are watched: an embedded
// database cannot stall.
class StallWatch
{
public:
    // Watches the connection `connectionName` for as long as the object lives.
    explicit StallWatch(const QString &connectionName);
    ~StallWatch();
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    // True when the call took longer than the limit and the connection was cut.
    bool Cut() const { return m_cut; }

    // The limit, in milliseconds (a post answers in well under a second).
    static int TimeoutMs;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_cut{false};
    std::thread m_thread;
};
