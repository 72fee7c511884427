#pragma once

// The customer payment windows: account movements, payments, payment of a document.
void registerCustomerPaymentsFeature();
