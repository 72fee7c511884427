#pragma once

// The program speaks French everywhere: Qt's own texts (file dialogs, the edit fields'
// context menu, the SQL editor's menu) from the French translations installed with Qt,
// and the French locale for numbers, sizes and dates. Call once the application object
// exists. False when Qt's French translations are not installed (Qt's texts then stay
// in English; the locale is French all the same).
bool InstallFrench();

// The file dialog dates its files in the system's locale, not the program's: the system's
// dates are read as French by Qt, whatever the machine's locale, while the C library keeps
// the machine's. Call before the application object exists.
void MakeSystemDatesFrench();
