#pragma once

// The stock document windows the ribbon opens.
void registerStockDocumentsFeature();
