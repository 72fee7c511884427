#pragma once

// The administrator's windows: users and rights, custom reports, folder repair, data import.
void registerAdministrationForms();
