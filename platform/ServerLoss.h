#pragma once

// A lost database server is told once: from the first message that says so until the folder's
// connection is made again, every call that meets the dead connection (a window shown, a key
// pressed, a line rung) is kept quiet, and the program offers to open the folder again.

#include <exception>

// True from the message of a lost server until ServerLossMended.
bool ServerLossPending();
// Whether E says that the database server was lost or stopped answering (nothing is told).
bool IsServerLoss(const std::exception &E);
// The folder's connection was made again: a later loss is told again.
void ServerLossMended();
