#pragma once

#include <QSet>
#include <QStringList>

class DataSetAccess;
class TDataSet;
class TMF;

// While windows open and refresh, the program's events still run (paints, timers, the dialogs
// it shows) but the operator's clicks and keys on the main window are dropped, as a disabled
// window drops them. The window itself stays enabled: disabling it restyled and repainted every
// widget it holds, twice per opening. TMF::DisableWindow / EnableWindow nest over it.
namespace MainWindowInput
{
void Block(TMF *Window);
void Unblock();
// False while the operator's input to the main window is dropped.
bool Taken();
} // namespace MainWindowInput

// One opening of, or return to, a window reads each dataset its refresh steps name once: the
// steps of a window and of its families name the same shared lists again (MP, Depots, TX...),
// and the tab change and the opening both run them, with nothing the operator does in between.
// A dataset closed since it was read is read again. Nested: the outermost one counts.
class RefreshReadOnce
{
public:
    RefreshReadOnce();
    ~RefreshReadOnce();
    RefreshReadOnce(const RefreshReadOnce &) = delete;
    RefreshReadOnce &operator=(const RefreshReadOnce &) = delete;
    // False when D was already read during the outermost RefreshReadOnce and is still open.
    static bool First(DataSetAccess *ds, TDataSet *D);
    // The window being re-read was made during this one: the datasets it opened are fresh.
    static void WindowMade();
    // First, and false for a dataset the window made during this one has open already.
    static bool FirstOfWindow(DataSetAccess *ds, TDataSet *D);
    // The window being re-read was made during this one: what it read is fresh.
    static bool MadeNow();

private:
    static RefreshReadOnce *s_current;
    const bool m_outer;
    bool m_windowMade = false;
    QSet<TDataSet *> m_read;
};

// Reads the shared lists Names (as the tab manager's steps name them) for a page shown now
// that the tab manager left unread: a list whose table stands as it was read is kept.
void ReadSharedLists(const QStringList &Names);
