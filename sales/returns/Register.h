#pragma once

// The customer return and credit-note editors.
void registerSalesReturnsFeature();
