#pragma once

// The import files and their disbursement notes.
void registerImportFilesFeature();
