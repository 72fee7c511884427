#pragma once

// The customer-order and quote windows and the order creation dialog.
void registerOrdersFeature();
