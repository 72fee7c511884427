#pragma once

// The code lists, family trees, charges and price entry windows.
void registerStockToolsFeature();
