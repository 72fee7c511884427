#pragma once

#include "documents/payments/PaymentData.h"

// "Règlements fournisseur": one supplier payment, its allocations to the supplier's purchase
// documents and the documents still to pay (the view V_RGF).
class TF_RG : public TPaymentData
{
    Q_OBJECT
public:
    explicit TF_RG(QObject *parent = nullptr);

    static const char *DocumentsSql;

    TMoney HandAllocation(int Kind, TMoney Solde) const override;
    TMoney AfterHandAllocation(int Kind, TMoney Allocated) const override;
    bool Allocates(int Kind, TMoney Amount) const override;
    QString KindLabel(int Kind) const override; // the unpaid list's caption
    static QString AllocationLabel(int Kind);   // an allocation line's caption
    static QString UnpaidReference(int Kind, int Code);

protected:
    void DetailsCalcFields(TDataSet *DataSet) override;
    void DocumentsCalcFields(TDataSet *DataSet) override;
    QStringList LockedColumns() const override;
};
