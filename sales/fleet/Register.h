#pragma once

// The fleet, mission and mission-invoice windows.
void registerFleetFeature();
