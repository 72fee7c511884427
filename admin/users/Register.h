#pragma once

// The users and their rights.
void registerUsersFeature();
