#pragma once

// The supplier payments, expenses, transfers, loans and the cash desks and banks.
void registerTreasuryFeature();
