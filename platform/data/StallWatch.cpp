#include "platform/data/StallWatch.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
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

    std::uint64_t add(unsigned int attachment, int ms, std::shared_ptr<std::atomic<bool>> cut)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        const std::uint64_t id = ++m_next;
        m_calls[id] = {attachment, Clock::now() + std::chrono::milliseconds(ms), std::move(cut)};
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
        unsigned int attachment;
        Clock::time_point deadline;
        std::shared_ptr<std::atomic<bool>> cut;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_calls.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto nearest = m_calls.begin();
            for (auto it = m_calls.begin(); it != m_calls.end(); ++it)
                if (it->second.deadline < nearest->second.deadline)
                    nearest = it;
            if (Clock::now() < nearest->second.deadline) {
                m_wake.wait_until(lock, nearest->second.deadline);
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
    if (QSqlDriver *d = Db.driver())
        d->setProperty(ServerProperty, !Db.hostName().trimmed().isEmpty());
}

StallWatch::StallWatch(const QString &connectionName) : StallWatch(connectionName, TimeoutMs) {}

StallWatch::StallWatch(const QString &connectionName, int Ms)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen() && !db.hostName().trimmed().isEmpty())
        start(db.driver(), Ms);
}

StallWatch::StallWatch(const QSqlQuery &Query)
{
    const QSqlDriver *driver = Query.driver();
    if (driver && driver->isOpen() && throughServer(driver))
        start(driver, StatementTimeoutMs);
}

void StallWatch::start(const QSqlDriver *Driver, int Ms)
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
    m_id = Watchdog::instance().add(attachment, Ms, m_cut);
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
