#pragma once

// A lost database server is told once: from the first message that says so until the folder's
// connection is made again, every call that meets the dead connection (a window shown, a key
// pressed, a line rung) is kept quiet, and the program offers to open the folder again.

// True from the message of a lost server until ServerLossMended.
bool ServerLossPending();
// The folder's connection was made again: a later loss is told again.
void ServerLossMended();
