/*
 * Sets up everything a report test needs in its constructor and takes it down in its destructor.
 * The order matters: the company row and the globals are in place before the data module connects,
 * and the report objects are built only once its datasets are open. A failed step returns early
 * with ok still false, so a test should check ok before using the modules. The remaining methods
 * copy or write files and query the same connection.
 */
#pragma once

// A company folder ready to print: a copy of the template database with a company row, the
// program's globals pointing at it, the data module connected with its report-criteria
// datasets open, the report module, the runner and the report-script functions, and the
// message boxes answered by the test (their texts collected).

#include "admin/ReportJob.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/DialogAnswerer.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct ReportFixture {
    // Declared first and therefore destroyed last, so the database and the working directory
    // outlive the modules using them.
    TestFolder folder;
    QTemporaryDir work;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrDM> reports;
    std::unique_ptr<TrepForm> runner;
    std::unique_ptr<TDataScript> script;
    QStringList messages;
    // Declared after messages, which its callback fills, so it is destroyed before them.
    DialogAnswerer answerer;
    bool ok = false;

    ReportFixture()
    {
        if (!folder.isValid())
            return;
        // Settings go to a file in the temporary directory, apart from those of the machine.
        Registry::setFileName(work.filePath(QStringLiteral("registry.ini")));
        folder.exec(QStringLiteral(
            "INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, MODULES, "
            "RSENTREPRISE, BANQUE) VALUES (0, 131, '2020-01-01', 2026, 0, '', 0, 0, "
            "'Café des Arts', 'BNA 0001')"));
        // These globals belong to the whole process and the destructor does not restore them; the
        // next fixture overwrites them.
        ExeFolder = TestFolder::programFolder();
        MessagesFile = ExeFolder + QStringLiteral("Messages.fr");
        ServerCharSet = QStringLiteral("UNICODE_FSS");
        DbServer.clear();
        DbFolder = folder.folder();
        DbName = QStringLiteral("QVK_TEST");
        InitFileKinds();
        UserCode = 1;
        DefaultPrinterName = QStringLiteral("Imprimante par défaut");
        // Each message is recorded and answered at once, so that no test waits for a click.
        answerer.OnMessage([this](const TShownDialog &d) {
            messages << d.Text;
            return 1;
        });
        dm = std::make_unique<TDM>();
        if (!dm->ConnectToDB(false))
            return;
        dm->Entreprise->Open();
        dm->A->Open();
        dm->CCE->Open();
        dm->Events->CreateDataSet();
        reports = std::make_unique<TfrDM>();
        runner = std::make_unique<TrepForm>();
        script = std::make_unique<TDataScript>();
        RegisterReportScriptFunctions();
        ok = true;
    }

    ~ReportFixture()
    {
        // The hooks are static and would outlive this fixture, still calling into a finished test.
        TReportJob::OutputHook = nullptr;
        TrepForm::EditorHook = nullptr;
        // The modules built on top of the data module go before it.
        runner.reset();
        reports.reset();
        script.reset();
        dm.reset();
        ReportFolder.clear();
    }

    // A copy of the sample folder Reports/<name> beside the program, in the test's own space.
    QString copyReports(const QString &name)
    {
        const QString from = TestFolder::binDir() + QStringLiteral("Reports/") + name;
        const QString to = work.filePath(name);
        QDir().mkpath(to);
        // Takes plain files only, not subfolders. QFile::copy does not overwrite, so a second call
        // keeps files already copied.
        for (const QString &f : QDir(from).entryList(QDir::Files))
            QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
        return to;
    }

    void write(const QString &file, const QString &text)
    {
        QFile f(file);
        // A failure here is recorded and leaves only this helper; the calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        // A failed query and an empty result both give a null variant, which toInt turns into 0.
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    int eventsRows() { return value(QStringLiteral("SELECT COUNT(*) FROM EVENTS")).toInt(); }
    bool viewExists(const QString &name)
    {
        // Firebird stores unquoted names in upper case, hence toUpper. The catalogue table holds
        // tables as well as views, so a table of that name also counts.
        return value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                         .arg(name.toUpper()))
                   .toInt() > 0;
    }
    int userViews()
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                                    "AND RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME STARTING WITH 'V_'"))
            .toInt();
    }
};
