#pragma once

#include <QString>

// The French caption of a window, known by its form class even when the subsystem that
// owns the window is not in this build ("TPV_F" is "PV de sortie"). Empty when unknown.
QString WindowCaption(const QString &formClass);
