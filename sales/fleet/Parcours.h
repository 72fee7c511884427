#pragma once

#include "sales/fleet/FleetList.h"

class TGridRowEditor;
class TProGrid;

// "Itinéraires": the routes and, for the current one, its price for each kind of goods.
class TFParcours : public TFleetList
{
    Q_OBJECT
public:
    explicit TFParcours(QWidget *parent = nullptr);
    void FormShow() override;
    // Reloads the prices when the current route changed.
    void NavigatorScroll();
    // Writes the price of one kind of goods for the route, saving the route first.
    void PrixAfterPost(TDataSet *D);

    TSQLQuery *QPrix = nullptr;
    TqoDataSet *Prix = nullptr;
    TDataSource *dsPrix = nullptr;
    TProGrid *PricesG = nullptr;
    TGridRowEditor *PricesLines = nullptr; // the price typed over each kind of goods
    int It = 2147483647;                   // the route whose prices are shown

private:
    bool m_writing = false;
};
