#pragma once

#include "documents/payments/PaymentForms.h"

// The customer payment windows: the payment (TMvtClient), the payments of one document
// (TRGCDOCUMENT) and the list of every payment (TRGC).
class TMvtClient : public TPaymentWindow
{
    Q_OBJECT
public:
    explicit TMvtClient(QWidget *parent = nullptr);
};

class TRGCDOCUMENT : public TPaymentDocumentList
{
    Q_OBJECT
public:
    explicit TRGCDOCUMENT(QWidget *parent = nullptr);
};

class TRGC : public TPaymentList
{
    Q_OBJECT
public:
    explicit TRGC(QWidget *parent = nullptr);

protected:
    void FillUserCriteria() override;
};
