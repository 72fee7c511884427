#pragma once

// The fleet, mission and mission-invoice windows, registered with core at start.
void registerFleet();
