#pragma once

// A company folder ready for the sign-in: a copy of the template with the company row the
// wizard would append and a few users, the program's globals pointing at it, a data
// module, and the dialogs answered by the test.

#include "core/datamodule/Globals.h"
#include "core/session/Passwords.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/UserPassWord.h"
#include "core/mainwindow/PostingAnswers.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlQuery>
#include "platform/Drives.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/ProgramStart.h"

#include <QStringList>
#include <QtTest>

#include <memory>

// Removable volumes of the test: mount point -> serial.
class FakeDrives : public DriveProvider
{
public:
    QList<QPair<QString, QString>> volumes;
    QList<QString> RemovableRoots() override
    {
        QList<QString> roots;
        for (const auto &v : volumes)
            roots << v.first;
        return roots;
    }
    void ReadVolumeSerial(const QString &Root, TDrives &D) override
    {
        D = TDrives{};
        for (const auto &v : volumes)
            if (v.first == Root)
                D.NumSerie = v.second;
    }
};

struct SignInFixture {
    TestFolder folder;
    std::unique_ptr<TDM> dm;
    FakeDrives drives;
    QStringList notices;
    QStringList progress;
    QStringList dialogs;
    DialogAnswerer answerer;

    // Company row with DBVERSION version (none when version < 0).
    explicit SignInFixture(int version = 131, bool withUsers = true)
    {
        if (!folder.isValid())
            return;
        if (version >= 0)
            folder.exec(
                QStringLiteral(
                    "INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, MODULES) "
                    "VALUES (0, %1, '2020-01-01', 2026, 0, '', 0, 0)")
                    .arg(version));
        if (withUsers) {
            folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET COURANT=2024, EXERCICE=2022 WHERE CODE=1"));
            addUser(2, QStringLiteral("Karim"), 0, HashPassword(QStringLiteral("secret")),
                    QStringLiteral("V3=1, COURANT=2024, EXERCICE=2022"));
            addUser(3, QStringLiteral("Lina"), 0, QStringLiteral("ABC"), QStringLiteral("COURANT=2025"));
        }
        ExeFolder = TestFolder::programFolder();
        MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        DbServer.clear();
        DbFolder = folder.folder();
        DbName = QStringLiteral("QVK_TEST");
        InitFileKinds();
        UserCode = 0;
        DataSetsOpen = false;
        SetDriveProvider(&drives);
        InstallSignInDialog();
        SignInNoticeHook = [this](const QString &t) { notices << t; };
        SignInProgressHook = [this](const QString &g, const QString &s) {
            progress << g + QStringLiteral(": ") + s;
        };
        answerer.OnMessage([this](const TShownDialog &d) {
            dialogs << d.Text;
            return 1;
        });
        // The questions of a save are the windows': asked by their dialogs, as the program does.
        InstallPostingAnswers();
        dm = std::make_unique<TDM>();
    }
    ~SignInFixture()
    {
        dm.reset();
        SetDriveProvider(nullptr);
        SignInNoticeHook = nullptr;
        SignInProgressHook = nullptr;
    }

    void addUser(int code, const QString &name, int nature, const QString &secret,
                 const QString &extra = QString(), const QString &p2 = QStringLiteral("0"))
    {
        QString sql =
            QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, P2, CAISSE, MP) "
                           "VALUES (%1, '%2', %3, '%4', %5, 1, 1)")
                .arg(code)
                .arg(name)
                .arg(nature)
                .arg(secret)
                .arg(p2);
        folder.exec(sql);
        if (!extra.isEmpty())
            folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET %1 WHERE CODE=%2").arg(extra).arg(code));
    }

    QString storedPassword(int code)
    {
        QSqlDatabase db = folder.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=%1").arg(code));
        return q.next() ? q.value(0).toString() : QString();
    }

    // Signs user Code in without the dialog (as a key user or a right password would).
    void signInDirectly(int code)
    {
        UserCode = code;
        QVERIFY(dm->ConnectToDB(false));
        dm->Entreprise->Open();
        dm->OpenDataSets();
    }
};
