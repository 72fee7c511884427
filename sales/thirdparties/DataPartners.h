#pragma once

#include "core/datamodule/DataFrame.h"

class TDataSet;
class TDataSource;
class TqoDataSet;
class TSQLQuery;

// Partners (employees, associates, external collaborators, waiters): the list of one
// category and a partner's opening balance.
class TDataPartner : public TDataFrame
{
    Q_OBJECT
public:
    explicit TDataPartner(QObject *parent);

    TSQLQuery *QTiers = nullptr;
    TqoDataSet *Tiers = nullptr, *AncienSolde = nullptr;
    TDataSource *dsTiers = nullptr, *dsAncienSolde = nullptr;
    int TX = 0;

    void OpenTX(int Category);
    void OpenSolde(int Partner);
    void TiersBeforePost(TDataSet *DataSet);
    // The categories a user may open (0 Employés, 1 Associés, 2 Externes; 3 Serveurs always).
    static QList<bool> AllowedCategories();
};
