#pragma once

#include "core/dialogs/TRefTableF.h"

class TqoDBLookupEdit;

// "Catégories de prix": the tariffs (TPRIX). A new category takes the largest code plus
// one; category 1, the default tariff, cannot be deleted.
class TTarifsF : public TRefTableF
{
    Q_OBJECT
public:
    explicit TTarifsF(QWidget *parent = nullptr);

    TqoDBLookupEdit *eNATURE = nullptr;
    TDataSource *dsNaturesP = nullptr;

    void TPRIXBeforePost(TDataSet *DataSet);
    void TPRIXBeforeDelete(TDataSet *DataSet);
    void TPRIXCalcFields(TDataSet *DataSet);
    // The label of a pricing mode as the list shows it; empty for an unknown mode.
    static QString PricingModeText(const QVariant &Nature);
};
