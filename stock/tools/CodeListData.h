#pragma once

#include "core/datamodule/DataFrame.h"

#include <QList>
#include <QString>

#include <utility>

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

    // The other taxes a charge may bear (TIC, the empty one left out), by code.
    static QList<std::pair<int, QString>> OtherTaxes();
};
