#pragma once

// A workstation for the folder tests: its own registry file, the program's globals, a data
// module, the message boxes answered by the test, and removable volumes of the test.

#include "admin/DirectoryTree.h"
#include "components/qoButton.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SessionStatus.h"
#include "core/session/Passwords.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Drives.h"
#include "platform/Registry.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class FolderTestDrives : public DriveProvider
{
public:
    // Mount point, serial, label.
    struct Volume {
        QString root, serial, label;
    };
    QList<Volume> volumes;
    QList<QString> RemovableRoots() override
    {
        QList<QString> roots;
        for (const auto &v : volumes)
            roots << v.root;
        return roots;
    }
    void ReadVolumeSerial(const QString &Root, TDrives &D) override
    {
        D = TDrives{};
        for (const auto &v : volumes)
            if (v.root == Root) {
                D.NumSerie = v.serial;
                D.Nom = v.label;
            }
    }
};

struct FolderWorkstation {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    FolderTestDrives drives;
    QStringList messages; // every MsgDlg text and every notice of the data module, in order
    QList<int> answers;   // answers to the questions, in order (default: Oui)
    DialogAnswerer answerer;
    // The data module tells the operator through the session's notices; the main window shows
    // them, and the workstation reads them as it does.
    QMetaObject::Connection noticed;

    FolderWorkstation()
    {
        Registry::setFileName(dir.filePath(QStringLiteral("registry.ini")));
        InitFileKinds();
        ExeFolder = TestFolder::programFolder();
        MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        DbServer.clear();
        DbFolder.clear();
        DbName.clear();
        UserCode = 0;
        DataSetsOpen = false;
        SetDriveProvider(&drives);
        answerer.OnMessage([this](const TShownDialog &d) {
            messages << d.Text;
            if (d.Kind == mtConfirmation)
                return d.Either(answers.isEmpty() ? 6 : answers.takeFirst());
            return 1;
        });
        noticed = QObject::connect(&TSessionStatus::instance(), &TSessionStatus::notice,
                                   [this](const QString &Text) { messages << Text; });
        dm = std::make_unique<TDM>();
    }
    ~FolderWorkstation()
    {
        if (dm)
            dm->CloseDataSets();
        dm.reset();
        QObject::disconnect(noticed);
        SetDriveProvider(nullptr);
    }

    // The folder of a TestFolder made current (not connected).
    void useFolder(const TestFolder &f)
    {
        DbServer.clear();
        DbFolder = f.folder();
        DbName = QStringLiteral("QVK_TEST");
    }

    // Writes the company row a created folder holds.
    static void addCompany(TestFolder &f, int fin = 2026,
                           const QString &debut = QStringLiteral("'2020-01-01'"))
    {
        f.exec(QStringLiteral(
                   "INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, MODULES) "
                   "VALUES (0, 131, %1, %2, 0, '', 0, 0)")
                   .arg(debut)
                   .arg(fin));
    }

    // A company row in f, f as the current folder, user Code signed in.
    void openCompany(TestFolder &f, int code)
    {
        addCompany(f);
        useFolder(f);
        signIn(code);
    }

    // Signs user Code in on the current folder without the password dialog.
    void signIn(int code)
    {
        UserCode = code;
        QVERIFY(dm->ConnectToDB(false));
        dm->Entreprise->Open();
        dm->OpenDataSets();
        QVERIFY(DataSetsOpen);
        messages.clear(); // the sign-in's own notices (calendar year, ...)
    }

    static QString registryValue(const QString &name) { return Registry::readValue(FolderKeyPath(), name); }
};
