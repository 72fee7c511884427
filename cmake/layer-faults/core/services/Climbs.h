#pragma once
// Planted fault: the service registry reaching the window contracts above it.
#include "core/contracts/FormRegistry.h"
