#pragma once

#include "core/dialogs/TRefTableF.h"

// "Modes de paiement": the payment modes (MP), the "none" row left out. Its posting
// handlers are wired when it is created.
class TMP_F : public TRefTableF
{
    Q_OBJECT
public:
    explicit TMP_F(QWidget *parent = nullptr);

    void MPCalcFields(TDataSet *DataSet);
};
