#pragma once
// Planted fault: a window contract reaching the rights above it.
#include "core/session/Rights.h"
