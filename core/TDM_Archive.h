#pragma once

#include <QDateTime>
#include <QString>

// Routines that go with the compressed copies of TDM (TDM_Archive.cpp).

// The time stamp in the names of local copies: "2024-03-05- 14.07.09" for 5 March 2024 at
// 14:07:09 (a minus before the blank, as the copies already made are named).
QString DateTimeFileStamp(const QDateTime &When);

// The password of the compressed copies: a workstation setting ("Password" under
// "Software/ZQ/QVK/Archive") whose default opens every copy already made. Never shown.
QString ArchivePasswordSetting();
