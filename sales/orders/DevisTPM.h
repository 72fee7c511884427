#pragma once

#include "sales/orders/Devis.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TProGrid;

// "Devis transport": quotes priced by route, loading type and kind of goods (the quotes of
// kind 1, numbered apart). Their lines are transport lines typed in a row of editors under the
// grid: Enter goes from one editor to the next; from the last it writes the line and the row
// is ready for the next one. F4 begins a new transport line; they print from Reports/Devis/TPM.
class TFDevisTPM : public TFDevis
{
    Q_OBJECT
public:
    explicit TFDevisTPM(QWidget *parent = nullptr);

    QWidget *TransportPage = nullptr;
    TProGrid *TPMGrid = nullptr;
    QComboBox *eItineraire = nullptr;
    QComboBox *eTC = nullptr;
    QComboBox *ePT = nullptr;
    QLineEdit *eDistance = nullptr;
    QLineEdit *ePUHT = nullptr;
    QLineEdit *eTVATPM = nullptr;
    QLineEdit *eRemiseTPM = nullptr;
    QPushButton *SupprimerTPM = nullptr;

    // F4: the transport line row emptied for a new line, its route focused.
    void NewTransportLine();
    // Writes the row of editors (a new line, or the current one being changed).
    void ConfirmTransportLine();
    void DeleteTransportLine();

protected:
    bool FormKey(QKeyEvent *Event) override;
    QString ListTemplate() const override;
    void DocumentShown(bool Ready) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void showCurrentLine();
    void fillLists();
    QList<QWidget *> m_row;
    bool m_new = true;
};
