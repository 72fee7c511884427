#pragma once

#include "core/dialogs/TRefTableF.h"

class TqoDBLookupEdit;

// "Catégories de prix": the tariffs (TPRIX), over their frame TTarifsData.
class TTarifsF : public TRefTableF
{
    Q_OBJECT
public:
    explicit TTarifsF(QWidget *parent = nullptr);

    TqoDBLookupEdit *eNATURE = nullptr;
    TDataSource *dsNaturesP = nullptr;
};
