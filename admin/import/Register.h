#pragma once

// The data import.
void registerDataImportFeature();
