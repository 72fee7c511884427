#pragma once

// The lists the documents name in their headers and lines: the price categories (TTarifsF),
// the other taxes (TTaxesF), the payment modes (TMP_F) and the write-off kinds (TCasseF).
void registerReferenceListsFeature();
