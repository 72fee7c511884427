#pragma once

#include <functional>

// The program's main routine: file kinds, the named lock, the application object, the
// ten long-lived forms and data modules in their order, then the message loop until the
// main window closes. `registerModules` lets each library register its forms and
// services before anything is created.
int RunProgram(int argc, char **argv, const std::function<void()> &registerModules);
