#pragma once
// Planted fault: a dialog reaching the reports above it.
#include "core/reports/_reports.h"
