#include "platform/data/SideCounts.h"

#include "platform/data/StallWatch.h"
#include "platform/data/Statements.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QPromise>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace
{

// What tells one opening of a folder connection from another: a connection closed and opened
// again, or a folder file made anew under the same name (a restored copy), must not be counted
// on an attachment to the one before.
struct Identity {
    const void *driver = nullptr;
    qulonglong handle = 0;
    dev_t device = 0;
    ino_t inode = 0;
    QString database;

    bool operator==(const Identity &o) const
    {
        return driver == o.driver && handle == o.handle && device == o.device && inode == o.inode &&
               database == o.database;
    }
};

Identity identityOf(const QSqlDatabase &Db)
{
    Identity id;
    id.driver = Db.driver();
    if (Db.driver()) {
        const QVariant h = Db.driver()->handle();
        id.handle = h.isValid() ? h.toULongLong() : 0;
    }
    id.database = Db.databaseName();
    // A folder on this machine (an embedded one, or through a server on this machine) is known by
    // its file; a remote one cannot be made anew while it is attached.
    struct stat st {
    };
    if (Db.hostName().isEmpty() && ::stat(QFile::encodeName(Db.databaseName()).constData(), &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

struct Kept {
    QString name; // the kept connection's own
    Identity source;
};

// Only the counting thread reads or writes these.
QHash<QString, Kept> &kept()
{
    static QHash<QString, Kept> all;
    return all;
}

// The names of the counts' connections, which other threads may not even look at.
std::mutex namesLock;
QSet<QString> &names()
{
    static QSet<QString> all;
    return all;
}

QString newName(const QString &Source)
{
    static QAtomicInt serial;
    const QString name = QStringLiteral("%1-count-%2").arg(Source).arg(serial.fetchAndAddRelaxed(1));
    const std::lock_guard<std::mutex> lock(namesLock);
    names().insert(name);
    return name;
}

void forget(const QString &Name)
{
    QSqlDatabase::removeDatabase(Name);
    const std::lock_guard<std::mutex> lock(namesLock);
    names().remove(Name);
}

void closeKept(const QString &Source)
{
    const auto it = kept().find(Source);
    if (it == kept().end())
        return;
    const QString name = it->name;
    kept().erase(it);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) {
            StallWatch bounded(name, StallWatch::CloseTimeoutMs);
            db.close();
        }
    }
    forget(name);
}

int countOn(QSqlDatabase &Db, const QString &Sql, const QVariantList &Values, bool *Refused)
{
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    if (!Statements::Prepare(q, Sql)) {
        *Refused = true;
        return -1;
    }
    for (const QVariant &v : Values)
        q.addBindValue(v);
    if (!Statements::Exec(q) || !Statements::Next(q)) {
        *Refused = true;
        return -1;
    }
    return q.value(0).toInt();
}

// A count on an attachment of its own, let go of at once (the counting thread is busy).
int countAlone(const QString &Source, const QString &Sql, const QVariantList &Values)
{
    const QString name = newName(Source);
    int total = -1;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(Source, name);
        StallWatch::Note(db);
        if (db.open()) {
            bool refused = false;
            total = countOn(db, Sql, Values, &refused);
        }
        db.close();
    }
    forget(name);
    return total;
}

// The connection kept for Source, made first when there is none or when it is of another
// opening of Source; null when it cannot be attached.
Kept *keptFor(const QString &Source, const Identity &Of)
{
    auto it = kept().find(Source);
    if (it != kept().end() && !(it->source == Of)) {
        closeKept(Source);
        it = kept().end();
    }
    if (it == kept().end()) {
        const QString name = newName(Source);
        QSqlDatabase db = QSqlDatabase::cloneDatabase(Source, name);
        StallWatch::Note(db);
        if (!db.open()) {
            db = QSqlDatabase();
            forget(name);
            return nullptr;
        }
        it = kept().insert(Source, Kept{name, Of});
    }
    return &*it;
}

int countKept(const QString &Source, const Identity &Of, const QString &Sql, const QVariantList &Values)
{
    const Kept *k = keptFor(Source, Of);
    if (!k)
        return -1;
    QSqlDatabase db = QSqlDatabase::database(k->name, false);
    bool refused = false;
    const int total = countOn(db, Sql, Values, &refused);
    // A refusal may be the attachment's loss: the next count attaches anew.
    if (refused) {
        db = QSqlDatabase();
        closeKept(Source);
    }
    return total;
}

// The counting thread: a thread of its own, not a pool's, as a pool's task waited for is run by the
// waiting thread when it has not begun, and the kept connections belong to the counting thread.
class Counter
{
public:
    static Counter &get()
    {
        static Counter c;
        return c;
    }

    QFuture<int> count(const QString &Source, const QString &Sql, const QVariantList &Values)
    {
        const Identity of = identityOf(QSqlDatabase::database(Source, false));
        if (!claim())
            return QtConcurrent::run([Source, Sql, Values] { return countAlone(Source, Sql, Values); });
        inUse(Source);
        auto promise = std::make_shared<QPromise<int>>();
        QFuture<int> counted = promise->future();
        promise->start();
        QMetaObject::invokeMethod(m_worker, [this, promise, Source, of, Sql, Values] {
            {
                const Free free{m_busy};
                promise->addResult(countKept(Source, of, Sql, Values));
                closeIfReleased(Source);
            }
            promise->finish();
        });
        return counted;
    }

    void prepare(const QString &Source)
    {
        const Identity of = identityOf(QSqlDatabase::database(Source, false));
        if (!claim())
            return;
        inUse(Source);
        QMetaObject::invokeMethod(m_worker, [this, Source, of] {
            const Free free{m_busy};
            keptFor(Source, of);
            closeIfReleased(Source);
        });
    }

    void release(const QString &Source)
    {
        if (!m_thread->isRunning())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_releasedLock);
            m_released.insert(Source);
        }
        // A count on a server that stopped answering holds the thread up to its statement's
        // limit: the goodbye waits no longer than its own limit, and the count lets the
        // connection go when it ends.
        auto closed = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(m_worker, [Source, closed] {
            closeKept(Source);
            closed->release();
        });
        closed->tryAcquire(1, StallWatch::CloseTimeoutMs);
    }

    bool isKept(const QString &Source)
    {
        bool is = false;
        onThread([&is, Source] { is = kept().contains(Source); });
        return is;
    }

private:
    struct Free {
        std::atomic<bool> &busy;
        ~Free() { busy = false; }
    };
    bool claim()
    {
        bool idle = false;
        return m_busy.compare_exchange_strong(idle, true);
    }
    // A source counted again is no longer let go of.
    void inUse(const QString &Source)
    {
        const std::lock_guard<std::mutex> lock(m_releasedLock);
        m_released.remove(Source);
    }
    void closeIfReleased(const QString &Source)
    {
        bool released = false;
        {
            const std::lock_guard<std::mutex> lock(m_releasedLock);
            released = m_released.contains(Source);
        }
        if (released)
            closeKept(Source);
    }
    // Runs Work on the counting thread, once a count running there has ended.
    template <class F> void onThread(F Work)
    {
        if (m_thread->isRunning())
            QMetaObject::invokeMethod(m_worker, std::move(Work), Qt::BlockingQueuedConnection);
    }
    void stop()
    {
        if (!m_thread->isRunning())
            return;
        auto closed = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(m_worker, [closed] {
            const QStringList sources = kept().keys();
            for (const QString &s : sources)
                closeKept(s);
            closed->release();
        });
        closed->tryAcquire(1, StallWatch::CloseTimeoutMs);
        m_thread->quit();
        // A count held by a server that stopped answering is left to the end of the process.
        m_thread->wait(QDeadlineTimer(StallWatch::CloseTimeoutMs));
    }

    Counter()
    {
        m_worker = new QObject;
        m_worker->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->setObjectName(QStringLiteral("Comptages"));
        m_thread->start();
        // The connections are let go of before the application's end, while their thread is
        // still there to close them.
        qAddPostRoutine([] { Counter::get().stop(); });
    }
    ~Counter()
    {
        stop();
        if (!m_thread->isRunning())
            delete m_thread;
    }

    QThread *m_thread = new QThread;
    QObject *m_worker = nullptr;
    std::atomic<bool> m_busy{false};
    std::mutex m_releasedLock;
    QSet<QString> m_released; // let go of by their folder connection, not counted on since
};

} // namespace

namespace SideCounts
{

QFuture<int> Count(const QString &SourceName, const QString &Sql, const QVariantList &Values)
{
    return Counter::get().count(SourceName, Sql, Values);
}

void Prepare(const QString &SourceName)
{
    Counter::get().prepare(SourceName);
}

void Release(const QString &SourceName)
{
    Counter::get().release(SourceName);
}

bool IsCountConnection(const QString &Name)
{
    const std::lock_guard<std::mutex> lock(namesLock);
    return names().contains(Name);
}

bool Kept(const QString &SourceName)
{
    return Counter::get().isKept(SourceName);
}

} // namespace SideCounts
