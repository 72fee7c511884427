#pragma once

// The supplier returns and credit notes.
void registerSupplierReturnsFeature();
