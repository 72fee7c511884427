#pragma once

// The till.
void registerTillFeature();
