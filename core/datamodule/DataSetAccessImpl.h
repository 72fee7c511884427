#pragma once

#include <QString>

class QObject;
class TDataSet;

// Installs the tab manager's access to datasets over the dataset framework.
void InstallDataSetAccess();

// A shared dataset by its name in the data module ("TX") or in another long-lived module
// ("DataG.DELEGUES"), or nullptr.
TDataSet *ResolveSharedDataSet(const QString &Name);
