#pragma once

// The production windows the ribbon opens ("Production", "Prévisions de production").
void registerProduction();
