#pragma once

// Registers the folder dialogs, the copies, the fiscal-year chooser, the password dialog
// and the new-company wizard with core (services by name, forms by class name).
void registerFolderForms();
