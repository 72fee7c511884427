#pragma once
// Planted fault: the reports reaching the main window above them.
#include "core/mainwindow/TMF.h"
