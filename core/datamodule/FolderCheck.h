#pragma once

#include <QString>

// A look at a folder's database file on this computer before the engine opens it: the engine
// itself opens a file whose pages are damaged and says nothing until a window reads one of them,
// and tells a file cut short only in its own English. The look reads the head of every page
// (its kind and its number) and the first page inventory (which pages are in use).
struct TFolderFileState {
    enum Kind {
        Sound,        // nothing found (or not a file the look can judge: the engine speaks)
        Truncated,    // the file stops before its last page in use
        DamagedPages, // a page in use holds something else than what the file says it holds
    };
    Kind What = Sound;
    // The first page found wrong (Truncated: the first page missing).
    qint64 FirstPage = -1;
    // Truncated: the size the file should have, as far as its first inventory tells.
    qint64 ExpectedSize = 0;
};
TFolderFileState CheckFolderFile(const QString &File);
// A copy of a file cut short made whole again with empty pages, so that the engine opens it and
// what was kept can be read: the pages lost read as damaged. False when it cannot be written.
bool CompleteCutCopy(const QString &Copy, const TFolderFileState &State);

// The French refusal of a folder in that state, offering the repair; empty when sound.
QString FolderFileRefusal(const TFolderFileState &State);
