/*
 * Walks one or several folder trees and emits a signal for each file that fits the masks, on a
 * worker thread (Execute) or on the caller's (ExecuteSync). Both go through run, between
 * SearchBegin and SearchFinish, and m_busy turns away a second start meanwhile. run reads
 * Location, FileMasks and SubFolders itself, so they are set before the start and left alone until
 * SearchFinish. The atomic m_abort is how the object's thread stops the worker: run tests it
 * between folders and between files.
 */
#include "admin/FindFile.h"

#include "core/mainwindow/StartUp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

namespace
{

// Folders of the kernel and of the run time that no company folder lives in.
const QStringList &systemFolders()
{
    // The final "/" matters for the prefix test in SearchableVolumes: "/dev/" fits "/dev/shm/" but
    // not "/devel/".
    static const QStringList folders = {QStringLiteral("/proc/"), QStringLiteral("/sys/"),
                                        QStringLiteral("/dev/"), QStringLiteral("/run/")};
    return folders;
}

QStringList splitList(const QString &text)
{
    QStringList out;
    // Blank parts are dropped: "/data; ;/media/stick" gives two entries.
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

TFindFile::TFindFile(QObject *parent) : QObject(parent)
{
    // Signals from the worker are queued to the object's thread, and a queued argument needs a
    // registered type.
    qRegisterMetaType<TFoundFile>();
}

TFindFile::~TFindFile()
{
    // The flag goes up first so that the wait is short. The worker uses this object's members, so
    // it has to end before they are destroyed.
    m_abort = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool TFindFile::IsVirtualFileSystem(const QByteArray &Type)
{
    static const QSet<QByteArray> types = {
        "proc",       "sysfs",    "devtmpfs",    "devpts",         "tmpfs",    "cgroup", "cgroup2",
        "securityfs", "debugfs",  "tracefs",     "pstore",         "bpf",      "mqueue", "hugetlbfs",
        "configfs",   "fusectl",  "autofs",      "binfmt_misc",    "efivarfs", "ramfs",  "rpc_pipefs",
        "nsfs",       "squashfs", "fuse.portal", "fuse.gvfsd-fuse"};
    return types.contains(Type.toLower());
}

QStringList TFindFile::SearchableVolumes()
{
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || IsVirtualFileSystem(v.fileSystemType()))
            continue;
        const QString root = NormaliseFolder(v.rootPath());
        bool system = false;
        for (const QString &s : systemFolders())
            system = system || root.startsWith(s);
        // Apart from the root, a volume is kept only when its device lies below /dev, which leaves
        // out network mounts such as host:/share.
        if (system || (root != QLatin1String("/") && !v.device().startsWith("/dev/")))
            continue;
        if (!roots.contains(root))
            roots << root;
    }
    // The list is never empty: with nothing kept, the root stands in.
    if (roots.isEmpty())
        roots << QStringLiteral("/");
    roots.sort();
    return roots;
}

void TFindFile::Execute()
{
    if (m_busy)
        return;
    // The thread object of the previous search is kept until here; a QThread must have ended
    // before it is deleted.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_abort = false;
    m_busy = true;
    emit SearchBegin();
    m_thread = QThread::create([this] { run(true); });
    // With this object as context the lambda runs on its thread, not on the worker, so m_busy is
    // not written from two threads.
    connect(m_thread, &QThread::finished, this, [this] {
        m_busy = false;
        emit SearchFinish();
    });
    m_thread->start();
}

void TFindFile::ExecuteSync()
{
    if (m_busy)
        return;
    m_abort = false;
    m_busy = true;
    emit SearchBegin();
    run(false);
    m_busy = false;
    emit SearchFinish();
}

void TFindFile::Abort()
{
    // Only raises the flag and returns at once. It stays up after the search, so Aborted still
    // answers, until the next start clears it.
    m_abort = true;
}

void TFindFile::run(bool threaded)
{
    const QStringList roots = splitList(Location);
    const QStringList masks = splitList(FileMasks);
    QSet<QString> rootSet;
    for (const QString &r : roots)
        rootSet.insert(QDir::cleanPath(QFileInfo(r).absoluteFilePath()));
    // Mount points of the kernel's file systems below the locations.
    QSet<QString> skipped;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (IsVirtualFileSystem(v.fileSystemType()))
            skipped.insert(QDir::cleanPath(v.rootPath()));

    int folders = 0;
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (const QString &root : roots) {
        QStringList stack{QDir::cleanPath(QFileInfo(root).absoluteFilePath())};
        while (!stack.isEmpty() && !m_abort) {
            // A stack in place of recursion. Sub-folders are pushed in reverse name order, so the
            // walk is depth first and in name order: c, b, a are pushed and a is taken first.
            const QString dirPath = stack.takeLast();
            QDir dir(dirPath);
            if (!dir.exists())
                continue;
            ++folders;
            // From a thread, the folder being searched is reported a few times a second:
            // the interface would drown in one event per folder.
            if (!threaded || sinceReport.elapsed() >= 100 || folders == 1) {
                // The first folder is reported without waiting for the 100 ms to pass; a search on
                // the caller's thread reports each folder.
                emit FolderChange(NormaliseFolder(dirPath), folders);
                sinceReport.restart();
            }
            dir.setNameFilters(masks);
            const QFileInfoList files =
                dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QFileInfo &f : files) {
                if (m_abort)
                    break;
                emit FileMatch(
                    TFoundFile{f.fileName(), NormaliseFolder(f.absolutePath()), f.size(), f.lastModified()});
            }
            if (!SubFolders)
                continue;
            QDir sub(dirPath);
            // Links are left out because one that points to a parent folder would send the walk
            // round in circles.
            const QFileInfoList dirs = sub.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                                             QDir::System | QDir::NoSymLinks,
                                                         QDir::Name | QDir::Reversed);
            for (const QFileInfo &d : dirs) {
                const QString path = QDir::cleanPath(d.absoluteFilePath());
                // With the locations "/" and "/media/stick", the walk of "/" passes over the
                // stick, which has its own turn. Both sides are cleaned absolute paths, so plain
                // comparison is enough.
                if (rootSet.contains(path) || skipped.contains(path))
                    continue;
                bool system = false;
                // Equality is enough here: once "/proc" is not pushed, nothing below it is reached
                // from this folder.
                for (const QString &s : systemFolders())
                    system = system || (path + QLatin1Char('/')) == s;
                if (!system)
                    stack << path;
            }
        }
    }
    // The last count: an empty folder says the walk is over.
    emit FolderChange(QString(), folders);
}
