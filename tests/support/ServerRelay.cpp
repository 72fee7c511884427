/*
 * Relays TCP connections between a loopback port of its own and the server's port, one descriptor
 * pair per client. The constructor opens the listening socket and starts a thread running run(),
 * which polls the sockets and copies bytes both ways. Other threads steer it through the atomic
 * mode and stop flag; the pairs belong to that thread until the destructor has joined it.
 */
#include "tests/support/ServerRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ServerRelay::ServerRelay(int ServerPort) : m_serverPort(ServerPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    // The port was left at 0 in bind, so the system picks a free one, read back here before anyone
    // can ask for port().
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    ::listen(m_listener, 8);
    m_thread = std::thread([this] { run(); });
}

ServerRelay::~ServerRelay()
{
    m_stop = true;
    // run() uses the pairs and descriptors without a lock, so they are closed only once it has
    // ended.
    m_thread.join();
    for (auto &p : m_pairs) {
        ::close(p.first);
        ::close(p.second);
    }
    ::close(m_listener);
}

QString ServerRelay::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

void ServerRelay::run()
{
    char buf[65536];
    while (!m_stop) {
        if (m_mode == Cut) {
            for (auto &p : m_pairs) {
                ::close(p.first);
                ::close(p.second);
            }
            m_pairs.clear();
            m_mode = Forward;
        }
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        // While frozen, the pairs are left out of the poll: their bytes wait in the socket
        // buffers, though new connections are still accepted.
        if (m_mode == Forward)
            for (auto &p : m_pairs) {
                fds.push_back({p.first, POLLIN, 0});
                fds.push_back({p.second, POLLIN, 0});
            }
        // The 50 ms limit lets an idle loop notice a stop or a new mode.
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in server{};
            server.sin_family = AF_INET;
            server.sin_port = htons(static_cast<unsigned short>(m_serverPort));
            server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (client >= 0 && ::connect(upstream, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0)
                m_pairs.emplace_back(client, upstream);
            continue;
        }
        // A connection either side closed is closed on the other side too.
        std::vector<bool> ended(m_pairs.size(), false);
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // Entry 0 is the listener, so entries 1 and 2 belong to pair 0, and 3 and 4 to pair 1.
            const auto &pair = m_pairs[(i - 1) / 2];
            const int from = fds[i].fd;
            const int to = from == pair.first ? pair.second : pair.first;
            const ssize_t n = ::recv(from, buf, sizeof buf, 0);
            if (n > 0)
                ::send(to, buf, size_t(n), MSG_NOSIGNAL);
            else
                ended[(i - 1) / 2] = true;
        }
        // Going backwards keeps the lower indexes of m_pairs in step with ended while pairs are
        // erased.
        for (size_t p = m_pairs.size(); p-- > 0;)
            if (ended[p]) {
                ::close(m_pairs[p].first);
                ::close(m_pairs[p].second);
                m_pairs.erase(m_pairs.begin() + std::ptrdiff_t(p));
            }
    }
}
