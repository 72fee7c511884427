#pragma once

// The custom reports window of the reports menu.
void registerReportsFeature();
