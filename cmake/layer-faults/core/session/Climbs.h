#pragma once
// Planted fault: the rights reaching the data module above them.
#include "core/datamodule/TDM.h"
