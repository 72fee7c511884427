#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Compressed copies: ZIP archives written with deflate at level 9, every entry stored under
// its bare name and encrypted with AES-256. Reading accepts AES and the traditional ZIP
// encryption. Entry names are checked before anything is read or written for them: an
// archive may come from anywhere, and a name such as "../x" or "/etc/x" must never become
// a path.
//
// Failures are `Exception`s carrying a French text; a cancelled operation throws `EAbort`.
// Nothing is left half written: an archive is written beside its destination, checked
// (each compressed piece inflated back as it is made, then the file's directory, sizes,
// CRCs and password) and only then put in place; an extracted file replaces the old one only once complete.
namespace Zip
{

struct Entry {
    QString name;
    qint64 size = 0;
    qint64 compressedSize = 0;
    bool encrypted = false;
    QDateTime modified;
};

// Reports the work done so far (bytes) out of total. Returning false cancels.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// A file to store. The entry takes the file's own name unless `entryName` is given.
// `filter`, when set, may rewrite each raw chunk of the file before it is compressed
// (`offset` is the chunk's position in the file); the chunk's length must not change.
struct Input {
    QString filePath;
    QString entryName;
    std::function<void(QByteArray &chunk, qint64 offset)> filter;
};

// A name that may be written into a folder as it stands: not empty, no separator of any
// kind, no drive, not "." or "..", no control character.
bool isSafeEntryName(const QString &name);

// Creates `archivePath` anew (an existing file is replaced only once the new archive has
// been checked), readable and writable by its owner alone. Compression and the check of
// each piece run on every core.
void write(const QString &archivePath, const QList<Input> &inputs, const QString &password,
           const Progress &progress = {});

// The entries in stored order. Refuses an unreadable archive, an entry whose name is not
// safe, and a password that does not open the encrypted entries.
QList<Entry> list(const QString &archivePath, const QString &password);

// What the caller checks while an entry is extracted. `inspect` sees each block as it is
// written (its position in the entry first) and may throw to stop at once; `accept` is given
// the complete file, still beside its destination, and may throw to refuse it. Either way
// the destination is left as it was.
struct ExtractChecks {
    std::function<void(qint64 offset, const char *data, qint64 size)> inspect;
    std::function<void(const QString &completeFile)> accept;
};

// Extracts the one entry named `entryName` (after checking every name of the archive) to
// the file `destinationPath`, replacing it. An entry that turns out longer than the archive
// declares is refused as soon as it passes that size.
void extract(const QString &archivePath, const QString &password, const QString &entryName,
             const QString &destinationPath, const Progress &progress = {}, const ExtractChecks &checks = {});

// Removes from `folder` what a writing or extraction killed halfway left there (its work
// files are hidden and carry the process's number; those of a process still running are
// kept). Returns how many were removed.
int removeLeftovers(const QString &folder);

namespace Testing
{
// Called on each deflated piece (a whole raw deflate stream of its own) before it is
// checked, from the compressing threads: tests damage pieces through it as failing memory
// or a faulty compressor would.
extern std::function<void(QByteArray &deflated)> damagePiece;
} // namespace Testing

} // namespace Zip
