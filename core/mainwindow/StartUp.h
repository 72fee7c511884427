#pragma once

#include "core/datamodule/Routines.h"

#include <QString>
#include <QStringList>

#include <optional>

// The pieces of the start sequence that decide which folder opens.

// The arguments after the program's name joined with single blanks: a path with blanks
// split by the shell comes back whole.
QString CommandLineFileName(const QStringList &arguments);

// The extension of a file name from its last ".", upper-cased ("" when none).
QString UpperExtension(const QString &fileName);

// A folder: server (empty for this computer), folder path ending with "/", and the
// database file name without extension.
struct FolderLocation {
    QString server;
    QString folder;
    QString name;
    bool operator==(const FolderLocation &) const = default;
};

// The three fields of a link line "server;path;folder".
struct LinkLine {
    QString server;
    QString path;
    QString folder;
};
LinkLine SplitLinkLine(const QString &line);

// The folder a link line names, seen from the computer `thisComputer`; nothing when the
// line names no folder. A path given as \\HOST\D\Data\ names HOST's D:/Data/.
std::optional<FolderLocation> ResolveLinkLine(const QString &line, const QString &thisComputer);

// The first line of a link file; false with the reason when it cannot be read. Only a
// regular file is read, and only its first LinkFileSizeLimit bytes: a first line that does
// not end within them is refused.
constexpr qint64 LinkFileSizeLimit = 4096;
bool ReadLinkFileLine(const QString &fileName, QString &line, QString &error);

// Empty when the link line's folder is a plain name; otherwise the French refusal (a name
// with "..", a separator or a drive would lead out of the link's path).
QString LinkLineRefusal(const QString &line);

// True when `server` is this computer or one this workstation has used; otherwise asks
// the user, naming the server, whether to connect to it.
bool ConfirmUnknownServer(const QString &server);

// The link line written for a folder by the home screen's "Créer un raccourci".
QString MakeLinkLine(const FolderLocation &location, const QString &thisComputer);

// The folder of a database file given on the command line.
FolderLocation FolderOfDatabaseFile(const QString &fileName);

// The folder remembered in the registry ("server", "Pth", "Dossier" under the folder key),
// and its writer. The server is always written with the path so that a remote folder
// reopens on its own server.
FolderLocation RememberedFolder();
void RememberFolder(const FolderLocation &location);

// Same folder, compared as the program always has: without regard to letter case.
bool SameFolder(const FolderLocation &a, const FolderLocation &b, const QString &dotExt);
