/*
 * Finds the mounted removable volumes and derives a serial number for each from its file system
 * identifier. Callers go through Drives(), which picks the installed provider or the system's. The
 * system provider follows a volume from its mount point to its device node, then to the /sys
 * removable flag for the scan, or to its by-uuid link for the serial.
 */
#include "platform/Drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace
{

// Null means the system's provider; an installed one must outlive its use here.
DriveProvider *g_provider = nullptr;

SystemDriveProvider &systemProvider()
{
    static SystemDriveProvider provider;
    return provider;
}

// "/dev/sdb1" -> "sdb" (the whole disk whose removable flag /sys reports).
QString diskOfDevice(const QString &device)
{
    // Links to the device are followed first; a path that cannot be resolved is used as given.
    const QString real = QFileInfo(device).canonicalFilePath();
    QString name = QFileInfo(real.isEmpty() ? device : real).fileName();
    if (name.isEmpty())
        return QString();
    // /sys/class/block/<part>/.. is the disk for a partition.
    const QString sysPart = QStringLiteral("/sys/class/block/") + name;
    // Only a partition has this entry. Its real /sys path ends in .../sdb/sdb1, so the parent
    // folder names the disk.
    if (QFileInfo::exists(sysPart + QStringLiteral("/partition"))) {
        const QString parent = QFileInfo(QFileInfo(sysPart).canonicalFilePath()).path();
        return QFileInfo(parent).fileName();
    }
    return name;
}

bool isRemovableDevice(const QString &device)
{
    const QString disk = diskOfDevice(device);
    // An unknown disk or an unreadable flag counts as not removable, which keeps the volume out of
    // the scan.
    if (disk.isEmpty())
        return false;
    QFile f(QStringLiteral("/sys/block/") + disk + QStringLiteral("/removable"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.readAll().trimmed() == "1";
}

// The by-uuid name of a device node, empty when none links to it.
QString uuidOfDevice(const QString &device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    QDir dir(QStringLiteral("/dev/disk/by-uuid"));
    // QDir::System is needed because these links lead to device nodes, not regular files.
    const QFileInfoList links = dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        if (link.canonicalFilePath() == target)
            return link.fileName();
    }
    return QString();
}

} // namespace

DriveProvider *Drives()
{
    return g_provider ? g_provider : &systemProvider();
}

void SetDriveProvider(DriveProvider *provider)
{
    g_provider = provider;
}

void ReadVolumeSerial(const QString &Root, TDrives &Drives_)
{
    Drives()->ReadVolumeSerial(Root, Drives_);
}

QString VolumeSerialFromUuid(const QString &Uuid)
{
    QString hex = Uuid.trimmed();
    hex.remove(QLatin1Char('-'));
    // A 128-bit UUID (ext4, btrfs, ...): its first 4 bytes.
    if (hex.size() == 32)
        hex.truncate(8);
    // Eight digits are a FAT ID or a shortened UUID, sixteen an NTFS one.
    if (hex.size() != 8 && hex.size() != 16)
        return QString();
    bool ok = false;
    const quint64 value = hex.toULongLong(&ok, 16);
    if (!ok)
        return QString();
    // The low 32 bits are reread as signed: "FFFF-FFFE" gives "-2", and so does
    // "00000001FFFFFFFE".
    const auto serial = static_cast<qint32>(static_cast<quint32>(value & 0xFFFFFFFFu));
    return QString::number(serial);
}

QList<QString> SystemDriveProvider::RemovableRoots()
{
    QList<QString> roots;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString device = QString::fromLocal8Bit(v.device());
        if (!device.startsWith(QLatin1String("/dev/")))
            continue;
        if (isRemovableDevice(device))
            roots.append(v.rootPath());
    }
    // Sorting makes the scan order independent of the order of mounting.
    std::sort(roots.begin(), roots.end());
    return roots;
}

void SystemDriveProvider::ReadVolumeSerial(const QString &Root, TDrives &Drives_)
{
    // Cleared first, so that an early return leaves no values of an earlier volume.
    Drives_.NumSerie.clear();
    Drives_.Nom.clear();
    const QStorageInfo info(Root);
    if (!info.isValid() || !info.isReady())
        return;
    const QString serial = VolumeSerialFromUuid(uuidOfDevice(QString::fromLocal8Bit(info.device())));
    if (serial.isEmpty())
        return;
    Drives_.NumSerie = serial;
    Drives_.Nom = info.name().left(256);
}
