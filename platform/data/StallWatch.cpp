#include "platform/data/StallWatch.h"

#include "platform/data/SideCounts.h"

#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QAtomicInt>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
    QString Host, Path, User, Password, Options;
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

// A connection of its own to the server, made on a thread of its own and left to end by itself
// when the server does not answer: the watch reads the answer when it comes, if it comes in time.
Look lookAtServer(const Road &R)
{
    Look look = std::make_shared<std::atomic<int>>(0);
    std::thread([look, R] {
        static QAtomicInt counter;
        const QString name = QStringLiteral("vorna-stall-look-%1").arg(counter.fetchAndAddRelaxed(1));
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setHostName(R.Host);
            db.setDatabaseName(R.Path);
            db.setUserName(R.User);
            db.setPassword(R.Password);
            db.setConnectOptions(R.Options);
            db.setPort(R.Port);
            answered = db.open();
            if (!answered) {
                // A refusal in the server's own words (too many connections, say) is an answer
                // too; only the network's silence or failure is none.
                const QString words = db.lastError().databaseText() + u' ' + db.lastError().driverText();
                answered = !words.trimmed().isEmpty() && !IsServerLossText(EngineTextInFrench(words));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        *look = answered ? 1 : 2;
    }).detach();
    return look;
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
        call.deadline = now + std::chrono::milliseconds(ms);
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
            call.deadline = answered ? std::min(call.end, now + std::chrono::milliseconds(call.ms)) : now;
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
                // Past the limit: busy or gone? The server is asked for a connection of its own,
                // for as long as the limit again, at most a few seconds.
                due.look = lookAtServer(*due.road);
                due.deadline = now + std::chrono::milliseconds(std::clamp(due.ms, 500, 5000));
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
        roads()[d] = {Db.hostName(), Db.databaseName(),   Db.userName(),
                      Db.password(), Db.connectOptions(), Db.port()};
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

bool StallWatch::TakeCut()
{
    const bool cut = lastCut;
    lastCut = false;
    return cut;
}
