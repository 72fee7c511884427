#pragma once

#include "core/datamodule/DataFrame.h"
#include "sales/thirdparties/CardLists.h"

class TDataSet;
class TDataSource;
class TqoDataSet;
class TSQLQuery;

// Customer groups: the list (the "no group" row is never shown), its card and the lists the
// card picks from.
class TGroupsData : public TDataFrame, public TCardLists
{
    Q_OBJECT
public:
    explicit TGroupsData(QObject *parent);

    TSQLQuery *QGroupes = nullptr;
    TqoDataSet *Groupes = nullptr;
    TDataSource *dsGroupes = nullptr;
    // The group being created carries a name another group already has.
    bool NameTaken() const;

    void OpenTiers();
    void GroupesBeforePost(TDataSet *DataSet);
};
