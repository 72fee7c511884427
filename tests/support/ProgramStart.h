#pragma once

// The look-at programs and the window tests start as the program does: French dates, numbers
// and Qt's own texts (InstallFrench, run by the program's main routine), so that their pictures
// show what the operator sees. Include it once in the file that holds main (or QTEST_MAIN): the
// routine runs as the application object is made.

#include "core/datamodule/FrenchLocale.h"

#include <QCoreApplication>

inline void StartAsTheProgram()
{
    InstallFrench();
}
Q_COREAPP_STARTUP_FUNCTION(StartAsTheProgram)
