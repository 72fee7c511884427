#pragma once

#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/TDM.h"
#include "platform/Drives.h"
#include "platform/Exceptions.h"
#include "tests/support/DialogAnswerer.h"

#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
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

#include "bench/data/BenchFolder.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/SqlDataSet.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// No one answers a dialog in a benchmark: each message is printed and answered "Oui" (a
// plain message "OK"); the output is not buffered, so that progress shows as it happens.
inline void AnswerEveryQuestionYes()
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    static QPointer<DialogAnswerer> answerer;
    if (answerer)
        return;
    answerer = new DialogAnswerer;
    answerer->setParent(qApp);
    answerer->OnMessage([](const TShownDialog &Shown) {
        std::printf("message: %s\n", qPrintable(Shown.Text));
        return Shown.Either(6);
    });
}

// The built large folder (its path printed), empty with the reason on stderr when missing.
inline QString EnsureBenchFolder()
{
    QString error;
    const QString path = BenchFolder::ensure(&error);
    if (path.isEmpty())
        std::fprintf(stderr, "benchmark folder not available: %s\n", qPrintable(error));
    else
        std::printf("Folder: %s\n", qPrintable(path));
    return path;
}

// A copy of the built large folder in Folder, for benchmarks that write; empty, with the
// reason on stderr, when the folder is missing or cannot be copied.
inline QString CopyOfBenchFolder(const QString &Folder)
{
    if (EnsureBenchFolder().isEmpty())
        return QString();
    const QString path = BenchFolder::copyTo(Folder);
    if (path.isEmpty())
        std::fprintf(stderr, "cannot copy the benchmark folder into %s\n", qPrintable(Folder));
    return path;
}

// Points the program at the folder file Path, the template's folder beside it, user 1.
inline void UseFolderAsFirstUser(const QString &Path)
{
    const QFileInfo fi(Path);
    InitFileKinds();
    ExeFolder = BenchFolder::templatePath().chopped(QStringLiteral("QVK.QVB").size());
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
    ServerCharSet = QStringLiteral("UNICODE_FSS");
    DbServer.clear();
    DbFolder = fi.absolutePath() + QLatin1Char('/');
    DbName = fi.completeBaseName();
    UserCode = 1;
}

// Connects the data module as user 1 in the current year, its shared datasets open; false,
// with the reason on stderr, when the folder refuses the connection.
inline bool ConnectFirstUser(TDM &dm)
{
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

// Points the program at Path (a copy of the large folder) and connects user 1 there, every
// message printed and answered "Oui": how the data frames' benchmarks start.
inline bool ConnectUserOne(TDM &dm, const QString &Path)
{
    UseFolderAsFirstUser(Path);
    AnswerEveryQuestionYes();
    return ConnectFirstUser(dm);
}

// A benchmark working as user 1, every question answered "Oui": on its own copy of the large
// folder when it writes (OnCopy), else on the built folder itself. Start points the program at
// it and connects the data module (its shared datasets open with OpenShared); false, with the
// reason on stderr, when the folder is missing or refuses the connection.
struct FirstUserBench {
    QTemporaryDir Work;
    QString Path;
    std::unique_ptr<TDM> Dm;

    bool Start(bool OnCopy, bool OpenShared = true)
    {
        AnswerEveryQuestionYes();
        Path = OnCopy ? CopyOfBenchFolder(Work.path()) : EnsureBenchFolder();
        if (Path.isEmpty())
            return false;
        UseFolderAsFirstUser(Path);
        Dm = std::make_unique<TDM>();
        if (OpenShared)
            return ConnectFirstUser(*Dm);
        if (Dm->ConnectToDB(false))
            return true;
        std::fprintf(stderr, "connection refused\n");
        return false;
    }
};
