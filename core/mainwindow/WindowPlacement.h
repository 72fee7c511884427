#pragma once

#include <QString>

class QWidget;
class TProGrid;

// Where a window of its own was left, kept under a registry key ("Left", "Top", "Width",
// "Height" and, when asked, "ActiveControl": the object name of the control that had the focus).
// A window shown inside the main window's tabs has no position of its own: only its active
// control is kept.

// Puts Window back where it was left; nothing when nothing was stored or the size is too small
// to be a real window.
void RestoreWindowPlacement(QWidget *Window, const QString &Key, bool ActiveControl = false);
// Stores Window's placement (only when it is a window of its own).
void StoreWindowPlacement(QWidget *Window, const QString &Key, bool ActiveControl = false);

// The widths of Grid's columns, by the field each shows, kept under Key ("Columns"); a field
// the grid no longer shows is skipped, so a stored list never breaks a changed grid.
void RestoreGridColumns(TProGrid *Grid, const QString &Key);
void StoreGridColumns(const TProGrid *Grid, const QString &Key);
