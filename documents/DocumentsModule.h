#pragma once

// Registers what the documents level gives core at start-up, before the business libraries.
void registerDocumentsModule();
