#pragma once

#include "core/mainwindow/StartUp.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the folder dialogs, the restore and the new-company wizard share: the kinds of
// files they list, the folder typed in the server dialog, and the change of the current
// folder with its way back when the new folder cannot be reached.

class QWidget;

// The window the folder dialogs are shown over: the main window when there is one.
QWidget *DialogParent();

// The kinds of file a folder dialog lists, told apart by their extension in any letter
// case. The template "QVK.QVB" beside the program is never a folder.
enum TFolderFileKind { ffkNone, ffkDatabase, ffkCopy, ffkLink };
TFolderFileKind FolderFileKind(const QString &FileName);

// The file masks of a search for databases, copies and links: "*.QVB", "*.QVK", "*.qvl"
// preceded by Prefix ("" or "*shop").
QStringList FolderFileMasks(const QString &Prefix = QString());

// The file tabs of the folder dialogs (databases, compressed copies, links) and the caption
// of the confirming button for each.
extern const char *const FileKindTabCaptions[3];
extern const char *const FileKindOkCaptions[3];

// The folder typed in the server dialog (server, path, folder name).
struct TServerFolderEntry {
    bool CanOpen = false; // "Ouvrir" enabled: a path and a folder name
    QString ServerName;   // the server used: empty when it names this computer
    // The database file "Ouvrir" opens: the local path, or for a server its connection
    // text "SERVER:path" (the path as the server sees it).
    QString DBName;
    FolderLocation Location; // what the globals become
};
TServerFolderEntry ServerFolderFromEntry(const QString &Server, const QString &Path, const QString &Folder,
                                         const QString &ThisComputer);

// The path shown for the current folder in the server dialog: a folder remembered in the
// older network form //SERVER/C/Data/ shows as C:/Data, any other folder of a server
// without its final separator, a local folder as it stands.
QString ServerFolderPathText(const QString &Server, const QString &Folder);

// The size column of the search lists: "#,##0 Bytes", then KB, MB and GB with one decimal.
QString FoundFileSizeText(qint64 Size);

// The current folder (globals) and the folder remembered in the registry, as they stand.
struct TFolderState {
    FolderLocation Current;
    // The registry values "Pth", "Dossier", "Server" as written, and whether they existed.
    QString Pth, Dossier, Server;
    bool HasPth = false, HasDossier = false, HasServer = false;
};
TFolderState SaveFolderState();
// Puts the globals and the registry back as they were.
void RestoreFolderState(const TFolderState &State);

// Makes Location the current folder (globals) and remembers it: "Pth" and "Dossier",
// and "Server" when WithServer.
void SetCurrentFolder(const FolderLocation &Location, bool WithServer);

// Connects to the folder the globals now name and signs in (TDM::TestMe). When the folder
// cannot be reached at all the globals and the registry go back to Previous, so that the
// next start and the home screen still name a folder that opens; false then.
bool ConnectChosenFolder(const TFolderState &Previous);

// Shows the file in the desktop's file manager: the file manager's own "show items"
// request (an argument list, never a command line), else the folder opened with the
// desktop's handler. Tests replace the launcher to see the program and its arguments.
struct TRevealLauncher {
    // Runs Program with Arguments; true when it ran and succeeded.
    static inline std::function<bool(const QString &Program, const QStringList &Arguments)> Run;
    // Opens a folder with the desktop's handler.
    static inline std::function<bool(const QString &Folder)> OpenFolder;
};
void RevealFile(const QString &Folder, const QString &FileName);
// The arguments given to the file manager's request for one file.
QStringList RevealFileArguments(const QString &Path);
