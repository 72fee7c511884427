#pragma once

#include "documents/payments/PaymentData.h"

// "Règlements client": one customer payment, its allocations to the customer's documents and
// the documents still to pay (the view V_RGC).
class TC_RG : public TPaymentData
{
    Q_OBJECT
public:
    explicit TC_RG(QObject *parent = nullptr);

    // The documents still to be paid by a customer: paid and due totals apart by 0.009 or more.
    static const char *DocumentsSql;

    TMoney HandAllocation(int Kind, TMoney Solde) const override;
    TMoney AfterHandAllocation(int Kind, TMoney Allocated) const override;
    QString KindLabel(int Kind) const override;
    // The reference text of a document of a kind.
    static QString DocumentReference(int Kind, int Code);

protected:
    void DetailsCalcFields(TDataSet *DataSet) override;
    void DocumentsCalcFields(TDataSet *DataSet) override;
    QStringList LockedColumns() const override;
};
