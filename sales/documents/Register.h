#pragma once

// The delivery notes and invoices: their windows, the ribbon's commands that convert and invoice, and the
// document dialogs other libraries ask for.
void registerSalesDocumentsFeature();
