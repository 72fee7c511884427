#pragma once

#include <QString>

#include <functional>

// The progress window the data module's long work writes to (copies, restores, the opening of
// the shared lists). The window stands above the data module and links itself when it is made;
// unlinked (tests of a single frame, before start-up) the work shows nothing.
struct TProgressLink {
    std::function<void(const QString &Gras, const QString &Simple, bool DrawNow)> Write;
    // 0..100 shows the bar at that position; a negative position hides it.
    std::function<void(int Position)> Bar;
    std::function<void()> Show;
    std::function<void()> Close;
};
TProgressLink &ProgressLink();

// The link's parts, each doing nothing while the window is not linked.
void ProgressWrite(const QString &Gras, const QString &Simple, bool DrawNow = true);
void ProgressBar(int Position);
void ProgressShow();
void ProgressClose();
