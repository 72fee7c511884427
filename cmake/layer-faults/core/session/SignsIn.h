#pragma once
// Planted fault: the sign-in reaching the home screen above it.
#include "core/mainwindow/TMenuFrame.h"
