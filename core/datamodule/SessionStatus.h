#pragma once

#include <QObject>
#include <QString>

#include <functional>

// What the data module tells of the session as it changes: who is signed in, the fiscal year
// open, the company, the repair of an older folder offered, the dataset the navigator bar
// follows, what the operator is to read. The data module only announces; whoever shows the
// session (the main window and its home screen) listens, so the data module never reaches
// into the windows above it.
class TSessionStatus : public QObject
{
    Q_OBJECT
public:
    static TSessionStatus &instance();

    // Writes the typing the open windows still hold, before anything closes at sign-out; a
    // refusal (an exception), or false when a window keeps itself open, stops the sign-out.
    // The main window fills it.
    std::function<bool()> SavePendingEdits;
    // Closes every window once that typing is saved; a refusal stops the sign-out too.
    std::function<void()> CloseWindows;
    // Whether a window other than the home screen is open.
    std::function<bool()> WindowsOpen;

signals:
    // The home screen's line of news (empty: none).
    void homeMessage(const QString &Text);
    // The user signed in, "(Non connecté)" once signed out.
    void userChanged(const QString &Name);
    // The fiscal year open (empty: none) and whether this user may open another.
    void fiscalYearChanged(const QString &Year, bool Changeable);
    // The folder's structure is older than the program's: its repair is offered.
    void repairOffered(bool Offered);
    // The company's identity may have changed (the home screen's text).
    void companyChanged();
    // The company options changed: the commands they offer and the lists they shape follow.
    void optionsChanged();
    // The sign-in is done: the user's rights on the reports are ReportRights.
    void signedIn(const QString &ReportRights);
    // The sign-out has closed the windows: what the user could reach goes.
    void signingOut();
    // The sign-out is done, the connections closed: the home screen alone is shown.
    void signedOut();
    // The navigator bar follows the data link Link, or nothing.
    void navigatorBound(QObject *Link);
    void navigatorUnbound();
    // What the operator is to read now, with nothing to answer: a folder that did not open, a
    // query file the server refused, a notice of the sign-in, a barcode not found. Whoever
    // shows the session shows it at once, before the data module goes on.
    void notice(const QString &Text);

private:
    TSessionStatus() = default;
};
