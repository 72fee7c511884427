#pragma once

#include "sales/fleet/FleetList.h"

class TGridRowEditor;
class TProGrid;

// "Types de chargement": the loading types and, for the current one, its tariffs per
// kilometre by distance threshold.
class TTCF : public TFleetList
{
    Q_OBJECT
public:
    explicit TTCF(QWidget *parent = nullptr);
    // Reloads the tariffs when the current loading type changed.
    void NavigatorScroll();
    void PTCPostError(TDataSet *D, EDatabaseError &E, TDataAction &Action);
    // Enter in the tariff grid: saves the tariff and moves to the next one.
    void GPTCKeyPress();

    TSQLQuery *QPTC = nullptr;
    TqoDataSet *PTC = nullptr;
    TDataSource *dsPTC = nullptr;
    TProGrid *GPTC = nullptr;
    TGridRowEditor *PTCLines = nullptr; // the distance and the price typed over the row

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int CODE = -1; // the loading type whose tariffs are shown
};
