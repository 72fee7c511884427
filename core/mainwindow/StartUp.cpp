/*
 * Turns a link line of the form server;path;folder into a folder location and back, and keeps the
 * last location in the registry. The line comes from the start of a small file, is split at its
 * semicolons, and is resolved to a host, a path on that host and a plain folder name. An empty
 * server in a resolved location means this computer. Failures are reported through return values,
 * with a message for the operator where there is one to show.
 */
#include "core/mainwindow/StartUp.h"

#include "core/datamodule/Connection.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

// Joins what the shell split at spaces, leaving out the program's own name: the arguments C:\My
// and Data\a.x become "C:\My Data\a.x".
QString CommandLineFileName(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString UpperExtension(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return fileName.mid(dot).toUpper();
}

LinkLine SplitLinkLine(const QString &line)
{
    LinkLine l;
    QString rest = line;
    int i = rest.indexOf(QLatin1Char(';'));
    if (i >= 0) {
        l.server = rest.left(i).left(1000);
        rest = rest.mid(i + 1);
    }
    i = rest.indexOf(QLatin1Char(';'));
    if (i >= 0) {
        l.path = rest.left(i).left(1000);
        l.folder = rest.mid(i + 1).left(1000);
    } else {
        // A missing separator leaves the text where it stands: here, in the folder part.
        l.folder = rest.left(1000);
    }
    return l;
}

std::optional<FolderLocation> ResolveLinkLine(const QString &line, const QString &thisComputer)
{
    if (line.trimmed().isEmpty() || line == QLatin1String("."))
        return std::nullopt;
    const LinkLine l = SplitLinkLine(line);
    QString path = l.path;
    QString host;
    auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    // A network path carries its own host. From "\\HOST\D\Data\" come the host HOST, the share "D"
    // and the tail "\Data\", hence the path "D:\Data\". A share with a longer name, as in
    // "\\HOST\srv\data\", gives "/srv\data\" instead.
    if (path.size() >= 2 && isSep(path.at(0)) && isSep(path.at(1))) {
        const QString rest = path.mid(2);
        int i = 0;
        while (i < rest.size() && !isSep(rest.at(i)))
            ++i;
        host = rest.left(i);
        const QString after = i < rest.size() ? rest.mid(i + 1) : QString();
        // \\HOST\D\Data\ : the share is the drive letter of the folder on HOST.
        int j = 0;
        while (j < after.size() && !isSep(after.at(j)))
            ++j;
        const QString share = after.left(j);
        const QString tail = j < after.size() ? after.mid(j) : QString();
        if (share.size() == 1 && share.at(0).isLetter())
            path = share + QLatin1Char(':') + tail;
        else
            path = QLatin1Char('/') + after;
    }
    // The host named in the path wins; the server field only serves when the path names none.
    if (host.trimmed().isEmpty())
        host = l.server;
    host = host.trimmed();
    // A link made on this very computer names it as the server; clearing the name makes the folder
    // a local one.
    if (host.compare(thisComputer, Qt::CaseInsensitive) == 0)
        host.clear();
    QString folderName = l.folder.trimmed();
    while (folderName.endsWith(QLatin1Char('\\')) || folderName.endsWith(QLatin1Char('/')))
        folderName.chop(1);
    // The result does not say which test failed; the text for a refused folder name comes from
    // LinkLineRefusal.
    if (folderName.isEmpty() || path.trimmed().isEmpty() || !LinkLineRefusal(line).isEmpty())
        return std::nullopt;
    FolderLocation loc;
    loc.server = host;
    loc.folder = NormaliseFolder(path);
    loc.name = folderName;
    return loc;
}

// Sets line on success and error on failure, leaving the other one untouched.
bool ReadLinkFileLine(const QString &fileName, QString &line, QString &error)
{
    const QFileInfo info(fileName);
    // A pipe or a device would hang the program or never end; a link is a small file.
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("\"%1\" n'est pas un fichier de raccourci : il est refusé.").arg(fileName);
        return false;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.read(LinkFileSizeLimit);
    // The line ends at whichever break comes first, or at the end of the bytes read when there is
    // none: "AB\r\n" ends at 2.
    const qsizetype end = std::min(bytes.indexOf('\r') < 0 ? bytes.size() : bytes.indexOf('\r'),
                                   bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    // No break was found and the file goes on: the line was cut at the limit, and a shortened path
    // could name another folder.
    if (end == bytes.size() && f.size() > bytes.size()) {
        error = QStringLiteral("Le fichier \"%1\" n'est pas un raccourci de dossier : sa première ligne est "
                               "trop longue.")
                    .arg(fileName);
        return false;
    }
    const QByteArray first = bytes.left(end);
    // Links are written in UTF-8; older ones are in the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Being stateless, the decoder counts a sequence cut off at the end as an error instead of
    // waiting for more bytes.
    QString text = utf8.decode(first);
    if (utf8.hasError())
        text = QString::fromLatin1(first);
    // A byte order mark left in the text would become the first character of the server name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    line = text;
    return true;
}

// Returns the message to show, or an empty string when the name passes. Separators at the end are
// dropped first, so "Shop\" passes while "..\Shop" and "C:Shop" are refused. Only the folder part
// is tested, not the server or the path.
QString LinkLineRefusal(const QString &line)
{
    QString folder = SplitLinkLine(line).folder.trimmed();
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The folder is a file name in the link's path, never a way out of it.
    if (folder.contains(QLatin1String("..")) || folder.contains(QLatin1Char('/')) ||
        folder.contains(QLatin1Char('\\')) || folder.contains(QLatin1Char(':')))
        return QStringLiteral("Ce raccourci est refusé : le nom du dossier « %1 » n'est pas un simple nom de "
                              "dossier.")
            .arg(folder);
    return QString();
}

bool ConfirmUnknownServer(const QString &server)
{
    // The question is asked only for a server that is neither this computer nor in the list of
    // known ones.
    if (server.trimmed().isEmpty() || IsThisComputer(server))
        return true;
    QStringList known;
    ListNetworkComputers(known);
    if (known.contains(server.trimmed(), Qt::CaseInsensitive))
        return true;
    return MsgDlg(
               QStringLiteral("Ce raccourci ouvre un dossier sur le serveur « %1 », que ce poste n'a jamais "
                              "utilisé.\rVoulez-vous vous connecter à ce serveur ?")
                   .arg(server.trimmed()),
               mtConfirmation, mbYes | mbNo) == 6;
}

QString MakeLinkLine(const FolderLocation &location, const QString &thisComputer)
{
    // The server is written out even for a local folder, so that the line still names the right
    // computer when read on another one.
    const QString server = location.server.isEmpty() ? thisComputer : location.server;
    return server + QLatin1Char(';') + location.folder + QLatin1Char(';') + location.name;
}

FolderLocation FolderOfDatabaseFile(const QString &fileName)
{
    QString f = fileName;
    // QFileInfo takes a backslash for a separator only on Windows.
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(f);
    FolderLocation loc;
    loc.folder = NormaliseFolder(info.path());
    // Only the last extension goes: "shop.v2.db" gives the name "shop.v2".
    loc.name = info.completeBaseName();
    return loc;
}

FolderLocation RememberedFolder()
{
    Registry r;
    FolderLocation loc;
    // A key that cannot be opened gives an empty location, not an error.
    if (!r.OpenKey(FolderKeyPath(), true))
        return loc;
    loc.server = r.ReadString(QStringLiteral("server")).trimmed();
    loc.name = r.ReadString(QStringLiteral("Dossier"));
    if (loc.name.endsWith(QLatin1Char('\\')) || loc.name.endsWith(QLatin1Char('/')))
        loc.name.chop(1);
    loc.folder = NormaliseFolder(r.ReadString(QStringLiteral("Pth")));
    return loc;
}

void RememberFolder(const FolderLocation &location)
{
    Registry r;
    if (!r.OpenKey(FolderKeyPath(), true))
        return;
    r.WriteString(QStringLiteral("Pth"), location.folder);
    r.WriteString(QStringLiteral("Dossier"), location.name);
    r.WriteString(QStringLiteral("Server"), location.server);
    // A local folder has no server name to add to the known computers.
    if (!location.server.isEmpty())
        RememberNetworkComputer(location.server);
}

bool SameFolder(const FolderLocation &a, const FolderLocation &b, const QString &dotExt)
{
    // Folder and name are joined with nothing between them, so both locations must write their
    // folders in the same form, final separator included.
    const QString fa = (a.folder + a.name + dotExt).toUpper();
    const QString fb = (b.folder + b.name + dotExt).toUpper();
    // Two different names for this computer count as the same server. Otherwise both must be
    // remote and carry the same name, whatever its case.
    const bool sameServer =
        IsThisComputer(a.server) == IsThisComputer(b.server) &&
        (IsThisComputer(a.server) || a.server.compare(b.server, Qt::CaseInsensitive) == 0);
    return fa == fb && sameServer;
}
