/*
 * Hands RunProgram the module registration as a callback and returns its result.
 */
#include "app/Modules.h"
#include "core/mainwindow/MainRoutine.h"

int main(int argc, char *argv[])
{
    return RunProgram(argc, argv, registerAllModules);
}
