#pragma once

// The program speaks French everywhere: Qt's own texts (file dialogs, the edit fields'
// context menu, the SQL editor's menu) from the French translations installed with Qt,
// and the French locale for numbers, sizes and dates. Call once the application object
// exists. False when Qt's French translations are not installed (Qt's texts then stay
// in English; the locale is French all the same).
bool InstallFrench();
