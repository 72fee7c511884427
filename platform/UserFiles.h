#pragma once

#include <QByteArray>
#include <QString>

// Files the operator gives the program (count files, transfer files, report templates) or
// that it keeps in the user's folders (the till's held tickets). Someone else may have made
// them: the program reads only a regular file of a sane size, never waits on opening one (a
// FIFO or a device would hold the window for ever), and writes its own files without
// following a symbolic link planted in their place.

// The whole content of Path. Throws Exception in French, naming the file, when it is missing,
// not a regular file, larger than MaxBytes or unreadable; also when it is a symbolic link
// unless FollowLinks (a file of the program's own, which it never makes a link).
QByteArray ReadUserFile(const QString &Path, qint64 MaxBytes, bool FollowLinks = true);

// The text of bytes an operator brings, as the programs that make such files write it: UTF-8
// with or without its byte-order mark, UTF-16 little- or big-endian with its mark (a
// spreadsheet's "Unicode text"). The mark is not part of the text. False when Data is no such
// text (a NUL byte, a sequence its encoding forbids: another program's binary file, UTF-16
// without its mark, a legacy code page); Text then holds what could be read, every faulty
// sequence as U+FFFD.
bool DecodeUserText(const QByteArray &Data, QString &Text);

// ReadUserFile, then DecodeUserText: the one way a text file the operator gives is read.
// Throws Exception in French naming the file when it cannot be read or is no text.
QString ReadUserText(const QString &Path, qint64 MaxBytes, bool FollowLinks = true);

// Writes Data to Path through a new file of the same folder renamed over it: whatever Path
// was (a symbolic link, a FIFO), it becomes a regular file of the user's; nothing else is
// written. Throws Exception in French when it cannot.
void WriteUserFile(const QString &Path, const QByteArray &Data);
