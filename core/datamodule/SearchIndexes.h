#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// The indexes the lists and searches ask the server for while a list is not yet read: the
// case-blind ones of the search edits (the first product or third party whose reference or
// name begins with what is typed), and those that let a list open on its last screen or the
// stock view find a product's order lines without reading them all, or the invoice, order and
// quote lists open on their newest documents without sorting or passing the rest of the year, and
// a product's latest entry found without reading all its days.
struct TSearchIndex {
    const char *Name;
    const char *Table;
    const char *Expression; // an expression when Computed, else the column list
    const char *Caption;    // shown while it is built
    bool Computed = true;
    bool Descending = false;
};
extern const TSearchIndex SearchIndexes[45];

// A folder made before these indexes existed has the same structure version as a new one
// and still works without them, but every keystroke, or every opening of those lists, then
// reads the whole table on the server. Opening it builds the ones it lacks (and switches an inactive one back
// on), once, each in a transaction of its own, and only while no other workstation is connected: building an
// index reads the whole table and holds it. `ownAttachments` are this program's other connections to the
// folder; `progress` is told each index before it is built. Returns the names built; a refusal leaves the
// folder as it was, to be tried again at the next opening.
QStringList AddMissingSearchIndexes(QSqlDatabase db, const QList<qint64> &ownAttachments,
                                    const std::function<void(const QString &Caption)> &progress = {});

// The server's number for the connection `db` (CURRENT_CONNECTION), -1 when it cannot say.
qint64 AttachmentId(QSqlDatabase db);
