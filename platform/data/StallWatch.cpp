#include "platform/data/StallWatch.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <chrono>
#include <cstdint>

int StallWatch::TimeoutMs = 15000;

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

} // namespace

StallWatch::StallWatch(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || db.hostName().trimmed().isEmpty() || !db.driver() || !cancelOperation())
        return;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(unsigned int))
        return;
    const unsigned int attachment = *static_cast<const unsigned int *>(handle.constData());
    if (attachment == 0)
        return;
    m_thread = std::thread([this, attachment] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_done.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return m_finished; }))
            return;
        // Said before the cut: the caller reads it as soon as its call fails.
        m_cut = true;
        unsigned int h = attachment;
        intptr_t status[20] = {};
        cancelOperation()(status, &h, kCancelAbort);
    });
}

StallWatch::~StallWatch()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}
