#pragma once

// Receipts, supplier orders and purchase invoices.
void registerPurchaseDocumentsFeature();
