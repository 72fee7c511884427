#pragma once

// The production windows ("Production", "Prévisions de production"), the recipe editor and the recipe choice
// other libraries ask for.
void registerProductionFeature();
