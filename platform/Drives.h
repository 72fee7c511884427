#pragma once

#include <QList>
#include <QString>

// Removable volumes and their serial numbers (the keys of the users who sign in with a
// stick). On Linux a volume has no drive letter: it is named by its mount point, and the
// volumes are taken in the order of their mount points, which plays the part of the
// drive letters' order.

// The volume information of one removable volume.
struct TDrives {
    // The 32-bit volume serial as a signed decimal text ("-1412567295" for ABCD-1201 read as
    // 0xABCD1201); empty when it cannot be read.
    QString NumSerie;
    // The volume label, at most 256 characters; empty when unknown.
    QString Nom;
};

// Where the volumes come from. The program uses the system's; tests install their own.
class DriveProvider
{
public:
    virtual ~DriveProvider() = default;
    // Mount points of the mounted removable volumes, in the order they are scanned.
    virtual QList<QString> RemovableRoots() = 0;
    // Fills Drives for the volume mounted at Root; both fields empty when unreadable.
    virtual void ReadVolumeSerial(const QString &Root, TDrives &Drives) = 0;
};

// The provider in use: the system's unless a test installed another one.
DriveProvider *Drives();
// Installs a provider (nullptr restores the system's). Not owned.
void SetDriveProvider(DriveProvider *provider);

// The system's volumes: QStorageInfo for the mounted file systems, /sys/block for the
// removable flag, /dev/disk/by-uuid for the serials.
class SystemDriveProvider : public DriveProvider
{
public:
    QList<QString> RemovableRoots() override;
    void ReadVolumeSerial(const QString &Root, TDrives &Drives) override;
};

// The 32-bit serial of a file-system identifier as the signed decimal text of that
// value: a FAT volume ID "ABCD-1234" (or "ABCD1234") is its serial; an NTFS one
// (16 hex digits) keeps its low 32 bits, as the system reports an NTFS serial; a 128-bit
// UUID of the other file systems gives its first 4 bytes (the first 8 hex digits);
// anything else gives an empty text.
QString VolumeSerialFromUuid(const QString &Uuid);

// Shorthand of the sign-in: Drives()->ReadVolumeSerial.
void ReadVolumeSerial(const QString &Root, TDrives &Drives);
