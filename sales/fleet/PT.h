#pragma once

#include "sales/fleet/FleetList.h"

// "Marchandises": the kinds of goods transported.
class TPTF : public TFleetList
{
    Q_OBJECT
public:
    explicit TPTF(QWidget *parent = nullptr);
};
