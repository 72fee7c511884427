#include "core/mainwindow/TMF.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/HelpWindow.h"
#include "core/mainwindow/StartUp.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Archive.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/services/FolderDialogs.h"
#include "core/services/Service.h"
#include "platform/data/SqlDataSet.h"
#include "core/dialogs/Traitement.h"
#include "core/dialogs/qoMessages.h"
#include "platform/FileTypes.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QScreen>
#include <QTextEdit>

namespace
{

void SetCurrentFolder(const FolderLocation &loc)
{
    DbServer = loc.server;
    DbFolder = loc.folder;
    DbName = loc.name;
}

FolderLocation CurrentFolder()
{
    return {DbServer, DbFolder, DbName};
}

} // namespace

void TMF::FormShow()
{
    DefaultPrinterName.clear();
    PrintingFlag = false;
    WindowCounter = 0;
    DataSetsOpen = false;

    const QString F = CommandLineFileName(QCoreApplication::arguments());
    const QString E = F.isEmpty() ? QString() : UpperExtension(F);

    ServerCharSet = QStringLiteral("UNICODE_FSS");
    UIFontName = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    UIFontSize = 8;
    TDM::ApplyFormLook(this);

    setWindowTitle(AppTitle);
    if (RTF) {
        // Other windows use it to turn rich text into plain text; it is never shown.
        RTF->lower();
        RTF->setEnabled(false);
    }

    ExeFolder = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder;
    if (!ExeFolder.endsWith(QLatin1Char('/')))
        ExeFolder += QLatin1Char('/');
    MessagesFile = ExeFolder + QStringLiteral("Messages.fr");

    Application::SetExceptionHandler([this](std::exception_ptr e) { AppException(e); });

    CurrentSheet = nullptr;
    MenuPrincipal();

    // What copies killed halfway left behind (hidden, and large).
    RemoveCopyLeftovers();

    const QString templ = ExeFolder + CopyExt + DotDbExt;
    if (QFile::exists(templ) && DM) {
        if (Operations)
            Operations->show();
        // A failed compression only matters to the new-company wizard, which says so. The
        // copy made at an earlier start serves as long as the template is unchanged.
        DM->SaveFileWhenChanged(templ, ExeFolder + CopyTempExt);
        if (Operations)
            Operations->close();
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    DisableRightBearingCommands();
    TDM::ApplyUserRights();

    RegisterFileTypes(
        {QCoreApplication::applicationFilePath(), DbExt, CopyExt, LinkExt, DbFileKind, AppTitle});

    const FolderLocation remembered = RememberedFolder();

    // The whole screen, also where no window manager maximises windows.
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    // The first-start help, over the main window.
    if (remembered.folder.isEmpty()) {
        const QString help = ExeFolder + QStringLiteral("i.html");
        if (QFile::exists(help))
            ShowHelpPage(help, MF);
    }
    if (MenuFrame)
        MenuFrame->PrepareText(QStringLiteral(" "));

    if (E == QLatin1Char('.') + LinkExt.toUpper()) {
        LoadFromLink(F);
        return;
    }
    if (E == DotDbExt.toUpper()) {
        FolderLocation loc = FolderOfDatabaseFile(F);
        // A file given by its path is on this computer.
        loc.server.clear();
        SetCurrentFolder(loc);
        RememberFolder(loc);
    } else {
        SetCurrentFolder(remembered);
    }
    if (E == QLatin1Char('.') + CopyExt.toUpper()) {
        Service<IFolderDialogs>::Get()->RestoreCopy(F);
    } else if (!DbName.isEmpty()) {
        DM->TestMe();
    }
}

bool TMF::LoadFromLink(const QString &Link)
{
    if (Link.trimmed().isEmpty())
        return false;
    QString line, error;
    if (!ReadLinkFileLine(Link, line, error)) {
        ShowMsg(error);
        return false;
    }
    const QString refusal = LinkLineRefusal(line);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return false;
    }
    const std::optional<FolderLocation> loc = ResolveLinkLine(line, ComputerName());
    if (!loc)
        return false;
    if (SameFolder(*loc, CurrentFolder(), DotDbExt))
        return false;
    // A link from elsewhere may name any server: the user says whether to go there.
    if (!ConfirmUnknownServer(loc->server))
        return false;
    SetCurrentFolder(*loc);
    RememberFolder(*loc);
    DM->TestMe();
    return DM->Entreprise && DM->Entreprise->Active();
}
