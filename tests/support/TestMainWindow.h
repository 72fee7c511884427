#pragma once

// The main window of a test that drives it by itself: no start sequence, settings in a
// registry file of the test's own, the home screen open. For tests that link core.

#include "core/datamodule/Globals.h"
#include "core/mainwindow/TMF.h"
#include "platform/Registry.h"
#include "tests/support/ProgramStart.h"

#include <QString>

inline void StartTestMainWindow(const QString &RegistryFile)
{
    Registry::setFileName(RegistryFile);
    InitFileKinds();
    TMF::StartSequenceOnShow = false;
    new TMF;
    MF->show();
    MF->MenuPrincipal();
}
