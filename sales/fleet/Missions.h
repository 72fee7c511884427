#pragma once

#include "sales/fleet/FleetWindow.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class TGMCheckBox;
class TDataSource;
class TMissionsData;

// "Missions": one transport mission at a time within the open fiscal year, the finder on
// its list page.
class TMissions : public TFleetWindow
{
    Q_OBJECT
public:
    explicit TMissions(QWidget *parent = nullptr);
    ~TMissions() override;

    TMissionsData *Data = nullptr;
    TqoDBLookupEdit *eClient = nullptr;
    TqoDBLookupEdit *eFournisseur = nullptr;
    TqoDBLookupEdit *eItineraire = nullptr;
    TqoDBLookupEdit *eProduit = nullptr;
    TqoDBLookupEdit *eChauffeur = nullptr;
    QLabel *Creance = nullptr;
    QLabel *Dette = nullptr;

    void OpenBE();
    void ScrollBR();
    // Enter in the number: to the date of a new mission, else to the mission numbered so.
    void eNUMEROKeyDown();

    // ---- IBusinessForm ----------------------------------------------------------------
    void eClientChange() override;
    void eFournisseurChange() override;
    TDataSet *WindowDataSet(WindowData Role) override;

protected:
    TDataSet *Documents() const override;
    void ReloadDocuments() override;
    TFleetFinder *CreateFinder(QWidget *Parent) override;
    void navigatorExecute(int Index, bool &Continue) override;
    void FormShow() override;
    void closeEvent(QCloseEvent *e) override;

private:
    int buildPartyRows(QGridLayout *grid, TDataSource *ds);
    void buildMissionEdits(QGridLayout *grid, TDataSource *ds, int row);
    void wireSheet();
    QList<QWidget *> m_edits;
    bool m_opening = false;
};
