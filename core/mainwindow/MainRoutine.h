#pragma once

#include <functional>

class Application;
class TMF;

// The program's main routine: file kinds, the named lock, the application object, the
// ten long-lived forms and data modules in their order, then the message loop until the
// main window closes. `registerModules` lets each library register its forms and
// services before anything is created.
int RunProgram(int argc, char **argv, const std::function<void()> &registerModules);

// The two halves of the start that the operator tests share with the program, so that
// they drive the very objects an operator meets.
// Before the application object: quit signals, the database client, the file kinds.
void PrepareProgram();
// After it: French texts, hooks, the modules, then the long-lived objects in their order.
// The main window is returned unshown.
TMF *CreateProgramObjects(Application &app, const std::function<void()> &registerModules);
