#pragma once
// Planted fault: the data module reaching the main window above it.
#include "core/mainwindow/TMF.h"
