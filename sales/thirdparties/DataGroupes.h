#pragma once

#include "core/DataFrame.h"

class TDataSet;
class TDataSource;
class TqoDataSet;
class TSQLQuery;

// Customer groups: the list (the "no group" row is never shown) and its card.
class TGroupsData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TGroupsData(QObject *parent);

    TSQLQuery *QGroupes = nullptr;
    TqoDataSet *Groupes = nullptr;
    TDataSource *dsGroupes = nullptr;
    bool CheckDouble = true;

    void OpenTiers();
    void GroupesBeforePost(TDataSet *DataSet);
};
