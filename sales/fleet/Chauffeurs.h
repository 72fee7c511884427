#pragma once

#include "sales/fleet/FleetList.h"

class QPushButton;

// "Chauffeurs ...": the drivers, with their identification number ("Matricule") in upper case.
class TFChauffeurs : public TFleetList
{
    Q_OBJECT
public:
    explicit TFChauffeurs(QWidget *parent = nullptr);
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    void ChauffeursBeforePost(TDataSet *D);
    // Asks a new identification number for the stored driver.
    void GMSButton4Click();

    QWidget *eCODE_TIERS = nullptr;
    QWidget *eName = nullptr;
    QPushButton *GMSButton4 = nullptr;
};
