#pragma once

#include <QString>

class QObject;
class TDataSet;

// Installs the tab manager's access to datasets over the dataset framework: the data
// module's shared datasets, the lookup module's, and the named datasets of forms.
void InstallDataSetAccess();

// The dataset a path names ("TX", "DataG.DELEGUES" with no owner; "RG" or "Data.Produits"
// of a form), or nullptr.
TDataSet *ResolveDataSet(QObject *owner, const QString &path);
