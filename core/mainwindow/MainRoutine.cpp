#include "core/mainwindow/MainRoutine.h"

#include "core/dialogs/UserPassWord.h"

#include "components/DateEditGuard.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Connection.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/FrenchLocale.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/OptionsForms.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/PostingAnswers.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "core/dialogs/Traitement.h"
#include "core/dialogs/TwoDates.h"
#include "core/dialogs/qoMessages.h"
#include "platform/QuitSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>

#include <ctime>

namespace
{
// Without TZ the C library looks at the system's zone file again at every local time it works
// out: each date and time a list reads from the database cost a look at the disk. Named once,
// the zone is read once (a change of the machine's zone is seen at the next start).
void ReadLocalZoneOnce()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
} // namespace

void PrepareProgram()
{
    // Before anything can attach a database (see QuitSignals).
    QuitSignals::install();
    ReadLocalZoneOnce();
    MakeSystemDatesFrench();
    PrepareDatabaseClient();
    InitFileKinds();
}

TMF *CreateProgramObjects(Application &app, const std::function<void()> &registerModules)
{
    QCoreApplication::setApplicationName(AppTitle);
    QGuiApplication::setApplicationDisplayName(AppTitle);
    InstallFrench();

    InstallMessageHooks();
    InstallDateEditGuard();
    InstallPostingAnswers();
    InstallSignInDialog();
    InstallDataSetAccess();
    InstallDataLinkAdapter();
    registerOptionsForms();
    if (registerModules)
        registerModules();

    // The ten long-lived objects, in the order the rest of the program relies on.
    auto *mainForm = new TMF();
    mainForm->setObjectName(QStringLiteral("MF"));
    MF = mainForm;
    QuitSignals::setHandler(mainForm, [mainForm] { mainForm->QuitOnSignal(); });
    new TDM(&app);
    auto *deuxDates = new TDeuxDates(mainForm);
    deuxDates->setObjectName(QStringLiteral("DeuxDates"));
    DeuxDates = deuxDates;
    const FormRegistry &reg = FormRegistry::instance();
    reg.createObject(QStringLiteral("TFTaux"), QStringLiteral("FTaux"), &app);
    auto *operations = new TOperations(mainForm);
    operations->setObjectName(QStringLiteral("Operations"));
    Operations = operations;
    // The others belong to other libraries, which registered them by class name.
    const QList<QPair<QString, QString>> longLived = {
        {QStringLiteral("TrepForm"), QStringLiteral("repForm")},
        {QStringLiteral("TfrDM"), QStringLiteral("frDM")},
        {QStringLiteral("TFAlertes"), QStringLiteral("FAlertes")},
        {QStringLiteral("TDataG"), QStringLiteral("DataG")},
        {QStringLiteral("TDataScript"), QStringLiteral("DataScript")},
    };
    for (const auto &[cls, name] : longLived)
        reg.createObject(cls, name, &app);
    return mainForm;
}

int RunProgram(int argc, char **argv, const std::function<void()> &registerModules)
{
    PrepareProgram();
    Application app(argc, argv);

    // The named lock of the program. Held for the run; a second instance starts anyway.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    QLockFile mutex(runtime + QLatin1Char('/') + AppTitle + QStringLiteral(".lock"));
    mutex.setStaleLockTime(0);
    (void)mutex.tryLock(0);

    TMF *mainForm = CreateProgramObjects(app, registerModules);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Shown at once over the screen it is maximised on: shown at its designed size, it was drawn
    // whole a first time there, and whole again over the screen a moment later.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        mainForm->setGeometry(s->availableGeometry());
    mainForm->show();
    const int rc = app.exec();
    delete mainForm;
    return rc;
}
