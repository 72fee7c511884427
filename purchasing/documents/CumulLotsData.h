#pragma once

#include "core/datamodule/DataFrame.h"

class TClientDataSet;
class TDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// The lots of one product a purchase line is spread over, with a quantity each; lots typed
// here are written to LOTS at once.
class TCumulLotsData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TCumulLotsData(QObject *parent = nullptr);

    TClientDataSet *Cumul = nullptr;
    TDataSource *dsCumul = nullptr;
    TSQLQuery *QLots = nullptr;
    TqoDataSet *Lots = nullptr;
    TClientDataSet *TLot = nullptr;
    int _Produit = 0;
    int _Lot = 0;

    // Lists the product's lots of the natures lot kind Kind allows (0: 0; 1: 0 and 1; 2: 2;
    // -2: 0 and 2; -1: all) with a quantity of 0 each.
    void OpenLots(int Produit, int Kind);
    // Validates and writes the current row; false, the row kept as typed, when it was refused.
    bool AcceptLots();
    // The natures a new lot may take under the current kind.
    QList<int> OfferedNatures() const;
    bool ShowsNature() const { return _Lot != 0 && _Lot != 2; }

private:
    void CumulBeforePost(TDataSet *D);
    void CumulBeforeDelete(TDataSet *D);
    void CumulCalcFields(TDataSet *D);
    bool m_filling = false;
};
