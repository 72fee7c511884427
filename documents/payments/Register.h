#pragma once

// What the payment windows need of core: the last customer payment forgotten at sign-out.
void registerDocumentPaymentsFeature();
