#pragma once

#include "core/datamodule/DataFrame.h"

// The data of the mission invoice window: the mission invoices of the open fiscal year, the
// missions on the current invoice (DF) and the customer's missions still to invoice.
class TFTPMData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TFTPMData(QObject *parent = nullptr);

    // Reads the invoices of the open fiscal year, the last one current.
    void OpenBL();
    static int NumeroMax();
    // The largest key plus one, -2147483647 in an empty table, 1 instead of -1 or 0.
    static int CODEMax();
    void FactureBeforePost(TDataSet *D);
    // Numbers and saves an invoice still being typed, so that missions join a stored invoice.
    void PostHeader(int TypedNumber);
    void OpenDF();
    void OpenMissions();

    // FACTURER_MISSION; a refusal leaves its French text in Refusal, and false returned.
    bool FacturerMission(const QVariant &Mission, const QVariant &Facture, const QVariant &Client);
    // Why the last FACTURER_MISSION was refused (for the window to show); empty when it ran.
    QString Refusal;
    bool InvoiceMission(); // the current mission of Missions joins the invoice
    bool InvoiceAll();     // every mission of the customer still to invoice
    // The invoice shows a mission, which DeleteLine would take off it.
    bool HasMissionLine() const;
    bool DeleteLine();       // the current mission of DF leaves the invoice
    bool DeleteAllDetails(); // every mission leaves the invoice
    // Deletes the current invoice, its missions released in the same transaction; a new
    // invoice is only cancelled.
    void DeleteInvoice();
    // Re-reads the current invoice (its totals are kept by the database).
    void RefreshFacture();

    TSQLQuery *QFacture = nullptr;
    TqoDataSet *Facture = nullptr;
    TDataSource *dsFacture = nullptr;
    TSQLQuery *QDF = nullptr;
    TqoDataSet *DF = nullptr;
    TDataSource *dsDF = nullptr;
    TSQLQuery *QMissions = nullptr;
    TqoDataSet *Missions = nullptr;
    TDataSource *dsMissions = nullptr;
};
