#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Routines that go with the compressed copies of TDM (TDM_Archive.cpp).

// The time stamp in the names of local copies: "2024-03-05- 14.07.09" for 5 March 2024 at
// 14:07:09 (a minus before the blank, as the copies already made are named).
QString DateTimeFileStamp(const QDateTime &When);

// The password of the compressed copies: a workstation setting ("Password" under
// "Software/ZQ/QVK/Archive") whose default opens every copy already made. Never shown.
QString ArchivePasswordSetting();

// Ends the backup mode a copy killed halfway left on the database open on `db`, unless a
// copy is under way on it (on any workstation). True when it was ended.
bool EndLeftOverBackup(QSqlDatabase db);

// Removes the work files that copies killed halfway left in the copies folder and beside
// the program.
void RemoveCopyLeftovers();

// Where local copies go when none was made yet: "qolma" at the root of the program's volume,
// or in the user's home folder when that root cannot be written.
QString DefaultCopyFolder();
