/*
 * Gathers what the folder dialogs share: telling files apart by extension, turning typed entries
 * into a location, and changing the current folder. A change goes in order: SaveFolderState, then
 * SetCurrentFolder, then ConnectChosenFolder with the saved state, which is put back when the
 * connection fails. The current folder lives in the globals DbServer, DbFolder and DbName and is
 * remembered in the registry, so the code that changes one also writes the other. RevealFile
 * stands apart and shows a file in the desktop's file manager.
 */
#include "admin/FolderChoice.h"
#include "core/datamodule/Routines.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "platform/Registry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QUrl>

namespace
{

// The extension globals hold no dot; an empty one falls back to the given default, so an empty
// DbExt gives ".QVB".
QString dotExt(const QString &ext, const char *fallback)
{
    return QLatin1Char('.') + (ext.isEmpty() ? QString::fromLatin1(fallback) : ext);
}

QString dbDotExt()
{
    return dotExt(DbExt, "QVB");
}

QString copyDotExt()
{
    return dotExt(CopyExt, "QVK");
}

QString linkDotExt()
{
    return dotExt(LinkExt, "qvl");
}

QString templateName()
{
    return CopyExt + dbDotExt();
}

} // namespace

QWidget *DialogParent()
{
    return MF;
}

TFolderFileKind FolderFileKind(const QString &FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    // This test precedes the one on extensions, since the template ends like a database and would
    // be listed as one.
    if (name.toUpper() == templateName().toUpper())
        return ffkNone;
    const QString ext = UpperExtension(name);
    if (ext == dbDotExt().toUpper())
        return ffkDatabase;
    if (ext == copyDotExt().toUpper())
        return ffkCopy;
    if (ext == linkDotExt().toUpper())
        return ffkLink;
    return ffkNone;
}

QStringList FolderFileMasks(const QString &Prefix)
{
    // "*shop" gives "*shop.QVB", "*shop.QVK" and "*shop.qvl" with the default extensions.
    const QString p = Prefix.isEmpty() ? QStringLiteral("*") : Prefix;
    return {p + dbDotExt(), p + copyDotExt(), p + linkDotExt()};
}

TServerFolderEntry ServerFolderFromEntry(const QString &Server, const QString &Path, const QString &Folder,
                                         const QString &ThisComputer)
{
    TServerFolderEntry e;
    const QString path = Path.trimmed();
    const QString folder = Folder.trimmed();
    // Text made of blanks counts as missing. The entry returned then holds nothing else, so
    // CanOpen is read before the other members.
    e.CanOpen = !path.isEmpty() && !folder.isEmpty();
    if (!e.CanOpen)
        return e;
    e.ServerName = Server.trimmed();
    // This computer's own name, in any letter case, is treated as no server at all. With the
    // extension QVB, the path C:/Data and the folder shop give "C:/Data/shop.QVB" here, and
    // "SRV:C:/Data/shop.QVB" for a server SRV.
    if (e.ServerName.compare(ThisComputer, Qt::CaseInsensitive) == 0)
        e.ServerName.clear();
    e.Location.server = e.ServerName;
    e.Location.folder = NormaliseFolder(path);
    e.Location.name = folder;
    const QString file = e.Location.folder + folder + dbDotExt();
    e.DBName = e.ServerName.isEmpty() ? file : e.ServerName + QLatin1Char(':') + file;
    return e;
}

QString ServerFolderPathText(const QString &Server, const QString &Folder)
{
    if (Server.trimmed().isEmpty())
        return Folder;
    QString f = Folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For the server SRV, "//SRV/C/Data/" loses its prefix to become "C/Data/", gets the colon at
    // the first separator, "C:/Data/", and loses the last separator below. A bare "C" becomes
    // "C:".
    const QString unc = QStringLiteral("//") + Server.trimmed() + QLatin1Char('/');
    if (f.startsWith(unc, Qt::CaseInsensitive)) {
        f = f.mid(unc.size());
        const int sep = f.indexOf(QLatin1Char('/'));
        if (sep > 0)
            f.insert(sep, QLatin1Char(':'));
        else if (!f.isEmpty())
            f += QLatin1Char(':');
    }
    // A lone "/" is kept, as cutting it would leave nothing.
    if (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

QString FoundFileSizeText(qint64 Size)
{
    const QLocale l;
    // Each limit belongs to the next unit: 1023 stays in bytes, 1536 gives 1.5 KB, and 1048576 is
    // 1024 KB and so shows as 1.0 MB. Separators follow the default locale.
    if (Size < 1024)
        return l.toString(Size) + QStringLiteral(" Bytes");
    const double kb = double(Size) / 1024.0;
    if (kb < 1024.0)
        return l.toString(kb, 'f', 1) + QStringLiteral(" KB");
    const double mb = kb / 1024.0;
    if (mb < 1024.0)
        return l.toString(mb, 'f', 1) + QStringLiteral(" MB");
    return l.toString(mb / 1024.0, 'f', 1) + QStringLiteral(" GB");
}

TFolderState SaveFolderState()
{
    TFolderState s;
    s.Current = {DbServer, DbFolder, DbName};
    Registry r;
    if (r.OpenKey(FolderKeyPath(), false)) {
        // The flags tell a missing value from an empty one, which the strings alone would not;
        // RestoreFolderState needs the difference.
        s.HasPth = r.ValueExists(QStringLiteral("Pth"));
        s.HasDossier = r.ValueExists(QStringLiteral("Dossier"));
        s.HasServer = r.ValueExists(QStringLiteral("Server"));
        s.Pth = r.ReadString(QStringLiteral("Pth"));
        s.Dossier = r.ReadString(QStringLiteral("Dossier"));
        s.Server = r.ReadString(QStringLiteral("Server"));
    }
    return s;
}

void RestoreFolderState(const TFolderState &State)
{
    DbServer = State.Current.server;
    DbFolder = State.Current.folder;
    DbName = State.Current.name;
    Registry r;
    // The globals are already back at this point; without the key only the registry part is left
    // undone.
    if (!r.OpenKey(FolderKeyPath(), true))
        return;
    // A value that did not exist when the state was saved is deleted, not written empty.
    const auto put = [&r](const QString &name, bool had, const QString &value) {
        if (had)
            r.WriteString(name, value);
        else
            r.DeleteValue(name);
    };
    put(QStringLiteral("Pth"), State.HasPth, State.Pth);
    put(QStringLiteral("Dossier"), State.HasDossier, State.Dossier);
    put(QStringLiteral("Server"), State.HasServer, State.Server);
}

void SetCurrentFolder(const FolderLocation &Location, bool WithServer)
{
    // Without WithServer both DbServer and the stored "Server" stay as they are, whatever
    // Location.server holds.
    if (WithServer)
        DbServer = Location.server;
    DbFolder = Location.folder;
    DbName = Location.name;
    Registry r;
    if (!r.OpenKey(FolderKeyPath(), true))
        return;
    r.WriteString(QStringLiteral("Pth"), DbFolder);
    r.WriteString(QStringLiteral("Dossier"), DbName);
    if (WithServer) {
        r.WriteString(QStringLiteral("Server"), DbServer);
        // An empty server means this computer, which is not a network computer to remember.
        if (!DbServer.isEmpty())
            RememberNetworkComputer(DbServer);
    }
}

bool ConnectChosenFolder(const TFolderState &Previous)
{
    if (!DM)
        return false;
    // The connection says why it failed; the program keeps naming a folder that opens.
    if (!DM->ConnectToDB(true)) {
        // The state goes back before the signal, so a slot that reads the globals finds the
        // previous folder.
        RestoreFolderState(Previous);
        emit DM->folderCaptionChanged(QStringLiteral("Ouvrir un dossier  "));
        return false;
    }
    DM->TestMe();
    // True says the folder was reached; the outcome of TestMe does not change it.
    return true;
}

QStringList RevealFileArguments(const QString &Path)
{
    // The address is percent-encoded down to its unreserved characters, so the quoted
    // list given to the file manager holds nothing but the address.
    const QString uri =
        QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(Path), "/"));
    return {QStringLiteral("call"),
            QStringLiteral("--session"),
            QStringLiteral("--dest"),
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("--object-path"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("--method"),
            QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
            QStringLiteral("['") + uri + QStringLiteral("']"),
            QStringLiteral("")};
}

void RevealFile(const QString &Folder, const QString &FileName)
{
    const QString path = NormaliseFolder(Folder) + FileName;
    const auto run =
        TRevealLauncher::Run ? TRevealLauncher::Run : [](const QString &p, const QStringList &a) {
            QProcess proc;
            proc.start(p, a);
            // A program that cannot start, takes over three seconds or exits with an error counts
            // as a failure and leads to the fallback below.
            return proc.waitForFinished(3000) && proc.exitStatus() == QProcess::NormalExit &&
                   proc.exitCode() == 0;
        };
    if (run(QStringLiteral("gdbus"), RevealFileArguments(path)))
        return;
    const auto open = TRevealLauncher::OpenFolder ? TRevealLauncher::OpenFolder : [](const QString &f) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(f));
    };
    // The fallback opens the folder only, with no file selected.
    open(NormaliseFolder(Folder));
}

// Both arrays follow TFolderFileKind without ffkNone: ffkDatabase, which is 1, goes with index 0.
// A change in the order of one has to be made in all three.
const char *const FileKindTabCaptions[3] = {"Dossiers", "Sauvegardes", "Raccourcis"};
const char *const FileKindOkCaptions[3] = {"&Ouvrir", "&Restaurer", "&Connecter"};
