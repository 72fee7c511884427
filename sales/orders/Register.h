#pragma once

// Registers the customer-order and quote windows and dialogs.
void registerOrdersAndQuotes();
