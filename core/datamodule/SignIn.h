#pragma once

#include <QString>

#include <functional>

// What the sign-in shows besides its own dialog: progress lines on the progress form and
// notices (the fiscal-year and calendar-year messages). Tests and the benchmark listen
// here instead of looking at windows; unset, the progress form is used and the notices are
// announced to whoever shows the session (TSessionStatus::notice).
extern std::function<void(const QString &Gras, const QString &Simple)> SignInProgressHook;
extern std::function<void(const QString &Text)> SignInNoticeHook;

// Writes a progress line (the progress form's two lines: bold title, detail). Drawn at once, or
// with the next line drawn when Draw is false.
void SignInProgress(const QString &Gras, const QString &Simple, bool Draw = true);
// Shows and closes the progress form (nothing when the hook listens instead).
void ShowSignInProgress();
void CloseSignInProgress();
// The password road of the sign-in, taken when no removable-drive key signs a user in: the
// password dialog, which stands above the data module and links itself at start-up
// (InstallSignInDialog). Unlinked, the sign-in is refused in French.
extern std::function<void()> SignInWithPasswordRoad;

// Shows a notice that does not stop the sign-in.
void SignInNotice(const QString &Text);

// True when a database refusal says that a table or column is missing (an older
// structure, which the "&Mettre à jour ..." command can bring up to date), as opposed to
// a lock, a lost connection or a refused access.
bool IsStructureError(const QString &ServerText, int SqlCode);

// The "LocateQueries" templates opened at sign-in, in order: dataset name, file name.
struct TSignInTemplate {
    const char *DataSet;
    const char *File;
};
extern const TSignInTemplate SignInTemplates[12];
