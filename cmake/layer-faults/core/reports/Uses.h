#pragma once
// Allowed: the reports use a dialog below them.
#include "core/dialogs/qoMessages.h"
