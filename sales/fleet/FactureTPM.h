#pragma once

#include "sales/fleet/FleetWindow.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSource;
class TFTPMData;
class TGMCheckBox;
class TProGrid;

// "Facture TPM": the mission invoices of the open fiscal year and the missions they bill.
class TTPMF : public TFleetWindow
{
    Q_OBJECT
public:
    explicit TTPMF(QWidget *parent = nullptr);
    ~TTPMF() override;

    TFTPMData *Data = nullptr;
    TqoDBLookupEdit *rxClient = nullptr;
    TqoDBLookupEdit *eMP = nullptr;
    QLabel *Creance = nullptr;
    QPushButton *InformationsTiers = nullptr;
    QTabWidget *CorpsBL = nullptr;
    TProGrid *DF_G = nullptr;
    TProGrid *MissionsG = nullptr;
    QPushButton *MinusDF = nullptr;
    QPushButton *InvoiceAll = nullptr;
    QPushButton *InvoiceMission = nullptr;
    // The invoice whose missions are loaded, -1 for none.
    int TheCode = -1;

    void OpenBL();
    void ScrollBL(bool FromCode = false);
    // Enter in the number: to the date of a new invoice; otherwise what was typed is saved
    // and the invoice of the typed number shown.
    void ValiderNumero();
    void InvoiceAllClick();
    void InvoiceMissionClick();
    void MinusDFClick();
    // The delete button follows the current mission of the invoice.
    void navDFScroll();

    // ---- IBusinessForm ----------------------------------------------------------------
    void ChangeCustomer() override;

protected:
    TDataSet *Documents() const override;
    void ReloadDocuments() override { OpenBL(); }
    TFleetFinder *CreateFinder(QWidget *Parent) override;
    void navigatorExecute(int Index, bool &Continue) override;
    void FormShow() override;
    void closeEvent(QCloseEvent *e) override;

private:
    QGridLayout *buildHeader(TDataSource *ds);
    QWidget *buildDetailsPage();
    QWidget *buildMissionsPage();
    QHBoxLayout *buildTotals(TDataSource *ds);
    void wireSheet();
    // Saves the header (a new invoice takes the typed number) before missions join it.
    void postHeader();
    // Shows why FACTURER_MISSION refused when it did; Done as it is.
    bool missionsDone(bool Done) const;
    bool hasCustomer() const;
    void pageChanged(int Index);

    QList<QWidget *> m_edits;
    class TLineEntryOverlay *m_dfOverlay = nullptr;
    bool m_opening = false;
    int m_page = 0;
};
