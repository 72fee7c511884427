#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>

// A list read from its end is counted on a connection of its own, while the screen shows the
// end. Attaching anew for each count cost the count more than half its time on a short list
// (the attachment, then the first statements of a fresh attachment), and the count's arrival is
// the list's last drawing. One thread keeps a connection per folder connection for the counts,
// and counts there when it is free; a count asked while it is busy gets an attachment of its own,
// as before. Whoever closes the folder connection releases it first (Release): the kept
// attachment holds the folder, which copies and repairs must have to themselves.
namespace SideCounts
{
// The first column of the first row of Sql ("?" markers bound to Values in order) on a
// connection like SourceName's, or -1 when it cannot be read. Asked from the thread that owns
// SourceName.
QFuture<int> Count(const QString &SourceName, const QString &Sql, const QVariantList &Values);

// Attaches the connection kept for SourceName ahead of the first count, on the counting thread.
void Prepare(const QString &SourceName);

// Closes the connection kept for SourceName, once a count running on it has ended; waits no
// longer than the limit of a goodbye (a count held by a server that stopped answering closes it
// when it ends).
void Release(const QString &SourceName);

// Whether Name is a connection of the counts (of their thread: others may not look at it).
bool IsCountConnection(const QString &Name);

// Tests: whether a connection is kept for SourceName now.
bool Kept(const QString &SourceName);
} // namespace SideCounts
