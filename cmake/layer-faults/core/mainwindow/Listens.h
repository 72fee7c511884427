#pragma once
// Allowed: the main window listens to what the data module announces.
#include "core/datamodule/SessionStatus.h"
