#pragma once

#include "documents/payments/PaymentForms.h"

// The supplier payment windows: the payment (TMvtFournisseur), the payments of one purchase
// document (TRGFDOCUMENT) and the list of every payment (TRGF).
class TMvtFournisseur : public TPaymentWindow
{
    Q_OBJECT
public:
    explicit TMvtFournisseur(QWidget *parent = nullptr);
};

class TRGFDOCUMENT : public TPaymentDocumentList
{
    Q_OBJECT
public:
    explicit TRGFDOCUMENT(QWidget *parent = nullptr);
};

class TRGF : public TPaymentList
{
    Q_OBJECT
public:
    explicit TRGF(QWidget *parent = nullptr);

protected:
    void FillUserCriteria() override;
};
