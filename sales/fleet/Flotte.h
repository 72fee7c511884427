#pragma once

#include "sales/fleet/FleetList.h"

// "Flotte": the vehicles, kept among the destinations with NATURE 1.
class TFlotteF : public TFleetList
{
    Q_OBJECT
public:
    explicit TFlotteF(QWidget *parent = nullptr);
};
