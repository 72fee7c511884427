#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A Firebird server of the test's own: its own port, configuration, security database and
// lock folder in a temporary folder, run as the current user, stopped with the fixture. Two
// workstations reach a folder through it as two connections through a server, and a test may
// freeze it (the process stopped) to play a server that no longer answers.
class TestServer
{
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Empty once the server answers; otherwise why the test cannot run (no server installed).
    QString unavailableReason() const { return m_reason; }

    // The server as the program names it: "127.0.0.1/port".
    QString host() const;
    int port() const { return m_port; }
    // A folder the server may open files in (the test copies its database there).
    QString folder() const;

    // Stops the server's process as a hung machine would (SIGSTOP), and lets it go on.
    void freeze();
    void thaw();

private:
    bool start();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    int m_port = 0;
    bool m_frozen = false;
    QString m_reason;
};
