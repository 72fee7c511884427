#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

// The network between a workstation and the server, which a test can freeze (nothing passes
// any more, as a cable pulled or a machine hung) or cut (every connection closed, as a server
// killed): the program is given the relay's port as the server's.
class ServerRelay
{
public:
    enum Mode { Forward, Freeze, Cut };

    explicit ServerRelay(int ServerPort);
    ~ServerRelay();
    ServerRelay(const ServerRelay &) = delete;
    ServerRelay &operator=(const ServerRelay &) = delete;

    int port() const { return m_port; }
    // "127.0.0.1/port", as the program names a server.
    QString host() const;
    // Cut closes the connections passing now and forwards the next ones again.
    void setMode(Mode m) { m_mode = m; }

private:
    void run();

    int m_listener = -1;
    int m_port = 0;
    int m_serverPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Mode> m_mode{Forward};
    std::vector<std::pair<int, int>> m_pairs;
    std::thread m_thread;
};
