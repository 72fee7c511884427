#pragma once

#include "platform/Drives.h"

#include <cstdio>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

// The benchmarks sign in as user 9, whose removable-drive key is the drive below: no
// password dialog stands in the way.
class BenchKeyDrive : public DriveProvider
{
public:
    QList<QString> RemovableRoots() override { return {QStringLiteral("/media/cle")}; }
    void ReadVolumeSerial(const QString &, TDrives &D) override
    {
        D.NumSerie = QStringLiteral("-1412623871");
        D.Nom = QStringLiteral("CLE");
    }
};

// Adds user 9 (every right) to a copy of the large folder.
inline void AddBenchKeyUser(QSqlDatabase Db)
{
    QSqlQuery q(Db);
    q.exec(QStringLiteral(
        "INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, P2, CAISSE, MP, COURANT) "
        "VALUES (9, 'Banc', 1, '-1412623871', 0, 1, 1, EXTRACT(YEAR FROM CURRENT_DATE))"));
    q.exec(QStringLiteral("UPDATE COMMERCIAUX SET V3=-1, V4=-1, V5=-1 WHERE CODE=9"));
}

// Signing in writes (the key user): the benchmarks work on a copy of the cached folder, in
// Folder; the copy's path, empty (with the reason on stderr) when it cannot be made.
inline QString CopyBenchFolder(const QString &Cached, const QString &Folder)
{
    const QString path = Folder + QStringLiteral("/BENCH.QVB");
    if (!QFile::copy(Cached, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(Cached));
        return QString();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
