#pragma once

#include "core/datamodule/DataFrame.h"

#include <QVariant>

// The price categories (TPRIX). A new category takes the largest code plus one; category 1,
// the default tariff, and a category still in use cannot be deleted.
class TTarifsData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TTarifsData(QObject *parent = nullptr);

    TSQLQuery *QTPRIX = nullptr;
    TqoDataSet *TPRIX = nullptr;
    TDataSource *dsTPRIX = nullptr;

    void TPRIXBeforePost(TDataSet *DataSet);
    void TPRIXBeforeDelete(TDataSet *DataSet);
    void TPRIXCalcFields(TDataSet *DataSet);
    // The label of a pricing mode as the list shows it; empty for an unknown mode.
    static QString PricingModeText(const QVariant &Nature);
};
