#include "platform/data/StallWatch.h"

#include "platform/data/SideCounts.h"

#include <QByteArray>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int StallWatch::TimeoutMs = 15000;
int StallWatch::StatementTimeoutMs = 120000;
int StallWatch::CloseTimeoutMs = 5000;

namespace
{

// fb_cancel_operation(status, &attachment, fb_cancel_abort): closes the client's side of a
// connection, from any thread, whatever the connection is waiting for.
using CancelOperation = intptr_t (*)(intptr_t *status, unsigned int *attachment, unsigned short option);
constexpr unsigned short kCancelAbort = 4;

CancelOperation cancelOperation()
{
    static const CancelOperation f = [] {
        QLibrary lib(QStringLiteral("fbclient"), 2);
        return lib.load() ? reinterpret_cast<CancelOperation>(lib.resolve("fb_cancel_operation")) : nullptr;
    }();
    return f;
}

thread_local bool lastCut = false;

// How a watched connection reaches its server, so that a call past its limit can be told apart:
// a server busy with it (a lock another workstation holds, a machine under load) still takes a
// new connection; a frozen one, or a road to it that no longer carries anything, does not.
struct Road {
    QString Host, Path;
    int Port = -1;
};

std::mutex &roadsLock()
{
    static std::mutex m;
    return m;
}

std::map<const QSqlDriver *, Road> &roads()
{
    static std::map<const QSqlDriver *, Road> r;
    return r;
}

// What a look at the server found: 0 while it is under way, 1 it answered, 2 it did not.
using Look = std::shared_ptr<std::atomic<int>>;

// A look at the server, on a thread of its own: a connection request in the server's own
// protocol, over a socket of the look's own with a deadline of its own. The database client is
// not used for it: an attachment through a road that carries nothing waits minutes for its
// answer, and the client's shutdown at the program's exit would wait for that thread.
Look lookAtServer(const Road &R, int Ms)
{
    Look look = std::make_shared<std::atomic<int>>(0);
    std::thread([look, R, Ms] {
        *look = StallWatch::ServerAnswers(R.Host, R.Port, R.Path, Ms) ? 1 : 2;
    }).detach();
    return look;
}

// How long a look at the server may take within a limit of Ms: it starts before the limit, so
// that the call is cut at its limit when nothing answers.
int lookMs(int Ms)
{
    return std::clamp(Ms / 4, 250, 3000);
}

// The calls in flight and their deadlines; the thread sleeps until the nearest one.
class Watchdog
{
public:
    using Clock = std::chrono::steady_clock;

    static Watchdog &instance()
    {
        static Watchdog w;
        return w;
    }

    // Road: how to look at the server once the call is past its limit (none: cut at the limit).
    std::uint64_t add(unsigned int attachment, int ms, std::shared_ptr<std::atomic<bool>> cut,
                      std::optional<Road> road)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        const std::uint64_t id = ++m_next;
        const Clock::time_point now = Clock::now();
        Call call;
        call.attachment = attachment;
        call.ms = ms;
        // With a road, the server is looked at before the limit: its silence is known at it.
        call.deadline = now + std::chrono::milliseconds(road ? ms - lookMs(ms) : ms);
        call.end = now + std::chrono::milliseconds(std::max(ms, StallWatch::StatementTimeoutMs));
        call.cut = std::move(cut);
        call.road = std::move(road);
        m_calls[id] = std::move(call);
        m_wake.notify_all();
        return id;
    }

    void remove(std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.erase(id);
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Call {
        unsigned int attachment = 0;
        int ms = 0;
        Clock::time_point deadline; // the limit, or the end of the look at the server
        Clock::time_point end;      // past it the call is cut, however busy the server says it is
        std::shared_ptr<std::atomic<bool>> cut;
        std::optional<Road> road;
        Look look; // set while the server is being looked at
    };

    // A look at the server that ended: answered, the call is given its limit again (it is
    // running, not lost); not answered, it is cut now.
    void readLooks(Clock::time_point now)
    {
        for (auto &[id, call] : m_calls) {
            if (!call.look || *call.look == 0)
                continue;
            const bool answered = *call.look == 1;
            call.look.reset();
            // The next look ends a limit from now.
            call.deadline =
                answered ? std::min(call.end, now + std::chrono::milliseconds(call.ms - lookMs(call.ms)))
                         : now;
        }
    }

    void run()
    {
        // While the server is being looked at, its answer is read this often.
        constexpr auto lookStep = std::chrono::milliseconds(50);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_calls.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const Clock::time_point now = Clock::now();
            readLooks(now);
            auto nearest = m_calls.begin();
            bool looking = false;
            for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
                looking = looking || it->second.look;
                if (it->second.deadline < nearest->second.deadline)
                    nearest = it;
            }
            if (now < nearest->second.deadline) {
                m_wake.wait_until(lock, looking ? std::min(nearest->second.deadline, now + lookStep)
                                                : nearest->second.deadline);
                continue;
            }
            Call &due = nearest->second;
            if (due.road && !due.look && now < due.end) {
                // Near the limit: busy or gone? The server is asked whether it takes a connection,
                // for what is left of the limit.
                const int ms = lookMs(due.ms);
                due.look = lookAtServer(*due.road, ms);
                due.deadline = now + std::chrono::milliseconds(ms);
                continue;
            }
            Call call = nearest->second;
            m_calls.erase(nearest);
            // Said before the cut: the caller reads it as soon as its call fails.
            *call.cut = true;
            lock.unlock();
            unsigned int h = call.attachment;
            intptr_t status[20] = {};
            cancelOperation()(status, &h, kCancelAbort);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::uint64_t, Call> m_calls;
    std::uint64_t m_next = 0;
    bool m_stop = false;
    std::thread m_thread;
};

constexpr const char *ServerProperty = "throughServer";

// Whether the connection of Driver goes through a server. The answer is kept on the driver:
// looking through the connections again would meet those of other threads (a list's count),
// which a thread may not even read.
bool throughServer(const QSqlDriver *Driver)
{
    const QVariant known = Driver->property(ServerProperty);
    if (known.isValid())
        return known.toBool();
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (SideCounts::IsCountConnection(name))
            continue; // noted when made
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == Driver) {
            StallWatch::Note(db);
            return !db.hostName().trimmed().isEmpty();
        }
    }
    return false;
}

} // namespace

void StallWatch::Note(const QSqlDatabase &Db)
{
    QSqlDriver *d = Db.driver();
    if (!d)
        return;
    const bool server = !Db.hostName().trimmed().isEmpty();
    d->setProperty(ServerProperty, server);
    std::lock_guard<std::mutex> lock(roadsLock());
    if (server)
        roads()[d] = {Db.hostName(), Db.databaseName(), Db.port()};
    else
        roads().erase(d);
}

StallWatch::StallWatch(const QString &connectionName) : StallWatch(connectionName, TimeoutMs, true) {}

StallWatch::StallWatch(const QString &connectionName, int Ms) : StallWatch(connectionName, Ms, false) {}

StallWatch::StallWatch(const QString &connectionName, int Ms, bool LookFirst)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen() && !db.hostName().trimmed().isEmpty())
        start(db.driver(), Ms, LookFirst);
}

StallWatch::StallWatch(const QSqlQuery &Query)
{
    const QSqlDriver *driver = Query.driver();
    if (driver && driver->isOpen() && throughServer(driver))
        start(driver, StatementTimeoutMs, true);
}

void StallWatch::start(const QSqlDriver *Driver, int Ms, bool LookFirst)
{
    lastCut = false;
    if (!Driver || !cancelOperation())
        return;
    const QVariant handle = Driver->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(unsigned int))
        return;
    const unsigned int attachment = *static_cast<const unsigned int *>(handle.constData());
    if (attachment == 0)
        return;
    m_cut = std::make_shared<std::atomic<bool>>(false);
    std::optional<Road> road;
    if (LookFirst) {
        std::lock_guard<std::mutex> lock(roadsLock());
        if (const auto it = roads().find(Driver); it != roads().end())
            road = it->second;
    }
    m_id = Watchdog::instance().add(attachment, Ms, m_cut, std::move(road));
}

StallWatch::~StallWatch()
{
    if (m_id == 0)
        return;
    Watchdog::instance().remove(m_id);
    if (*m_cut)
        lastCut = true;
}

void StallWatch::CutNow(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || db.hostName().trimmed().isEmpty() || !cancelOperation())
        return;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(unsigned int))
        return;
    unsigned int attachment = *static_cast<const unsigned int *>(handle.constData());
    if (attachment == 0)
        return;
    intptr_t status[20] = {};
    cancelOperation()(status, &attachment, kCancelAbort);
}

bool StallWatch::TakeCut()
{
    const bool cut = lastCut;
    lastCut = false;
    return cut;
}

namespace
{

// The words of the server's protocol that a connection request is made of (big-endian, strings
// padded to four bytes).
void putInt(QByteArray &Packet, quint32 Value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Packet.append(char((Value >> shift) & 0xFF));
}

void putBytes(QByteArray &Packet, const QByteArray &Bytes)
{
    putInt(Packet, quint32(Bytes.size()));
    Packet.append(Bytes);
    while (Packet.size() % 4)
        Packet.append('\0');
}

// A request to attach Path, offering the protocols of the servers of these years: any server
// answers it, by its acceptance or its refusal.
QByteArray connectRequest(const QString &Path)
{
    constexpr quint32 opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    constexpr quint32 ptypeRpc = 2, ptypeLazySend = 5, protocolFlag = 0x8000;
    QByteArray user;
    const QByteArray login = QByteArrayLiteral("vorna");
    user.append(char(1)); // the operating system's user
    user.append(char(login.size()));
    user.append(login);
    QByteArray p;
    putInt(p, opConnect);
    putInt(p, opAttach);
    putInt(p, connectVersion3);
    putInt(p, archGeneric);
    putBytes(p, Path.toUtf8());
    const quint32 versions[] = {10, protocolFlag | 13};
    putInt(p, quint32(std::size(versions)));
    putBytes(p, user);
    quint32 weight = 1;
    for (quint32 v : versions) {
        putInt(p, v);
        putInt(p, archGeneric);
        putInt(p, ptypeRpc);
        putInt(p, ptypeLazySend);
        putInt(p, weight++);
    }
    return p;
}

} // namespace

bool StallWatch::ServerAnswers(const QString &Host, int Port, const QString &Path, int Ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(Ms, 1));
    const auto left = [&deadline] {
        return int(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    // "host/port" or "host/service" as the client names a server; its own port otherwise.
    QString name = Host.trimmed();
    QString service = Port > 0 ? QString::number(Port) : QStringLiteral("3050");
    if (const qsizetype slash = name.indexOf(u'/'); slash >= 0) {
        service = name.mid(slash + 1).trimmed();
        name = name.left(slash).trimmed();
    }
    if (name.isEmpty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.toUtf8().constData(), service.toUtf8().constData(), &hints, &found) != 0 || !found)
        return false;
    const QByteArray request = connectRequest(Path);
    bool answered = false;
    for (addrinfo *a = found; a && !answered && left() > 0; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        pollfd p{s, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        const bool connected = (::connect(s, a->ai_addr, a->ai_addrlen) == 0 ||
                                (errno == EINPROGRESS && ::poll(&p, 1, left()) == 1 &&
                                 ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0));
        if (connected &&
            ::send(s, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            // Its first word is enough: acceptance or refusal, the server is there.
            p = {s, POLLIN, 0};
            char reply[4];
            answered = ::poll(&p, 1, left()) == 1 && ::recv(s, reply, sizeof reply, 0) > 0;
        }
        ::close(s);
    }
    freeaddrinfo(found);
    return answered;
}
