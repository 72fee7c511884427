#pragma once

// Supplier orders and purchase invoices: their windows, opened from the ribbon.
void registerOrdersAndInvoices();
