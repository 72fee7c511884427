#pragma once

// The folder repair.
void registerRepairFeature();
