#pragma once

// Registers the stock document windows the ribbon opens.
void registerStockDocuments();
