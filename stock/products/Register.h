#pragma once

// The product file: the card, the labels, the lots, and what a till or document line asks of it (lot, quick
// creation, initial stock, filter).
void registerProductsFeature();
