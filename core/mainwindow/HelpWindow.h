#pragma once

#include <QString>

#include <functional>

class QWidget;

// Opens the program's help page: with the desktop's viewer when one is set up for web
// pages, else in a window of the program, so that a workstation without a browser still
// shows it. Returns the window shown (nullptr when the desktop's viewer took the page).
QWidget *ShowHelpPage(const QString &file, QWidget *parent);

// Whether the desktop has a viewer for web pages (tests answer instead of the desktop).
extern std::function<bool()> DesktopHasPageViewer;
