#pragma once

#include "core/datamodule/DataFrame.h"

// The rows of one small reference list (activities, regions, brands, kitchens, accounts,
// charges ...): the table's query and how its rows are posted, read by the table's name.
class TCodeListData : public TDataFrame
{
    Q_OBJECT
public:
    // Table: one of the lists' tables; its rows are wired for posting when the window is shown.
    explicit TCodeListData(const QString &Table, QObject *parent = nullptr);

    TSQLQuery *Q = nullptr;
    TqoDataSet *X = nullptr;
    TDataSource *dsX = nullptr;
};
