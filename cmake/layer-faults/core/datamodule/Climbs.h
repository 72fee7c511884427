#pragma once
// Planted fault: the data module reaching a dialog above it.
#include "core/dialogs/Traitement.h"
