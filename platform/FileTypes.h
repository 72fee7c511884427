#pragma once

#include <QString>

// The program's three file types (link, compressed copy, database), registered for the
// user's desktop as freedesktop MIME types with a desktop entry that opens the program
// with the file. Rewritten at every start; each type is written on its own so a failure
// in one leaves the others.
struct FileTypeNames {
    QString exePath;
    QString dbExt;      // "QVB"
    QString copyExt;    // "QVK"
    QString linkExt;    // "qvl"
    QString dbFileKind; // "QVB_File"
    QString title;      // the program's title
};

// Returns how many of the three types were written. The desktop's type database is rebuilt
// (a process of its own) only when a type or the desktop entry changed or the database was
// never built: rebuilt at every start, it took the processor from the start itself.
// MimeUpdateAsked, when given, says whether it was asked to.
int RegisterFileTypes(const FileTypeNames &names, const QString &dataHome = QString(),
                      bool *MimeUpdateAsked = nullptr);
