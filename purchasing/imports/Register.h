#pragma once

// Opens the import files, disbursement notes, supplier returns and credit notes from their ribbon commands.
void registerImportsAndReturns();
