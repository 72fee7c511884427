#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// One file found by a search.
struct TFoundFile {
    QString Name;   // with its extension
    QString Folder; // ending with "/"
    qint64 Size = 0;
    QDateTime Modified;
};
Q_DECLARE_METATYPE(TFoundFile)

// The file search of the folder dialogs: files matching masks (";"-separated, any letter
// case) in one or several locations (";"-separated), optionally with their sub-folders,
// directories never matched, hidden and system files included. Execute runs on a thread of
// its own; the events arrive on the thread of this object (the user-interface thread).
// ExecuteSync runs on the caller's thread, delivering the events directly.
//
// A search never goes into a file system of the kernel (proc, sys, devices, run-time
// folders), into a linked directory, nor into a directory that is itself one of the
// locations (it is searched once, as a location).
class TFindFile : public QObject
{
    Q_OBJECT
public:
    explicit TFindFile(QObject *parent = nullptr);
    ~TFindFile() override;

    QString Location;  // "C:/;/media/stick"
    QString FileMasks; // "*.QVB;*.QVK;*.qvl"
    bool SubFolders = false;

    void Execute();
    void ExecuteSync();
    // Asks a running search to stop; SearchFinish follows.
    void Abort();
    bool Busy() const { return m_busy; }
    bool Aborted() const { return m_abort.load(); }

    // The locations worth searching on this computer: the mounted volumes that hold files
    // (never the kernel's own file systems).
    static QStringList SearchableVolumes();
    // True for the kernel's and the run time's file systems (proc, sysfs, tmpfs, ...).
    static bool IsVirtualFileSystem(const QByteArray &Type);

signals:
    void SearchBegin();
    void FolderChange(const QString &Folder, int FoldersSoFar);
    void FileMatch(const TFoundFile &File);
    void SearchFinish();

private:
    void run(bool threaded);

    std::atomic<bool> m_abort{false};
    bool m_busy = false;
    QThread *m_thread = nullptr;
};
