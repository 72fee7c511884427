#pragma once

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "core/Globals.h"
#include "core/SignIn.h"
#include "core/TDM.h"
#include "core/qoMessages.h"
#include "platform/data/SqlDataSet.h"
#include "platform/Drives.h"
#include "platform/Exceptions.h"

#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QString>

// Points the program at the copy of the large folder in Folder, as the windows' benchmarks
// find it: the key user's drive in place and the sign-in notices silenced.
inline void UseBenchFolder(const QString &Folder)
{
    InitFileKinds();
    ExeFolder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")) + u'/';
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbFolder = Folder + u'/';
    DbName = QStringLiteral("BENCH");
    static BenchKeyDrive drive;
    SetDriveProvider(&drive);
    SignInNoticeHook = [](const QString &) {};
    SignInProgressHook = [](const QString &, const QString &) {};
}

// The copy of the large folder in Folder with the key user added (Setup runs its own
// statements on it first) and the program pointed at it: its path, empty (with the reason
// on stderr) when the folder cannot be built or copied.
inline QString PrepareBenchCopy(const QString &Folder, const std::function<void(QSqlDatabase &)> &Setup = {})
{
    QString error;
    const QString cached = BenchFolder::ensure(&error);
    if (cached.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
        return QString();
    }
    const QString path = CopyBenchFolder(cached, Folder);
    if (path.isEmpty())
        return path;
    {
        QSqlDatabase db = BenchFolder::open(path, QStringLiteral("setup"));
        AddBenchKeyUser(db);
        if (Setup)
            Setup(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    UseBenchFolder(Folder);
    return path;
}

// Signs the key user in; false, with the reason on stderr, when the program refuses.
inline bool BenchSignIn(TDM &dm)
{
    try {
        dm.TestMe();
    } catch (const Exception &e) {
        std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(e.Message));
        return false;
    }
    return true;
}

// Points the program at Path (a copy of the large folder) and connects user 1 there, the open
// fiscal year this year's and the shared lists open: how the data frames' benchmarks start.
// False, with the reason on stderr, when the connection is refused.
inline bool ConnectUserOne(TDM &dm, const QString &Path)
{
    const QFileInfo fi(Path);
    InitFileKinds();
    ExeFolder = BenchFolder::templatePath().chopped(QStringLiteral("QVK.QVB").size());
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbServer.clear();
    DbFolder = fi.absolutePath() + u'/';
    DbName = fi.completeBaseName();
    UserCode = 1;
    // No one answers a dialog here: a message is printed and answered "Oui".
    MsgDlgTestHook = [](const QString &Text, int, int) {
        std::printf("message: %s\n", qPrintable(Text));
        return 6;
    };
    if (!dm.ConnectToDB(false)) {
        std::fprintf(stderr, "connection refused\n");
        return false;
    }
    QSqlQuery q(dm.SQLCon());
    q.exec(QStringLiteral("UPDATE COMMERCIAUX SET COURANT = EXTRACT(YEAR FROM CURRENT_DATE) WHERE CODE = 1"));
    dm.Entreprise->Open();
    dm.OpenDataSets();
    return true;
}
