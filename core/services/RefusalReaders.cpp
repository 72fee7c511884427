#include "core/services/RefusalReaders.h"

#include "platform/Guard.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace
{
struct Entry {
    QPointer<QObject> Owner;
    RefusalReaders::Reader R;
};

QList<Entry> &readers()
{
    static QList<Entry> r;
    return r;
}
} // namespace

void RefusalReaders::Add(QObject *Owner, Reader R)
{
    readers().append({Owner, std::move(R)});
}

QString RefusalReaders::Read(const QString &Text)
{
    readers().removeIf([](const Entry &e) { return !e.Owner; });
    // Nothing to read again on a server that is gone, nor after an abort.
    if (Text.isEmpty() || IsServerLossText(Text))
        return Text;
    QString text = Text;
    // A reader may open a window or close one: the list is walked over a copy.
    const QList<Entry> now = readers();
    for (const Entry &e : now)
        if (e.Owner)
            text = e.R(text);
    return text;
}
