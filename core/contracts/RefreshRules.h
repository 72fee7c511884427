#pragma once

#include "core/contracts/BusinessForm.h"

#include <functional>
#include <initializer_list>
#include <vector>

class DataSetAccess;
class TDataSet;

// What the tab manager re-reads for a window when it is opened or becomes active. A library
// declares it where it registers the window (FormRegistry::declareRefresh), as a list of steps;
// the main window runs the steps of every rule whose class the window is of (a variant runs
// its base's rules too), in the order the rules were declared.

// The tab manager's pass over one window: what a step may read or ask.
class IRefreshPass
{
public:
    virtual ~IRefreshPass() = default;
    // The window's interface; nullptr for a window that offers none.
    virtual IBusinessForm *Window() const = 0;
    // A shared list of the data module, by name; nullptr when the data module has none.
    virtual TDataSet *Shared(const char *Name) const = 0;
    // Reads a shared list again, unless this pass read it already, its table stands as it was
    // read, or the window has not built the page that shows it.
    virtual void ReadShared(const char *Name) const = 0;
    // The window's dataset of a role; nullptr when it has none.
    virtual TDataSet *Own(WindowData Role) const = 0;
    // Reads the window's dataset of a role again (once a pass; a window just made has just read it).
    virtual void ReadOwn(WindowData Role) const = 0;
    // A plain refresh of the window's open dataset of a role.
    virtual void Reread(WindowData Role) const = 0;
    // Re-reads the record the window shows and finds it again by its CODE; a pending edit is
    // saved first, and one whose save is refused stays as typed.
    virtual void KeepCurrent(WindowData Role) const = 0;
    // True when the window was made during this pass.
    virtual bool WindowMadeNow() const = 0;
    // The datasets' access, for the steps that move a dataset themselves.
    virtual DataSetAccess *Data() const = 0;
};

using RefreshStep = std::function<void(const IRefreshPass &)>;

// The usual steps.
namespace Rereads
{
// The shared lists, in this order.
RefreshStep Lists(std::initializer_list<const char *> Names);
// The window's dataset of a role.
RefreshStep Own(WindowData Role);
// The same, a failure to read it left unsaid.
RefreshStep OwnQuietly(WindowData Role);
// A method of the window.
RefreshStep Call(void (IBusinessForm::*Method)());
// The record shown read again and found again.
RefreshStep KeepCurrent(WindowData Role);
} // namespace Rereads

// The rules of one window class: what is re-read on opening and activation (Lookups), then what
// is re-read on activation only (Window), after every lookup.
struct RefreshRule {
    const char *Class;
    std::vector<RefreshStep> Lookups;
    std::vector<RefreshStep> Window = {};
};
